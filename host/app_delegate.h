#pragma once

#include <QGuiApplication>

// Answers the application-wide questions of the desktop shell.
class AppDelegate {
 public:
  explicit AppDelegate(QGuiApplication& app) {
    app.setQuitOnLastWindowClosed(applicationShouldTerminateAfterLastWindowClosed());
  }
  // Closing the last window quits the application.
  static bool applicationShouldTerminateAfterLastWindowClosed() { return true; }
};
