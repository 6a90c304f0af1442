#pragma once
// The bridge between a view and a provider: a view-side object (created in QML) that
// watches one or more providers of the root scope while it lives, keeping them alive
// and emitting changed() after each change. Application handles derive from it and
// expose the watched state as properties, e.g.
//
//   class AuthWatchKorvel : public tovra::providers::WatchHandle {
//     Q_OBJECT
//     QML_ELEMENT
//     Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
//    public:
//     explicit AuthWatchKorvel(QObject* parent = nullptr) : WatchHandle(parent) { watch(authProviderKorvel); }
//     bool signedIn() const { return container()->read(authProviderKorvel).statusKorvel == ...; }
//   };

#include "platform/providers/providers.h"

#include <QObject>
#include <QPointer>

#include <vector>

namespace tovra::providers {

class WatchHandle : public QObject {
  Q_OBJECT
 public:
  explicit WatchHandle(QObject* parent = nullptr);
  ~WatchHandle() override;

  // The scope the handle watches in (the root scope when it was created).
  ProviderContainer* container() const { return container_; }

 signals:
  void changed();

 protected:
  // Watches provider for as long as this handle lives.
  void watch(const ProviderBase& provider);

 private:
  QPointer<ProviderContainer> container_;
  std::vector<Subscription> subscriptions_;
};

}  // namespace tovra::providers
