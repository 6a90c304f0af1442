#pragma once
// Who the application is to the desktop: its name and organisation (which name its
// data, configuration and cache folders), the application id that ties the window to
// its desktop entry and AppStream component, and the one-time move of what earlier
// versions kept under the executable's name.

#include <QString>
#include <QStringList>

class QGuiApplication;
class QWindow;

namespace tovra::host {

// Sets the application and organisation names and the desktop file name (the Wayland
// app id). Call before anything asks QStandardPaths or QSettings for a folder.
void applyApplicationIdentity();

// The reverse-DNS id of the desktop entry, the AppStream component and the window.
QString applicationId();

// Gives the window the application id as its X11 class (WM_CLASS), so that docks
// group it with the desktop entry's StartupWMClass. Does nothing off X11. Call before
// the window is first shown.
void applyWindowClass(QWindow& window);

// What the move of earlier versions' files did; `failures` names what stayed behind.
struct LegacyMoveReport {
  QStringList moved;
  QStringList keptBecausePresent;
  QStringList failures;
};

// Earlier versions ran without an application name, so Qt named their folders after
// the executable: models in <data>/tovra_flutter_korvel and preferences in
// <config>/tovra_flutter_korvel/tovra_flutter_korvel.conf. Moves what is there into
// the current folders, once: a file the current folder already has stays where it is,
// and nothing is deleted. Call after applyApplicationIdentity().
LegacyMoveReport moveLegacyUserFiles();

}  // namespace tovra::host
