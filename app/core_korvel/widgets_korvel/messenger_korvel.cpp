/*
 * Keeps one process-wide queue of transient messages. show() gives each message an id and queues
 * it; showNext() moves the front entry to current_ and arms a single-shot timer for its duration;
 * the timeout or hideCurrent() then advances to the next entry. Every change to what shows is
 * wrapped in a before/after Shown snapshot, so announce() emits only the signals whose property
 * really changed.
 */
#include "app/core_korvel/widgets_korvel/messenger_korvel.h"

#include <QJSEngine>

namespace tovra::app {

namespace {
// Created on first use by instance() and kept for the life of the process.
MessengerKorvel* g_instance = nullptr;

// A number that names no kind shows as a plain message.
MessageKindKorvel::Kind kindFromValue(int value) {
  switch (value) {
    case MessageKindKorvel::Progress:
    case MessageKindKorvel::Success:
    case MessageKindKorvel::Failure:
      return MessageKindKorvel::Kind(value);
    default:
      return MessageKindKorvel::Plain;
  }
}
}  // namespace

MessengerKorvel* MessengerKorvel::instance() {
  if (!g_instance) g_instance = new MessengerKorvel();
  return g_instance;
}

MessengerKorvel* MessengerKorvel::create(QQmlEngine*, QJSEngine*) {
  MessengerKorvel* messenger = instance();
  // Keeps the QML engine from deleting the shared instance it receives here.
  QJSEngine::setObjectOwnership(messenger, QJSEngine::CppOwnership);
  return messenger;
}

MessengerKorvel::MessengerKorvel() {
  timer_.setSingleShot(true);
  // A coarse timer may end a message a twentieth of its duration early.
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &MessengerKorvel::hideCurrent);
}

int MessengerKorvel::showText(const QString& text, MessageKindKorvel::Kind kind, int durationMs) {
  MessageKorvel message;
  message.text = text;
  message.kind = kind;
  message.durationMs = durationMs;
  return instance()->show(std::move(message));
}

int MessengerKorvel::show(MessageKorvel message) {
  // A zero or negative duration becomes kDefaultDurationMs, so the timer always gets a positive
  // interval.
  if (message.durationMs <= 0) message.durationMs = kDefaultDurationMs;
  // Ids start at 1, so a currentId() of 0 means nothing shows.
  const int id = nextId_++;
  queue_.push_back(Entry{id, std::move(message)});
  emit queuedCountChanged();
  if (!current_) showNext();
  return id;
}

int MessengerKorvel::showMessage(const QJSValue& options) {
  MessageKorvel message;
  // Undefined and null both count as absent and leave the MessageKorvel default. For example, {
  // text: "Saved", kind: 9 } shows a plain message for 4000 ms.
  auto has = [&](const char* key) {
    const QJSValue v = options.property(QLatin1String(key));
    return !v.isUndefined() && !v.isNull();
  };
  if (has("text")) message.text = options.property(QStringLiteral("text")).toString();
  if (has("kind")) message.kind = kindFromValue(options.property(QStringLiteral("kind")).toInt());
  if (has("durationMs")) message.durationMs = options.property(QStringLiteral("durationMs")).toInt();
  if (has("actionLabel")) message.actionLabel = options.property(QStringLiteral("actionLabel")).toString();
  const QJSValue action = options.property(QStringLiteral("action"));
  if (action.isCallable()) {
    message.action = [action]() mutable {
      // An exception in the view's handler stays in the script engine, which reports it.
      action.call();
    };
  }
  return show(std::move(message));
}

void MessengerKorvel::showNext() {
  // Stopped first so that after an early hideCurrent() the old timer cannot cut the next message
  // short.
  timer_.stop();
  const Shown before = shown();
  if (queue_.empty()) {
    current_.reset();
  } else {
    current_ = std::move(queue_.front());
    queue_.pop_front();
    timer_.start(current_->message.durationMs);
    emit queuedCountChanged();
  }
  // Two messages with the same text in a row emit currentIdChanged but not textChanged, so a host
  // can restart its display on the id.
  announce(before);
}

MessengerKorvel::Shown MessengerKorvel::shown() const {
  return Shown{showing(), currentId(), text(), kind(), actionLabel(), durationMs()};
}

void MessengerKorvel::announce(const Shown& before) {
  const Shown now = shown();
  if (now.showing != before.showing) emit showingChanged();
  if (now.currentId != before.currentId) emit currentIdChanged();
  if (now.text != before.text) emit textChanged();
  if (now.kind != before.kind) emit kindChanged();
  if (now.actionLabel != before.actionLabel) emit actionLabelChanged();
  if (now.durationMs != before.durationMs) emit durationMsChanged();
}

void MessengerKorvel::hideCurrent() {
  if (!current_) return;
  showNext();
}

void MessengerKorvel::triggerAction() {
  if (!current_) return;
  // Copied before hideCurrent(), which replaces current_ with the next entry; the action then runs
  // with the next message already showing.
  auto action = current_->message.action;
  hideCurrent();
  if (action) action();
}

void MessengerKorvel::clearAll() {
  timer_.stop();
  const bool hadQueue = !queue_.empty();
  queue_.clear();
  if (hadQueue) emit queuedCountChanged();
  const Shown before = shown();
  current_.reset();
  announce(before);
}

}  // namespace tovra::app
