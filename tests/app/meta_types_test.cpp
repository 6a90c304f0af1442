// What Qt's meta-object system knows of the application's own types: every value type
// that QML sees compares with ==, and every notifier names its own class.

#include "app/core_korvel/providers_korvel/auth_notifier_korvel.h"
#include "app/features_korvel/recording_korvel/recording_notifier_korvel.h"
#include "app/features_korvel/settings_korvel/transcription_mode_notifier_korvel.h"
#include "app/features_korvel/settings_korvel/transcription_model_notifier_korvel.h"
#include "app/features_korvel/transcript_korvel/ai_panel_notifier_korvel.h"
#include "app/features_korvel/transcript_korvel/transcript_list_notifier_korvel.h"

#include <QMetaProperty>
#include <QMetaType>
#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace tovra::test {
namespace {

bool ours(const char* name) { return name && QByteArrayView(name).startsWith("tovra::"); }

// The gadgets of ours that the meta-object or gadget shows as properties, its own and
// those of the gadgets among them.
void collectShownGadgets(const QMetaObject* meta, std::map<std::string, QMetaType>& gadgets) {
  for (int i = 0; i < meta->propertyCount(); ++i) {
    const QMetaType type = meta->property(i).metaType();
    if (!(type.flags() & QMetaType::IsGadget) || !ours(type.name())) continue;
    if (gadgets.emplace(type.name(), type).second && type.metaObject())
      collectShownGadgets(type.metaObject(), gadgets);
  }
}

// A watch handle announces a property only when its new QVariant differs from the one
// announced before, and QVariants of a type without == never compare equal: such a
// property would be announced, and every binding to it re-evaluated, on every change.
TEST(MetaTypesTest, EveryValueTypeShownToQmlCompares) {
  // Importing the module registers its types: the elements, singletons and value types.
  QQmlEngine engine;
  QQmlComponent component(&engine);
  component.setData("import QtQml\nimport Tovra\nQtObject {}", QUrl());
  ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
  std::unique_ptr<QObject> root(component.create());
  ASSERT_TRUE(root);

  // Registered types are numbered on from QMetaType::User, without gaps.
  std::map<std::string, QMetaType> gadgets;
  for (int id = QMetaType::User + 1; QMetaType(id).isValid(); ++id) {
    const QMetaType type(id);
    if (!ours(type.name()) && !(type.metaObject() && ours(type.metaObject()->className()))) continue;
    if (type.flags() & QMetaType::IsGadget) gadgets.emplace(type.name(), type);
    if (type.metaObject()) collectShownGadgets(type.metaObject(), gadgets);
  }
  // The walk reaches the kinds the views show: texts, rows, and the theme's groups.
  for (const char* known : {"tovra::app::HomeTextsKorvel", "tovra::app::LicenseEntryKorvel",
                            "tovra::app::LicensesTextsKorvel", "tovra::app::ThemeTextStyleKorvel"}) {
    EXPECT_TRUE(gadgets.count(known)) << known << " was not found among the module's value types";
  }
  for (const auto& [name, type] : gadgets) {
    EXPECT_TRUE(type.isEqualityComparable()) << name << " is shown to QML and has no operator==";
  }
}

// A notifier declares Q_OBJECT, so that qobject_cast, the class name in the log and the
// meta-object are its own rather than those of the notifier base.
TEST(MetaTypesTest, EveryNotifierNamesItsOwnClass) {
  const struct {
    const QMetaObject* meta;
    const char* name;
  } notifiers[] = {
      {&app::AuthNotifierKorvel::staticMetaObject, "tovra::app::AuthNotifierKorvel"},
      {&app::RecordingNotifierKorvel::staticMetaObject, "tovra::app::RecordingNotifierKorvel"},
      {&app::TranscriptionModeNotifierKorvel::staticMetaObject,
       "tovra::app::TranscriptionModeNotifierKorvel"},
      {&app::TranscriptionModelNotifierKorvel::staticMetaObject,
       "tovra::app::TranscriptionModelNotifierKorvel"},
      {&app::AiPanelNotifierKorvel::staticMetaObject, "tovra::app::AiPanelNotifierKorvel"},
      {&app::TranscriptListNotifierKorvel::staticMetaObject, "tovra::app::TranscriptListNotifierKorvel"},
  };
  for (const auto& n : notifiers) {
    EXPECT_STREQ(n.meta->className(), n.name);
    EXPECT_TRUE(n.meta->inherits(&providers::StateNotifierBase::staticMetaObject)) << n.name;
  }
}

}  // namespace
}  // namespace tovra::test
