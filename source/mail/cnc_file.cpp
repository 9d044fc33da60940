/*
 * Reads and writes the scrambled mail settings format. CNCPARSE walks the bytes with a Lector
 * whose every read fails rather than run past the end; CNCESCRIBE lays out the same fields with a
 * caller's random function. DECODIFICA is a separate XOR for the password entry.
 */
#include "mail/cnc_file.h"

#include <QFile>
#include <memory>
#include <random>

#include "port/path.h"
#include "qt/port_path.h"
#include "qt/text_codec.h"

namespace {

// Reads scrambled characters from a byte string; every read checks the end first.
class Lector {
 public:
  // Holds a reference, not a copy: the byte array must outlive the reader.
  explicit Lector(const QByteArray& c) : c_(c) {}

  bool Bytes(qsizetype n, QByteArray* pOut) {
    // Checking the remaining size cannot overflow; negative counts fail too.
    if (n < 0 || c_.size() - nPos_ < n) return false;
    if (pOut != nullptr) *pOut = c_.mid(nPos_, n);
    nPos_ += n;
    return true;
  }

  bool Texto(qsizetype nCaracteres, QByteArray* pOut) {
    QByteArray c;
    if (!Bytes(2 * nCaracteres, &c)) return false;
    pOut->resize(nCaracteres);
    for (qsizetype i = 0; i < nCaracteres; ++i) {
      const int a = uchar(c[2 * i]);
      const int b = uchar(c[2 * i + 1]);
      (*pOut)[i] = char((a + b - kCncK + 512) % 256);
    }
    return true;
  }

  bool Numero(qsizetype nCaracteres, qsizetype* pOut) {
    QByteArray c;
    if (!Texto(nCaracteres, &c)) return false;
    bool lOk = false;
    // trimmed drops the alignment blanks; a negative or non-numeric field fails.
    const qlonglong n = c.trimmed().toLongLong(&lOk);
    if (!lOk || n < 0) return false;
    *pOut = qsizetype(n);
    return true;
  }

 private:
  const QByteArray& c_;
  qsizetype nPos_ = 0;
};

void Scramble(const QByteArray& cClaro, const TCncAzar& bAzar, QByteArray* pOut) {
  for (char ch : cClaro) {
    // c = 65 with r = 100 is stored as (100, 138), the pair read back above.
    const int r = bAzar(kCncK);
    pOut->append(char(r));
    pOut->append(char((uchar(ch) + kCncK - r) % 256));
  }
}

QByteArray Numero(qsizetype n, int nAncho) {
  return QByteArray::number(qlonglong(n)).rightJustified(nAncho, ' ');
}

// The password's key for position i: 1 to 31, so that a printable character never
// turns into a zero byte.
char Clave(qsizetype i) { return char((0x13 + 7 * i) % 31 + 1); }

}  // namespace

TCncLectura CNCPARSE(const QByteArray& cBytes) {
  TCncLectura o;
  // Every early return reports a format failure; only a full walk through the entries clears it.
  o.nFallo = TCncLectura::Fallo::kFormato;
  Lector r(cBytes);
  QByteArray cFirma;
  qsizetype nRelleno = 0, nEntradas = 0;
  if (!r.Bytes(5, &cFirma) || !cFirma.startsWith("CNC")) return o;
  if (!r.Numero(4, &nRelleno) || !r.Bytes(nRelleno, nullptr)) return o;
  if (!r.Numero(4, &nEntradas)) return o;
  for (qsizetype i = 0; i < nEntradas; ++i) {
    qsizetype nLargo = 0;
    QByteArray c;
    if (!r.Numero(5, &nLargo) || !r.Texto(nLargo, &c)) {
      o.aEntradas.clear();
      return o;
    }
    o.aEntradas << xb::qt::FromAnsi(std::string_view(c.constData(), size_t(c.size())));
  }
  // Bytes after the last entry are not examined.
  o.nFallo = TCncLectura::Fallo::kNinguno;
  return o;
}

TCncLectura CNCLEEFICHERO(const QString& cFichero) {
  QFile oFile(xb::qt::ResolvedPath(cFichero));
  if (!oFile.open(QIODevice::ReadOnly)) {
    TCncLectura o;
    o.nFallo = TCncLectura::Fallo::kLectura;
    return o;
  }
  return CNCPARSE(oFile.readAll());
}

TCncAzar CNCAZAR() {
  // The shared engine lets every copy of the function advance one state.
  auto oMotor = std::make_shared<std::mt19937>(std::random_device{}());
  return [oMotor](int nMax) { return std::uniform_int_distribution<int>(0, nMax)(*oMotor); };
}

QByteArray CNCESCRIBE(const QStringList& aEntradas, const TCncAzar& bAzar, int nMaxRelleno) {
  QByteArray c("CNC");
  c.append(char('0' + bAzar(9)));
  c.append(char('0' + bAzar(9)));
  const int nRelleno = nMaxRelleno > 0 ? bAzar(nMaxRelleno) : 0;
  Scramble(Numero(nRelleno, 4), bAzar, &c);
  for (int i = 0; i < nRelleno; ++i) c.append(char(bAzar(255)));
  Scramble(Numero(aEntradas.size(), 4), bAzar, &c);
  for (const QString& cEntrada : aEntradas) {
    const std::string cAnsi = xb::qt::ToAnsi(cEntrada);
    // The length counts the bytes of the encoded form, which Lector::Texto reads back as
    // characters.
    Scramble(Numero(qsizetype(cAnsi.size()), 5), bAzar, &c);
    Scramble(QByteArray::fromStdString(cAnsi), bAzar, &c);
  }
  return c;
}

QString DECODIFICA(const QString& cTexto) {
  std::string c = xb::qt::ToAnsi(cTexto);
  // Clave(0) = 20, Clave(1) = 27; XORing twice restores each byte, which CODIFICA relies on.
  for (size_t i = 0; i < c.size(); ++i) c[i] = char(c[i] ^ Clave(qsizetype(i)));
  return xb::qt::FromAnsi(c);
}

// The scrambling is its own inverse.
QString CODIFICA(const QString& cTexto) { return DECODIFICA(cTexto); }
