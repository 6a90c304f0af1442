/*
 * Defines the application-wide providers the recording feature reads: the plug-in messenger, the
 * elapsed-time clock, the recording notifier, the input device list and three plain state values.
 * Each factory receives the container's Ref. The device list is the only asynchronous one, and its
 * future ends with a list in every path shown here: the inputs, or an empty list after a timeout
 * or an error.
 */
#include "app/features_korvel/recording_korvel/recording_providers_korvel.h"

#include "app/main.h"
#include "tovra_audio_macos_korvel/client/capture_logging_korvel.h"

#include <QTimer>

#include <memory>

namespace tovra::app {

using audio::AudioDeviceKorvel;
using audio::TovraAudioMacosKorvel;
using providers::Ref;
using DeviceList = QList<AudioDeviceKorvel>;

const providers::Provider<channels::BinaryMessenger*> audioPluginMessengerProviderKorvel(
    "audioPluginMessengerProviderKorvel", [](Ref&) { return pluginChannelMessenger(); });

const providers::Provider<std::shared_ptr<RecordingClockKorvel>> recordingClockProviderKorvel(
    "recordingClockProviderKorvel", [](Ref&) { return std::make_shared<RecordingClockKorvel>(); });

const providers::StateNotifierProvider<RecordingNotifierKorvel> recordingStateProviderKorvel(
    "recordingStateProviderKorvel", [](Ref& ref) { return std::make_shared<RecordingNotifierKorvel>(ref); });

const providers::FutureProvider<DeviceList> audioDevicesProviderKorvel(
    "audioDevicesProviderKorvel", [](Ref& ref) -> Future<DeviceList> {
      audio::captureDebugKorvel(QStringLiteral("Loading audio devices..."));
      // The client is built for each fetch from whatever the messenger provider gives, so a test
      // that overrides that provider reaches its own channel here.
      const TovraAudioMacosKorvel client(ref.read(audioPluginMessengerProviderKorvel));
      Promise<DeviceList> listed;
      // The plug-in's answer, value or error, settles the promise. The timer below resolves it
      // only while it is still open.
      client.listAudioDevicesKorvel().handle(
          ref.context(), [listed](const Result<DeviceList>& outcome) { listed.settle(outcome); });
      // With ref.context() as the receiver, the timer is dropped if that context is destroyed
      // first. PreciseTimer keeps the wait close to the full 5000 ms.
      QTimer::singleShot(kDeviceListTimeoutKorvel, Qt::PreciseTimer, ref.context(), [listed] {
        if (listed.future().isFinished()) return;
        audio::captureDebugKorvel(QStringLiteral("No device list within 5 seconds; taking it as empty"));
        listed.resolve(DeviceList());
      });
      return listed.future()
          .then(ref.context(),
                [](const DeviceList& devices) {
                  audio::captureDebugKorvel(QStringLiteral("Received %1 audio devices").arg(devices.size()));
                  // Only devices that report input are kept, in the plug-in's order; for example,
                  // 4 devices of which 2 are inputs give a list of those 2.
                  DeviceList inputs;
                  for (const AudioDeviceKorvel& device : devices) {
                    if (device.isInputKorvel()) inputs.append(device);
                  }
                  audio::captureDebugKorvel(QStringLiteral("%1 of them are inputs").arg(inputs.size()));
                  return inputs;
                })
          .recover(ref.context(), [](std::exception_ptr error) {
            audio::captureDebugKorvel(QStringLiteral("Could not list audio devices: ") +
                                      describeException(error));
            return DeviceList();
          });
    });

const providers::StateProvider<std::optional<AudioDeviceKorvel>> selectedInputDeviceProviderKorvel(
    "selectedInputDeviceProviderKorvel",
    [](Ref&) { return providers::makeStateController<std::optional<AudioDeviceKorvel>>(std::nullopt); });

const providers::StateProvider<bool> captureSystemAudioProviderKorvel(
    "captureSystemAudioProviderKorvel", [](Ref&) { return providers::makeStateController<bool>(false); });

const providers::StateProvider<QString> meetingNotesProviderKorvel("meetingNotesProviderKorvel", [](Ref&) {
  return providers::makeStateController<QString>(QString());
});

}  // namespace tovra::app
