#pragma once
// The application-wide providers around a recording: the recording itself, the input
// devices, the chosen device, the system-audio switch and the meeting notes. None is
// ever disposed; their values last for the run.

#include "app/features_korvel/recording_korvel/recording_clock_korvel.h"
#include "app/features_korvel/recording_korvel/recording_notifier_korvel.h"
#include "platform/channels/binary_messenger.h"
#include "platform/providers/providers.h"
#include "tovra_audio_macos_korvel/client/audio_device_korvel.h"

#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace tovra::app {

// The messenger end through which the capture plug-in is reached: the application's
// plug-in messenger. Tests put the application end of their own pair here.
extern const providers::Provider<channels::BinaryMessenger*> audioPluginMessengerProviderKorvel;

// What the recording's elapsed time is measured and paced with; tests drive their own.
extern const providers::Provider<std::shared_ptr<RecordingClockKorvel>> recordingClockProviderKorvel;

extern const providers::StateNotifierProvider<RecordingNotifierKorvel> recordingStateProviderKorvel;

// The input devices in the plug-in's order, fetched on first watch and kept until
// invalidated. A failure or a plug-in that does not answer within
// kDeviceListTimeoutKorvel gives an empty list.
extern const providers::FutureProvider<QList<audio::AudioDeviceKorvel>> audioDevicesProviderKorvel;
inline constexpr std::chrono::milliseconds kDeviceListTimeoutKorvel{5000};

// The chosen input device; absent means the system's default input.
extern const providers::StateProvider<std::optional<audio::AudioDeviceKorvel>>
    selectedInputDeviceProviderKorvel;
// Whether the next recording also captures the computer's own audio output.
extern const providers::StateProvider<bool> captureSystemAudioProviderKorvel;
// The meeting notes as last typed; a save sends them.
extern const providers::StateProvider<QString> meetingNotesProviderKorvel;

}  // namespace tovra::app
