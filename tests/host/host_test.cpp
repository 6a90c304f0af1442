// The host as the user starts it: the window from the interface file, the view
// controller loading the application-logic library beside the executable, the plug-in
// registrations, the first frame and quitting with the last window.
#include "host/app_delegate.h"
#include "host/main_flutter_window.h"
#include "platform/embedder/view_controller.h"
#include "platform/embedder/views_log.h"
#include "platform/embedder/window_description.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <functional>
#include <vector>

#include "tests/support/wait.h"

using tovra::test::waitUntil;

namespace {
tovra::embedder::WindowDescription interfaceFile() {
  return *tovra::embedder::WindowDescription::load(QStringLiteral(":/host/main_window.json"));
}
}  // namespace

TEST(Host, WindowKeepsTheInterfaceFilesFrameAndIsTitledTovra) {
  const auto description = interfaceFile();
  EXPECT_EQ(description.title, QStringLiteral("Tovra"));
  auto window = MainFlutterWindow::fromInterfaceFile(QStringLiteral(":/host/main_window.json"));
  ASSERT_NE(window, nullptr);
  const QRect frame = window->geometry();
  // The described size, as far as the screen's free area leaves room for it.
  EXPECT_EQ(frame, description.placeOn(window->screen()->availableGeometry()));
  const auto expected = [&] {
    QQuickWindow probe;
    description.applyTo(probe);
    return probe.geometry();
  }();
  EXPECT_EQ(frame, expected) << "installing the view moved or resized the window";
  window->show();
  ASSERT_TRUE(waitUntil([&] { return window->viewController()->rootItem() != nullptr; }))
      << "the application logic did not start";
  // The platform may nudge a shown window's position; the size stays.
  EXPECT_EQ(window->geometry().size(), frame.size());
  EXPECT_EQ(window->title(), QStringLiteral("Tovra"));
  // The application's root view fills the window.
  EXPECT_EQ(window->viewController()->rootItem()->size(), QSizeF(frame.size()));
}

// The smallest window, with a title bar and a desktop panel beside it, fits the screens
// of small laptops at the scale factors they run at, so the window can always be made
// to fit its screen (the pages scroll what does not fit the window).
TEST(Host, SmallestWindowFitsSmallScreensAtTheirScale) {
  const auto description = interfaceFile();
  auto window = MainFlutterWindow::fromInterfaceFile(QStringLiteral(":/host/main_window.json"));
  ASSERT_NE(window, nullptr);
  const QSize smallest = window->minimumSize();
  ASSERT_GT(smallest.width(), 0);
  ASSERT_GT(smallest.height(), 0);
  EXPECT_LE(smallest.width(), description.width);
  EXPECT_LE(smallest.height(), description.height);
  // What a desktop keeps beside a window, in device-independent pixels: a title bar
  // and a panel.
  constexpr int kTitleBar = 40;
  constexpr int kPanel = 48;
  struct Screen {
    const char* what;
    QSize devicePixels;
    qreal scale;
  };
  const Screen screens[] = {
      {"1366 x 768 at 1.5", {1366, 768}, 1.5}, {"1280 x 720 at 1.25", {1280, 720}, 1.25},
      {"1280 x 800 at 2", {1280, 800}, 2.0},   {"1920 x 1080 at 2", {1920, 1080}, 2.0},
      {"1024 x 600 at 1", {1024, 600}, 1.0},
  };
  for (const Screen& screen : screens) {
    SCOPED_TRACE(screen.what);
    const QSizeF needed = QSizeF(smallest.width(), smallest.height() + kTitleBar + kPanel) * screen.scale;
    EXPECT_LE(needed.width(), screen.devicePixels.width());
    EXPECT_LE(needed.height(), screen.devicePixels.height());
  }
}

TEST(Host, RegistersTheCapturePluginOnce) {
  auto window = MainFlutterWindow::fromInterfaceFile(QStringLiteral(":/host/main_window.json"));
  ASSERT_NE(window, nullptr);
  const QStringList keys = window->viewController()->registry().registrarKeys();
#ifdef TOVRA_HAVE_CAPTURE_PLUGIN
  EXPECT_EQ(keys, QStringList{QStringLiteral("TovraAudioMacosKorvelPlugin")});
  EXPECT_EQ(window->viewController()->registry().registeredPluginKeys(), keys);
#else
  EXPECT_TRUE(keys.isEmpty());
#endif
}

