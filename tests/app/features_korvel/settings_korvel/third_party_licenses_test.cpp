// The licenses dialog and the Debian package's copyright file name the same libraries and
// fonts under the same licenses; the dialog shows each one's terms from the files Debian
// installed, and says plainly when a file is missing, odd or too long.

#include "app/features_korvel/settings_korvel/third_party_licenses_korvel.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>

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

TEST(ThirdPartyLicenses, TheDialogListsEachComponentWithItsLicense) {
  QStringList listed;
  for (const QVariant& row : ThirdPartyLicensesKorvel().components()) {
    const auto entry = row.value<LicenseEntryKorvel>();
    listed << QStringLiteral("%1: %2").arg(entry.name, entry.license);
  }
  EXPECT_EQ(listed, componentLines());
}

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each component's terms are its package's copyright file as installed, then the common
// license that file refers to: every package is installed here, as the program needs it.
TEST(ThirdPartyLicenses, EachComponentShowsItsInstalledCopyrightFile) {
  for (const ThirdPartyComponentKorvel& c : thirdPartyComponentsKorvel()) {
    const QString copyright = QStringLiteral("/usr/share/doc/%1/copyright").arg(c.package);
    const QByteArray expected = fileBytes(copyright);
    ASSERT_FALSE(expected.isEmpty()) << copyright.toStdString() << " is not installed";
    const QString text = licenseTextKorvel(c);
    EXPECT_TRUE(text.startsWith(QString::fromUtf8(expected))) << c.name;
    if (c.commonLicense) {
      const QByteArray common =
          fileBytes(QStringLiteral("/usr/share/common-licenses/%1").arg(c.commonLicense));
      ASSERT_FALSE(common.isEmpty()) << c.commonLicense;
      EXPECT_TRUE(text.endsWith(QString::fromUtf8(common))) << c.name;
    }
  }
}

TEST(ThirdPartyLicenses, FilesThatCannotBeShownAreNamedWithTheLicense) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const LicenseFoldersKorvel folders{root.filePath("doc"), root.filePath("common")};
  QDir().mkpath(folders.commonLicenses);
  // A folder where the copyright file should be.
  QDir().mkpath(folders.packageDocs + "/odd/copyright");
  // A copyright file twice as long as what is shown.
  QDir().mkpath(folders.packageDocs + "/long");
  QFile longFile(folders.packageDocs + "/long/copyright");
  ASSERT_TRUE(longFile.open(QIODevice::WriteOnly));
  longFile.write(QByteArray(2 * kLicenseFileLimitKorvel, 'x'));
  longFile.close();

  struct Case {
    ThirdPartyComponentKorvel component;
    QStringList says;
  };
  const Case cases[] = {
      {{"Gone", "MIT", "gone", nullptr},
       {folders.packageDocs + "/gone/copyright is not installed on this computer.", "used under MIT"}},
      {{"Odd", "BSD-2-Clause", "odd", nullptr},
       {folders.packageDocs + "/odd/copyright cannot be read.", "used under BSD-2-Clause"}},
      {{"Common gone", "LGPL-2.1-or-later", "gone", "LGPL-2.1"},
       {folders.commonLicenses + "/LGPL-2.1 is not installed", "used under LGPL-2.1-or-later"}},
      {{"Long", "MIT", "long", nullptr},
       {QString(kLicenseFileLimitKorvel, u'x') + "\n\n[", "the first 512 KB"}},
  };
  for (const Case& c : cases) {
    const QString text = licenseTextKorvel(c.component, folders);
    for (const QString& said : c.says)
      EXPECT_TRUE(text.contains(said)) << c.component.name << ": " << text.left(300).toStdString();
  }
  EXPECT_LT(licenseTextKorvel(cases[3].component, folders).size(), kLicenseFileLimitKorvel + 200)
      << "more than the limit was read";
}

TEST(ThirdPartyLicenses, ChoosingAComponentShowsItsTermsAndBackShowsTheList) {
  ThirdPartyLicensesKorvel dialog;
  QSignalSpy changes(&dialog, &ThirdPartyLicensesKorvel::chosenChanged);
  EXPECT_EQ(dialog.chosen(), -1);
  EXPECT_EQ(dialog.title(), QStringLiteral("Licenses"));

  const auto components = thirdPartyComponentsKorvel();
  const int last = int(components.size()) - 1;
  dialog.choose(last);
  EXPECT_EQ(dialog.chosen(), last);
  EXPECT_EQ(dialog.title(), QString::fromUtf8(components[size_t(last)].name));
  EXPECT_EQ(dialog.chosenLicense(), QString::fromUtf8(components[size_t(last)].license));
  EXPECT_EQ(dialog.chosenText(), licenseTextKorvel(components[size_t(last)]));

  // Indices from outside the list change nothing.
  for (int outside : {-1, last + 1, 1 << 30}) {
    dialog.choose(outside);
    EXPECT_EQ(dialog.chosen(), last) << outside;
  }
  dialog.back();
  EXPECT_EQ(dialog.chosen(), -1);
  EXPECT_TRUE(dialog.chosenText().isEmpty());
  EXPECT_EQ(dialog.title(), QStringLiteral("Licenses"));
  EXPECT_EQ(changes.size(), 2);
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
