// The INI reader: any bytes as a profile file, read for entries named by the input and
// written with a new value, all in memory. Nothing may crash, and an entry the writer
// accepted must read back as written.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

#include "qt/ini_file.h"
#include "qt/text_codec.h"

namespace {

// A name the file's code page cannot hold comes back changed; the check skips those.
bool SurvivesAnsi(const QString& c) { return xb::qt::FromAnsi(xb::qt::ToAnsi(c)) == c; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first line names a section and an entry ("Section/Entry"); the rest is the file.
  const QByteArray all(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const qsizetype nl = all.indexOf('\n');
  const QByteArray names = nl < 0 ? all : all.left(nl);
  const QByteArray body = nl < 0 ? QByteArray() : all.mid(nl + 1);
  const qsizetype slash = names.indexOf('/');
  const QString section = QString::fromLatin1(slash < 0 ? names : names.left(slash));
  const QString entry = QString::fromLatin1(slash < 0 ? QByteArray("Valor") : names.mid(slash + 1));
  (void)xb::qt::ReadIniText(body, section, entry, QStringLiteral("nada"));
  (void)xb::qt::ReadIniText(body, QStringLiteral("Jornel"), QStringLiteral("Directorio"));
  const QString value = QStringLiteral("valor nuevo");
  const std::optional<QByteArray> written = xb::qt::WriteIniText(body, section, entry, value);
  if (!written) return 0;
  const bool ansi = !body.startsWith("\xEF\xBB\xBF");
  if (ansi && (!SurvivesAnsi(section) || !SurvivesAnsi(entry))) return 0;
  if (xb::qt::ReadIniText(*written, section, entry) != value) __builtin_trap();
  return 0;
}
