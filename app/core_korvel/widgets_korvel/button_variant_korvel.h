#pragma once

#include <QObject>
#include <QQmlEngine>

namespace tovra::app {

// The looks of the shared button, after the Material 3 button kinds: a filled, tonal
// or elevated container, an outline, or the label alone.
namespace ButtonVariantKorvel {
Q_NAMESPACE
QML_ELEMENT
enum Variant {
  Filled,    // the page's main action
  Tonal,     // a secondary action on a quiet container
  Outlined,  // an alternative beside the main action
  Text,      // the label alone, for actions inside text or bars
  Elevated,  // a light container lifted by a shadow
};
Q_ENUM_NS(Variant)
}  // namespace ButtonVariantKorvel

}  // namespace tovra::app
