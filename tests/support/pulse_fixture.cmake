# A private PulseAudio daemon for tests (see pulse_fixture.h). The tests that use it
# need the pulseaudio, pactl and pacat programs on PATH.
add_library(tovra_test_pulse STATIC
  ${CMAKE_CURRENT_LIST_DIR}/pulse_fixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pulse_fixture.h)
target_include_directories(tovra_test_pulse PUBLIC ${PROJECT_SOURCE_DIR}/tests)
find_package(PkgConfig REQUIRED)
pkg_check_modules(TOVRA_TEST_LIBPULSE REQUIRED IMPORTED_TARGET libpulse)
target_link_libraries(tovra_test_pulse PRIVATE PkgConfig::TOVRA_TEST_LIBPULSE)
