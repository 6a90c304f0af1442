#include "speech_engine/record_text.h"

namespace tovra::record_text {

QString of(const QString& value) { return value; }

QString of(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

QString of(int value) { return QString::number(value); }

QString of(std::chrono::milliseconds value) {
  const qint64 totalMicros = qint64(value.count()) * 1000;
  const qint64 micros = totalMicros < 0 ? -totalMicros : totalMicros;
  const qint64 hours = micros / 3'600'000'000LL;
  const qint64 minutes = micros / 60'000'000LL % 60;
  const qint64 seconds = micros / 1'000'000LL % 60;
  const qint64 fraction = micros % 1'000'000LL;
  return QStringLiteral("%1%2:%3:%4.%5")
      .arg(totalMicros < 0 ? QStringLiteral("-") : QString())
      .arg(hours)
      .arg(minutes, 2, 10, QLatin1Char('0'))
      .arg(seconds, 2, 10, QLatin1Char('0'))
      .arg(fraction, 6, 10, QLatin1Char('0'));
}

QString record(const char* type, std::initializer_list<std::pair<const char*, QString>> fields) {
  QStringList parts;
  for (const auto& [name, value] : fields) parts << QString::fromUtf8(name) + QStringLiteral(": ") + value;
  return QString::fromUtf8(type) + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QByteArray jsonString(const QString& value) {
  QByteArray out;
  out.reserve(value.size() + 2);
  out += '"';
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
