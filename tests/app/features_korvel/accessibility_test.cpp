// What a screen reader finds on every screen and sheet, in each state that changes
// what is on it: the accessible tree walked from the page or the open sheet down, once
// in this process and once as a screen reader hears it, over the AT-SPI bus (read by a
// process of its own, the bus launched on the test's session bus). Every control a
// user can act on must have a name, no two controls on one screen may share one, every
// page is named by its title, and meters say their level.
//
// A screen joins by one row of the table below: the page to open (none: the home
// page) and a step that brings it into the state to check. Every modal sheet closes
// on Escape, whatever was done in it; a sheet joins that table by one row as well.

#include "app/core_korvel/widgets_korvel/screens_korvel.h"
#include "drawn_colours.h"
#include "recording_korvel/recording_screen_support.h"

#include <QAccessible>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <ostream>
#include <tuple>

namespace tovra::test {
namespace {

using app::RecordingStateKorvel;
using app::ScreensKorvel;
using app::TranscriptionModeKorvel;
using channels::Value;

const QString kTranscriptsPath = QStringLiteral("/api-korvel/transcripts-korvel");
const QString kResetPath = QStringLiteral("/api-korvel/auth-korvel/forgot-password");

bool isControl(QAccessible::Role role) {
  switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::Link:
    case QAccessible::MenuItem:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ListItem:
      return true;
    default:
      return false;
  }
}

QString describe(QAccessibleInterface* node) {
  QObject* object = node->object();
  QString what = QStringLiteral("role %1").arg(int(node->role()));
  if (object) {
    what += QStringLiteral(" %1").arg(QString::fromLatin1(object->metaObject()->className()));
    if (!object->objectName().isEmpty()) what += QStringLiteral(" \"%1\"").arg(object->objectName());
  }
  return what;
}

// What the walk of one screen found.
struct Findings {
  QStringList unnamed;
  std::map<QString, std::vector<QString>> controlsByName;
  QStringList meters;  // "name=value"
  QStringList passwordFields;
  QString tree;                // what a screen reader finds, for the failure messages
  std::vector<QString> pages;  // the names of page tabs
};

void walk(QAccessibleInterface* node, Findings& found, int depth = 0) {
  if (!node || depth > 200) return;
  const QAccessible::State state = node->state();
  if (state.invisible) return;
  const QAccessible::Role role = node->role();
  const QString name = node->text(QAccessible::Name).trimmed();
  found.tree += QString(depth * 2, ' ') + describe(node) + QStringLiteral(": ") + name + '\n';
  if (role == QAccessible::EditableText && state.passwordEdit) found.passwordFields.append(name);
  if (role == QAccessible::PageTab) found.pages.push_back(name);
  if (isControl(role)) {
    if (name.isEmpty()) {
      found.unnamed.append(describe(node));
    } else {
      found.controlsByName[name].push_back(describe(node));
    }
  }
  // Qt Quick offers no value interface for a progress bar; the level is said with it.
  if (role == QAccessible::ProgressBar) {
    QAccessibleValueInterface* value = node->valueInterface();
    const QString said = value ? value->currentValue().toString() : node->text(QAccessible::Description);
    found.meters.push_back(name + "=" + (said.isEmpty() ? QStringLiteral("none") : said));
  }
  for (int i = 0; i < node->childCount(); ++i) walk(node->child(i), found, depth + 1);
}

// One node of the tree as a screen reader reads it over the AT-SPI bus.
struct HeardNode {
  int depth = 0;
  QString role;  // AT-SPI's role name: "push button", "password text"...
  bool editable = false;
  QString name;
  // The actions it offers, in its order.
  QStringList actions = {};
};

// What a user acts on, by AT-SPI's role names; a text node counts when it takes typing.
bool isHeardControl(const HeardNode& node) {
  static const QStringList kControls = {"push button",   "toggle button",   "check box",       "radio button",
                                        "combo box",     "slider",          "spin button",     "link",
                                        "menu item",     "check menu item", "radio menu item", "list item",
                                        "password text", "switch"};
  if (kControls.contains(node.role)) return true;
  return node.editable && (node.role == "text" || node.role == "entry");
}

// The whole application as a screen reader hears it: the reader runs as a process of its
// own and calls back into this one, so this event loop keeps turning while it reads.
std::optional<std::vector<HeardNode>> hearOverTheBus(QString& why) {
  QProcess reader;
  reader.start(QStringLiteral(TOVRA_ATSPI_READER),
               {QString::number(QCoreApplication::applicationPid()), QString::number(kWaitMs)});
  const bool ended = waitUntil([&] { return reader.state() == QProcess::NotRunning; }, 2 * kWaitMs);
  if (!ended) {
    reader.kill();
    reader.waitForFinished();
    why = QStringLiteral("the AT-SPI reader did not finish");
    return std::nullopt;
  }
  if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
    why = QStringLiteral("the AT-SPI reader failed (%1): %2")
              .arg(reader.exitCode())
              .arg(QString::fromUtf8(reader.readAllStandardError()));
    return std::nullopt;
  }
  std::vector<HeardNode> nodes;
  for (const QString& line :
       QString::fromUtf8(reader.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
    const QStringList fields = line.split('\t');
    if (fields.size() < 5) continue;
    nodes.push_back({fields[0].toInt(), fields[1], fields[2].contains('e'), fields.mid(4).join(' ').trimmed(),
                     fields[3].split(',', Qt::SkipEmptyParts)});
  }
  return nodes;
}

// AT-SPI's name for the role of the node a screen is walked from.
QString heardRole(QAccessible::Role role) {
  switch (role) {
    case QAccessible::PageTab:
      return QStringLiteral("page tab");
    case QAccessible::Dialog:
      return QStringLiteral("dialog");
    case QAccessible::List:
      return QStringLiteral("list");
    default:
      return QString();
  }
}

// The screen's own part of the heard tree: below the last node that has the role and the
// name of the page or sheet.
std::vector<HeardNode> heardScreen(const std::vector<HeardNode>& all, const QString& role,
                                   const QString& name) {
  size_t start = all.size();
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].role == role && all[i].name == name) start = i;
  }
  if (start == all.size()) return {};
  std::vector<HeardNode> below{all[start]};
  for (size_t i = start + 1; i < all.size() && all[i].depth > all[start].depth; ++i) below.push_back(all[i]);
  return below;
}

// The actions (but SetFocus, which whatever takes the focus offers) a control of that
// AT-SPI role offers a screen reader, in their order; empty for roles this does not fix.
QStringList actionsFor(const QString& role) {
  if (role == "push button") return {QStringLiteral("Press")};
  if (role == "check box" || role == "radio button")
    return {QStringLiteral("Toggle"), QStringLiteral("Press")};
  if (role == "page tab") return {QStringLiteral("Press")};
  return {};
}

QString treeText(const std::vector<HeardNode>& nodes) {
  QString out;
  for (const HeardNode& n : nodes)
    out += QString(n.depth * 2, ' ') + n.role + (n.editable ? " (editable)" : "") + ": " + n.name + " [" +
           n.actions.join(',') + "]\n";
  return out;
}

class ScreensFixture;

