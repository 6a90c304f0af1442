#pragma once

#include "app/features_korvel/transcript_korvel/text_pieces_korvel.h"
#include "app/features_korvel/transcript_korvel/transcript_texts_korvel.h"
#include "platform/providers/watch_handle.h"

#include <QQmlEngine>
#include <QString>
#include <QStringList>

namespace tovra::app {

// The AI panel's side in C++: what its tabs show from the shared AI state and what
// its controls do for the panel's transcript text. While a panel shows, the AI state
// lives; when the last one goes, the state is given up.
class AiPanelControllerKorvel : public tovra::providers::WatchHandle {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tovra::app::AiPanelTextsKorvel texts READ texts CONSTANT)
  Q_PROPERTY(QString transcriptText MEMBER transcriptText_ NOTIFY transcriptTextChanged)
  Q_PROPERTY(tovra::app::TextPiecesModelKorvel* summaryRows READ summaryRows CONSTANT)
  Q_PROPERTY(tovra::app::TextPiecesModelKorvel* chat READ chat CONSTANT)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  Q_PROPERTY(bool hasError READ hasError NOTIFY hasErrorChanged)
  Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
  Q_PROPERTY(int selectedStyle READ selectedStyle NOTIFY selectedStyleChanged)
  Q_PROPERTY(bool chatEmpty READ chatEmpty NOTIFY chatEmptyChanged)

 public:
  // What a row of summaryRows belongs to.
  enum SummaryRowKind { SummaryText, ActionItem };
  Q_ENUM(SummaryRowKind)
  // Who said a row of chat.
  enum ChatRowKind { AssistantTurn, UserTurn };
  Q_ENUM(ChatRowKind)

  explicit AiPanelControllerKorvel(QObject* parent = nullptr);

  AiPanelTextsKorvel texts() const { return {}; }
  // The summary, then the action items as shown (each without one leading unticked
  // check-box marker), in blocks.
  TextPiecesModelKorvel* summaryRows() { return &summaryRows_; }
  // The turns, oldest first, in blocks.
  TextPiecesModelKorvel* chat() { return &chat_; }
  bool busy() const;
  bool hasError() const;
  QString errorText() const;
  int selectedStyle() const;
  bool chatEmpty() const;

  // "- [ ] Call Bob" shows as "Call Bob"; ticked or inner markers stay.
  static QString withoutCheckBoxKorvel(const QString& item);

  // A style chip chosen (by its place in the styles' order).
  Q_INVOKABLE void selectStyle(int index);
  Q_INVOKABLE void summarize();
  // Sends the question trimmed; false (and nothing sent) when only white space is left,
  // so the view keeps the field's text.
  Q_INVOKABLE bool send(const QString& text);
  Q_INVOKABLE void clearError();
  // The whole summary, however long, onto the clipboard.
  Q_INVOKABLE void copySummary() const;

 signals:
  void transcriptTextChanged();
  void busyChanged();
  void hasErrorChanged();
  void errorTextChanged();
  void selectedStyleChanged();
  void chatEmptyChanged();

 private:
  void follow();

  TextPiecesModelKorvel summaryRows_;
  TextPiecesModelKorvel chat_;
  QString transcriptText_;
};

}  // namespace tovra::app
