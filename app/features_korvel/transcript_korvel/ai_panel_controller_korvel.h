#pragma once

#include "app/features_korvel/transcript_korvel/chat_model_korvel.h"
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
  Q_PROPERTY(tovra::app::ChatModelKorvel* chat READ chat CONSTANT)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  Q_PROPERTY(int selectedStyle READ selectedStyle NOTIFY changed)
  Q_PROPERTY(bool hasSummary READ hasSummary NOTIFY changed)
  Q_PROPERTY(QString summary READ summary NOTIFY changed)
  Q_PROPERTY(QStringList actionItems READ actionItems NOTIFY changed)
  Q_PROPERTY(bool chatEmpty READ chatEmpty NOTIFY changed)

 public:
  explicit AiPanelControllerKorvel(QObject* parent = nullptr);

  AiPanelTextsKorvel texts() const { return {}; }
  ChatModelKorvel* chat() { return &chat_; }
  bool busy() const;
  bool hasError() const;
  QString errorText() const;
  int selectedStyle() const;
  bool hasSummary() const;
  QString summary() const;
  // The items as shown: each without one leading unticked check-box marker.
  QStringList actionItems() const;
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
  Q_INVOKABLE void copySummary() const;

 signals:
  void transcriptTextChanged();

 private:
  ChatModelKorvel chat_;
  QString transcriptText_;
};

}  // namespace tovra::app
