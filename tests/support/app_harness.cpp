/*
 * Drives the real application inside the test process. AppHarness owns a provider container and a
 * window, makes the container the provider root, and installs a view controller that runs the
 * entry point into the window. Lookups walk the visual tree depth first and retry through
 * waitUntil until they succeed or time runs out. Input goes through QTest as real events, and
 * settledGrab waits for a first frame and then for an unchanging picture, spinners masked out.
 */
#include "tests/support/app_harness.h"

#include "app/core_korvel/providers_korvel/providers_korvel.h"
#include "app/main.h"
#include "speech_engine/whisper_model.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlProperty>
#include <QScreen>
#include <QStyleHints>
#include <QTest>
#include <QThread>

#include <atomic>

namespace tovra::test {

namespace {
// Runs the application's entry point on the host the controller passes in.
void runInProcess(embedder::AppHost* host) { app::main(*host); }
}  // namespace

std::vector<QQuickItem*> visualItems(QQuickItem* root) {
  std::vector<QQuickItem*> out;
  if (!root) return out;
  // Children are pushed in reverse so they pop in their own order: with root holding A and B, and
  // A holding C, the result is root, A, C, B.
  std::vector<QQuickItem*> stack{root};
  while (!stack.empty()) {
    QQuickItem* item = stack.back();
    stack.pop_back();
    out.push_back(item);
    const auto children = item->childItems();
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
  }
  return out;
}

QQuickItem* findItem(QQuickItem* root, const QString& objectName) {
  for (QQuickItem* item : visualItems(root)) {
    if (item->objectName() == objectName) return item;
  }
  return nullptr;
}

// An item counts as hidden when it or any ancestor is invisible or has opacity at or below zero.
static bool effectivelyVisible(QQuickItem* item) {
  for (QQuickItem* i = item; i; i = i->parentItem()) {
    if (!i->isVisible() || i->opacity() <= 0.0) return false;
  }
  return true;
}

QQuickItem* findItemByText(QQuickItem* root, const QString& text) {
  for (QQuickItem* item : visualItems(root)) {
    if (!effectivelyVisible(item)) continue;
    // Items without a text property give an invalid variant and are skipped.
    const QVariant t = item->property("text");
    if (t.isValid() && t.toString() == text) return item;
  }
  return nullptr;
}

namespace {
// Views under test never reach past this machine: unless a test names its own service,
// the web service and the model repository are a closed port on loopback.
const char kClosedLoopback[] = "http://127.0.0.1:9";

std::vector<providers::Override> withLoopbackDefaults(std::vector<providers::Override> overrides) {
  std::vector<providers::Override> all{
      app::apiBaseUrlProviderKorvel.overrideWithValue(QUrl(kClosedLoopback))};
  for (auto& o : overrides) all.push_back(std::move(o));  // a test's own override wins
  return all;
}
}  // namespace

AppHarness::AppHarness(std::vector<providers::Override> overrides, QSize size)
    : container_(std::make_unique<providers::ProviderContainer>(withLoopbackDefaults(std::move(overrides)))),
      window_(std::make_unique<QQuickWindow>()),
      previousModelBase_(modelBaseAddress()) {
  // Only an https repository is swapped for the closed port, so a test that already set a local
  // model address keeps it; the destructor restores whatever was there.
  if (previousModelBase_.startsWith(QLatin1String("https://"))) {
    setModelBaseAddress(QString::fromLatin1(kClosedLoopback) + QStringLiteral("/models"));
  }
  window_->resize(size);
  window_->setTitle(QStringLiteral("test"));
  // A steady text cursor: a window with a focused field comes to rest, so its picture
  // can be taken once it stops changing.
  QGuiApplication::styleHints()->setCursorFlashTime(0);
}

AppHarness::~AppHarness() {
  // Clears the global root only while it is still this harness's container.
  if (providers::ProviderContainer::root() == container_.get())
    providers::ProviderContainer::setRoot(nullptr);
  // The window, and with it the views, goes before the provider container.
  window_.reset();
  container_.reset();
  setModelBaseAddress(previousModelBase_);
}

bool AppHarness::start(int timeoutMs) {
  providers::ProviderContainer::setRoot(container_.get());
  controller_ = new embedder::ViewController(&runInProcess, window_.get());
  controller_->installInto(window_.get());
  // On a shared X display the real pointer rests in the screen's far corner, where no test
  // window reaches: another test's window closing would otherwise hand this one an enter
  // event at the pointer's place and light a hover layer in its pictures. Tests move the
  // pointer with synthetic events, which this leaves alone.
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    if (QScreen* screen = window_->screen()) QCursor::setPos(screen, screen->geometry().bottomRight());
  }
  window_->show();
  return waitUntil([this] { return controller_->rootItem() != nullptr; }, timeoutMs);
}

QQuickItem* AppHarness::root() const { return controller_ ? controller_->rootItem() : nullptr; }

