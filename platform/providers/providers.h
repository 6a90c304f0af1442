#pragma once
// The state container: providers are global descriptions of a piece of state; a
// ProviderContainer creates each one's value on first use, keeps it while something
// watches it, recomputes it when a provider it watches changes or when it is
// invalidated, and disposes auto-disposing ones at the end of the event-loop turn in
// which their last watcher went away.
//
// Kinds:
//   Provider<T>              a value computed by create(Ref&)
//   StateNotifierProvider<N> a notifier N (derived from StateNotifier<S>) whose state
//                            is what watchers see; the notifier is what callers act on
//   FutureProvider<T>        an AsyncValue<T> that follows a Future<T>
// Each kind has an auto-dispose form (pass AutoDispose::yes).
//
// Every value lives in the main thread; the container is not thread-safe.
//
// A value is announced to views only when it differs from the one they last saw, so
// every value type must compare with ==; the templates refuse one that cannot.

#include "platform/async/async.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <any>
#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace tovra::providers {

// A type whose values views can be told about: one that compares with ==.
template <typename T>
concept Announceable = std::equality_comparable<T>;

class ProviderContainer;
class Ref;
class ElementBase;

enum class AutoDispose { no, yes };

class ProviderBase {
 public:
  ProviderBase(std::string name, AutoDispose autoDispose)
      : name_(std::move(name)), autoDispose_(autoDispose) {}
  ProviderBase(const ProviderBase&) = delete;
  ProviderBase& operator=(const ProviderBase&) = delete;
  virtual ~ProviderBase() = default;
  const std::string& name() const { return name_; }
  bool isAutoDispose() const { return autoDispose_ == AutoDispose::yes; }

 private:
  friend class ProviderContainer;
  virtual std::unique_ptr<ElementBase> createElement(ProviderContainer& container,
                                                     const std::any& override) const = 0;
  std::string name_;
  AutoDispose autoDispose_;
};

// Replaces a provider's create function inside one container (tests, previews).
struct Override {
  const ProviderBase* provider;
  std::any create;  // the provider's own Create type
};

// A watcher's hold on a provider: while it lives, the provider's value is kept and
// onChange runs after every change. Moving it transfers the hold; destroying or
// closing it releases it.
class Subscription {
 public:
  Subscription() = default;
  Subscription(Subscription&& other) noexcept { *this = std::move(other); }
  Subscription& operator=(Subscription&& other) noexcept;
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { close(); }
  void close();
  bool isActive() const { return !container_.isNull() && id_ != 0; }

 private:
  friend class ProviderContainer;
  QPointer<ProviderContainer> container_;
  const ProviderBase* provider_ = nullptr;
  int id_ = 0;
};

// Base of every element: the live instance of one provider inside one container.
class ElementBase {
 public:
  ElementBase(ProviderContainer& container, const ProviderBase& provider);
  virtual ~ElementBase();

  ProviderContainer& container() const { return container_; }
  const ProviderBase& provider() const { return provider_; }

  // Object that lives exactly as long as the current value; continuations of work
  // started by create() use it as their context so that late results are dropped.
  QObject* valueContext() const { return context_.get(); }

 protected:
  friend class ProviderContainer;
  friend class Ref;
  virtual void buildValue(Ref& ref) = 0;
  virtual void clearValue() = 0;
  void notifyListeners();
  void rebuild();
  void runDisposers();

  ProviderContainer& container_;
  const ProviderBase& provider_;
  std::unique_ptr<QObject> context_;
  std::vector<std::function<void()>> disposers_;
  std::set<const ProviderBase*> dependencies_;
  std::vector<Subscription> ownSubscriptions_;
  std::map<int, std::function<void()>> listeners_;
  std::set<ElementBase*> dependents_;
  bool building_ = false;
  bool mounted_ = false;
};

// Handed to create functions.
class Ref {
 public:
  Ref(ElementBase& element) : element_(element) {}
  template <typename P>
  auto watch(const P& provider);
  template <typename P>
  auto read(const P& provider);
  template <typename P>
  auto notifier(const P& provider);
  void onDispose(std::function<void()> fn) { element_.disposers_.push_back(std::move(fn)); }
  // Listens to another provider for as long as this value lives.
  template <typename P>
  void listen(const P& provider, std::function<void()> onChange);
  void invalidateSelf();
  QObject* context() const { return element_.valueContext(); }
  ProviderContainer& container() const { return element_.container(); }

 private:
  ElementBase& element_;
};

// ---------------------------------------------------------------------------------
// Plain providers