TEST(Host, FirstFrameComesWithoutWaitingForAnything) {
  auto window = MainFlutterWindow::fromInterfaceFile(QStringLiteral(":/host/main_window.json"));
  ASSERT_NE(window, nullptr);
  bool framed = false;
  QObject::connect(window.get(), &QQuickWindow::frameSwapped, [&] {
    if (window->viewController()->rootItem()) framed = true;
  });
  window->show();
  EXPECT_TRUE(waitUntil([&] { return framed; }, 15000));
}

TEST(Host, ClosingTheLastWindowQuitsTheApplication) {
  AppDelegate delegate(*qGuiApp);
  auto window = MainFlutterWindow::fromInterfaceFile(QStringLiteral(":/host/main_window.json"));
  ASSERT_NE(window, nullptr);
  window->show();
  ASSERT_TRUE(waitUntil([&] { return window->viewController()->rootItem() != nullptr; }));
  QTimer::singleShot(100, window.get(), [&] { window->close(); });
  bool watchdogFired = false;
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    watchdogFired = true;
    QCoreApplication::exit(2);
  });
  watchdog.start(20000);
  const int code = QCoreApplication::exec();
  EXPECT_FALSE(watchdogFired) << "the event loop kept running after the last window closed";
  EXPECT_EQ(code, 0);
}

// What the views' log holds while it lives: category, kind and text of each message.
class ViewsLog {
 public:
  struct Line {
    QString category;
    QtMsgType type;
    QString text;
  };
  ViewsLog() { previous_ = qInstallMessageHandler(&ViewsLog::keep); }
  ~ViewsLog() {
    qInstallMessageHandler(previous_);
    lines().clear();
  }
  static std::vector<Line>& lines() {
    static std::vector<Line> kept;
    return kept;
  }

 private:
  static void keep(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    lines().push_back({QString::fromLatin1(context.category), type, text});
  }
  QtMessageHandler previous_;
};

// A start-up that fails says why as a warning of the views' category, where a log
// filter finds it; the category's debug lines stay off unless asked for.
TEST(Host, StartUpFailuresAreWarningsOfTheViewsCategory) {
  EXPECT_STREQ(tovra::lcViews().categoryName(), "tovra.views");
  EXPECT_FALSE(tovra::lcViews().isDebugEnabled());
  EXPECT_TRUE(tovra::lcViews().isWarningEnabled());

  struct Case {
    const char* what;
    std::function<bool()> start;
    QString said;
  };
  const Case cases[] = {
      {"an interface file that is not there",
       [] {
         return MainFlutterWindow::fromInterfaceFile(QStringLiteral(":/host/no_such_window.json")) != nullptr;
       },
       QStringLiteral("no_such_window.json")},
      {"a root view that does not exist",
       [] { return tovra::embedder::ViewController().runApp(QUrl(QStringLiteral("qrc:/no/SuchView.qml"))); },
       QStringLiteral("Cannot create the root view qrc:/no/SuchView.qml")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ViewsLog log;
    EXPECT_FALSE(c.start());
    std::vector<ViewsLog::Line> views;
    for (const ViewsLog::Line& line : ViewsLog::lines()) {
      if (line.category == QStringLiteral("tovra.views")) views.push_back(line);
    }
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views.front().type, QtWarningMsg);
    EXPECT_TRUE(views.front().text.contains(c.said)) << views.front().text.toStdString();
  }
}

#ifdef TOVRA_HAVE_SPEECH_RECOGNIZER
#include <dlfcn.h>

#include <QProcess>

// The application finds the speech engine's entry point by name among the symbols of
// the running process, so the host must carry the engine's library.
TEST(Host, SpeechEngineEntryPointIsInTheProcess) {
  EXPECT_NE(dlsym(RTLD_DEFAULT, "request"), nullptr);

  QProcess readelf;
  readelf.start(QStringLiteral("readelf"),
                {QStringLiteral("-d"),
                 QCoreApplication::applicationDirPath() + QStringLiteral("/tovra_flutter_korvel")});
  ASSERT_TRUE(readelf.waitForFinished(10000));
  EXPECT_TRUE(readelf.readAllStandardOutput().contains("libtovra_speech_recognizer.so"))
      << "the host executable does not load the speech engine";
}
#endif
