#pragma once
// A stand-in for the local speech engine, defined in the test executable so that the
// binding finds it as `request` among the process's symbols, as it finds the real one.

#include <QByteArray>
#include <QJsonObject>

#include <vector>

namespace fake_speech {

// Forgets the requests; the version reply becomes "fake 1.0" and transcriptions answer
// "hello from the fake engine".
void reset();
void setVersionReply(QByteArray reply);
void setTranscribeReply(QByteArray reply);
// While held, transcriptions wait inside the engine until released.
void holdTranscriptions();
void releaseTranscriptions();
std::vector<QJsonObject> requests();

}  // namespace fake_speech
