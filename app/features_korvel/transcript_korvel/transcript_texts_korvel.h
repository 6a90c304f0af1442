/*
 * Holds the fixed English labels of the transcript list, the transcript detail screen and the AI
 * panel as three value structs. Each is registered as a QML value type whose fields are constant
 * properties, so a view reads a label by field name. The texts sit in default member initialisers,
 * so a default-built value is already complete.
 */
#pragma once
// The fixed texts of the transcript screens and the AI panel, typed for the views.

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>

namespace tovra::app {

// The list screen's labels, from its title bar to the delete confirmation dialog.
struct TranscriptListTextsKorvel {
  // Q_GADGET gives the struct meta-object data without making it a QObject, so it is copied as a
  // value; the CONSTANT flags declare that no property ever signals a change.
  Q_GADGET
  QML_VALUE_TYPE(transcriptListTexts)
  Q_PROPERTY(QString title MEMBER title CONSTANT)
  Q_PROPERTY(QString search MEMBER search CONSTANT)
  Q_PROPERTY(QString filter MEMBER filter CONSTANT)
  Q_PROPERTY(QString tryAgain MEMBER tryAgain CONSTANT)
  Q_PROPERTY(QString emptyTitle MEMBER emptyTitle CONSTANT)
  Q_PROPERTY(QString emptyText MEMBER emptyText CONSTANT)
  Q_PROPERTY(QString aiBadge MEMBER aiBadge CONSTANT)
  Q_PROPERTY(QString deleteTitle MEMBER deleteTitle CONSTANT)
  Q_PROPERTY(QString cancel MEMBER cancel CONSTANT)
  Q_PROPERTY(QString confirmDelete MEMBER confirmDelete CONSTANT)

 public:
  // Each label comes from a compile-time literal through QStringLiteral, so building a value
  // allocates no string data at run time.
  QString title = QStringLiteral("Transcripts");
  QString search = QStringLiteral("Search");
  QString filter = QStringLiteral("Filter");
  QString tryAgain = QStringLiteral("Try Again");
  QString emptyTitle = QStringLiteral("No transcripts yet");
  QString emptyText = QStringLiteral("Start recording to create your first transcript");
  QString aiBadge = QStringLiteral("AI");
  QString deleteTitle = QStringLiteral("Delete Transcript");
  QString cancel = QStringLiteral("Cancel");
  QString confirmDelete = QStringLiteral("Delete");

  // The defaulted comparison checks every field in order and lets Qt compare two values of this
  // type.
  bool operator==(const TranscriptListTextsKorvel&) const = default;
};

// The detail screen's labels, including the share dialog's text and the switch between the
// transcript and the AI assistant.
struct TranscriptDetailTextsKorvel {
  Q_GADGET
  QML_VALUE_TYPE(transcriptDetailTexts)
  Q_PROPERTY(QString copyTranscript MEMBER copyTranscript CONSTANT)
  Q_PROPERTY(QString share MEMBER share CONSTANT)
  Q_PROPERTY(QString showAi MEMBER showAi CONSTANT)
  Q_PROPERTY(QString hideAi MEMBER hideAi CONSTANT)
  Q_PROPERTY(QString aiAssistant MEMBER aiAssistant CONSTANT)
  Q_PROPERTY(QString backToTranscript MEMBER backToTranscript CONSTANT)
  Q_PROPERTY(QString summarize MEMBER summarize CONSTANT)
  Q_PROPERTY(QString chat MEMBER chat CONSTANT)
  Q_PROPERTY(QString actionItems MEMBER actionItems CONSTANT)
  Q_PROPERTY(QString shareTitle MEMBER shareTitle CONSTANT)
  Q_PROPERTY(QString shareText MEMBER shareText CONSTANT)
  Q_PROPERTY(QString cancel MEMBER cancel CONSTANT)
  Q_PROPERTY(QString copyText MEMBER copyText CONSTANT)

