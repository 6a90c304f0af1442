#pragma once
// Runs the real application views in a window inside the test process, with a provider
// scope of the test's own (overrides for the web client, the secure store, the capture
// plug-in, the clock), and helps a test find items and act on them with real mouse and
// key events. Offscreen platform for interaction; under Xvfb the same harness grabs
// pixels.

#include "platform/embedder/view_controller.h"
#include "platform/providers/providers.h"
#include "tests/support/wait.h"

#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>

#include <functional>
#include <memory>
#include <vector>

namespace tovra::test {

// Every item below root in the visual tree (list delegates included), depth first.
std::vector<QQuickItem*> visualItems(QQuickItem* root);
QQuickItem* findItem(QQuickItem* root, const QString& objectName);
// The first visible item whose text (or accessible name) is exactly text.
QQuickItem* findItemByText(QQuickItem* root, const QString& text);

class AppHarness {
 public:
  explicit AppHarness(std::vector<providers::Override> overrides = {}, QSize size = QSize(1100, 780));
  ~AppHarness();

  // Runs the application's entry point into the window; true once the root view is up.
  bool start(int timeoutMs = 15000);

  QQuickWindow* window() const { return window_.get(); }
  QQuickItem* root() const;
  embedder::ViewController* controller() const { return controller_; }
  providers::ProviderContainer& container() { return *container_; }

  QQuickItem* find(const QString& objectName, int timeoutMs = 5000);
  QQuickItem* findText(const QString& text, int timeoutMs = 5000);
  bool waitForNoItem(const QString& objectName, int timeoutMs = 5000);

  // Real input: a left click at the item's centre, typed text, one key.
  void click(QQuickItem* item);
  void typeText(const QString& text);
  void pressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

  // The current page of the navigator and how many pages are stacked.
  QQuickItem* currentPage() const;
  int pageDepth() const;

  QImage grab();
  // The window's picture once it has come to rest: the window on the display with a
  // frame drawn there (a grab before that is drawn apart from the display and lacks what
  // effects draw, such as the switches' thumbs), then the same picture for quietMs,
  // longer than any of the views' animations run. Spinners, which turn for as long as
  // they are shown, are left out of the comparison. Null when the window never comes to
  // rest within timeoutMs; `last` then receives the last picture grabbed.
  QImage settledGrab(int quietMs = 700, int timeoutMs = 20000, QImage* last = nullptr);

 private:
  std::unique_ptr<providers::ProviderContainer> container_;
  std::unique_ptr<QQuickWindow> window_;
  embedder::ViewController* controller_ = nullptr;
  QString previousModelBase_;
};

}  // namespace tovra::test
