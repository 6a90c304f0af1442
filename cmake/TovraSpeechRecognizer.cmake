# tovra_link_speech_recognizer(target)
# Links the local speech engine into `target` so that its entry point `request` is
# among the symbols of the running process. Nothing references the library at link
# time (the application looks `request` up by name), so a link with --as-needed would
# drop it; it is linked with --no-as-needed for itself alone.
function(tovra_link_speech_recognizer target)
  if(NOT TARGET tovra_speech_recognizer)
    message(FATAL_ERROR "tovra_link_speech_recognizer(${target}): platform/speech_recognizer is not configured")
  endif()
  target_link_libraries(${target} PRIVATE
    "-Wl,--push-state,--no-as-needed" tovra_speech_recognizer "-Wl,--pop-state")
endfunction()
