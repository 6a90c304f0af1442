#pragma once
// Checks the rule views rely on: every property of an object that can change has a
// change signal of its own, and that signal comes exactly when the value changed.
// Each signal is checked as it comes (the property must differ from what was last
// announced, so a signal shared by two properties shows as soon as only one of them
// changes); faults() adds the properties that changed without a word since the last
// call, and starts afresh.

#include <QMetaMethod>
#include <QMetaProperty>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <set>
#include <vector>

namespace tovra::test {

class Announcements : public QObject {
  Q_OBJECT
 public:
  explicit Announcements(QObject* object) : object_(object) {
    const QMetaObject* meta = object->metaObject();
    const QMetaMethod slot = staticMetaObject.method(staticMetaObject.indexOfSlot("announced()"));
    std::set<int> connected;
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
      const QMetaProperty property = meta->property(i);
      if (property.isConstant()) continue;
      watched_.push_back({property, property.read(object)});
      if (property.hasNotifySignal() && connected.insert(property.notifySignalIndex()).second) {
        connect(object, property.notifySignal(), this, slot);
      }
    }
  }

  QStringList faults() {
    QStringList found = std::move(found_);
    found_.clear();
    for (Watched& w : watched_) {
      const QVariant now = w.property.read(object_);
      if (now == w.last) continue;
      found
          << QStringLiteral("%1 changed to %2 without announcing it").arg(w.property.name(), now.toString());
      w.last = now;
    }
    return found;
  }

 private slots:
  void announced() {
    const int signal = senderSignalIndex();
    for (Watched& w : watched_) {
      if (!w.property.hasNotifySignal() || w.property.notifySignalIndex() != signal) continue;
      const QVariant now = w.property.read(object_);
      if (now == w.last) {
        found_
            << QStringLiteral("%1 announced a change but stayed %2").arg(w.property.name(), now.toString());
      }
      w.last = now;
    }
  }

 private:
  struct Watched {
    QMetaProperty property;
    QVariant last;
  };
  QObject* object_;
  std::vector<Watched> watched_;
  QStringList found_;
};

}  // namespace tovra::test
