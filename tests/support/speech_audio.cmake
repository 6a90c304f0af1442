# Real speech for the speech tests and benchmarks: Debian's pocketsphinx-testdata.
set(TOVRA_POCKETSPHINX_TESTDATA "/usr/share/pocketsphinx/test/data" CACHE PATH
    "Speech recordings of the package pocketsphinx-testdata")
add_library(tovra_speech_test_audio STATIC
  ${CMAKE_CURRENT_LIST_DIR}/speech_audio.cpp
  ${CMAKE_CURRENT_LIST_DIR}/speech_audio.h)
target_include_directories(tovra_speech_test_audio PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(tovra_speech_test_audio PRIVATE
  TOVRA_POCKETSPHINX_TESTDATA="${TOVRA_POCKETSPHINX_TESTDATA}")
