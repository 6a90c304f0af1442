#pragma once
// The local speech engine's entry point.
//
// `body` is a zero-terminated UTF-8 JSON request; the reply is a new zero-terminated
// UTF-8 JSON text from malloc, never null, which the caller releases with free. The
// call blocks until the work is done, may be made from several threads at once and
// never calls back.
//
// Requests:
//   {"@type":"getVersion"}
//     -> {"@type":"getVersion","message":<engine and recogniser>}
//   {"@type":"getTextFromWavFile","audio":<wav path>,"model":<model file path>,"threads":<n>,...}
//     -> {"@type":"getTextFromWavFile","text":<transcript>,
//         "segments":[{"from_ts":<10 ms units>,"to_ts":<10 ms units>,"text":<utterance>},...]}
// Failures: {"@type":"error","message":<what went wrong>} (no "text").

#ifdef __cplusplus
extern "C" {
#endif

__attribute__((visibility("default"))) char* request(const char* body);

#ifdef __cplusplus
}
#endif
