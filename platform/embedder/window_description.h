#pragma once
// The main interface file: a small JSON description of the one main window
// ({"title": ..., "width": ..., "height": ..., "minimumWidth": ..., "minimumHeight": ...,
// "centered": true}). The embedder builds the window from it; the window keeps that
// frame when the view is installed.

#include <QRect>
#include <QString>

#include <optional>

class QQuickWindow;

namespace tovra::embedder {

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

  // Applies title, size and position (centred on the primary screen when asked).
  void applyTo(QQuickWindow& window) const;
};

}  // namespace tovra::embedder
