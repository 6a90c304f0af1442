#pragma once
// Counts the emissions of a set of an object's parameterless signals, by name, so that a
// table of cases can say which of them a change may emit.

#include <QByteArray>
#include <QList>
#include <QMetaMethod>
#include <QObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "tests/support/wait.h"

#include <memory>
#include <vector>

namespace tovra::test {

class SignalCounts {
 public:
  // A name the object has no signal of counts as never emitted; valid() tells.
  SignalCounts(const QObject* object, const QList<QByteArray>& names) : names_(names) {
    for (const QByteArray& name : names) {
      const int index = object->metaObject()->indexOfSignal(name + "()");
      spies_.push_back(index < 0 ? nullptr
                                 : std::make_unique<QSignalSpy>(object, object->metaObject()->method(index)));
    }
  }
  bool valid() const {
    for (const auto& spy : spies_) {
      if (!spy) return false;
    }
    return true;
  }
  int count(const QByteArray& name) const {
    const qsizetype i = names_.indexOf(name);
    return i < 0 || !spies_[size_t(i)] ? 0 : int(spies_[size_t(i)]->count());
  }
  const QList<QByteArray>& names() const { return names_; }

  // Waits for each announced signal and for the work already posted, then expects
  // exactly those to have been emitted, once each.
  void expectOnly(const QList<QByteArray>& announced, const char* what, int waitMs) const {
    for (const QByteArray& name : announced) {
      EXPECT_TRUE(waitUntil([&] { return count(name) > 0; }, waitMs)) << what << ": " << name.constData();
    }
    EXPECT_TRUE(waitForPostedWork()) << what;
    for (const QByteArray& name : names_) {
      EXPECT_EQ(count(name), announced.contains(name) ? 1 : 0) << what << ": " << name.constData();
    }
  }

 private:
  QList<QByteArray> names_;
  std::vector<std::unique_ptr<QSignalSpy>> spies_;
};

}  // namespace tovra::test
