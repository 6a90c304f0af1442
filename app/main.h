#pragma once

#include "platform/embedder/app_host.h"

namespace tovra::app {

// The application's entry point, run by the embedder once the window is ready: sets up
// the view layer, creates the root provider scope and shows the root view. Nothing is
// read from disk or the network before the first frame.
void main(embedder::AppHost& host);

// The root view of the application.
inline constexpr char kRootView[] = "qrc:/Tovra/TovraAppKorvel.qml";

// Global view settings (style, font, locale) that every engine showing our views needs.
void initialiseViewLayer();

// The messenger end the application talks to the native plug-ins through.
channels::BinaryMessenger* pluginChannelMessenger();

}  // namespace tovra::app
