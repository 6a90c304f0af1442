#include "host/application_identity.h"

#include "platform/embedder/views_log.h"

#include <QtGui/qguiapplication_platform.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QWindow>

#include <xcb/xcb.h>

namespace tovra::host {

namespace {
// The name Qt gave the folders of versions that set no application name.
constexpr char kLegacyName[] = "tovra_flutter_korvel";

// Whether something is at path, a link that leads nowhere included: the move never
// replaces it.
bool occupied(const QString& path) {
  const QFileInfo info(path);
  return info.exists() || info.isSymLink();
}

// Moves one file or folder; a file that cannot be renamed (another file system) is
// copied under a temporary name first, so the target is never half written.
bool moveEntry(const QString& from, const QString& to) {
  if (QDir().rename(from, to)) return true;
  if (!QFileInfo(from).isFile()) return false;
  const QString partial = to + QStringLiteral(".moving");
  QFile::remove(partial);
  if (!QFile::copy(from, partial)) return false;
  if (!QFile::rename(partial, to)) {
    QFile::remove(partial);
    return false;
  }
  return QFile::remove(from);
}

void moveFolderContents(const QString& from, const QString& to, LegacyMoveReport& report) {
  if (!QFileInfo(from).isDir()) return;
  QDir().mkpath(QFileInfo(to).absolutePath());
  if (!occupied(to) && QDir().rename(from, to)) {
    report.moved << from;
    return;
  }
  QDir().mkpath(to);
  const QDir source(from);
  for (const QString& name :
       source.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
    const QString target = QDir(to).filePath(name);
    if (occupied(target)) {
      report.keptBecausePresent << source.filePath(name);
    } else if (moveEntry(source.filePath(name), target)) {
      report.moved << source.filePath(name);
    } else {
      report.failures << source.filePath(name);
    }
  }
  QDir().rmdir(from);  // only when it is empty now
}

void moveFile(const QString& from, const QString& to, LegacyMoveReport& report) {
  if (!QFileInfo(from).isFile()) {
    // A FIFO, folder or socket in the old file's place is not preferences; it stays.
    if (occupied(from)) report.failures << from;
    return;
  }
  if (occupied(to)) {
    report.keptBecausePresent << from;
    return;
  }
  QDir().mkpath(QFileInfo(to).absolutePath());
  if (moveEntry(from, to)) {
    report.moved << from;
    QDir().rmdir(QFileInfo(from).absolutePath());
  } else {
    report.failures << from;
  }
}
}  // namespace

QString applicationId() { return QStringLiteral(TOVRA_APPLICATION_ID); }

void applyApplicationIdentity() {
  QCoreApplication::setApplicationName(QStringLiteral("Tovra"));
  QCoreApplication::setOrganizationName(QStringLiteral("Tovra"));
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Tovra"));
  QGuiApplication::setDesktopFileName(applicationId());
}

void applyWindowClass(QWindow& window) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection()) return;
  // The instance part stays what Qt gives it (ICCCM: RESOURCE_NAME, else the program's
  // name); the class part becomes the application id.
  QByteArray instance = qgetenv("RESOURCE_NAME");
  if (instance.isEmpty() && !QCoreApplication::arguments().isEmpty()) {
    instance = QFileInfo(QCoreApplication::arguments().constFirst()).fileName().toLocal8Bit();
  }
  const QByteArray value = instance + '\0' + applicationId().toUtf8() + '\0';
  xcb_connection_t* connection = x11->connection();
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()),
                      XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, static_cast<uint32_t>(value.size()),
                      value.constData());
  xcb_flush(connection);
}

LegacyMoveReport moveLegacyUserFiles() {
  LegacyMoveReport report;
  const QString genericData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (!genericData.isEmpty() && !appData.isEmpty()) {
    moveFolderContents(QDir(genericData).filePath(QString::fromLatin1(kLegacyName)), appData, report);
  }
  // The names QSettings would give the two files, worked out without it: constructing
  // a QSettings reads its file, and a FIFO there would block start-up for good.
  const QDir config(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
  const QString legacyName = QString::fromLatin1(kLegacyName);
  const QString legacyPreferences = config.filePath(legacyName + u'/' + legacyName + QStringLiteral(".conf"));
  const QString preferences = config.filePath(QCoreApplication::organizationName() + u'/' +
                                              QCoreApplication::applicationName() + QStringLiteral(".conf"));
  moveFile(legacyPreferences, preferences, report);
  for (const QString& path : report.failures) {
    qCWarning(lcViews, "Could not move %s into the application's folders; it stays where it is",
              qPrintable(path));
  }
  return report;
}

}  // namespace tovra::host
