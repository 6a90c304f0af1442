/*
 * Implements the container's life cycle. ensure builds an element on first use, and listen and
 * addDependency record who watches it. Losing the last watcher schedules a deferred dispose check
 * for auto-disposing providers. A change reaches dependents first, which rebuild, and then plain
 * listeners. Rebuilding and disposing both run the element's disposers, which also unlink it from
 * what it watched.
 */
#include "platform/providers/providers.h"

#include <QTimer>

namespace tovra::providers {

namespace {
// Read by root(); as a QPointer it reads null once that container is destroyed.
QPointer<ProviderContainer> g_root;
}

// ---------------------------------------------------------------------------------

Subscription& Subscription::operator=(Subscription&& other) noexcept {
  // Self-move does nothing; otherwise this hold is released first, and the source is left inactive
  // so its destructor releases nothing.
  if (this != &other) {
    close();
    container_ = other.container_;
    provider_ = other.provider_;
    id_ = other.id_;
    other.container_.clear();
    other.provider_ = nullptr;
    other.id_ = 0;
  }
  return *this;
}

void Subscription::close() {
  // An id of zero marks an empty or moved-from subscription, and a destroyed container leaves
  // container_ null, so nothing is removed.
  if (container_ && id_ != 0) container_->removeListener(*provider_, id_);
  container_.clear();
  provider_ = nullptr;
  id_ = 0;
}

// ---------------------------------------------------------------------------------

ElementBase::ElementBase(ProviderContainer& container, const ProviderBase& provider)
    : container_(container), provider_(provider), context_(std::make_unique<QObject>()) {}

ElementBase::~ElementBase() = default;

void ElementBase::notifyListeners() {
  // Dependents first recompute, then plain listeners see the new value. Copies, since
  // a listener may subscribe or unsubscribe while being told.
  const auto dependents = dependents_;
  for (ElementBase* dependent : dependents) {
    if (dependents_.count(dependent)) dependent->rebuild();
  }
  const auto listeners = listeners_;
  for (const auto& [id, fn] : listeners) {
    if (listeners_.count(id)) fn();
  }
}

void ElementBase::runDisposers() {
  // Moved out first, so a disposer added while these run lands in the fresh vector and is not run
  // in this pass.
  auto disposers = std::move(disposers_);
  disposers_.clear();
  // Destroying each Subscription closes it, which removes its listener from the provider it
  // watched.
  ownSubscriptions_.clear();
  // Unlinks this element from each provider it watched, so that one can go at the end of the turn
  // if this was its last watcher.
  for (const ProviderBase* dep : dependencies_) {
    auto it = container_.elements_.find(dep);
    if (it != container_.elements_.end()) {
      it->second->dependents_.erase(this);
      container_.scheduleDisposeCheck(*dep);
    }
  }
  dependencies_.clear();
  for (auto& fn : disposers) fn();
}

void ElementBase::rebuild() {
  // A rebuild asked for while this element's create function is running is ignored.
  if (building_) return;
  runDisposers();
  clearValue();
  // Replacing the context destroys the old one, so continuations bound to the previous value are
  // dropped.
  context_ = std::make_unique<QObject>();
  building_ = true;
  Ref ref(*this);
  try {
    buildValue(ref);
  } catch (...) {
    building_ = false;
    throw;
  }
  building_ = false;
  notifyListeners();
}

void Ref::invalidateSelf() {
  ProviderContainer& c = element_.container();
  const ProviderBase* p = &element_.provider();
  // Deferred to the next turn. The guard is the current value context, so if the value was rebuilt
  // or disposed in between, the invalidation is skipped.
  QTimer::singleShot(0, &c, [&c, p, guard = QPointer<QObject>(element_.valueContext())] {
    if (guard) c.invalidate(*p);
  });
}

// ---------------------------------------------------------------------------------

ProviderContainer::ProviderContainer(std::vector<Override> overrides, QObject* parent) : QObject(parent) {
  // A later override of the same provider replaces an earlier one.
  for (auto& o : overrides) overrides_[o.provider] = std::move(o.create);
}

ProviderContainer::~ProviderContainer() {
  // Keeps disposers from scheduling dispose checks on a container being destroyed.
  disposing_ = true;
  // Dispose dependents before what they depend on.
  while (!elements_.empty()) {
    auto victim = elements_.begin();
    for (auto it = elements_.begin(); it != elements_.end(); ++it) {
      if (it->second->dependents_.empty()) {
        victim = it;
        break;
      }
    }
    disposeElement(*victim->first);
  }
  if (g_root == this) g_root.clear();
}

ProviderContainer* ProviderContainer::root() { return g_root.data(); }
void ProviderContainer::setRoot(ProviderContainer* container) { g_root = container; }

ElementBase& ProviderContainer::ensure(const ProviderBase& provider) {
  auto it = elements_.find(&provider);
  if (it != elements_.end()) return *it->second;
  auto o = overrides_.find(&provider);
  std::unique_ptr<ElementBase> element =
      provider.createElement(*this, o == overrides_.end() ? std::any() : o->second);
  ElementBase& ref = *element;
  // Inserted before building, so a create() that reaches this provider again gets this element
  // instead of a second one.
  elements_.emplace(&provider, std::move(element));
  ref.building_ = true;
  Ref r(ref);
  try {
    ref.buildValue(r);
  } catch (...) {
    ref.building_ = false;
    // A failed first build leaves no element behind, so the next use tries again.
    elements_.erase(&provider);
    throw;
  }
  ref.building_ = false;
  ref.mounted_ = true;
  // A value read without a watcher still goes away at the end of the turn.
  if (provider.isAutoDispose()) scheduleDisposeCheck(provider);
  return ref;
}

Subscription ProviderContainer::listen(const ProviderBase& provider, std::function<void()> onChange) {
  ElementBase& element = ensure(provider);
  // One counter per container starting at 1, so ids are unique across its providers and zero stays
  // free to mark an inactive Subscription.
  const int id = nextListenerId_++;
  element.listeners_[id] = std::move(onChange);
  Subscription s;
  s.container_ = this;
  s.provider_ = &provider;
  s.id_ = id;
  return s;
}

void ProviderContainer::removeListener(const ProviderBase& provider, int id) {
  auto it = elements_.find(&provider);
  if (it == elements_.end()) return;
  it->second->listeners_.erase(id);
  scheduleDisposeCheck(provider);
}

void ProviderContainer::addDependency(ElementBase& dependent, const ProviderBase& dependency) {
  ElementBase& target = ensure(dependency);
  // Linked both ways: dependents_ drives rebuilds on change, and dependencies_ lets runDisposers
  // unlink.
  target.dependents_.insert(&dependent);
  dependent.dependencies_.insert(&dependency);
}

bool ProviderContainer::hasWatchers(const ElementBase& element) const {
  return !element.listeners_.empty() || !element.dependents_.empty();
}

void ProviderContainer::scheduleDisposeCheck(const ProviderBase& provider) {
  if (disposing_ || !provider.isAutoDispose()) return;
  // Deferred to the end of the turn: a view torn down and rebuilt in the same turn
  // keeps the state.
  QTimer::singleShot(0, this, [this, p = &provider] { disposeIfUnused(*p); });
}

// The provider is looked up again, so one already disposed or rewatched since scheduling is left
// alone.
void ProviderContainer::disposeIfUnused(const ProviderBase& provider) {
  auto it = elements_.find(&provider);
  if (it == elements_.end() || hasWatchers(*it->second)) return;
  disposeElement(provider);
}

void ProviderContainer::disposeElement(const ProviderBase& provider) {
  auto it = elements_.find(&provider);
  if (it == elements_.end()) return;
  // Removed from elements_ before its disposers run; the unique_ptr keeps it alive until this
  // function returns.
  std::unique_ptr<ElementBase> element = std::move(it->second);
  elements_.erase(it);
  // Anything that watched this value must not keep a dangling pointer to it.
  for (ElementBase* dependent : element->dependents_) dependent->dependencies_.erase(&provider);
  element->mounted_ = false;
  element->runDisposers();
  element->clearValue();
}

void ProviderContainer::invalidate(const ProviderBase& provider) {
  auto it = elements_.find(&provider);
  if (it == elements_.end()) return;
  // A watched element rebuilds now and notifies; an unwatched one is dropped and built afresh on
  // next use.
  if (hasWatchers(*it->second)) {
    it->second->rebuild();
  } else {
    disposeElement(provider);
  }
}

}  // namespace tovra::providers
