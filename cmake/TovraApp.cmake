# Folders of app_logic (and speech_engine, the capture client) contribute to the one
# QML module and its static core library through these calls; app/CMakeLists.txt
# builds the module after every folder has been read.
#
# tovra_app_sources(SOURCES a.cpp a.h ... [QML_FILES Page.qml ...] [LIBS lib ...])
#   C++ classes (QML_ELEMENT / QML_SINGLETON ones included) and views of the module.
function(tovra_app_sources)
  cmake_parse_arguments(A "" "" "SOURCES;QML_FILES;LIBS;RESOURCES" ${ARGN})
  foreach(f IN LISTS A_SOURCES)
    get_filename_component(abs ${f} ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY TOVRA_APP_SOURCES ${abs})
  endforeach()
  foreach(f IN LISTS A_QML_FILES)
    get_filename_component(abs ${f} ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY TOVRA_APP_QML_FILES ${abs})
  endforeach()
  foreach(f IN LISTS A_RESOURCES)
    get_filename_component(abs ${f} ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY TOVRA_APP_RESOURCES ${abs})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY TOVRA_APP_LIBS ${A_LIBS})
endfunction()
