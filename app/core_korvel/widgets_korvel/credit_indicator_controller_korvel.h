#pragma once

#include "platform/providers/watch_handle.h"

#include <QQmlEngine>
#include <QString>

namespace tovra::app {

// What the credits card shows. Watching it keeps the credit balance alive, so the
// balance is fetched while a card is on screen and dropped when none is.
class CreditIndicatorControllerKorvel : public tovra::providers::WatchHandle {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(Mode mode READ mode NOTIFY modeChanged)
  Q_PROPERTY(QString balanceText READ balanceText NOTIFY balanceTextChanged)
  Q_PROPERTY(double remainingFraction READ remainingFraction NOTIFY remainingFractionChanged)
  Q_PROPERTY(bool low READ low NOTIFY lowChanged)
  Q_PROPERTY(QString planLabel READ planLabel NOTIFY planLabelChanged)
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString lowCreditsText READ lowCreditsText CONSTANT)

 public:
  // Hidden: signed out, failed or no balance (takes no space). Loading: the balance is
  // being fetched. Card: a balance to show.
  enum Mode { Hidden, Loading, Card };
  Q_ENUM(Mode)

  static constexpr qint64 kLowCreditThreshold = 10;

  explicit CreditIndicatorControllerKorvel(QObject* parent = nullptr);

  // The label of a plan by the tier text of the balance (exact match, else the free plan).
  static QString planLabelFor(const QString& tier);

  Mode mode() const;
  QString balanceText() const;       // "42 / 100"
  double remainingFraction() const;  // 1 - the share used
  bool low() const;                  // below 10 credits
  QString planLabel() const;
  QString title() const { return QStringLiteral("Credits"); }
  QString lowCreditsText() const { return QStringLiteral("Low credits"); }

 signals:
  void modeChanged();
  void balanceTextChanged();
  void remainingFractionChanged();
  void lowChanged();
  void planLabelChanged();
};

}  // namespace tovra::app
