#include "platform/embedder/window_description.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickWindow>
#include <QScreen>

namespace tovra::embedder {

std::optional<WindowDescription> WindowDescription::load(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("Cannot open %1: %2").arg(path, file.errorString());
    return std::nullopt;
  }
  return parse(file.readAll(), error);
}

std::optional<WindowDescription> WindowDescription::parse(const QByteArray& json, QString* error) {
  QJsonParseError parseError;
  const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
  if (!doc.isObject()) {
    if (error)
      *error = QStringLiteral("Window description is not a JSON object: %1").arg(parseError.errorString());
    return std::nullopt;
  }
  const QJsonObject o = doc.object();
  WindowDescription d;
  d.title = o.value(QStringLiteral("title")).toString();
  d.width = o.value(QStringLiteral("width")).toInt(d.width);
  d.height = o.value(QStringLiteral("height")).toInt(d.height);
  d.minimumWidth = o.value(QStringLiteral("minimumWidth")).toInt(0);
  d.minimumHeight = o.value(QStringLiteral("minimumHeight")).toInt(0);
  d.centered = o.value(QStringLiteral("centered")).toBool(true);
  if (d.width <= 0 || d.height <= 0) {
    if (error) *error = QStringLiteral("Window description has no usable size");
    return std::nullopt;
  }
  return d;
}

void WindowDescription::applyTo(QQuickWindow& window) const {
  window.setTitle(title);
  if (minimumWidth > 0 || minimumHeight > 0) window.setMinimumSize(QSize(minimumWidth, minimumHeight));
  QRect frame(0, 0, width, height);
  if (centered) {
    if (QScreen* screen = QGuiApplication::primaryScreen())
      frame.moveCenter(screen->availableGeometry().center());
  }
  window.setGeometry(frame);
}

}  // namespace tovra::embedder
