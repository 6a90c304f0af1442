// Renders a page of the application in the light and in the dark theme to PNG files,
// for rendered tests and for anyone reviewing the look. Run it on a real display (the
// test command's Xvfb):
//   tovra_render_page [--page qrc:/Tovra/...Page.qml] [--click objectName]... [--file home]
//                     [--out dir] [--size 1100x780]
// Without --page it renders the start page; each --click clicks the named item, in
// order (to open a sheet, say). Files: <out>/<file>-light.png, -dark.png.
// (Not "--name": Qt takes -name for itself on X11.)
#include "app/core_korvel/theme_korvel/theme_korvel.h"
#include "tests/support/app_harness.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QJSValue>
#include <QQmlEngine>

#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  QCommandLineOption page("page", "QML page to push onto the navigator", "url");
  QCommandLineOption name("file", "Base name of the PNG files", "name", "home");
  QCommandLineOption out("out", "Output folder", "dir", QDir::currentPath() + "/screenshots");
  QCommandLineOption size("size", "Window size", "WxH", "1100x780");
  QCommandLineOption click("click", "Item to click before the picture (repeatable)", "objectName");
  parser.addOptions({page, name, out, size, click});
  parser.process(app);

  const QStringList wh = parser.value(size).split('x');
  const QSize windowSize(wh.value(0).toInt(), wh.value(1).toInt());
  QDir().mkpath(parser.value(out));
  int failures = 0;
  for (const bool dark : {false, true}) {
    tovra::app::ThemeKorvel::setForcedDark(dark);
    tovra::test::AppHarness harness({}, windowSize.isValid() ? windowSize : QSize(1100, 780));
    if (!harness.start()) {
      std::fprintf(stderr, "the application did not start\n");
      return 1;
    }
    if (parser.isSet(page)) {
      QQuickItem* nav = harness.find(QStringLiteral("navigator"));
      // StackView.push is a JavaScript function: call it through the engine.
      QJSValue push = harness.controller()->engine()->newQObject(nav).property(QStringLiteral("push"));
      QJSValue result = push.callWithInstance(harness.controller()->engine()->newQObject(nav),
                                              {QJSValue(parser.value(page))});
      if (result.isError()) std::fprintf(stderr, "%s\n", qPrintable(result.toString()));
      tovra::test::waitUntil([&] { return harness.pageDepth() >= 2 && !nav->property("busy").toBool(); });
    }
    for (const QString& target : parser.values(click)) {
      // What an earlier click opened has come to rest before the next click.
      harness.settledGrab();
      QQuickItem* item = harness.find(target);
      if (!item) {
        std::fprintf(stderr, "no item %s\n", qPrintable(target));
        ++failures;
        continue;
      }
      harness.click(item);
    }
    QImage last;
    const QImage picture = harness.settledGrab(700, 20000, &last);
    if (picture.isNull()) {
      std::fprintf(stderr, "the picture never came to rest\n");
      ++failures;
    }
    const QString file =
        QStringLiteral("%1/%2-%3.png").arg(parser.value(out), parser.value(name), dark ? "dark" : "light");
    if (!last.save(file)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
      ++failures;
    } else {
      std::printf("%s\n", qPrintable(file));
    }
  }
  return failures == 0 ? 0 : 1;
}
