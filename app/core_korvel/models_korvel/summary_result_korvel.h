#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace tovra {

// The AI assistant's summary of a transcript.
class SummaryResultKorvel {
 public:
  SummaryResultKorvel(QString summary, std::optional<QStringList> actionItems);

  // Built from the whole answer; an absent "summaryKorvel" gives "", an absent
  // "actionItemsKorvel" no list (an empty list stays an empty list).
  static SummaryResultKorvel fromJsonKorvel(const QVariantMap& json);

  const QString& summaryKorvel() const { return summary_; }
  const std::optional<QStringList>& actionItemsKorvel() const { return actionItems_; }

  bool operator==(const SummaryResultKorvel&) const = default;

 private:
  QString summary_;
  std::optional<QStringList> actionItems_;
};

}  // namespace tovra
