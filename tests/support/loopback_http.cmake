# The scriptable loopback HTTP service that tests use as their web peer.
add_library(tovra_test_http STATIC
  ${CMAKE_CURRENT_LIST_DIR}/loopback_http_server.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loopback_http_server.h)
target_include_directories(tovra_test_http PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(tovra_test_http PUBLIC Qt6::Core Qt6::Network)

if(TOVRA_BUILD_TESTS)
  tovra_add_gtest(NAME loopback_http_server_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/loopback_http_server_test.cpp
    LIBS tovra_test_http tovra_test_main_core
    LABELS support)
endif()