struct Screen {
  const char* name;
  // The page opened on top of the home page; empty: the home page itself.
  QUrl page;
  // Brings the screen into the state to check; returns the object name of the open
  // sheet when the check is of a sheet, else an empty text.
  std::function<QString(ScreensFixture&)> setUp;
  // The page's title, which names the page (empty for a sheet).
  QString title;
  // The meters shown, as "name=level", and the fields that hide what is typed.
  QStringList meters = {};
  QStringList passwordFields = {};
};

void PrintTo(const Screen& s, std::ostream* os) { *os << s.name; }

// The application with a scripted recording notifier and capture plug-in, and the
// steps the tables below are written in.
class ScreensFixture : public RecordingScreenFixture {
 public:
  using RecordingScreenFixture::answerBilling;
  using RecordingScreenFixture::answerTranscripts;
  using RecordingScreenFixture::container;
  using RecordingScreenFixture::harness;
  using RecordingScreenFixture::popupOpened;
  using RecordingScreenFixture::scripted;
  using RecordingScreenFixture::scrollIntoView;
  using RecordingScreenFixture::service;
  using RecordingScreenFixture::setMode;
  using RecordingScreenFixture::settled;
  using RecordingScreenFixture::signIn;

  static void SetUpTestSuite() {
    // As when a screen reader is running: the views build their accessible tree.
    QAccessible::setActive(true);
  }

  // Pushes the page; `properties` is a script object literal of what the page is given.
  void open(const QUrl& page, const QString& properties = QStringLiteral("{}")) {
    QQuickItem* nav = findItem(harness->window()->contentItem(), "navigator");
    ASSERT_NE(nav, nullptr);
    const int depth = harness->pageDepth();
    QQmlExpression push(qmlContext(nav), nav,
                        QStringLiteral("push(\"%1\", %2)").arg(page.toString(), properties));
    push.evaluate();
    ASSERT_FALSE(push.hasError()) << push.error().toString().toStdString();
    ASSERT_TRUE(waitUntil([&] { return harness->pageDepth() == depth + 1 && settled(); }, kWaitMs));
  }
  // The window takes the keyboard, as the one a user types into: on a display without a
  // window manager nothing gives it the focus.
  bool takeKeyboard() {
    harness->window()->requestActivate();
    return waitUntil([&] { return harness->window()->isActive(); }, kWaitMs);
  }
  void waitHome() {
    QQuickItem* body = harness->find("homeBody", kWaitMs);
    ASSERT_TRUE(waitUntil([&] { return shown(body) && settled(); }, kWaitMs));
  }
  // Waits for the named item of the current page (or the window) to show and be still.
  bool waitShown(const QString& name) {
    return waitUntil(
        [&] {
          QQuickItem* found = lookUp(name);
          return found && shown(found);
        },
        kWaitMs);
  }
  QQuickItem* lookUp(const QString& name) {
    for (QQuickItem* i : visualItems(harness->window()->contentItem())) {
      if (i->objectName() == name && shown(i)) return i;
    }
    return nullptr;
  }
  void press(const QString& name) {
    ASSERT_TRUE(waitShown(name)) << name.toStdString();
    harness->grab();
    harness->click(lookUp(name));
  }
  // The same for an item below the fold: its list scrolls to it first.
  void pressInView(const QString& name) {
    ASSERT_TRUE(waitShown(name)) << name.toStdString();
    scrollIntoView(lookUp(name));
    ASSERT_TRUE(waitUntil([&] { return settled(); }, kWaitMs));
    press(name);
  }
  // The recording page over the scripted notifier, in this state and mode.
  void show(const RecordingStateKorvel& state,
            TranscriptionModeKorvel mode = TranscriptionModeKorvel::cloud) {
    setMode(mode);
    scripted().show(state);
    harness->grab();
  }
  // The transcript detail screen as the list opens it, in a window this wide.
  void openDetail(int width) {
    harness->window()->resize(width, harness->window()->height());
    waitUntil([&] { return harness->window()->width() == width; }, kWaitMs);
    open(ScreensKorvel().transcriptDetail(),
         QStringLiteral(
             "{transcriptTextKorvel: \"We agreed to ship on Friday.\", titleKorvel: \"Planning\"}"));
  }
  // Signs in, then opens the page again from the home screen so that it loads as the
  // signed-in user.
  void reopenSignedIn(const QUrl& page) {
    signIn();
    press("appBarBack");
    waitHome();
    open(page);
  }
  // Types into the named text field as a user would.
  void typeInto(const QString& field, const QString& text) {
    press(field + "Input");
    harness->typeText(text);
  }
  void listDevices(Value::List devices) { plugin->answer("listAudioDevices", Value(std::move(devices))); }
  void openAudioSheetWithTwoDevices() {
    listDevices({FakeCapturePlugin::device(9, "Headset", true),
                 FakeCapturePlugin::device(4, "Built-in Microphone", true)});
    show({});
    openAudioSheet();
  }
  void openAudioSheet() {
    press("audioSettingsButton");
    ASSERT_TRUE(waitShown("audioSettingsPanel"));
    ASSERT_TRUE(waitUntil([&] { return popupOpened(lookUp("audioSettingsPanel")); }, kWaitMs));
  }

  // The sheet (or drop-down list) that holds item: its nearest ancestor that a screen
  // reader sees as a dialog or a list.
  static QQuickItem* sheetOf(QQuickItem* item) {
    for (QQuickItem* i = item; i; i = i->parentItem()) {
      QAccessibleInterface* node = QAccessible::queryAccessibleInterface(i);
      if (node && (node->role() == QAccessible::Dialog || node->role() == QAccessible::List)) return i;
    }
    return nullptr;
  }

  // Starts the application and brings the screen into the state to check; returns the
  // page or the open sheet, and the name of an item on the sheet (empty for a page).
  QQuickItem* bringUp(const Screen& screen, QString& sheet) {
    startApp();
    waitHome();
    if (!screen.page.isEmpty()) open(screen.page);
    if (::testing::Test::HasFatalFailure()) return nullptr;
    sheet = screen.setUp ? screen.setUp(*this) : QString();
    if (::testing::Test::HasFatalFailure()) return nullptr;
    harness->grab();
    return sheet.isEmpty() ? harness->currentPage() : sheetOf(lookUp(sheet));
  }

  void TearDown() override {
    if (gate) gate->open();
    app::ThemeKorvel::setForcedDark(std::nullopt);
    RecordingScreenFixture::TearDown();
  }

  std::shared_ptr<LoopbackGate> gate;
};

class AccessibilityTest : public ScreensFixture, public ::testing::WithParamInterface<Screen> {};

RecordingStateKorvel recordingState() {
  RecordingStateKorvel s;
  s.isModelLoadedKorvel = true;
  s.isRecordingKorvel = true;
  s.recordingDurationKorvel = std::chrono::seconds(75);
  s.micLevelKorvel = 0.5;
  s.systemLevelKorvel = 0.25;
  return s;
}

