# Install rules and the Debian package (scripts/package.sh builds it).
#
# The executable goes to bin/; the application-logic library, the capture plug-in and
# the speech engine with the loader of its decoding processes go to the private
# library folder. The executable finds them through a run path relative to its own
# location ($ORIGIN), never through the build folder, so an installed tree still
# starts after it has been moved. The application's
# QML module is compiled into the application-logic library and needs no files.
#
# These binaries are linked with their installed run path already in the build folder.
# Otherwise CMake links a build-folder run path padded with empty entries, to make room
# for rewriting it at install, and the loader reads an empty entry as the current
# folder: whoever starts the program from a folder holding a library of the same name
# would have it loaded. The libraries and the loader find each other through $ORIGIN in
# either tree; the executable also names its own folder, where the build keeps them,
# and loses that entry when installed.
set(tovra_private_rpath "$ORIGIN/${TOVRA_PRIVATE_LIBDIR_FROM_BINDIR}")
if(TARGET tovra_flutter_korvel)
  set_target_properties(tovra_flutter_korvel PROPERTIES
    BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "${tovra_private_rpath};$ORIGIN")
  install(TARGETS tovra_flutter_korvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(CODE "
    file(RPATH_SET FILE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tovra_flutter_korvel\"
         NEW_RPATH \"${tovra_private_rpath}\")")
endif()
foreach(library app_logic tovra_audio_macos_korvel tovra_speech_recognizer)
  if(TARGET ${library})
    set_target_properties(${library} PROPERTIES BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "$ORIGIN")
    install(TARGETS ${library} LIBRARY DESTINATION ${TOVRA_INSTALL_PRIVATE_LIBDIR})
  endif()
endforeach()
# The speech engine starts its loader from its own folder.
if(TARGET tovra_speech_worker)
  set_target_properties(tovra_speech_worker PROPERTIES BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "$ORIGIN")
  install(TARGETS tovra_speech_worker RUNTIME DESTINATION ${TOVRA_INSTALL_PRIVATE_LIBDIR})
endif()

# Debian's place for a package's copyright: what is ours, and what the program uses of
# others and under which licenses.
install(FILES ${PROJECT_SOURCE_DIR}/host/linux/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tovra)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tovra)
set(CPACK_PACKAGE_VENDOR Tovra)
set(CPACK_PACKAGE_CONTACT "Tovra maintainers <maintainers@tovra.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "meeting recorder that turns recordings into text")
set(CPACK_PACKAGE_DESCRIPTION
    "Tovra records a meeting from the microphone and, on request, the computer's own audio output, and transcribes it on the device or through the Tovra web service. Transcripts can be copied, saved, listed, summarised and discussed.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TOVRA_WEBSITE_URL}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Libraries the binaries link come from dpkg-shlibdeps; our own private ones are
# resolved inside the package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# (dpkg-shlibdeps runs in the staging folder: the private folder is named relative to it.)
string(REGEX REPLACE "^/+" "" tovra_staged_private_libdir "${CMAKE_INSTALL_PREFIX}/${TOVRA_INSTALL_PRIVATE_LIBDIR}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${tovra_staged_private_libdir}")
# What is loaded at run time without being linked: the QML modules the views import,
# the platform plug-ins (X11 and Wayland) and an OpenGL driver, the fonts the views
# name and the recogniser's US English model.
set(TOVRA_RUNTIME_DEPENDS
  qml6-module-qtqml qml6-module-qtqml-workerscript qml6-module-qtquick
  qml6-module-qtquick-controls qml6-module-qtquick-templates qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtquick-shapes qml6-module-qtquick-dialogs
  qt6-qpa-plugins qt6-wayland libgl1-mesa-dri libegl-mesa0
  fonts-inter fonts-material-design-icons-iconfont
  pocketsphinx-en-us)
list(JOIN TOVRA_RUNTIME_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# A desktop brings these; a bare system needs them to record and to keep a sign-in.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pipewire-pulse | pulseaudio, gnome-keyring | kwalletmanager")
include(CPack)
