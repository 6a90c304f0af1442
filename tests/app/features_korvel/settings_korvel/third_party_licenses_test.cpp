// The licenses dialog and the Debian package's copyright file name the same libraries and
// fonts under the same licenses.

#include "app/features_korvel/settings_korvel/settings_screen_controller_korvel.h"
#include "app/features_korvel/settings_korvel/third_party_licenses_korvel.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace tovra::app {
namespace {

// "<name>: <license>" for each component, in order.
QStringList componentLines() {
  QStringList lines;
  for (const ThirdPartyComponentKorvel& c : thirdPartyComponentsKorvel()) {
    lines << QStringLiteral("%1: %2").arg(QString::fromUtf8(c.name), QString::fromUtf8(c.license));
  }
  return lines;
}

// The copyright file's header paragraph: its fields, continuation lines joined to them.
QMap<QString, QStringList> headerParagraph(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  QMap<QString, QStringList> fields;
  QString field;
  for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
    if (line.isEmpty()) break;
    if (line.startsWith(u' ')) {
      if (!field.isEmpty()) fields[field] << line.mid(1);
      continue;
    }
    const qsizetype colon = line.indexOf(u':');
    field = line.left(colon);
    fields[field] << line.mid(colon + 1).trimmed();
  }
  return fields;
}

TEST(ThirdPartyLicenses, TheCopyrightFileListsTheDialogsComponents) {
  const auto header = headerParagraph(QStringLiteral(TOVRA_COPYRIGHT_FILE));
  EXPECT_EQ(
      header.value(QStringLiteral("Format")),
      QStringList{QStringLiteral("https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/")});
  // The list is the part of the comment after its first paragraph break (" .").
  const QStringList comment = header.value(QStringLiteral("Comment"));
  const qsizetype breakAt = comment.indexOf(QStringLiteral("."));
  ASSERT_GE(breakAt, 0) << "no list in the Comment field";
  EXPECT_EQ(comment.mid(breakAt + 1), componentLines());
}

TEST(ThirdPartyLicenses, TheDialogNamesEachComponentOnItsOwnLine) {
  const QStringList dialogLines = SettingsTextsKorvel{}.licensesBody.split(u'\n');
  for (const QString& line : componentLines()) EXPECT_TRUE(dialogLines.contains(line)) << line.toStdString();
}

TEST(ThirdPartyLicenses, EachComponentIsNamedOnce) {
  QStringList names;
  for (const ThirdPartyComponentKorvel& c : thirdPartyComponentsKorvel()) names << c.name;
  const qsizetype listed = names.size();
  names.removeDuplicates();
  EXPECT_EQ(names.size(), listed) << "a component named twice would be listed under two licenses";
}

}  // namespace
}  // namespace tovra::app