TEST_P(AccessibilityTest, EveryControlIsNamedOnceAndPagesAndMetersSpeak) {
  const Screen& screen = GetParam();
  QString sheet;
  QQuickItem* top = bringUp(screen, sheet);
  if (HasFatalFailure()) return;
  ASSERT_NE(top, nullptr) << "nothing to walk";
  if (sheet.isEmpty()) {
    ASSERT_TRUE(waitUntil([&] { return top->property("title").toString() == screen.title; }, kWaitMs))
        << "the page is titled \"" << top->property("title").toString().toStdString() << "\"";
  }
  QAccessibleInterface* root = QAccessible::queryAccessibleInterface(top);
  ASSERT_NE(root, nullptr);
  Findings found;
  walk(root, found);

  EXPECT_TRUE(found.unnamed.empty()) << "unnamed: " << found.unnamed.join(QStringLiteral(", ")).toStdString();
  for (const auto& [name, controls] : found.controlsByName) {
    EXPECT_EQ(controls.size(), 1u) << "\"" << name.toStdString() << "\" names " << controls.size()
                                   << " controls, one of them " << controls.back().toStdString();
  }
  EXPECT_FALSE(found.controlsByName.empty()) << "a screen without controls: the walk found nothing";
  if (sheet.isEmpty()) {
    EXPECT_EQ(root->text(QAccessible::Name).toStdString(), screen.title.toStdString())
        << "the page is not named by its title";
  } else if (root->role() == QAccessible::Dialog) {
    EXPECT_FALSE(root->text(QAccessible::Name).isEmpty()) << "the sheet has no name";
  }
  for (const QString& meter : found.meters) {
    EXPECT_FALSE(meter.startsWith('=')) << "a meter without a name";
    EXPECT_FALSE(meter.endsWith("=none")) << meter.toStdString() << ": the meter exposes no value";
  }
  EXPECT_EQ(found.meters, screen.meters);
  EXPECT_EQ(found.passwordFields, screen.passwordFields);
  if (HasFailure()) std::cout << found.tree.toStdString();

  // The same screen as a screen reader hears it.
  QString why;
  const auto heard = hearOverTheBus(why);
  ASSERT_TRUE(heard) << why.toStdString();
  const QString rootRole = heardRole(root->role());
  const QString rootName = root->text(QAccessible::Name);
  ASSERT_FALSE(rootRole.isEmpty()) << "the screen is walked from a node of role " << int(root->role());
  const std::vector<HeardNode> onScreen = heardScreen(*heard, rootRole, rootName);
  ASSERT_FALSE(onScreen.empty()) << "no " << rootRole.toStdString() << " \"" << rootName.toStdString()
                                 << "\" over AT-SPI:\n"
                                 << treeText(*heard).toStdString();
  QStringList unnamed;
  QStringList heardPasswords;
  std::map<QString, int> heardByName;
  for (const HeardNode& node : onScreen) {
    if (node.role == "password text") heardPasswords.append(node.name);
    if (!isHeardControl(node)) continue;
    if (node.name.isEmpty()) {
      unnamed.append(node.role);
    } else {
      ++heardByName[node.name];
    }
  }
  EXPECT_TRUE(unnamed.empty()) << "unnamed over AT-SPI: " << unnamed.join(QStringLiteral(", ")).toStdString();
  for (const auto& [name, count] : heardByName)
    EXPECT_EQ(count, 1) << "over AT-SPI \"" << name.toStdString() << "\" names " << count << " controls";
  EXPECT_FALSE(heardByName.empty()) << "a screen reader hears no control";
  // Each control offers each of its actions once, and "Toggle" only where a press turns
  // something on or off.
  for (const HeardNode& node : onScreen) {
    if (!isHeardControl(node)) continue;
    const QStringList expected = actionsFor(node.role);
    QStringList offered = node.actions;
    EXPECT_LE(offered.removeAll(QStringLiteral("SetFocus")), 1)
        << node.role.toStdString() << " \"" << node.name.toStdString() << "\" offers SetFocus twice";
    if (!expected.isEmpty()) {
      EXPECT_EQ(offered, expected) << node.role.toStdString() << " \"" << node.name.toStdString()
                                   << "\" offers " << node.actions.join(',').toStdString();
    } else {
      EXPECT_EQ(offered.removeDuplicates(), 0) << node.role.toStdString() << " \"" << node.name.toStdString()
                                               << "\" offers " << node.actions.join(',').toStdString();
      EXPECT_FALSE(offered.contains(QStringLiteral("Toggle")))
          << node.role.toStdString() << " \"" << node.name.toStdString() << "\" offers a Toggle";
    }
  }
  EXPECT_EQ(heardPasswords, screen.passwordFields) << "the fields that hide what is typed, over AT-SPI";
  if (HasFailure()) std::cout << "over AT-SPI:\n" << treeText(onScreen).toStdString();
}

