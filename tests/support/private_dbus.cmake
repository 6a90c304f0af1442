add_library(tovra_test_dbus STATIC ${CMAKE_CURRENT_LIST_DIR}/private_dbus.cpp ${CMAKE_CURRENT_LIST_DIR}/private_dbus.h)
target_include_directories(tovra_test_dbus PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(tovra_test_dbus PUBLIC Qt6::Core)
