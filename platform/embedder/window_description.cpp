#include "platform/embedder/window_description.h"

#include "platform/embedder/views_log.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

#include <algorithm>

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

namespace {

// The start of a span of `length` meant to start at `at`, moved into the span of `room`
// that starts at `from`; one longer than the room starts where the room does.
int placeWithin(int at, int length, int from, int room) {
  if (length >= room) return from;
  return std::clamp(at, from, from + room - length);
}

// Keeps the window on its screen's free area. Its real frame is known only once the
// window manager has framed it: then, where the frame still leaves the area, the window
// is moved, and shrunk if it must be. The same happens when the area changes under the
// running window (a smaller resolution, a panel) or the window's screen goes away.
class ScreenFit : public QObject {
 public:
  ScreenFit(QWindow& window, QSize minimum) : QObject(&window), window_(window), minimum_(minimum) {
    window.installEventFilter(this);
    connect(&window, &QWindow::screenChanged, this, &ScreenFit::follow);
    follow(window.screen());
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && event->type() == QEvent::Expose && window_.isExposed()) {
      window_.removeEventFilter(this);
      framed_ = true;
      fitLater();
    }
    return false;
  }

 private:
  void follow(QScreen* screen) {
    disconnect(screenConnection_);
    if (screen)
      screenConnection_ = connect(screen, &QScreen::availableGeometryChanged, this, &ScreenFit::fitLater);
    fitLater();
  }

  // Out of the event that asked: geometry changed while an expose is delivered would be
  // drawn late, and a screen's changes come in bursts.
  void fitLater() {
    if (framed_) QTimer::singleShot(0, this, &ScreenFit::fit);
  }

  void fit() {
    QScreen* screen = window_.screen();
    if (!screen || !window_.isVisible() || window_.visibility() != QWindow::Windowed) return;
    const QRect fitted =
        fitFramedWindow(window_.geometry(), window_.frameMargins(), screen->availableGeometry(), minimum_);
    if (fitted == window_.geometry()) {
      qCDebug(lcViews) << "Window left where it is, on the screen's free area" << screen->availableGeometry()
                       << ":" << window_.frameGeometry();
      return;
    }
    qCDebug(lcViews) << "Window moved onto the screen's free area" << screen->availableGeometry() << ":"
                     << window_.frameGeometry() << "->" << fitted.marginsAdded(window_.frameMargins());
    window_.setGeometry(fitted);
  }

  QWindow& window_;
  QSize minimum_;
  bool framed_ = false;
  QMetaObject::Connection screenConnection_;
};

}  // namespace

QRect fitFramedWindow(const QRect& window, const QMargins& frame, const QRect& available,
                      const QSize& minimum) {
  const QRect room = available.marginsRemoved(frame);
  const QSize size = window.size().boundedTo(room.size()).expandedTo(minimum);
  return {QPoint(placeWithin(window.x(), size.width(), room.x(), room.width()),
                 placeWithin(window.y(), size.height(), room.y(), room.height())),
          size};
}

QRect WindowDescription::placeOn(const QRect& available, const QMargins& frame) const {
  QRect wanted(0, 0, width, height);
  if (centered) wanted.moveCenter(available.center());
  return fitFramedWindow(wanted, frame, available, QSize(minimumWidth, minimumHeight));
}

void WindowDescription::applyTo(QQuickWindow& window) const {
  window.setTitle(title);
  const QSize minimum(minimumWidth, minimumHeight);
  if (minimumWidth > 0 || minimumHeight > 0) window.setMinimumSize(minimum);
  QScreen* screen = window.screen();
  if (!screen) {
    window.setGeometry(QRect(0, 0, width, height));
    return;
  }
  window.setGeometry(placeOn(screen->availableGeometry()));
  new ScreenFit(window, minimum);
}

}  // namespace tovra::embedder