const std::vector<Screen> kScreens = {
    {"HomeSignedOut", {}, nullptr, "Tovra"},
    {"HomeSignedIn",
     {},
     [](ScreensFixture& t) {
       t.signIn();
       t.waitShown("avatarCircle");
       return QString();
     },
     "Tovra"},
    {"HomeWhileTheSignInIsChecked",
     {},
     [](ScreensFixture& t) {
       t.gate = std::make_shared<LoopbackGate>();
       t.service.store->setValue(SecureStoreKorvel::accessTokenKey, "access-1");
       t.service.answer("GET", kMePath, answers::success({{"userKorvel", answers::user()}}).heldBy(t.gate));
       t.container().invalidate(app::authProviderKorvel);
       t.container().read(app::authProviderKorvel);
       EXPECT_TRUE(t.waitShown("homeLoading"));
       return QString();
     },
     "Tovra"},
    {"AccountSheet",
     {},
     [](ScreensFixture& t) {
       t.signIn();
       t.press("avatarCircle");
       EXPECT_TRUE(t.waitShown("accountSheetSignOut"));
       return QStringLiteral("accountSheetHeader");
     },
     {}},
    {"SignIn", ScreensKorvel().login(), nullptr, "Sign In", {}, {"Password"}},
    {"SignInWithFieldErrors", ScreensKorvel().login(),
     [](ScreensFixture& t) {
       t.press("loginSubmitButton");
       EXPECT_TRUE(t.waitShown("loginEmailFieldError"));
       t.press("loginPasswordFieldToggle");
       return QString();
     },
     "Sign In"},
    {"Registration",
     ScreensKorvel().registerScreen(),
     nullptr,
     "Create Account",
     {},
     {"Password", "Confirm Password"}},
    {"RegistrationWithPasswordsShown", ScreensKorvel().registerScreen(),
     [](ScreensFixture& t) {
       t.press("registerPasswordFieldToggle");
       t.press("registerConfirmFieldToggle");
       return QString();
     },
     "Create Account"},
    {"RecordingWithoutModel", ScreensKorvel().recording(),
     [](ScreensFixture& t) {
       t.show({}, TranscriptionModeKorvel::local);
       EXPECT_TRUE(t.waitShown("loadModelButton"));
       return QString();
     },
     "New Note"},
    {"RecordingReady", ScreensKorvel().recording(),
     [](ScreensFixture& t) {
       t.show({});
       return QString();
     },
     "New Note"},
    {"Recording",
     ScreensKorvel().recording(),
     [](ScreensFixture& t) {
       t.show(recordingState());
       EXPECT_TRUE(t.waitShown("micLevelMeter"));
       return QString();
     },
     "New Note",
     {"Microphone level=50 %", "System audio level=25 %"}},
    {"RecordingWithErrorAndTranscript", ScreensKorvel().recording(),
     [](ScreensFixture& t) {
       RecordingStateKorvel s;
       s.errorMessageKorvel = QStringLiteral("Transcription failed: no speech");
       s.transcriptKorvel = QStringLiteral("Hello world");
       t.show(s);
       EXPECT_TRUE(t.waitShown("copyTranscriptButton"));
       return QString();
     },
     "New Note"},
    {"RecordingTranscriptionFailed", ScreensKorvel().recording(),
     [](ScreensFixture& t) {
       RecordingStateKorvel s;
       s.errorMessageKorvel = QStringLiteral("Transcription failed: Exception: Service busy");
       s.transcriptionFailedKorvel = true;
       s.currentRecordingPathKorvel = QStringLiteral("/tmp/tovra_recording_1.wav");
       t.show(s);
       EXPECT_TRUE(t.waitShown("transcribeAgainButton"));
       return QString();
     },
     "New Note"},
    {"AudioSettingsWithDevices",
     ScreensKorvel().recording(),
     [](ScreensFixture& t) {
       t.openAudioSheetWithTwoDevices();
       EXPECT_TRUE(t.waitShown("deviceDropdown"));
       return QStringLiteral("audioSettingsPanel");
     },
     {}},
    {"AudioSettingsDeviceList",
     ScreensKorvel().recording(),
     [](ScreensFixture& t) {
       t.openAudioSheetWithTwoDevices();
       t.press("deviceDropdown");
       EXPECT_TRUE(t.waitShown("deviceOption1"));
       return QStringLiteral("deviceOption1");
     },
     {}},
    {"AudioSettingsWithoutDevices",
     ScreensKorvel().recording(),
     [](ScreensFixture& t) {
       t.show({});
       t.openAudioSheet();
       EXPECT_TRUE(t.waitShown("refreshDevicesButton"));
       return QStringLiteral("audioSettingsPanel");
     },
     {}},
    {"AudioSettingsWhileRecording",
     ScreensKorvel().recording(),
     [](ScreensFixture& t) {
       t.listDevices({FakeCapturePlugin::device(9, "Headset", true)});
       t.show(recordingState());
       t.openAudioSheet();
       EXPECT_TRUE(t.waitShown("deviceDropdown"));
       return QStringLiteral("audioSettingsPanel");
     },
     {}},
    // Pages that stand in for screens still being built; their rows stay when the
    // screens arrive, with the setup steps of the screens' own states added below.
    {"TranscriptionSettings", ScreensKorvel().recording(),
     [](ScreensFixture& t) {
       t.show({});
       const int depth = t.harness->pageDepth();
       t.press("transcriptionSettingsButton");
       EXPECT_TRUE(waitUntil([&] { return t.harness->pageDepth() == depth + 1 && t.settled(); }, kWaitMs));
       return QString();
     },
     "Transcription Settings"},
    {"PasswordReset", ScreensKorvel().forgotPassword(), nullptr, "Reset Password"},
    {"Settings", ScreensKorvel().settings(), nullptr, "Settings"},
    {"ApiKeys", ScreensKorvel().apiKeys(), nullptr, "API Keys"},
    {"Billing", ScreensKorvel().billing(), nullptr, "Billing"},
    {"TranscriptList", ScreensKorvel().transcriptList(), nullptr, "Transcripts"},
    {"TranscriptListWithTranscripts", ScreensKorvel().transcriptList(),
     [](ScreensFixture& t) {
       t.answerTranscripts(3);
       t.reopenSignedIn(ScreensKorvel().transcriptList());
       EXPECT_TRUE(t.waitShown("transcriptRow_t3"));
       return QString();
     },
     "Transcripts"},
    {"TranscriptListAfterAFailedLoad", ScreensKorvel().transcriptList(),
     [](ScreensFixture& t) {
       t.service.answer("GET", kTranscriptsPath, answers::failure(503, "Service down"));
       t.reopenSignedIn(ScreensKorvel().transcriptList());
       EXPECT_TRUE(t.waitShown("transcriptListTryAgain"));
       return QString();
     },
     "Transcripts"},
    {"TranscriptDeleteDialog",
     ScreensKorvel().transcriptList(),
     [](ScreensFixture& t) {
       t.answerTranscripts(2);
       t.reopenSignedIn(ScreensKorvel().transcriptList());
       EXPECT_TRUE(t.waitShown("transcriptRow_t2"));
       // What a swipe towards the start asks.
       QMetaObject::invokeMethod(t.lookUp("transcriptRow_t2"), "askToDelete");
       EXPECT_TRUE(t.waitShown("deleteDialogConfirm"));
       return QStringLiteral("deleteDialogConfirm");
     },
     {}},
    {"TranscriptDetailWideWithTheAiPanel",
     {},
     [](ScreensFixture& t) {
       t.openDetail(1100);
       EXPECT_TRUE(t.waitShown("aiPanel"));
       return QString();
     },
     "Planning"},
    {"TranscriptDetailWideChat",
     {},
     [](ScreensFixture& t) {
       t.openDetail(1100);
       t.press("aiChatTab");
       EXPECT_TRUE(t.waitShown("chatInput"));
       return QString();
     },
     "Planning"},
    {"TranscriptDetailNarrow",
     {},
     [](ScreensFixture& t) {
       t.openDetail(700);
       EXPECT_TRUE(t.waitShown("transcriptFullText"));
       return QString();
     },
     "Planning"},
    {"TranscriptDetailNarrowAiPanel",
     {},
     [](ScreensFixture& t) {
       t.openDetail(700);
       t.press("aiToggleButton");
       EXPECT_TRUE(t.waitShown("aiPanel"));
       return QString();
     },
     "Planning"},
    {"SettingsSignedIn", ScreensKorvel().settings(),
     [](ScreensFixture& t) {
       t.signIn();
       EXPECT_TRUE(t.waitShown("settingsSignOutTile"));
       return QString();
     },
     "Settings"},
    {"TranscriptionSettingsSignedInWithOwnKeys", ScreensKorvel().transcriptionSettings(),
     [](ScreensFixture& t) {
       t.signIn();
       t.press("modeCardTap_byok");
       EXPECT_TRUE(t.waitShown("configureApiKeysButton"));
       return QString();
     },
     "Transcription Settings"},
    {"TranscriptionLanguageSheet",
     ScreensKorvel().transcriptionSettings(),
     [](ScreensFixture& t) {
       t.press("autoDetectTileSwitch");
       t.press("languageTile");
       EXPECT_TRUE(t.waitShown("languageSheetRow_en"));
       return QStringLiteral("languageSheetRow_en");
     },
     {}},
    {"ApiKeysSignedIn", ScreensKorvel().apiKeys(),
     [](ScreensFixture& t) {
       t.signIn();
       EXPECT_TRUE(t.waitShown("addKeyFab"));
       return QString();
     },
     "API Keys"},
    {"AddApiKeySheet",
     ScreensKorvel().apiKeys(),
     [](ScreensFixture& t) {
       t.press("addKeyFor_custom");
       EXPECT_TRUE(t.waitShown("apiKeyBaseUrlField"));
       return QStringLiteral("apiKeyFieldInput");
     },
     {},
     {},
     {"API Key"}},
    {"ApiKeysHelp",
     ScreensKorvel().apiKeys(),
     [](ScreensFixture& t) {
       t.press("apiKeysHelpButton");
       EXPECT_TRUE(t.waitShown("apiKeysHelpGotIt"));
       return QStringLiteral("apiKeysHelpGotIt");
     },
     {}},
    {"TranscriptShareDialog",
     {},
     [](ScreensFixture& t) {
       t.signIn();
       t.openDetail(1100);
       t.press("shareTranscriptButton");
       EXPECT_TRUE(t.waitShown("shareDialogCopy"));
       return QStringLiteral("shareDialogCopy");
     },
     {}},
    {"BillingFreeWithPrices",
     {},
     [](ScreensFixture& t) {
       t.answerBilling("free", "none");
       t.signIn();
       t.open(ScreensKorvel().billing());
       EXPECT_TRUE(t.waitShown("subscribeButton_price_pro_m"));
       return QString();
     },
     "Billing"},
    {"BillingProActive",
     {},
     [](ScreensFixture& t) {
       t.answerBilling("pro", "active");
       t.signIn();
       t.open(ScreensKorvel().billing());
       EXPECT_TRUE(t.waitShown("billingManageButton"));
       return QString();
     },
     "Billing"},
    {"SettingsThemeDialog",
     ScreensKorvel().settings(),
     [](ScreensFixture& t) {
       t.pressInView("settingsThemeTile");
       EXPECT_TRUE(t.waitShown("themeOption0"));
       return QStringLiteral("themeOption0");
     },
     {}},
    {"SettingsAboutDialog",
     ScreensKorvel().settings(),
     [](ScreensFixture& t) {
       t.pressInView("settingsAboutTile");
       EXPECT_TRUE(t.waitShown("aboutCloseButton"));
       return QStringLiteral("aboutCloseButton");
     },
     {}},
    {"SettingsLicensesList",
     ScreensKorvel().settings(),
     [](ScreensFixture& t) {
       t.pressInView("settingsAboutTile");
       EXPECT_TRUE(t.waitShown("aboutLicensesButton"));
       t.press("aboutLicensesButton");
       EXPECT_TRUE(t.waitShown("licenseRow0"));
       return QStringLiteral("licensesCloseButton");
     },
     {}},
    {"SettingsLicenseText",
     ScreensKorvel().settings(),
     [](ScreensFixture& t) {
       t.pressInView("settingsAboutTile");
       EXPECT_TRUE(t.waitShown("aboutLicensesButton"));
       t.press("aboutLicensesButton");
       EXPECT_TRUE(t.waitShown("licenseRow7"));
       t.pressInView("licenseRow7");
       EXPECT_TRUE(t.waitShown("licenseText"));
       return QStringLiteral("licensesBackButton");
     },
     {}},
    {"SettingsUpgradeDialog",
     ScreensKorvel().settings(),
     [](ScreensFixture& t) {
       t.reopenSignedIn(ScreensKorvel().settings());
       EXPECT_TRUE(t.waitShown("settingsCredits"));
       t.pressInView("settingsCredits");
       EXPECT_TRUE(t.waitShown("upgradeCancelButton"));
       return QStringLiteral("upgradeCancelButton");
     },
     {}},
    {"SettingsSignOutDialog",
     ScreensKorvel().settings(),
     [](ScreensFixture& t) {
       t.reopenSignedIn(ScreensKorvel().settings());
       EXPECT_TRUE(t.waitShown("settingsSignOutTile"));
       t.pressInView("settingsSignOutTile");
       EXPECT_TRUE(t.waitShown("signOutConfirmButton"));
       return QStringLiteral("signOutConfirmButton");
     },
     {}},
    {"TranscriptionModelSheet",
     ScreensKorvel().transcriptionSettings(),
     [](ScreensFixture& t) {
       t.setMode(TranscriptionModeKorvel::local);
       t.pressInView("modelTile");
       EXPECT_TRUE(t.waitShown("modelSheetRow_ggml-tiny.bin"));
       return QStringLiteral("modelSheetRow_ggml-tiny.bin");
     },
     {}},
    {"TranscriptionPrioritySheet",
     ScreensKorvel().transcriptionSettings(),
     [](ScreensFixture& t) {
       t.pressInView("priorityTile");
       EXPECT_TRUE(t.waitShown("prioritySheetRow_balanced"));
       return QStringLiteral("prioritySheetRow_balanced");
     },
     {}},
    {"TranscriptionAudioQualitySheet",
     ScreensKorvel().transcriptionSettings(),
     [](ScreensFixture& t) {
       t.pressInView("audioQualityTile");
       EXPECT_TRUE(t.waitShown("audioQualitySheetRow_standard"));
       return QStringLiteral("audioQualitySheetRow_standard");
     },
     {}},
    {"PasswordResetWithAnError", ScreensKorvel().forgotPassword(),
     [](ScreensFixture& t) {
       t.press("forgotPasswordSubmitButton");
       EXPECT_TRUE(t.waitShown("forgotPasswordEmailFieldError"));
       return QString();
     },
     "Reset Password"},
    {"PasswordResetSent", ScreensKorvel().forgotPassword(),
     [](ScreensFixture& t) {
       t.service.answer("POST", kResetPath, answers::success());
       t.typeInto("forgotPasswordEmailField", "ada@example.org");
       t.press("forgotPasswordSubmitButton");
       EXPECT_TRUE(t.waitShown("forgotPasswordSent"));
       return QString();
     },
     "Reset Password"},
};