template <Announceable T>
class Provider : public ProviderBase {
 public:
  using Value = T;
  using Create = std::function<T(Ref&)>;
  Provider(std::string name, Create create, AutoDispose autoDispose = AutoDispose::no)
      : ProviderBase(std::move(name), autoDispose), create_(std::move(create)) {}
  Override overrideWith(Create create) const { return Override{this, std::any(std::move(create))}; }
  Override overrideWithValue(T value) const {
    return overrideWith([value](Ref&) { return value; });
  }

  class Element : public ElementBase {
   public:
    Element(ProviderContainer& c, const ProviderBase& p, Create create)
        : ElementBase(c, p), create_(std::move(create)) {}
    const T& value() const { return *value_; }

   protected:
    void buildValue(Ref& ref) override { value_.emplace(create_(ref)); }
    void clearValue() override { value_.reset(); }

   private:
    Create create_;
    std::optional<T> value_;
  };

 private:
  std::unique_ptr<ElementBase> createElement(ProviderContainer& c, const std::any& override) const override {
    return std::make_unique<Element>(c, *this,
                                     override.has_value() ? std::any_cast<Create>(override) : create_);
  }
  Create create_;
};

// ---------------------------------------------------------------------------------
// State notifiers

// Holds one immutable state value and publishes every replacement to its listeners.
// A QObject, so that asynchronous work it starts can use it as continuation context:
// results that arrive after the notifier was disposed are dropped.
class StateNotifierBase : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  bool mounted() const { return mounted_; }
  void dispose() { mounted_ = false; }

 signals:
  void stateChanged();

 private:
  bool mounted_ = true;
};

template <Announceable S>
class StateNotifier : public StateNotifierBase {
 public:
  using State = S;
  explicit StateNotifier(S initial) : state_(std::make_shared<const S>(std::move(initial))) {}
  const S& state() const { return *state_; }
  std::shared_ptr<const S> stateObject() const { return state_; }

 protected:
  // Publishes a new state object. Ignored after disposal, so late work cannot revive it.
  void setState(S next) {
    if (!mounted()) return;
    state_ = std::make_shared<const S>(std::move(next));
    emit stateChanged();
  }

 private:
  std::shared_ptr<const S> state_;
};

// A notifier holding a single value that callers replace directly.
template <Announceable T>
class StateController : public StateNotifier<T> {
 public:
  using StateNotifier<T>::StateNotifier;
  void set(T value) { this->setState(std::move(value)); }
};

template <typename N>
class StateNotifierProvider : public ProviderBase {
 public:
  using Notifier = N;
  using State = typename N::State;
  using Create = std::function<std::shared_ptr<N>(Ref&)>;
  StateNotifierProvider(std::string name, Create create, AutoDispose autoDispose = AutoDispose::no)
      : ProviderBase(std::move(name), autoDispose), create_(std::move(create)) {}
  Override overrideWith(Create create) const { return Override{this, std::any(std::move(create))}; }

  class Element : public ElementBase {
   public:
    Element(ProviderContainer& c, const ProviderBase& p, Create create)
        : ElementBase(c, p), create_(std::move(create)) {}
    const State& value() const { return notifier_->state(); }
    const std::shared_ptr<N>& notifier() const { return notifier_; }

   protected:
    void buildValue(Ref& ref) override {
      notifier_ = create_(ref);
      QObject::connect(notifier_.get(), &StateNotifierBase::stateChanged, valueContext(),
                       [this] { notifyListeners(); });
    }
    void clearValue() override {
      if (notifier_) {
        notifier_->dispose();
        QObject::disconnect(notifier_.get(), nullptr, valueContext(), nullptr);
      }
      notifier_.reset();
    }

   private:
    Create create_;
    std::shared_ptr<N> notifier_;
  };

 private:
  std::unique_ptr<ElementBase> createElement(ProviderContainer& c, const std::any& override) const override {
    return std::make_unique<Element>(c, *this,
                                     override.has_value() ? std::any_cast<Create>(override) : create_);
  }
  Create create_;
};

template <typename T>
using StateProvider = StateNotifierProvider<StateController<T>>;

template <typename T>
std::shared_ptr<StateController<T>> makeStateController(T initial) {
  return std::make_shared<StateController<T>>(std::move(initial));
}

// ---------------------------------------------------------------------------------
// Future providers

template <Announceable T>
struct AsyncValue {
  bool isLoading = true;      // no outcome of the current computation yet
  bool isRefreshing = false;  // loading again while an earlier outcome is still shown
  std::optional<T> value;     // the latest value (kept while refreshing)
  std::exception_ptr error;   // the latest failure (kept while refreshing)

  bool hasValue() const { return value.has_value(); }
  bool hasError() const { return error != nullptr; }
  QString errorMessage() const { return describeException(error); }

