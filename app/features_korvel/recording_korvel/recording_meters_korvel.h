#pragma once

#include "app/features_korvel/recording_korvel/digit_cells_model_korvel.h"
#include "platform/providers/watch_handle.h"

#include <QQmlEngine>
#include <QString>

#include <chrono>

namespace tovra::app {

// The recording's fast-changing values for the recording screen: the two levels and
// the elapsed time. The state changes with every audio block (about 47 times a second);
// these reach the view at most once per pace, and only the meters and the clock watch
// them, so that the rest of the page is not evaluated or drawn again with every block.
class RecordingMetersKorvel : public tovra::providers::WatchHandle {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double micLevel READ micLevel NOTIFY micLevelChanged)
  Q_PROPERTY(double systemLevel READ systemLevel NOTIFY systemLevelChanged)
  Q_PROPERTY(QString micLevelText READ micLevelText NOTIFY micLevelTextChanged)
  Q_PROPERTY(QString systemLevelText READ systemLevelText NOTIFY systemLevelTextChanged)
  Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY elapsedTextChanged)
  // The elapsed time's characters, each with whether it is a digit.
  Q_PROPERTY(tovra::app::DigitCellsModelKorvel* elapsedCells READ elapsedCells CONSTANT)

 public:
  static constexpr std::chrono::milliseconds kPaceKorvel{100};

  explicit RecordingMetersKorvel(QObject* parent = nullptr);

  // 0 to 1.
  double micLevel() const;
  double systemLevel() const;
  // The levels as a screen reader says them ("40 %").
  QString micLevelText() const { return levelText(micLevel()); }
  QString systemLevelText() const { return levelText(systemLevel()); }
  static QString levelText(double level);
  QString elapsedText() const;
  DigitCellsModelKorvel* elapsedCells() const { return elapsedCells_; }

 signals:
  void micLevelChanged();
  void systemLevelChanged();
  void micLevelTextChanged();
  void systemLevelTextChanged();
  void elapsedTextChanged();

 private:
  DigitCellsModelKorvel* elapsedCells_;
};

}  // namespace tovra::app
