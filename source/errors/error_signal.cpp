// The report of a fatal signal. Inside the handler only async-signal-safe calls are
// made (open, write, close, time, the stack's frames, raise): no allocation, no
// locale, no Qt. Everything that needs more (the log's name, the local time offset,
// the first walk of the stack, which loads the unwinder) is prepared when the handler
// is installed. On Windows the C runtime of MinGW turns the processor's faults into
// the same signals (its unhandled-exception filter calls the signal's handler).
#include <fcntl.h>
#include <signal.h>
#ifdef _WIN32
#include <direct.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include <atomic>
#include <cstring>
#include <ctime>

#include <QCoreApplication>
#include <QFile>

#include "dataset/dataset.h"
#include "dataset/work_area.h"
#include "engine/cdx_file.h"
#include "errors/call_stack.h"
#include "errors/error_handler.h"
#include "errors/errores_hst.h"
#include "port/path.h"

namespace {

#ifdef _WIN32
constexpr int kSignals[] = {SIGSEGV, SIGFPE, SIGILL, SIGABRT};
constexpr int kOpenFlags = O_WRONLY | O_CREAT | O_TRUNC | O_BINARY | O_NOINHERIT;
#else
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kOpenFlags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
#endif

char gLogPath[4096];
char gTitulo[64];
long gUtcOffset = 0;  // seconds east of UTC when the handler was installed
std::atomic<bool> gEscrito{false};
#ifndef _WIN32
alignas(16) char gAltStack[64 * 1024];
#endif

class Out {
 public:
  explicit Out(int fd) : fd_(fd) {}
  Out& operator<<(const char* c) {
    if (c != nullptr) Write(c, std::strlen(c));
    return *this;
  }
  Out& operator<<(const std::string& c) {
    Write(c.data(), c.size());
    return *this;
  }
  Out& operator<<(unsigned long n) {
    char aDigits[24];
    int i = sizeof aDigits;
    do {
      aDigits[--i] = char('0' + n % 10);
      n /= 10;
    } while (n != 0);
    Write(aDigits + i, sizeof aDigits - size_t(i));
    return *this;
  }
  Out& Two(unsigned long n) {
    if (n < 10) *this << "0";
    return *this << n;
  }

 private:
  void Write(const char* c, size_t n) {
    while (n > 0) {
#ifdef _WIN32
      const int w = ::_write(fd_, c, static_cast<unsigned>(n));
#else
      const ssize_t w = ::write(fd_, c, n);
#endif
      if (w <= 0) return;
      c += w;
      n -= size_t(w);
    }
  }
  int fd_;
};

const char* SignalName(int nSig) {
  switch (nSig) {
    case SIGSEGV: return "SIGSEGV (acceso a memoria no v\xE1lido)";
#ifdef SIGBUS
    case SIGBUS: return "SIGBUS (error de bus)";
#endif
    case SIGFPE: return "SIGFPE (error aritm\xE9tico)";
    case SIGILL: return "SIGILL (instrucci\xF3n ilegal)";
    case SIGABRT: return "SIGABRT (terminaci\xF3n anormal)";
    default: return "desconocida";
  }
}

// Civil date from days since 1970-01-01 (proleptic Gregorian).
void CivilFromDays(long z, long* y, unsigned* m, unsigned* d) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = long(yoe) + era * 400 + (*m <= 2 ? 1 : 0);
}

void WriteTables(Out& o) {
  const xb::WorkAreas& oAreas = xb::WorkAreas::Instance();
  bool lAlguna = false;
  for (int i = 1; i <= xb::WorkAreas::kMaxAreas; ++i) {
    xb::Dataset* d = oAreas.At(i);
    if (d == nullptr || !d->active()) continue;
    lAlguna = true;
    o << "  \xC1rea " << (unsigned long)i << ": " << oAreas.AliasOf(i) << "  " << d->dbf()->path()
      << "  registro " << (unsigned long)d->RecNo();
    if (d->Eof()) o << " (fin)";
    o << "  orden ";
    if (xb::CdxTag* t = d->order()) {
      o << t->name();
    } else {
      o << "natural";
    }
    o << "\r\n";
  }
  if (!lAlguna) o << "  (ninguna)\r\n";
}

void WriteReport(int nSig) {
  const int fd = ::open(gLogPath, kOpenFlags, 0644);
  if (fd < 0) return;
  Out o(fd);
  const long nLocal = long(::time(nullptr)) + gUtcOffset;
  long nDias = nLocal / 86400;
  long nSeg = nLocal % 86400;
  if (nSeg < 0) {
    nSeg += 86400;
    --nDias;
  }
  long y = 0;
  unsigned m = 0, d = 0;
  CivilFromDays(nDias, &y, &m, &d);
  o << "Error en " << gTitulo << "\r\n";
  o << "Fecha: ";
  o.Two(d) << "/";
  o.Two(m) << "/" << (unsigned long)y << "\r\n";
  o << "Hora: ";
  o.Two(nSeg / 3600) << ":";
  o.Two(nSeg / 60 % 60) << ":";
  o.Two(nSeg % 60) << "\r\n";
  o << "Descripci\xF3n: se\xF1" "al " << SignalName(nSig) << "\r\n";
  o << "\r\nPila de llamadas:\r\n";
  void* aFrames[kMaxFrames];
  ESCRIBEPILA(aFrames, CAPTURAPILA(aFrames, kMaxFrames), fd);
  o << "\r\nTablas abiertas:\r\n";
  WriteTables(o);
  ::close(fd);
}

void OnSignal(int nSig) {
  // The first fault writes; one that happens while writing finds the default action
  // already restored (SA_RESETHAND; the Windows runtime always restores it) and ends
  // the process.
  if (!gEscrito.exchange(true)) WriteReport(nSig);
  ::signal(nSig, SIG_DFL);
  ::raise(nSig);
}

// Seconds east of UTC now.
long UtcOffset() {
  const std::time_t t = std::time(nullptr);
#ifdef _WIN32
  std::tm oLocal{};
  std::tm oUtc{};
  localtime_s(&oLocal, &t);
  gmtime_s(&oUtc, &t);
  oUtc.tm_isdst = oLocal.tm_isdst;  // the UTC fields read as local time, same season
  return long(t - std::mktime(&oUtc));
#else
  std::tm oLocal{};
  localtime_r(&t, &oLocal);
  return oLocal.tm_gmtoff;
#endif
}

}  // namespace

void ERRORLOGESCRITO() { gEscrito = true; }

void INSTALLSIGNALHANDLERS() {
  const std::string cPath = QFile::encodeName(ERRORLOGFICHERO()).toStdString();
  std::strncpy(gLogPath, cPath.c_str(), sizeof gLogPath - 1);
  const std::string cTitulo = QCoreApplication::applicationName().toStdString();
  std::strncpy(gTitulo, cTitulo.c_str(), sizeof gTitulo - 1);

  gUtcOffset = UtcOffset();
  PREPARAPILA();
  xb::WorkAreas::Instance();

#ifdef _WIN32
  for (int nSig : kSignals) ::signal(nSig, &OnSignal);
#else
  stack_t oStack{};
  oStack.ss_sp = gAltStack;
  oStack.ss_size = sizeof gAltStack;
  ::sigaltstack(&oStack, nullptr);  // so that a stack overflow can still be reported

  struct sigaction oAction{};
  oAction.sa_handler = &OnSignal;
  sigemptyset(&oAction.sa_mask);
  oAction.sa_flags = SA_RESETHAND | SA_ONSTACK;
  for (int nSig : kSignals) ::sigaction(nSig, &oAction, nullptr);
#endif
}
