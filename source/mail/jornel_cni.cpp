// jornel-cni: writes and shows the mail settings file "jornel.cni" for a site.
//
//   jornel-cni write FILE SERVER USER ADDRESS   the password is read from standard
//                                               input (one line; prompted on a
//                                               terminal, without echo)
//   jornel-cni show FILE                        the entries, password masked
//
// Entries 1 to 5 are not used by the program and are written empty; 6 is the server
// ("host" or "host:port"), 7 the user, 8 the password, 9 the sender and recipient.
#ifdef _WIN32
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <iostream>
#include <string>

#include "mail/cnc_file.h"

namespace {

int Usage() {
  std::cerr << "usage:\n"
               "  jornel-cni write FILE SERVER USER ADDRESS   (password on standard input)\n"
               "  jornel-cni show FILE\n";
  return 2;
}

// Turns the terminal's echo off while the password is typed; restores it when it
// goes out of scope. Nothing happens when the input is not a terminal.
class NoEcho {
 public:
#ifdef _WIN32
  NoEcho() : h_(GetStdHandle(STD_INPUT_HANDLE)) {
    lTty_ = GetConsoleMode(h_, &nOld_) != 0;
    if (lTty_) SetConsoleMode(h_, nOld_ & ~DWORD(ENABLE_ECHO_INPUT));
  }
  ~NoEcho() {
    if (lTty_) SetConsoleMode(h_, nOld_);
  }
#else
  NoEcho() : lTty_(::isatty(STDIN_FILENO) != 0) {
    if (!lTty_) return;
    ::tcgetattr(STDIN_FILENO, &oOld_);
    termios oQuiet = oOld_;
    oQuiet.c_lflag &= ~tcflag_t(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &oQuiet);
  }
  ~NoEcho() {
    if (lTty_) ::tcsetattr(STDIN_FILENO, TCSANOW, &oOld_);
  }
#endif
  bool tty() const { return lTty_; }

 private:
  bool lTty_ = false;
#ifdef _WIN32
  HANDLE h_;
  DWORD nOld_ = 0;
#else
  termios oOld_{};
#endif
};

std::string ReadPassword() {
  std::string c;
  {
    NoEcho oEco;
    if (oEco.tty()) std::cerr << "Password: " << std::flush;
    std::getline(std::cin, c);
    if (oEco.tty()) std::cerr << "\n";
  }
  if (!c.empty() && c.back() == '\r') c.pop_back();
  return c;
}

int Write(const QString& cFile, const QStringList& aValues) {
  const QString cPassword = QString::fromLocal8Bit(ReadPassword());
  if (cPassword.isEmpty()) {
    std::cerr << "jornel-cni: no password given\n";
    return 1;
  }
  QStringList aEntries(kCncServidor - 1);
  aEntries << aValues[0] << aValues[1] << CODIFICA(cPassword) << aValues[2];
  QFile f(cFile);
  const QByteArray c = CNCESCRIBE(aEntries);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(c) != c.size()) {
    std::cerr << "jornel-cni: cannot write " << cFile.toStdString() << "\n";
    return 1;
  }
  std::cout << "written " << cFile.toStdString() << " (" << aEntries.size() << " entries)\n";
  return 0;
}

int Show(const QString& cFile) {
  const TCncLectura o = CNCLEEFICHERO(cFile);
  if (o.nFallo == TCncLectura::Fallo::kLectura) {
    std::cerr << "jornel-cni: cannot read " << cFile.toStdString() << "\n";
    return 1;
  }
  if (o.nFallo == TCncLectura::Fallo::kFormato) {
    std::cerr << "jornel-cni: " << cFile.toStdString() << " is not a settings file\n";
    return 1;
  }
  static const char* const aNames[] = {"", "", "", "", "", "server", "user", "password", "address"};
  for (int i = 0; i < o.aEntradas.size(); ++i) {
    const int n = i + 1;
    const char* cName = n <= 9 ? aNames[i] : "";
    const QString cValue = n == kCncClave ? QString(o.aEntradas[i].isEmpty() ? "" : "********")
                                          : o.aEntradas[i];
    std::printf("%d\t%s\t%s\n", n, cName, cValue.toUtf8().constData());
  }
  if (o.aEntradas.size() < kCncDireccion)
    std::printf("warning: %lld entries; the program needs %d\n", static_cast<long long>(o.aEntradas.size()),
                kCncDireccion);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QStringList a;
  for (int i = 1; i < argc; ++i) a << QString::fromLocal8Bit(argv[i]);
  if (a.size() == 5 && a[0] == QLatin1String("write")) return Write(a[1], a.mid(2));
  if (a.size() == 2 && a[0] == QLatin1String("show")) return Show(a[1]);
  return Usage();
}
