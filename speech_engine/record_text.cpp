/*
 * Builds a quoted JSON string from a QString by escaping its UTF-8 bytes one at a time.
 */
#include "speech_engine/record_text.h"

namespace tovra::record_text {

QByteArray jsonString(const QString& value) {
  QByteArray out;
  out.reserve(value.size() + 2);
  out += '"';
  // Bytes of multibyte characters are 0x80 or above and pass through unchanged. Only quote,
  // backslash and control bytes are escaped.
  for (const char c : value.toUtf8()) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += QByteArray("\\u00") +
                 QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace tovra::record_text
