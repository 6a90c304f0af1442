#pragma once

#include <QJSValue>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>
#include <optional>

namespace tovra::app {

// What a message reports. The sender says which; the message host chooses the look
// from the theme.
namespace MessageKindKorvel {
Q_NAMESPACE
QML_ELEMENT
enum Kind {
  Plain,     // a neutral note
  Progress,  // work under way; shown with a progress ring
  Success,   // work that finished well
  Failure,   // work that failed
};
Q_ENUM_NS(Kind)
}  // namespace MessageKindKorvel

// One transient message at the bottom of the window.
struct MessageKorvel {
  QString text;
  MessageKindKorvel::Kind kind = MessageKindKorvel::Plain;
  int durationMs = 4000;
  QString actionLabel;  // empty: no action button
  std::function<void()> action;
};

// The transient messages of the application. Messages wait in a queue and show one at
// a time for their duration; the host view in the root window shows the current one,
// so a message outlives the page that sent it.
class MessengerKorvel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool showing READ showing NOTIFY showingChanged)
  Q_PROPERTY(int currentId READ currentId NOTIFY currentIdChanged)
  Q_PROPERTY(QString text READ text NOTIFY textChanged)
  Q_PROPERTY(tovra::app::MessageKindKorvel::Kind kind READ kind NOTIFY kindChanged)
  Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY actionLabelChanged)
  Q_PROPERTY(int durationMs READ durationMs NOTIFY durationMsChanged)
  Q_PROPERTY(int queuedCount READ queuedCount NOTIFY queuedCountChanged)

 public:
  static constexpr int kDefaultDurationMs = 4000;

  static MessengerKorvel* instance();
  static MessengerKorvel* create(QQmlEngine*, QJSEngine*);

  // Queues a message; it shows at once when nothing else is showing. Gives its id.
  int show(MessageKorvel message);
  // The common case from C++: a text of a kind, for a duration.
  static int showText(const QString& text, MessageKindKorvel::Kind kind = MessageKindKorvel::Plain,
                      int durationMs = kDefaultDurationMs);
  // From views: { text, kind (a MessageKindKorvel value), durationMs, actionLabel,
  // action (a function) }; every key is optional.
  Q_INVOKABLE int showMessage(const QJSValue& options);
  // Ends the current message now; the next one in the queue follows.
  Q_INVOKABLE void hideCurrent();
  // Runs the current message's action, then hides it.
  Q_INVOKABLE void triggerAction();
  // Drops the current message and the queue.
  Q_INVOKABLE void clearAll();

  bool showing() const { return current_.has_value(); }
  int currentId() const { return current_ ? current_->id : 0; }
  QString text() const { return current_ ? current_->message.text : QString(); }
  MessageKindKorvel::Kind kind() const {
    return current_ ? current_->message.kind : MessageKindKorvel::Plain;
  }
  QString actionLabel() const { return current_ ? current_->message.actionLabel : QString(); }
  int durationMs() const { return current_ ? current_->message.durationMs : 0; }
  int queuedCount() const { return int(queue_.size()); }

 signals:
  void showingChanged();
  void currentIdChanged();
  void textChanged();
  void kindChanged();
  void actionLabelChanged();
  void durationMsChanged();
  void queuedCountChanged();

 private:
  struct Entry {
    int id;
    MessageKorvel message;
  };
  // What the host shows of the current message, to tell its views what changed.
  struct Shown {
    bool showing;
    int currentId;
    QString text;
    MessageKindKorvel::Kind kind;
    QString actionLabel;
    int durationMs;
  };
  MessengerKorvel();
  void showNext();
  Shown shown() const;
  // Sends the signal of each property whose value differs from before.
  void announce(const Shown& before);

  std::optional<Entry> current_;
  std::deque<Entry> queue_;
  QTimer timer_;
  int nextId_ = 1;
};

}  // namespace tovra::app
