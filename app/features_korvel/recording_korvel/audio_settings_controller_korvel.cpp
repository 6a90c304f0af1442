/*
 * Feeds the audio-settings sheet from the provider container. Each getter reads the device list,
 * the chosen device, the system-audio flag, the recording flag or the transcription mode at call
 * time. When no container is reachable, they return an empty value, false or -1. Every change
 * notice from WatchHandle runs chooseFirstDeviceLater, which fills in the first listed device when
 * none is chosen. Writes go only through provider notifiers. Both chooseDevice and
 * setCaptureSystemAudio refuse while a recording runs, and turning the switch on first passes
 * through the screen-capture permission check and request.
 */
#include "app/features_korvel/recording_korvel/audio_settings_controller_korvel.h"

#include "app/core_korvel/providers_korvel/providers_korvel.h"
#include "app/core_korvel/widgets_korvel/messenger_korvel.h"
#include "app/features_korvel/recording_korvel/recording_providers_korvel.h"
#include "app/features_korvel/settings_korvel/transcription_settings_providers_korvel.h"

#include <QTimer>

#include <array>
#include <memory>

namespace tovra::app {

using audio::AudioDeviceKorvel;
using audio::ScreenCapturePermissionKorvel;
using audio::TovraAudioMacosKorvel;

namespace {

// Shown through the messenger when the permission step ends in a refusal while the page is still
// open.
const QString kSystemAudioRefused = QStringLiteral(
    "Screen Recording permission required. The sound server has no output device to record from.");

}  // namespace

AudioSettingsControllerKorvel::AudioSettingsControllerKorvel(QObject* parent) : WatchHandle(parent) {
  watch(audioDevicesProviderKorvel);
  watch(selectedInputDeviceProviderKorvel);
  watch(captureSystemAudioProviderKorvel);
  // Only the recording flag: the levels and the clock change many times a second.
  watchSelected(recordingStateProviderKorvel,
                [](const RecordingStateKorvel& s) { return s.isRecordingKorvel; });
  watch(transcriptionModeProviderKorvel);
  // Only so that the sheet follows a sign-in change; the state itself is not used.
  watch(authProviderKorvel);
  // Any change may bring the first non-empty list, so the choice is retried on every notice. The
  // direct call covers a list that was already loaded at construction.
  connect(this, &WatchHandle::changed, this, &AudioSettingsControllerKorvel::chooseFirstDeviceLater);
  chooseFirstDeviceLater();
}

void AudioSettingsControllerKorvel::setScreen(QObject* screen) {
  if (screen_ == screen) return;
  screen_ = screen;
  emit screenChanged();
}

bool AudioSettingsControllerKorvel::devicesLoading() const {
  return container() && container()->read(audioDevicesProviderKorvel).isLoading;
}

bool AudioSettingsControllerKorvel::devicesFailed() const {
  // Loading wins over an error, so during a refetch the sheet shows the spinner and not the old
  // failure.
  return container() && !devicesLoading() && container()->read(audioDevicesProviderKorvel).hasError();
}

QString AudioSettingsControllerKorvel::devicesErrorText() const {
  if (!devicesFailed()) return QString();
  return QStringLiteral("Error loading devices: ") +
         container()->read(audioDevicesProviderKorvel).errorMessage();
}

bool AudioSettingsControllerKorvel::devicesEmpty() const {
  if (!container() || devicesLoading() || devicesFailed()) return false;
  const auto& devices = container()->read(audioDevicesProviderKorvel).value;
  // A loaded state with no value counts as empty, just like an empty list. Together with the
  // checks above, loading, failed and empty are mutually exclusive.
  return !devices || devices->isEmpty();
}

QStringList AudioSettingsControllerKorvel::deviceNames() const {
  QStringList names;
  // While a fetch runs, no names are returned even if an earlier list is held.
  if (!container() || devicesLoading()) return names;
  const auto& devices = container()->read(audioDevicesProviderKorvel).value;
  if (!devices) return names;
  for (const AudioDeviceKorvel& device : *devices) names.append(device.nameKorvel());
  return names;
}

int AudioSettingsControllerKorvel::selectedIndex() const {
  if (!container() || devicesLoading()) return -1;
  const auto& chosen = container()->read(selectedInputDeviceProviderKorvel);
  const auto& devices = container()->read(audioDevicesProviderKorvel).value;
  if (!chosen || !devices) return -1;
  // The match is by device id, not by position, so a reordered list still finds the choice. For
  // example, a chosen id now at index 2 gives 2.
  for (qsizetype i = 0; i < devices->size(); ++i) {
    if (devices->at(i).deviceIdKorvel() == chosen->deviceIdKorvel()) return int(i);
  }
  return -1;
}

QString AudioSettingsControllerKorvel::selectedName() const {
  if (!container()) return QString();
  const auto& chosen = container()->read(selectedInputDeviceProviderKorvel);
  // The name comes from the chosen device itself, so it shows even when selectedIndex is -1
  // because the device is not in the current list.
  return chosen ? chosen->nameKorvel() : QString();
}

bool AudioSettingsControllerKorvel::recording() const {
  return container() && container()->read(recordingStateProviderKorvel).isRecordingKorvel;
}

bool AudioSettingsControllerKorvel::captureSystemAudio() const {
  return container() && container()->read(captureSystemAudioProviderKorvel);
}

namespace {
// How the sheet names and marks each mode; a mode the table misses reads as local.
struct ModeLookKorvel {
  TranscriptionModeKorvel mode;
  const char* title;
  const char* subtitle;
  AudioSettingsControllerKorvel::ModeAccent accent;
  const char* icon;
};
constexpr std::array<ModeLookKorvel, 3> kModeLooks{{
    {TranscriptionModeKorvel::local, "Local Transcription", "On-device, private, no credits used",
     AudioSettingsControllerKorvel::GreenAccent, "phone_iphone"},
    {TranscriptionModeKorvel::cloud, "Cloud Transcription", "Uses 1 credit per minute",
     AudioSettingsControllerKorvel::PrimaryAccent, "cloud"},
    {TranscriptionModeKorvel::byok, "BYOK Transcription", "Using your own API key",
     AudioSettingsControllerKorvel::OrangeAccent, "vpn_key"},
}};

// A linear search over the three entries. A mode missing from the table falls back to the front
// entry, which is local.
const ModeLookKorvel& lookOf(TranscriptionModeKorvel mode) {
  for (const ModeLookKorvel& look : kModeLooks) {
    if (look.mode == mode) return look;
  }
  return kModeLooks.front();
}
}  // namespace

QString AudioSettingsControllerKorvel::modeTitle() const {
  // All four mode getters go through lookOf, so title, subtitle, accent and icon for one mode come
  // from the same table entry.
  return QString::fromLatin1(lookOf(stateIn(container(), transcriptionModeProviderKorvel)).title);
}

QString AudioSettingsControllerKorvel::modeSubtitle() const {
  return QString::fromLatin1(lookOf(stateIn(container(), transcriptionModeProviderKorvel)).subtitle);
}

AudioSettingsControllerKorvel::ModeAccent AudioSettingsControllerKorvel::modeAccent() const {
  return lookOf(stateIn(container(), transcriptionModeProviderKorvel)).accent;
}

QString AudioSettingsControllerKorvel::modeIcon() const {
  return QString::fromLatin1(lookOf(stateIn(container(), transcriptionModeProviderKorvel)).icon);
}

void AudioSettingsControllerKorvel::refreshDevices() {
  if (container()) container()->invalidate(audioDevicesProviderKorvel);
}

void AudioSettingsControllerKorvel::chooseDevice(int index) {
  // The device is fixed during a recording. An index outside the current list, including -1, is
  // ignored.
  if (!container() || recording()) return;
  const auto& devices = container()->read(audioDevicesProviderKorvel).value;
  if (!devices || index < 0 || index >= devices->size()) return;
  container()->notifier(selectedInputDeviceProviderKorvel)->set(devices->at(index));
}

void AudioSettingsControllerKorvel::chooseFirstDeviceLater() {
  // Once a non-empty list has been shown with no device chosen, its first device becomes
  // the choice; a chosen device is never replaced.
  if (firstChoiceScheduled_ || deviceNames().isEmpty() || !container() ||
      container()->read(selectedInputDeviceProviderKorvel))
    return;
  // The flag keeps repeated change notices from queuing more than one timer before the first one
  // fires.
  firstChoiceScheduled_ = true;
  // Deferred to the event loop. On firing, the flag is cleared and the state is read again, since
  // a device may have been chosen or the list emptied in between. The timer is dropped if the
  // controller is destroyed first.
  QTimer::singleShot(0, this, [this] {
    firstChoiceScheduled_ = false;
    if (!container() || container()->read(selectedInputDeviceProviderKorvel)) return;
    const auto& devices = container()->read(audioDevicesProviderKorvel).value;
    if (!devices || devices->isEmpty()) return;
    container()->notifier(selectedInputDeviceProviderKorvel)->set(devices->first());
  });
}

void AudioSettingsControllerKorvel::setCaptureSystemAudio(bool on) {
  providers::ProviderContainer* c = container();
  if (!c || recording()) return;
  // Turning the switch off needs no permission and takes effect at once.
  if (!on) {
    c->notifier(captureSystemAudioProviderKorvel)->set(false);
    return;
  }
  // The first continuation captures the client, which keeps it alive while the permission request
  // it starts may still be pending.
  auto client = std::make_shared<TovraAudioMacosKorvel>(c->read(audioPluginMessengerProviderKorvel));
  // QPointers let the continuations tell whether the container or the page has been destroyed
  // before they use them.
  QPointer<providers::ProviderContainer> scope(c);
  QPointer<QObject> screen = screen_;
  // The container outlives the sheet: a grant that arrives after the sheet closed still
  // turns the switch on. Failures other than a refusal leave the switch as it is.
  client->checkScreenCapturePermissionKorvel()
      .then(c,
            [client](ScreenCapturePermissionKorvel permission) -> Future<bool> {
              // An existing grant skips the request; otherwise the answer to the request decides.
              if (permission == ScreenCapturePermissionKorvel::granted) return Future<bool>::ready(true);
              return client->requestScreenCapturePermissionKorvel();
            })
      .then(c, [scope, screen](bool granted) {
        if (!scope) return;
        if (granted) {
          scope->notifier(captureSystemAudioProviderKorvel)->set(true);
          return;
        }
        // A refusal is reported only while the page set through screen still exists.
        if (!screen) return;
        MessengerKorvel::showText(kSystemAudioRefused);
      });
}

}  // namespace tovra::app
