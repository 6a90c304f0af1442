# A reader of an application's accessible tree over the AT-SPI bus (what a screen
# reader hears), started by the accessibility tests as a process of its own.
if(TOVRA_BUILD_TESTS)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(TOVRA_ATSPI REQUIRED IMPORTED_TARGET atspi-2 gobject-2.0)
  add_executable(tovra_atspi_reader ${CMAKE_CURRENT_LIST_DIR}/atspi_reader.cpp)
  target_link_libraries(tovra_atspi_reader PRIVATE PkgConfig::TOVRA_ATSPI)
endif()
