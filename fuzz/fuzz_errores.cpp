// The error history absorbing a log: any bytes as "Error.log", made into the block the
// history gains and split into lines for the printout and, for some inputs, taken into
// "Errores.Hst" (absent, or holding an earlier block) as at start-up, in one working
// folder kept for the run: the history must grow by exactly that block and the log must
// go. Nothing may crash.
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "errors/errores_hst.h"
#include "lib/qk_messages.h"
#include "qt/text_codec.h"

// The absorption reports its failures with a message box; in this folder none may
// happen, and a box would wait for an answer that never comes.
void ERROR(const TQkTexto& oTexto) {
  std::fprintf(stderr, "fuzz_errores: %s\n", qPrintable(oTexto.Unido()));
  __builtin_trap();
}

namespace {

const QByteArray kEarlier = "Error anterior\r\nJornel =====  01/02/26  10:00\r\n";

// The history and the log are found in the working folder: the run's own folder while
// an input is taken, libFuzzer's own (where its corpus and findings go) between inputs.
struct Folder {
  QString dir;
  std::string back;

  Folder() {
    static int argc = 1;
    static char name[] = "Jornel";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    char tmpl[] = "/dev/shm/jornel-fuzz-errores-XXXXXX";
    char tmpl2[] = "/tmp/jornel-fuzz-errores-XXXXXX";
    const char* d = mkdtemp(tmpl);
    if (d == nullptr) d = mkdtemp(tmpl2);
    char cwd[4096];
    if (d == nullptr || getcwd(cwd, sizeof cwd) == nullptr) abort();
    dir = QString::fromLocal8Bit(d);
    back = cwd;
  }
  ~Folder() { QDir(dir).removeRecursively(); }
  void Enter() const {
    if (chdir(dir.toLocal8Bit().constData()) != 0) abort();
  }
  void Leave() const {
    if (chdir(back.c_str()) != 0) abort();
  }
};

const Folder& F() {
  static const Folder f;
  return f;
}

QByteArray Read(const char* cFichero) {
  QFile f{QString::fromLatin1(cFichero)};
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Write(const char* cFichero, const QByteArray& c) {
  QFile f{QString::fromLatin1(cFichero)};
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(c) != c.size()) abort();
}

QDateTime FechaPrograma() {
  static const QDateTime d = QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
  return d;
}

// The block a log adds, and the history's lines for the printout.
void Block(const QByteArray& cLog) {
  const QByteArray cBloque = ERRORESHSTBLOQUE(cLog, {}, FechaPrograma());
  if (cBloque.contains('\x1A') || !cBloque.endsWith("\r\n")) __builtin_trap();
  const QString cTexto =
      xb::qt::FromAnsi(std::string_view(cBloque.constData(), size_t(cBloque.size())));
  if (ERRORESLINEAS(cTexto).isEmpty()) __builtin_trap();
}

void Absorb(const QByteArray& cLog, bool lEarlier) {
  if (lEarlier) {
    Write(kErroresHst, kEarlier);
  } else {
    QFile::remove(QLatin1String(kErroresHst));
  }
  Write(kErrorLog, cLog);
  if (!TOERRORESHST(QLatin1String(kErrorLog))) __builtin_trap();
  if (QFileInfo::exists(QLatin1String(kErrorLog))) __builtin_trap();
  const QByteArray cBloque = ERRORESHSTBLOQUE(cLog, {}, FechaPrograma());
  if (Read(kErroresHst) != (lEarlier ? kEarlier + "\r\n" + cBloque : cBloque)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Folder& f = F();
  const QByteArray cLog(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  Block(cLog);
  // The last byte's low three bits: 0 or 1 take the log through the files, with no
  // history yet or with one already there; the block alone costs far less and the
  // files add nothing that depends on the log's bytes, so most inputs stop here.
  const int nModo = size > 0 ? data[size - 1] & 7 : 0;
  if (nModo > 1) return 0;
  f.Enter();
  Absorb(cLog, nModo == 1);
  f.Leave();
  return 0;
}
