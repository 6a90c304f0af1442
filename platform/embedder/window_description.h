#pragma once
// The main interface file: a small JSON description of the one main window
// ({"title": ..., "width": ..., "height": ..., "minimumWidth": ..., "minimumHeight": ...,
// "centered": true}). The embedder builds the window from it; the window keeps that
// frame when the view is installed.
//
// The sizes are the window's wish: on a screen whose free area is smaller (a small or
// scaled screen) the window is shrunk to fit it, never below the smallest size, and
// placed wholly on it, title bar included.

#include <QMargins>
#include <QRect>
#include <QString>

#include <optional>

class QQuickWindow;

namespace tovra::embedder {

// Room left for a window manager's frame before the window is mapped, when its real
// frame is not known yet: a title bar above, a border on the other sides. Generous, so
// that the common frames fit within it at the usual scales.
inline constexpr QMargins kFrameAllowance{8, 40, 8, 8};

struct WindowDescription {
  QString title;
  int width = 960;
  int height = 720;
  int minimumWidth = 0;
  int minimumHeight = 0;
  bool centered = true;

  // Reads the description; nullopt (with the reason in *error) when unreadable.
  static std::optional<WindowDescription> load(const QString& path, QString* error = nullptr);
  static std::optional<WindowDescription> parse(const QByteArray& json, QString* error = nullptr);

  // The window's geometry (without its frame) on a screen whose free area is
  // `available`, all in the screen's logical pixels, with `frame` kept free around it:
  // the described size, shrunk to fit (never below the smallest size), centred when
  // asked, and moved onto the area. A window that cannot fit keeps its top left (and so
  // its title bar) on the area.
  QRect placeOn(const QRect& available, const QMargins& frame = kFrameAllowance) const;

  // Applies title, size and position on the window's screen. Once the window is shown
  // and framed, and again whenever its screen's free area changes or its screen goes
  // away, a window whose real frame leaves the free area is moved onto it (and shrunk
  // if it must be).
  void applyTo(QQuickWindow& window) const;
};

// Where a window of geometry `window` with the frame `frame` around it goes so that the
// frame lies within `available`: shrunk to fit (never below `minimum`) and moved onto the
// area; a frame that cannot fit keeps its top left on the area.
QRect fitFramedWindow(const QRect& window, const QMargins& frame, const QRect& available,
                      const QSize& minimum);

}  // namespace tovra::embedder
