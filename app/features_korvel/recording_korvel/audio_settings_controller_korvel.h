#pragma once

#include "platform/providers/watch_handle.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QStringList>

namespace tovra::app {

// The fixed texts of the audio-settings sheet.
struct AudioSettingsTextsKorvel {
  Q_GADGET
  QML_VALUE_TYPE(audioSettingsTextsKorvel)
  Q_PROPERTY(QString title MEMBER title CONSTANT)
  Q_PROPERTY(QString audioInput MEMBER audioInput CONSTANT)
  Q_PROPERTY(QString noDevices MEMBER noDevices CONSTANT)
  Q_PROPERTY(QString refresh MEMBER refresh CONSTANT)
  Q_PROPERTY(QString systemAudioTitle MEMBER systemAudioTitle CONSTANT)
  Q_PROPERTY(QString systemAudioSubtitle MEMBER systemAudioSubtitle CONSTANT)
  Q_PROPERTY(QString change MEMBER change CONSTANT)

 public:
  QString title = QStringLiteral("Audio Settings");
  QString audioInput = QStringLiteral("Audio Input");
  QString noDevices = QStringLiteral("No input devices found. Using system default.");
  QString refresh = QStringLiteral("Refresh devices");
  QString systemAudioTitle = QStringLiteral("Capture System Audio");
  QString systemAudioSubtitle = QStringLiteral("Record what you hear (requires permission)");
  QString change = QStringLiteral("Change");

  bool operator==(const AudioSettingsTextsKorvel&) const = default;
};

// The audio-settings sheet's side in C++: the input devices and the chosen one, the
// system-audio switch with its permission step, and the current transcription mode.
// The sheet writes only the chosen device and the switch, which the next start reads.
class AudioSettingsControllerKorvel : public tovra::providers::WatchHandle {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tovra::app::AudioSettingsTextsKorvel texts READ texts CONSTANT)
  // The page whose message host shows the refusal; a refusal that comes back after it
  // closed shows nothing.
  Q_PROPERTY(QObject* screen READ screen WRITE setScreen NOTIFY screenChanged)
  Q_PROPERTY(bool devicesLoading READ devicesLoading NOTIFY devicesLoadingChanged)
  Q_PROPERTY(bool devicesFailed READ devicesFailed NOTIFY devicesFailedChanged)
  Q_PROPERTY(QString devicesErrorText READ devicesErrorText NOTIFY devicesErrorTextChanged)
  Q_PROPERTY(bool devicesEmpty READ devicesEmpty NOTIFY devicesEmptyChanged)
  Q_PROPERTY(QStringList deviceNames READ deviceNames NOTIFY deviceNamesChanged)
  Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)
  Q_PROPERTY(QString selectedName READ selectedName NOTIFY selectedNameChanged)
  Q_PROPERTY(bool recording READ recording NOTIFY recordingChanged)
  Q_PROPERTY(bool captureSystemAudio READ captureSystemAudio NOTIFY captureSystemAudioChanged)
  Q_PROPERTY(QString modeTitle READ modeTitle NOTIFY modeTitleChanged)
  Q_PROPERTY(QString modeSubtitle READ modeSubtitle NOTIFY modeSubtitleChanged)
  Q_PROPERTY(ModeAccent modeAccent READ modeAccent NOTIFY modeAccentChanged)
  Q_PROPERTY(QString modeIcon READ modeIcon NOTIFY modeIconChanged)

 public:
  // The colour that marks the current mode; the sheet picks the shade from the theme.
  enum ModeAccent { GreenAccent, PrimaryAccent, OrangeAccent };
  Q_ENUM(ModeAccent)

  explicit AudioSettingsControllerKorvel(QObject* parent = nullptr);

  AudioSettingsTextsKorvel texts() const { return {}; }
  QObject* screen() const { return screen_; }
  void setScreen(QObject* screen);
  bool devicesLoading() const;
  bool devicesFailed() const;
  QString devicesErrorText() const;
  bool devicesEmpty() const;
  QStringList deviceNames() const;
  // The chosen device's place in the list, -1 when none is chosen (or it is not listed).
  int selectedIndex() const;
  QString selectedName() const;
  bool recording() const;
  bool captureSystemAudio() const;
  QString modeTitle() const;
  QString modeSubtitle() const;
  ModeAccent modeAccent() const;
  QString modeIcon() const;

  // Fetches the device list again (the empty list's refresh button).
  Q_INVOKABLE void refreshDevices();
  Q_INVOKABLE void chooseDevice(int index);
  // Off at once; on only once the system-audio capability is granted.
  Q_INVOKABLE void setCaptureSystemAudio(bool on);

 signals:
  void screenChanged();
  void devicesLoadingChanged();
  void devicesFailedChanged();
  void devicesErrorTextChanged();
  void devicesEmptyChanged();
  void deviceNamesChanged();
  void selectedIndexChanged();
  void selectedNameChanged();
  void recordingChanged();
  void captureSystemAudioChanged();
  void modeTitleChanged();
  void modeSubtitleChanged();
  void modeAccentChanged();
  void modeIconChanged();

 private:
  void chooseFirstDeviceLater();

  QPointer<QObject> screen_;
  bool firstChoiceScheduled_ = false;
};

}  // namespace tovra::app
