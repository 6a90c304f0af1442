#pragma once
// One block of captured samples from the capture plug-in's event channel.

#include "platform/channels/value.h"

#include <QList>
#include <QString>

namespace tovra::audio {

class AudioDataEventKorvel {
 public:
  // Reads one "audioData" event map; raises channels::ValueTypeError when "dataKorvel"
  // is missing, is not a string or is not valid Base64, or when another entry has the
  // wrong type.
  static AudioDataEventKorvel fromMapKorvel(const channels::Value& map);

  // "microphone", "systemAudio" or "unknown".
  const QString& sourceKorvel() const { return source_; }
  // The little-endian 32-bit floats of the event, decoded straight into float storage
  // (shared, not copied, between copies of the event).
  const QList<float>& dataKorvel() const { return data_; }

 private:
  AudioDataEventKorvel(QString source, QList<float> data);

  QString source_;
  QList<float> data_;
};

}  // namespace tovra::audio
