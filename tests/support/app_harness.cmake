# The in-process application harness for view tests (link tovra_test_app and
# tovra_test_main_gui).
if(TARGET app_logic_core)
  add_library(tovra_test_app STATIC
    ${CMAKE_CURRENT_LIST_DIR}/app_harness.cpp ${CMAKE_CURRENT_LIST_DIR}/app_harness.h
    ${CMAKE_CURRENT_LIST_DIR}/app_plugin_import.cpp)
  target_include_directories(tovra_test_app PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(tovra_test_app PUBLIC app_logic_core app_logic_coreplugin tovra_embedder Qt6::Test
                        Qt6::Quick)
endif()

if(TARGET tovra_test_app)
  qt_add_executable(tovra_render_page ${CMAKE_CURRENT_LIST_DIR}/render_page.cpp)
  target_link_libraries(tovra_render_page PRIVATE tovra_test_app)
endif()
