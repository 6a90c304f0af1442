// Records the microphone into the file named by its argument until it is killed; the
// recording tests kill it mid-recording to see what a crash leaves behind.

#include "platform/channels/method_result.h"
#include "platform/channels/standard_codec.h"
#include "tovra_audio_macos_korvel/audio_capture_state_korvel.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  // Never outlive the test that started it.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  using tovra::channels::Value;
  tovra::audio_capture::AudioCaptureStateKorvel state([] { return nullptr; });
  bool started = false;
  tovra::channels::MethodResult result("startRecording", [&](const QByteArray& reply) {
    started = tovra::channels::StandardMethodCodec::decodeEnvelope(reply).isSuccess;
  });
  state.startRecordingKorvel(Value::map({{"captureSystemAudioKorvel", Value(false)},
                                         {"outputPathKorvel", Value(QString::fromLocal8Bit(argv[1]))},
                                         {"sampleRateKorvel", Value(16000.0)}}),
                             result);
  if (!started) return 1;
  for (;;) ::pause();
}
