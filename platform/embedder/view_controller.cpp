/*
 * Runs the application logic inside a window. The controller builds a messenger pair, a plug-in
 * registry on the plug-in end and a QML engine. installInto binds it to a window and schedules
 * start on the event loop. start loads the application-logic library unless an entry point was
 * given, resolves the entry point and calls it with this controller as its AppHost. The entry
 * point then calls runApp, which creates the root item, puts it into the window and keeps its size
 * and title in step. Each failure is logged and reported through appFailed.
 */
#include "platform/embedder/view_controller.h"

#include "platform/channels/messenger_pair.h"
#include "platform/embedder/views_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlProperty>
#include <QTimer>

namespace tovra::embedder {

// Without an entry point, start loads it from the library.
ViewController::ViewController(QObject* parent) : ViewController(nullptr, parent) {}

// The registry is given the plug-in end of the pair built just before it.
ViewController::ViewController(AppEntryPoint entry, QObject* parent)
    : QObject(parent),
      entry_(entry),
      messengers_(std::make_unique<channels::MessengerPair>()),
      registry_(std::make_unique<PluginRegistry>(messengers_->pluginEnd())),
      engine_(std::make_unique<QQmlEngine>()) {
  // The application's QML module is compiled into its library's resources.
  engine_->addImportPath(QStringLiteral("qrc:/"));
}

// Teardown runs in this order: the root view while its engine still exists, then the engine, then
// the plug-ins, then the messengers.
ViewController::~ViewController() {
  delete root_.data();
  engine_.reset();
  // Plug-ins go before the messenger they were given.
  registry_.reset();
  messengers_.reset();
}

channels::BinaryMessenger* ViewController::messenger() { return messengers_->applicationEnd(); }
channels::BinaryMessenger* ViewController::pluginMessenger() { return messengers_->pluginEnd(); }

void ViewController::installInto(QQuickWindow* window) {
  window_ = window;
  connect(window->contentItem(), &QQuickItem::widthChanged, this, &ViewController::fitRoot);
  connect(window->contentItem(), &QQuickItem::heightChanged, this, &ViewController::fitRoot);
  // The zero-delay timer runs start only once the event loop turns, after installInto has
  // returned, so signals connected afterwards still report the outcome.
  QTimer::singleShot(0, this, &ViewController::start);
}

// The private directory is taken relative to the executable's folder. With a value such as
// "../lib" it resolves beside "bin", and cleanPath removes the "..".
QString ViewController::appLogicLibraryPath() {
  // An installed tree keeps the library in its private folder, named relative to the
  // executable so that the tree still works when moved; a build tree keeps it beside
  // the executable.
  const QDir executableDir(QCoreApplication::applicationDirPath());
  const QString fileName = QStringLiteral("libapp_logic.so");
  const QString installed =
      QDir(executableDir.filePath(QStringLiteral(TOVRA_PRIVATE_LIBRARY_DIR))).filePath(fileName);
  if (QFileInfo::exists(installed)) return QDir::cleanPath(installed);
  return executableDir.filePath(fileName);
}

void ViewController::start() {
  if (!entry_) {
    library_.setFileName(appLogicLibraryPath());
    // All symbols are resolved at load time, so a library with unresolved symbols fails here with
    // a reason instead of later.
    library_.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library_.load()) {
      const QString reason =
          QStringLiteral("Cannot load the application logic: %1").arg(library_.errorString());
      qCWarning(lcViews).noquote() << reason;
      emit appFailed(reason);
      return;
    }
    entry_ = reinterpret_cast<AppEntryPoint>(library_.resolve(kAppEntryPointSymbol));
    if (!entry_) {
      const QString reason = QStringLiteral("The application logic has no entry point");
      qCWarning(lcViews).noquote() << reason;
      emit appFailed(reason);
      return;
    }
  }
  // The entry point receives this controller as its AppHost and may call runApp before it returns.
  entry_(this);
}

// An object that is not a QQuickItem, or a failed creation, is deleted and the earlier root stays.
// On success the earlier root is deleted and replaced.
bool ViewController::runApp(const QUrl& rootView) {
  QQmlComponent component(engine_.get(), rootView);
  QObject* object = component.create();
  auto* item = qobject_cast<QQuickItem*>(object);
  if (!item) {
    const QString reason = QStringLiteral("Cannot create the root view %1: %2")
                               .arg(rootView.toString(), component.errorString());
    qCWarning(lcViews).noquote() << reason;
    delete object;
    emit appFailed(reason);
    return false;
  }
  delete root_.data();
  root_ = item;
  if (window_) {
    item->setParentItem(window_->contentItem());
    fitRoot();
    // The application names its window (its title), as the description did before.
    QQmlProperty title(item, QStringLiteral("title"));
    // The title is kept in step only when the property has a notify signal; otherwise it is read
    // once. The string-based connection requires syncTitle to be a slot.
    if (title.isValid() && title.hasNotifySignal()) title.connectNotifySignal(this, SLOT(syncTitle()));
    syncTitle();
  }
  emit appStarted();
  return true;
}

// Runs on every change of the content item's width or height, and once for a new root.
void ViewController::fitRoot() {
  if (!root_ || !window_) return;
  root_->setSize(window_->contentItem()->size());
}

void ViewController::syncTitle() {
  if (!root_ || !window_) return;
  const QVariant title = root_->property("title");
  // Without a "title" property the QVariant is invalid and the window keeps its title.
  if (title.isValid()) window_->setTitle(title.toString());
}

}  // namespace tovra::embedder
