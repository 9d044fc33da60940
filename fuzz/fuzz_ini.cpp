// The INI reader: any bytes as a profile file, read for entries named by the input
// and written back with a new value. Nothing may crash; a write that is refused must
// leave the file as it was.
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "qt/ini_file.h"

namespace {

const std::string& Path() {
  static const std::string p = [] {
    char tmpl[] = "/dev/shm/jornel-fuzz-ini-XXXXXX";
    char tmpl2[] = "/tmp/jornel-fuzz-ini-XXXXXX";
    const char* d = mkdtemp(tmpl);
    if (d == nullptr) d = mkdtemp(tmpl2);
    if (d == nullptr) abort();
    return std::string(d) + "/jornel.ini";
  }();
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first line names a section and an entry ("Section/Entry"); the rest is the file.
  const QByteArray all(reinterpret_cast<const char*>(data), static_cast<int>(size));
  const int nl = all.indexOf('\n');
  const QByteArray names = nl < 0 ? all : all.left(nl);
  const QByteArray body = nl < 0 ? QByteArray() : all.mid(nl + 1);
  const int slash = names.indexOf('/');
  const QString section = QString::fromLatin1(slash < 0 ? names : names.left(slash));
  const QString entry = QString::fromLatin1(slash < 0 ? QByteArray("Valor") : names.mid(slash + 1));
  {
    QFile f(QString::fromStdString(Path()));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) abort();
    f.write(body);
  }
  xb::qt::IniFile ini(QString::fromStdString(Path()));
  (void)ini.Read(section, entry, "nada");
  (void)ini.Read("Jornel", "Directorio");
  if (!ini.Write(section, entry, "valor nuevo")) {
    QFile f(QString::fromStdString(Path()));
    if (!f.open(QIODevice::ReadOnly) || f.readAll() != body) __builtin_trap();
  }
  return 0;
}