 public:
  QString copyTranscript = QStringLiteral("Copy transcript");
  QString share = QStringLiteral("Share");
  QString showAi = QStringLiteral("AI Features");
  QString hideAi = QStringLiteral("Hide AI");
  QString aiAssistant = QStringLiteral("AI Assistant");
  QString backToTranscript = QStringLiteral("Back to Transcript");
  QString summarize = QStringLiteral("Summarize");
  QString chat = QStringLiteral("Chat");
  QString actionItems = QStringLiteral("Action Items");
  QString shareTitle = QStringLiteral("Share Transcript");
  // Adjacent literals join into one string at compile time and add no spaces of their own, so each
  // piece before a break ends with a space.
  QString shareText = QStringLiteral(
      "This transcript is stored locally. You can copy the text to share it, or save it to the cloud first "
      "to get a "
      "shareable link.");
  // Same text as the list screen's cancel, but a separate field: changing one leaves the other as
  // it is.
  QString cancel = QStringLiteral("Cancel");
  QString copyText = QStringLiteral("Copy Text");

  bool operator==(const TranscriptDetailTextsKorvel&) const = default;
};

// The AI panel's labels: the two tabs, the summary controls and the chat area.
struct AiPanelTextsKorvel {
  Q_GADGET
  QML_VALUE_TYPE(aiPanelTexts)
  Q_PROPERTY(QString summarizeTab MEMBER summarizeTab CONSTANT)
  Q_PROPERTY(QString chatTab MEMBER chatTab CONSTANT)
  Q_PROPERTY(QString summaryStyle MEMBER summaryStyle CONSTANT)
  Q_PROPERTY(QStringList styles MEMBER styles CONSTANT)
  Q_PROPERTY(QString generate MEMBER generate CONSTANT)
  Q_PROPERTY(QString generating MEMBER generating CONSTANT)
  Q_PROPERTY(QString summary MEMBER summary CONSTANT)
  Q_PROPERTY(QString copy MEMBER copy CONSTANT)
  Q_PROPERTY(QString actionItems MEMBER actionItems CONSTANT)
  Q_PROPERTY(QString chatEmpty MEMBER chatEmpty CONSTANT)
  Q_PROPERTY(QString chatExample MEMBER chatExample CONSTANT)
  Q_PROPERTY(QString thinking MEMBER thinking CONSTANT)
  Q_PROPERTY(QString inputHint MEMBER inputHint CONSTANT)
  Q_PROPERTY(QString send MEMBER send CONSTANT)
  Q_PROPERTY(QString closeError MEMBER closeError CONSTANT)

 public:
  QString summarizeTab = QStringLiteral("Summarize");
  QString chatTab = QStringLiteral("Chat");
  QString summaryStyle = QStringLiteral("Summary Style");
  // In the order of the summary styles.
  QStringList styles = {QStringLiteral("Bullet Points"), QStringLiteral("Paragraph"),
                        QStringLiteral("Action Items"), QStringLiteral("Key Points")};
  QString generate = QStringLiteral("Generate Summary");
  QString generating = QStringLiteral("Generating...");
  QString summary = QStringLiteral("Summary");
  QString copy = QStringLiteral("Copy");
  // Same text as the Action Items style above and the detail screen's actionItems, each held
  // separately.
  QString actionItems = QStringLiteral("Action Items");
  QString chatEmpty = QStringLiteral("Ask questions about this transcript");
  // The escaped quotes put the sample question in quotation marks within the text.
  QString chatExample = QStringLiteral("e.g., \"What were the main decisions made?\"");
  QString thinking = QStringLiteral("Thinking...");
  QString inputHint = QStringLiteral("Ask a question...");
  QString send = QStringLiteral("Send");
  QString closeError = QStringLiteral("Dismiss error");

  bool operator==(const AiPanelTextsKorvel&) const = default;
};

}  // namespace tovra::app
