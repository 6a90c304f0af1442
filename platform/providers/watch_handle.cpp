#include "platform/providers/watch_handle.h"

namespace tovra::providers {

WatchHandle::WatchHandle(QObject* parent) : QObject(parent), container_(ProviderContainer::root()) {}

WatchHandle::~WatchHandle() = default;

void WatchHandle::watch(const ProviderBase& provider) {
  if (!container_) return;
  subscriptions_.push_back(container_->listen(provider, [this] { emit changed(); }));
}

}  // namespace tovra::providers
