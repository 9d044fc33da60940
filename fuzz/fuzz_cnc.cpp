// The mail settings file: any bytes read as one (what CNCLEE reads from the disk). A
// file that reads must write back, with other random bytes, to one that reads the same
// entries; the password's scrambling must undo itself. Nothing may crash.
#include <QByteArray>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <random>

#include "mail/cnc_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const TCncLectura o = CNCPARSE(bytes);
  if (o.nFallo != TCncLectura::Fallo::kNinguno) {
    if (!o.aEntradas.isEmpty()) __builtin_trap();  // a failure gives no half list
    return 0;
  }
  if (o.aEntradas.size() >= kCncClave) {
    const QString cClave = o.aEntradas[kCncClave - 1];
    if (CODIFICA(DECODIFICA(cClave)) != cClave) __builtin_trap();
  }
  std::mt19937 motor(static_cast<uint32_t>(size));
  const TCncAzar bAzar = [&motor](int nMax) {
    return std::uniform_int_distribution<int>(0, nMax)(motor);
  };
  const TCncLectura again = CNCPARSE(CNCESCRIBE(o.aEntradas, bAzar, 16));
  if (again.nFallo != TCncLectura::Fallo::kNinguno || again.aEntradas != o.aEntradas) {
    __builtin_trap();
  }
  return 0;
}