INSTANTIATE_TEST_SUITE_P(Screens, AccessibilityTest, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

// The same screens in both themes: every text, icon, bar and ring they draw, in the
// colour it is drawn in over what is drawn under it, has the contrast a reader needs
// (WCAG AA). Read from the drawn items, so a view that changes a colour is checked as
// it draws.
class DrawnContrastTest : public ScreensFixture, public ::testing::WithParamInterface<Screen> {};

// Left out on purpose, each for its reason: what is drawn inside an item whose object
// name starts so, of that kind (any kind when unset), and only while that item is
// dimmed when so marked.
struct LeftOut {
  const char* within;
  std::optional<app::LegibilityKorvel> kind;
  bool onlyDimmed;
  const char* why;
};
const LeftOut kLeftOut[] = {
    {"homeEmptyState", app::LegibilityKorvel::graphic, false,
     "decoration: the text under it says what it shows"},
    {"modeCard_", std::nullopt, true, "a mode that cannot be chosen is an inactive control, drawn dimmed"},
};

bool leftOut(const DrawnPair& pair) {
  for (const LeftOut& rule : kLeftOut) {
    if (rule.kind && *rule.kind != pair.kind) continue;
    for (QQuickItem* i = pair.item; i; i = i->parentItem()) {
      if (!i->objectName().startsWith(QLatin1String(rule.within))) continue;
      if (!rule.onlyDimmed || i->opacity() < 1.0) return true;
    }
  }
  return false;
}

TEST_P(DrawnContrastTest, EveryTextIconAndBarReadsInBothThemes) {
  QString sheet;
  QQuickItem* top = bringUp(GetParam(), sheet);
  if (HasFatalFailure()) return;
  ASSERT_NE(top, nullptr) << "nothing to read";
  // Popups fade in: their colours count once they are open.
  ASSERT_TRUE(waitUntil(
      [&] {
        const auto items = visualItems(harness->window()->contentItem());
        return std::all_of(items.begin(), items.end(), [](QQuickItem* i) {
          return !i->inherits("QQuickPopupItem") || !i->isVisible() || popupOpened(i);
        });
      },
      kWaitMs))
      << "a popup never finished opening";
  app::ThemeKorvel* theme = app::ThemeKorvel::instance();
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    app::ThemeKorvel::setForcedDark(dark);
    ASSERT_TRUE(waitUntil(
        [&] {
          return theme->dark() == dark && theme->colors()->property("surface").value<QColor>() ==
                                              theme->targetColor(QStringLiteral("surface"));
        },
        kWaitMs));
    harness->grab();
    const std::vector<DrawnPair> pairs = DrawnColours::read(harness->window(), top);
    EXPECT_FALSE(pairs.empty()) << "the screen draws no text";
    for (const DrawnPair& p : pairs) {
      if (leftOut(p)) continue;
      EXPECT_GE(app::contrastOverKorvel(p.foreground, p.background), app::minimumRatioKorvel(p.kind))
          << p.what.toStdString() << ": " << p.foreground.name(QColor::HexArgb).toStdString() << " over "
          << p.background.name().toStdString();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, DrawnContrastTest, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

struct Sheet {
  const char* name;
  QUrl page;
  // Opens the sheet (and does something in it); returns the name of an item on it.
  std::function<QString(ScreensFixture&)> open;
};

void PrintTo(const Sheet& s, std::ostream* os) { *os << s.name; }

class SheetEscapeTest : public ScreensFixture, public ::testing::WithParamInterface<Sheet> {};

TEST_P(SheetEscapeTest, EscapeClosesTheSheetAndLeavesThePage) {
  const Sheet& row = GetParam();
  startApp();
  waitHome();
  if (!row.page.isEmpty()) open(row.page);
  const QString onSheet = row.open(*this);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(waitShown(onSheet)) << "the sheet did not open";
  const int depth = harness->pageDepth();
  harness->pressKey(Qt::Key_Escape);
  EXPECT_TRUE(waitUntil([&] { return lookUp(onSheet) == nullptr; }, kWaitMs)) << "Escape left the sheet open";
  EXPECT_EQ(harness->pageDepth(), depth) << "Escape closed more than the sheet";
}

const std::vector<Sheet> kSheets = {
    {"AccountSheet",
     {},
     [](ScreensFixture& t) {
       t.signIn();
       t.press("avatarCircle");
       return QStringLiteral("accountSheetSignOut");
     }},
    {"AudioSettings", ScreensKorvel().recording(),
     [](ScreensFixture& t) {
       t.show({});
       t.openAudioSheet();
       return QStringLiteral("audioSettingsPanel");
     }},
    {"AudioSettingsAfterChoosingADevice", ScreensKorvel().recording(),
     [](ScreensFixture& t) {
       t.openAudioSheetWithTwoDevices();
       t.press("deviceDropdown");
       t.press("deviceOption1");
       EXPECT_TRUE(waitUntil([&] { return t.lookUp("deviceOption1") == nullptr; }, kWaitMs));
       return QStringLiteral("audioSettingsPanel");
     }},
    {"AudioSettingsAfterTheModeScreen", ScreensKorvel().recording(),
     [](ScreensFixture& t) {
       t.show({});
       t.openAudioSheet();
       const int depth = t.harness->pageDepth();
       t.press("changeModeButton");
       EXPECT_TRUE(waitUntil([&] { return t.harness->pageDepth() == depth + 1 && t.settled(); }, kWaitMs));
       t.press("appBarBack");
       EXPECT_TRUE(waitUntil([&] { return t.harness->pageDepth() == depth && t.settled(); }, kWaitMs));
       return QStringLiteral("audioSettingsPanel");
     }},
    {"TranscriptionLanguageSheet", ScreensKorvel().transcriptionSettings(),
     [](ScreensFixture& t) {
       t.press("autoDetectTileSwitch");
       t.press("languageTile");
       return QStringLiteral("languageSheetRow_en");
     }},
    {"TranscriptionModelSheet", ScreensKorvel().transcriptionSettings(),
     [](ScreensFixture& t) {
       t.setMode(TranscriptionModeKorvel::local);
       t.pressInView("modelTile");
       return QStringLiteral("modelSheetRow_ggml-tiny.bin");
     }},
    {"TranscriptionPrioritySheet", ScreensKorvel().transcriptionSettings(),
     [](ScreensFixture& t) {
       t.pressInView("priorityTile");
       return QStringLiteral("prioritySheetRow_balanced");
     }},
    {"TranscriptionAudioQualitySheet", ScreensKorvel().transcriptionSettings(),
     [](ScreensFixture& t) {
       t.pressInView("audioQualityTile");
       return QStringLiteral("audioQualitySheetRow_standard");
     }},
    {"AddApiKeySheetWithTyping", ScreensKorvel().apiKeys(),
     [](ScreensFixture& t) {
       t.press("addKeyFab");
       t.typeInto("apiKeyField", "sk-0123");
       return QStringLiteral("apiKeySubmitButton");
     }},
    {"ApiKeysHelp", ScreensKorvel().apiKeys(),
     [](ScreensFixture& t) {
       t.press("apiKeysHelpButton");
       return QStringLiteral("apiKeysHelpGotIt");
     }},
};

INSTANTIATE_TEST_SUITE_P(Sheets, SheetEscapeTest, ::testing::ValuesIn(kSheets),
                         [](const auto& info) { return std::string(info.param.name); });

// Does the action, named as AT-SPI names it ("Press"), on the visible node of that name
// the way a screen reader's activate command does: over the bus, from a process of its
// own, while this event loop keeps turning to answer it.
bool actOverTheBus(const QString& action, const QString& name, QString& why) {
  QProcess reader;
  reader.start(QStringLiteral(TOVRA_ATSPI_READER),
               {QString::number(QCoreApplication::applicationPid()), QString::number(kWaitMs), action, name});
  const bool ended = waitUntil([&] { return reader.state() == QProcess::NotRunning; }, 2 * kWaitMs);
  if (!ended) {
    reader.kill();
    reader.waitForFinished();
    why = QStringLiteral("the AT-SPI reader did not finish");
    return false;
  }
  if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
    why = QStringLiteral("the AT-SPI reader failed (%1): %2")
              .arg(reader.exitCode())
              .arg(QString::fromUtf8(reader.readAllStandardError()));
    return false;
  }
  return true;
}

// What a click on a control does, waited for; given the page depth before the click.
using Effect = std::function<bool(ScreensFixture&, int)>;

Effect opensPage(const QString& title) {
  return [title](ScreensFixture& t, int depth) {
    return waitUntil(
        [&] {
          QQuickItem* page = t.harness->currentPage();
          return t.harness->pageDepth() == depth + 1 && t.settled() && page &&
                 page->property("title").toString() == title;
        },
        kWaitMs);
  };
}
Effect leavesPage() {
  return [](ScreensFixture& t, int depth) {
    return waitUntil([&] { return t.harness->pageDepth() == depth - 1 && t.settled(); }, kWaitMs);
  };
}
Effect shows(const QString& objectName) {
  return [objectName](ScreensFixture& t, int) { return t.waitShown(objectName); };
}
Effect hides(const QString& objectName) {
  return [objectName](ScreensFixture& t, int) {
    return waitUntil([&] { return t.lookUp(objectName) == nullptr; }, kWaitMs);
  };
}
Effect enables(const QString& objectName) {
  return [objectName](ScreensFixture& t, int) {
    return waitUntil(
        [&] {
          QQuickItem* item = t.lookUp(objectName);
          return item && item->isEnabled();
        },
        kWaitMs);
  };
}
Effect checks(const QString& objectName) {
  return [objectName](ScreensFixture& t, int) {
    return waitUntil(
        [&] {
          QQuickItem* item = t.lookUp(objectName);
          QAccessibleInterface* node = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
          return node && node->state().checked;
        },
        kWaitMs);
  };
}
Effect startsRecording() {
  return [](ScreensFixture& t, int) { return waitUntil([&] { return t.scripted().starts == 1; }, kWaitMs); };
}
Effect stopsRecording() {
  return [](ScreensFixture& t, int) { return waitUntil([&] { return t.scripted().stops == 1; }, kWaitMs); };
}

// Scrolls the page to the control, below the fold at first.
std::function<void(ScreensFixture&)> inView(const QString& objectName) {
  return [objectName](ScreensFixture& t) {
    EXPECT_TRUE(t.waitShown(objectName));
    ScreensFixture::scrollIntoView(t.lookUp(objectName));
    EXPECT_TRUE(waitUntil([&] { return t.settled(); }, kWaitMs));
  };
}

// One control a user can press: the page it is on (none: the home page), a step that
// brings the page into the state to press it in, the control's object name, and what
// a click on it does.
struct Control {
  const char* name;
  QUrl page;
  std::function<void(ScreensFixture&)> setUp;
  QString control;
  Effect effect;
  const char* effectText;
};

void PrintTo(const Control& c, std::ostream* os) { *os << c.name; }

const std::vector<Control> kControls = {
    {"HomeSettings", {}, nullptr, "homeSettingsButton", opensPage("Settings"), "opens Settings"},
    {"HomeNewNote", {}, nullptr, "newNoteCard", opensPage("New Note"), "opens the recording page"},
    {"HomeViewAll", {}, nullptr, "viewAllButton", opensPage("Transcripts"), "opens the transcripts"},
    {"HomeSignIn", {}, nullptr, "avatarSignInButton", opensPage("Sign In"), "opens the sign-in page"},
    {"HomeAvatar",
     {},
     [](ScreensFixture& t) {
       t.signIn();
       EXPECT_TRUE(t.waitShown("avatarCircle"));
     },
     "avatarCircle",
     shows("accountSheetSignOut"),
     "opens the account sheet"},
    {"RecordStart", ScreensKorvel().recording(), [](ScreensFixture& t) { t.show({}); }, "recordButton",
     startsRecording(), "starts a recording"},
    {"RecordStop", ScreensKorvel().recording(), [](ScreensFixture& t) { t.show(recordingState()); },
     "recordButton", stopsRecording(), "stops the recording"},
    {"RecordingAudioSettings", ScreensKorvel().recording(), [](ScreensFixture& t) { t.show({}); },
     "audioSettingsButton", shows("audioSettingsPanel"), "opens the audio settings"},
    {"RecordingTranscriptionSettings", ScreensKorvel().recording(), [](ScreensFixture& t) { t.show({}); },
     "transcriptionSettingsButton", opensPage("Transcription Settings"), "opens the transcription settings"},
    {"RecordingBack", ScreensKorvel().recording(), [](ScreensFixture& t) { t.show({}); }, "appBarBack",
     leavesPage(), "leaves the page"},
    {"AudioSettingsSystemAudio", ScreensKorvel().recording(),
     [](ScreensFixture& t) {
       t.show({});
       t.openAudioSheet();
     },
     "systemAudioRow", checks("systemAudioRow"), "switches the system audio on"},
    {"SettingsTheme", ScreensKorvel().settings(), inView("settingsThemeTile"), "settingsThemeTile",
     shows("themeOption0"), "opens the theme dialog"},
    {"SettingsAbout", ScreensKorvel().settings(), inView("settingsAboutTile"), "settingsAboutTile",
     shows("aboutCloseButton"), "opens the about dialog"},
    {"SettingsAboutClose", ScreensKorvel().settings(),
     [](ScreensFixture& t) {
       t.pressInView("settingsAboutTile");
       EXPECT_TRUE(t.waitShown("aboutCloseButton"));
       EXPECT_TRUE(
           waitUntil([&] { return ScreensFixture::popupOpened(t.lookUp("aboutCloseButton")); }, kWaitMs));
     },
     "aboutCloseButton", hides("aboutCloseButton"), "closes the about dialog"},
    {"SettingsCredits", ScreensKorvel().settings(),
     [](ScreensFixture& t) {
       t.reopenSignedIn(ScreensKorvel().settings());
       EXPECT_TRUE(t.waitShown("creditCardTap"));
     },
     "creditCardTap", shows("upgradeCancelButton"), "opens the upgrade dialog"},
    {"TranscriptionModeCard", ScreensKorvel().transcriptionSettings(), [](ScreensFixture& t) { t.signIn(); },
     "modeCardTap_byok", shows("configureApiKeysButton"), "chooses the own-keys mode"},
    {"TranscriptionAutoDetect", ScreensKorvel().transcriptionSettings(), nullptr, "autoDetectTile",
     enables("languageTile"), "switches auto-detection off"},
    {"TranscriptCard", ScreensKorvel().transcriptList(),
     [](ScreensFixture& t) {
       t.answerTranscripts(1);
       t.reopenSignedIn(ScreensKorvel().transcriptList());
       EXPECT_TRUE(t.waitShown("transcriptCard"));
     },
     "transcriptCard", opensPage("Transcript 1"), "opens the transcript"},
    {"TranscriptChatTab",
     {},
     [](ScreensFixture& t) { t.openDetail(1100); },
     "aiChatTab",
     shows("chatInput"),
     "opens the chat"},
};

// The page of a row in the row's state, with the control shown.
class ControlFixture : public ScreensFixture {
 protected:
  // Brings the row's control up; returns its accessible name.
  QString bringUpControl(const Control& row) {
    startApp();
    waitHome();
    if (!row.page.isEmpty()) open(row.page);
    if (HasFatalFailure()) return {};
    if (row.setUp) row.setUp(*this);
    if (HasFatalFailure()) return {};
    EXPECT_TRUE(waitShown(row.control)) << row.control.toStdString() << " is not shown";
    EXPECT_TRUE(takeKeyboard()) << "the window never became active";
    QQuickItem* item = lookUp(row.control);
    if (!item) return {};
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(item);
    return node ? node->text(QAccessible::Name) : QString();
  }
  // Moves the focus with Tab, as a user does, until the control holds it.
  bool tabTo(const QString& objectName) {
    for (int i = 0; i < 120; ++i) {
      QQuickItem* item = lookUp(objectName);
      if (item && item->hasActiveFocus()) return true;
      if (!takeKeyboard()) return false;
      harness->pressKey(Qt::Key_Tab);
    }
    return false;
  }
};

class ScreenReaderPressTest : public ControlFixture, public ::testing::WithParamInterface<Control> {};

TEST_P(ScreenReaderPressTest, PressDoesWhatAClickDoes) {
  const Control& row = GetParam();
  const QString name = bringUpControl(row);
  if (HasFailure()) return;
  ASSERT_FALSE(name.isEmpty()) << row.control.toStdString() << " has no accessible name";
  const int depth = harness->pageDepth();
  QString why;
  ASSERT_TRUE(actOverTheBus(QStringLiteral("Press"), name, why)) << why.toStdString();
  EXPECT_TRUE(row.effect(*this, depth))
      << "pressing \"" << name.toStdString() << "\" over AT-SPI never " << row.effectText;
}

INSTANTIATE_TEST_SUITE_P(Controls, ScreenReaderPressTest, ::testing::ValuesIn(kControls),
                         [](const auto& info) { return std::string(info.param.name); });

// The keys that press a focused button, as in every button of the toolkit.
struct PressKey {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
};
const PressKey kPressKeys[] = {
    {"Return", Qt::Key_Return, Qt::NoModifier},
    {"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier},
    {"Space", Qt::Key_Space, Qt::NoModifier},
};

class KeyPressTest : public ControlFixture,
                     public ::testing::WithParamInterface<std::tuple<Control, PressKey>> {
 public:
  const Control& row() const { return std::get<0>(GetParam()); }
  const PressKey& key() const { return std::get<1>(GetParam()); }
};

TEST_P(KeyPressTest, TheKeyPressesTheFocusedControl) {
  const QString name = bringUpControl(row());
  if (HasFailure()) return;
  ASSERT_TRUE(tabTo(row().control)) << "Tab never reaches " << row().control.toStdString();
  const int depth = harness->pageDepth();
  ASSERT_TRUE(takeKeyboard()) << "the window never became active";
  harness->pressKey(key().key, key().modifiers);
  EXPECT_TRUE(row().effect(*this, depth))
      << key().name << " on \"" << name.toStdString() << "\" never " << row().effectText;
}

INSTANTIATE_TEST_SUITE_P(Controls, KeyPressTest,
                         ::testing::Combine(::testing::ValuesIn(kControls), ::testing::ValuesIn(kPressKeys)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

class FocusRingTest : public ControlFixture, public ::testing::WithParamInterface<Control> {
 public:
  const Control& row() const { return GetParam(); }
};

// The pixels around the item, a ring's width beyond its edges.
QRect around(QQuickItem* item, const QImage& window) {
  const qreal scale = window.devicePixelRatio();
  const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).adjusted(-6, -6, 6, 6);
  return QRect(QPointF(box.topLeft() * scale).toPoint(), QPointF(box.bottomRight() * scale).toPoint())
      .intersected(window.rect());
}

// The control held by the keyboard shows it: around it, at least a line of pixels as
// long as its edge changes to a colour that stands out from the one it covers by the
// contrast that marks a control's state (3:1), in the light and the dark theme.
TEST_P(FocusRingTest, KeyboardFocusShowsARingThatStandsOut) {
  bringUpControl(row());
  if (HasFailure()) return;
  // The ring is read from the window's pixels: only as the application draws them.
  const QString refusal = pictureRefusal();
  ASSERT_TRUE(refusal.isEmpty()) << refusal.toStdString();
  app::ThemeKorvel* theme = app::ThemeKorvel::instance();
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    app::ThemeKorvel::setForcedDark(dark);
    ASSERT_TRUE(waitUntil(
        [&] {
          return theme->dark() == dark && theme->colors()->property("surface").value<QColor>() ==
                                              theme->targetColor(QStringLiteral("surface"));
        },
        kWaitMs));
    QQuickItem* item = lookUp(row().control);
    ASSERT_NE(item, nullptr);
    // Unfocused first.
    item->setFocus(false);
    ASSERT_TRUE(waitUntil([&] { return settled() && !item->hasActiveFocus(); }, kWaitMs));
    const QImage before = harness->grab();
    ASSERT_TRUE(tabTo(row().control)) << "Tab never reaches " << row().control.toStdString();
    const QImage after = harness->grab();
    if (qEnvironmentVariableIsSet("TOVRA_SCREENSHOT_DIR")) {
      after.save(QStringLiteral("%1/focus-%2-%3.png")
                     .arg(qEnvironmentVariable("TOVRA_SCREENSHOT_DIR"), row().name, dark ? "dark" : "light"));
    }
    const QRect area = around(item, after);
    int standingOut = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        if (app::contrastRatioKorvel(before.pixelColor(x, y), after.pixelColor(x, y)) >= 3.0) ++standingOut;
      }
    }
    const int edge = int(2 * (item->width() + item->height()) * after.devicePixelRatio());
    EXPECT_GE(standingOut, edge)
        << row().control.toStdString() << ": " << standingOut
        << " pixels stand out by 3:1 once it holds the focus, fewer than its edge of " << edge;
  }
}

INSTANTIATE_TEST_SUITE_P(Controls, FocusRingTest, ::testing::ValuesIn(kControls),
                         [](const auto& info) { return std::string(info.param.name); });

// Escape on a page does what the page's back button does.
class EscapeTest : public ScreensFixture, public ::testing::WithParamInterface<Screen> {};

TEST_P(EscapeTest, EscapeDoesWhatBackDoes) {
  QString sheet;
  bringUp(GetParam(), sheet);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(takeKeyboard()) << "the window never became active";
  const int depth = harness->pageDepth();
  ASSERT_GT(depth, 1);
  harness->pressKey(Qt::Key_Escape);
  EXPECT_TRUE(waitUntil([&] { return harness->pageDepth() == depth - 1 && settled(); }, kWaitMs))
      << "Escape left the page open";
}

const std::vector<Screen> kEscapeScreens = {
    {"RecordingReady", ScreensKorvel().recording(),
     [](ScreensFixture& t) {
       t.show({});
       return QString();
     },
     "New Note"},
    {"Recording", ScreensKorvel().recording(),
     [](ScreensFixture& t) {
       t.show(recordingState());
       return QString();
     },
     "New Note"},
    {"RecordingAfterTheRecordButton", ScreensKorvel().recording(),
     [](ScreensFixture& t) {
       t.show({});
       t.press("recordButton");
       EXPECT_TRUE(waitUntil([&] { return t.scripted().starts == 1; }, kWaitMs));
       return QString();
     },
     "New Note"},
    {"RecordingAfterTheAudioSettings", ScreensKorvel().recording(),
     [](ScreensFixture& t) {
       t.show({});
       t.openAudioSheet();
       EXPECT_TRUE(t.takeKeyboard());
       t.harness->pressKey(Qt::Key_Escape);
       EXPECT_TRUE(waitUntil([&] { return t.lookUp("audioSettingsPanel") == nullptr; }, kWaitMs));
       return QString();
     },
     "New Note"},
};

INSTANTIATE_TEST_SUITE_P(Pages, EscapeTest, ::testing::ValuesIn(kEscapeScreens),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tovra::test
