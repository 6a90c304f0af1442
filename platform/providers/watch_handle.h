#pragma once
// The bridge between a view and a provider: a view-side object (created in QML) that
// watches one or more providers of the root scope while it lives, keeping them alive.
// Application handles derive from it and expose the watched state as properties, each
// with a NOTIFY signal of its own, e.g.
//
//   class AuthWatchKorvel : public tovra::providers::WatchHandle {
//     Q_OBJECT
//     QML_ELEMENT
//     Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)
//    public:
//     explicit AuthWatchKorvel(QObject* parent = nullptr) : WatchHandle(parent) {
//       watch(authProviderKorvel);
//     }
//     bool signedIn() const { return container()->read(authProviderKorvel).statusKorvel == ...; }
//    signals:
//     void signedInChanged();
//   };
//
// After a change of a watched provider the handle re-reads every read-only property
// that has a NOTIFY signal of its own and emits that signal only for those whose value
// differs from the one last published, so that a binding is evaluated again only when
// what it shows changed. changed() follows every change; properties that name it as
// their NOTIFY signal are all evaluated again on every change.
//
// Fast-changing values (audio levels, clocks) belong on a handle of their own that
// watches with a pace (watch(provider, pace)), so that they reach the view at most
// once per pace and nothing else on the page is evaluated with them. A handle whose
// provider also carries such values watches only the part it shows
// (watchSelected(provider, select)): a change elsewhere in the value reaches none of
// its properties and emits nothing, not even changed().

#include "platform/providers/providers.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <chrono>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

class QMetaProperty;
class QTimer;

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
  // Watches provider for as long as this handle lives; its changes are published at once.
  // Only a value that compares with == can be watched: a change is told only when the
  // value differs from the one last told.
  template <typename P>
  void watch(const P& provider) {
    static_assert(Announceable<ValueOf<P>>, "a watched value must compare with ==");
    watchProvider(provider);
  }
  // The same, but the changes reach the view at most once per pace: the first change
  // after a quiet spell at once, the later ones of a pace together at its end. Nothing
  // runs while nothing changes. One pace holds for all paced providers of a handle.
  template <typename P>
  void watch(const P& provider, std::chrono::milliseconds pace) {
    static_assert(Announceable<ValueOf<P>>, "a watched value must compare with ==");
    watchProvider(provider, pace);
  }
  // Watches the part of provider's value that select picks (compared with ==): only a
  // change of that part is published.
  template <typename P, typename Select>
  void watchSelected(const P& provider, Select select) {
    if (!container_) return;
    using Part = std::decay_t<decltype(select(container_->read(provider)))>;
    static_assert(Announceable<Part>, "a watched part must compare with ==");
    auto shown = std::make_shared<Part>(select(container_->read(provider)));
    subscriptions_.push_back(container_->listen(provider, [this, &provider, select, shown] {
      Part now = select(container_->read(provider));
      if (now == *shown) return;
      *shown = std::move(now);
      publish();
    }));
    rememberShownValues();
  }
  // Tells the view what changed; also for a change of the handle's own state, so that
  // its properties too are announced only when their values changed.
  void publish();
  // Properties that follow fields of the handle itself keep the same rule: the derived
  // constructor remembers the first values once its fields are set, and publish() tells
  // the view after the fields changed.
  void rememberShownValues();

 private:
  template <typename P>
  using ValueOf = std::decay_t<decltype(std::declval<ProviderContainer&>().read(std::declval<const P&>()))>;

  void watchProvider(const ProviderBase& provider);
  void watchProvider(const ProviderBase& provider, std::chrono::milliseconds pace);
  static bool isAnnounced(const QMetaProperty& property);
  void onProviderChanged();

  QPointer<ProviderContainer> container_;
  std::vector<Subscription> subscriptions_;
  // Property index to the value its NOTIFY signal last announced.
  std::map<int, QVariant> published_;
  QTimer* pace_ = nullptr;
  bool pending_ = false;
};

}  // namespace tovra::providers
