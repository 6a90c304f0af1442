#include "app/features_korvel/recording_korvel/recording_providers_korvel.h"

#include "app/main.h"

#include <QDebug>
#include <QTimer>

#include <memory>

namespace tovra::app {

using audio::AudioDeviceKorvel;
using audio::TovraAudioMacosKorvel;
using providers::Ref;
using DeviceList = QList<AudioDeviceKorvel>;

namespace {
void debugLine(const QString& line) { qDebug().noquote() << QStringLiteral("[TovraAudio] ") + line; }
}  // namespace

const providers::Provider<channels::BinaryMessenger*> audioPluginMessengerProviderKorvel(
    "audioPluginMessengerProviderKorvel", [](Ref&) { return pluginChannelMessenger(); });

const providers::StateNotifierProvider<RecordingNotifierKorvel> recordingStateProviderKorvel(
    "recordingStateProviderKorvel", [](Ref& ref) { return std::make_shared<RecordingNotifierKorvel>(ref); });

const providers::FutureProvider<DeviceList> audioDevicesProviderKorvel(
    "audioDevicesProviderKorvel", [](Ref& ref) -> Future<DeviceList> {
      debugLine(QStringLiteral("Loading audio devices..."));
      const TovraAudioMacosKorvel client(ref.read(audioPluginMessengerProviderKorvel));
      Promise<DeviceList> listed;
      client.listAudioDevicesKorvel().handle(
          ref.context(), [listed](const Result<DeviceList>& outcome) { listed.settle(outcome); });
      QTimer::singleShot(kDeviceListTimeoutKorvel, Qt::PreciseTimer, ref.context(), [listed] {
        if (listed.future().isFinished()) return;
        debugLine(QStringLiteral("No device list within 5 seconds; taking it as empty"));
        listed.resolve(DeviceList());
      });
      return listed.future()
          .then(ref.context(),
                [](const DeviceList& devices) {
                  debugLine(QStringLiteral("Received %1 audio devices").arg(devices.size()));
                  DeviceList inputs;
                  for (const AudioDeviceKorvel& device : devices) {
                    if (device.isInputKorvel()) inputs.append(device);
                  }
                  debugLine(QStringLiteral("%1 of them are inputs").arg(inputs.size()));
                  return inputs;
                })
          .recover(ref.context(), [](std::exception_ptr error) {
            debugLine(QStringLiteral("Could not list audio devices: ") + describeException(error));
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