QQuickItem* AppHarness::find(const QString& objectName, int timeoutMs) {
  QQuickItem* found = nullptr;
  // The predicate stores each attempt, so after a timeout found holds the last failed lookup,
  // null.
  waitUntil([&] { return (found = findItem(window_->contentItem(), objectName)) != nullptr; }, timeoutMs);
  return found;
}

QQuickItem* AppHarness::findText(const QString& text, int timeoutMs) {
  QQuickItem* found = nullptr;
  waitUntil([&] { return (found = findItemByText(window_->contentItem(), text)) != nullptr; }, timeoutMs);
  return found;
}

bool AppHarness::waitForNoItem(const QString& objectName, int timeoutMs) {
  return waitUntil([&] { return findItem(window_->contentItem(), objectName) == nullptr; }, timeoutMs);
}

void AppHarness::click(QQuickItem* item) {
  if (!item) return;
  const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
  QTest::mouseClick(window_.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void AppHarness::typeText(const QString& text) {
  // Each character becomes one key click, sent as its Latin-1 code.
  for (const QChar c : text) QTest::keyClick(window_.get(), c.toLatin1());
}

void AppHarness::pressKey(int key, Qt::KeyboardModifiers modifiers) {
  QTest::keyClick(window_.get(), Qt::Key(key), modifiers);
}

QQuickItem* AppHarness::currentPage() const {
  QQuickItem* nav = findItem(window_->contentItem(), QStringLiteral("navigator"));
  // Null when no item named navigator exists; otherwise whatever its currentItem property holds.
  return nav ? qvariant_cast<QQuickItem*>(nav->property("currentItem")) : nullptr;
}

int AppHarness::pageDepth() const {
  QQuickItem* nav = findItem(window_->contentItem(), QStringLiteral("navigator"));
  return nav ? nav->property("depth").toInt() : 0;
}

QImage AppHarness::grab() { return window_->grabWindow(); }

namespace {
// The picture with the area of every turning spinner painted over.
QImage withoutSpinners(const QImage& picture, QQuickItem* root) {
  QImage out = picture.convertToFormat(QImage::Format_ARGB32);
  const qreal scale = picture.devicePixelRatio();
  for (QQuickItem* i : visualItems(root)) {
    if (!effectivelyVisible(i) || !i->property("spinning").toBool()) continue;
    const QRectF area = i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
    // Scene rectangles are in logical units; scaling by the device pixel ratio and clipping to the
    // image gives pixels. At ratio 2, an item at (10,10) sized 20 by 20 covers pixels 20 to 59
    // each way.
    const QRect pixels =
        QRectF(area.topLeft() * scale, area.size() * scale).toAlignedRect().intersected(out.rect());
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
      for (int x = pixels.left(); x <= pixels.right(); ++x) out.setPixel(x, y, 0xFF000000);
  }
  return out;
}
}  // namespace

QImage AppHarness::settledGrab(int quietMs, int timeoutMs, QImage* last) {
  // One deadline covers both waits, so time spent waiting for the first frame shortens the wait
  // for rest.
  QDeadlineTimer deadline(timeoutMs);
  // Atomic because the render thread increments it while the main thread reads it.
  std::atomic<int> frames{0};
  // Frames are swapped on the render thread.
  const QMetaObject::Connection counting = QObject::connect(
      window_.get(), &QQuickWindow::frameSwapped, window_.get(), [&frames] { ++frames; },
      Qt::DirectConnection);
  // Asks for a frame so that one is swapped even if nothing else changes.
  window_->requestUpdate();
  const bool drawn =
      waitUntil([&] { return window_->isExposed() && frames.load() > 0; }, int(deadline.remainingTime()));
  QObject::disconnect(counting);
  QImage picture;
  QImage compared;
  QElapsedTimer sameSince;
  sameSince.start();
  const bool still = drawn && waitUntil(
                                  [&] {
                                    QImage now = grab();
                                    QImage nowCompared = withoutSpinners(now, window_->contentItem());
                                    // compared starts null, so the first grab always counts as a
                                    // change and starts the quiet interval.
                                    const bool same = !now.isNull() && nowCompared == compared;
                                    picture = std::move(now);
                                    if (!same) {
                                      compared = std::move(nowCompared);
                                      sameSince.restart();
                                      return false;
                                    }
                                    // Suppose grabs differ at 0 and 100 ms and match afterwards;
                                    // with quietMs 700, the first poll at or after 800 ms
                                    // succeeds.
                                    return sameSince.elapsed() >= quietMs;
                                  },
                                  int(std::max<qint64>(0, deadline.remainingTime())));
  // When no frame was drawn, picture is still empty, so a fresh grab goes to last instead.
  if (last) *last = drawn ? picture : grab();
  // Null unless the window both drew and came to rest in time.
  return still ? picture : QImage();
}

}  // namespace tovra::test