  bool operator==(const AsyncValue&) const = default;
};

template <Announceable T>
class FutureProvider : public ProviderBase {
 public:
  using Value = T;
  using Create = std::function<Future<T>(Ref&)>;
  FutureProvider(std::string name, Create create, AutoDispose autoDispose = AutoDispose::no)
      : ProviderBase(std::move(name), autoDispose), create_(std::move(create)) {}
  Override overrideWith(Create create) const { return Override{this, std::any(std::move(create))}; }

  class Element : public ElementBase {
   public:
    Element(ProviderContainer& c, const ProviderBase& p, Create create)
        : ElementBase(c, p), create_(std::move(create)) {}
    const AsyncValue<T>& value() const { return state_; }

   protected:
    void buildValue(Ref& ref) override {
      const bool hadOutcome = state_.hasValue() || state_.hasError();
      state_.isLoading = true;
      state_.isRefreshing = hadOutcome;
      Future<T> future = futureOf([&] { return create_(ref); });
      // The value context dies with this computation, so a stale result is dropped.
      future.handle(valueContext(), [this](const Result<T>& r) {
        state_.isLoading = false;
        state_.isRefreshing = false;
        if (r.hasValue()) {
          state_.value = r.value();
          state_.error = nullptr;
        } else {
          state_.error = r.error();
          state_.value.reset();
        }
        notifyListeners();
      });
    }
    void clearValue() override {}

   private:
    Create create_;
    AsyncValue<T> state_;
  };

 private:
  std::unique_ptr<ElementBase> createElement(ProviderContainer& c, const std::any& override) const override {
    return std::make_unique<Element>(c, *this,
                                     override.has_value() ? std::any_cast<Create>(override) : create_);
  }
  Create create_;
};

// ---------------------------------------------------------------------------------

class ProviderContainer : public QObject {
  Q_OBJECT
 public:
  explicit ProviderContainer(std::vector<Override> overrides = {}, QObject* parent = nullptr);
  ~ProviderContainer() override;

  // The scope that views use. The application installs its root scope at start;
  // tests install their own with overrides.
  static ProviderContainer* root();
  static void setRoot(ProviderContainer* container);

  template <typename P>
  const auto& read(const P& provider) {
    return element(provider).value();
  }
  template <typename N>
  std::shared_ptr<N> notifier(const StateNotifierProvider<N>& provider) {
    return element(provider).notifier();
  }
  // Keeps provider alive and calls onChange after each change of its value.
  Subscription listen(const ProviderBase& provider, std::function<void()> onChange);

  // Drops the provider's value: recomputed now if something watches it, else on next
  // use. A provider that has no value in this container is left alone.
  void invalidate(const ProviderBase& provider);
  bool exists(const ProviderBase& provider) const { return elements_.count(&provider) > 0; }

 private:
  friend class Subscription;
  friend class Ref;
  friend class ElementBase;

  template <typename P>
  typename P::Element& element(const P& provider) {
    return static_cast<typename P::Element&>(ensure(provider));
  }
  ElementBase& ensure(const ProviderBase& provider);
  void removeListener(const ProviderBase& provider, int id);
  void addDependency(ElementBase& dependent, const ProviderBase& dependency);
  void scheduleDisposeCheck(const ProviderBase& provider);
  void disposeIfUnused(const ProviderBase& provider);
  void disposeElement(const ProviderBase& provider);
  bool hasWatchers(const ElementBase& element) const;

  std::map<const ProviderBase*, std::any> overrides_;
  std::map<const ProviderBase*, std::unique_ptr<ElementBase>> elements_;
  int nextListenerId_ = 1;
  bool disposing_ = false;
};

// The value of provider in container, or a default value while there is no scope (a
// view made where the application installed none), so that such a view shows an empty
// state instead of failing.
template <typename P>
const auto& stateIn(ProviderContainer* container, const P& provider) {
  using Value = std::decay_t<decltype(container->read(provider))>;
  static const Value none{};
  return container ? container->read(provider) : none;
}

template <typename P>
auto Ref::watch(const P& provider) {
  auto& c = element_.container();
  c.addDependency(element_, provider);
  return c.read(provider);
}

template <typename P>
auto Ref::read(const P& provider) {
  return element_.container().read(provider);
}

template <typename P>
auto Ref::notifier(const P& provider) {
  return element_.container().notifier(provider);
}

template <typename P>
void Ref::listen(const P& provider, std::function<void()> onChange) {
  element_.ownSubscriptions_.push_back(element_.container().listen(provider, std::move(onChange)));
}

}  // namespace tovra::providers
