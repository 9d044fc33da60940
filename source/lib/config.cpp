/*
 * Reads and writes entries of ".\jornel.ini" through IniFile, which is opened anew on each call.
 * The file also holds helpers shared by many windows: state names, accent folding for searches,
 * time display, splitting a text into lines, folder paths and the user's name. Each folder helper
 * returns a path that ends with the native separator.
 */
#include "lib/config.h"

#include <QDir>
#include <QMetaType>
#include <QStorageInfo>

#include "lib/qk_prn.h"
#include "port/path.h"
#include "qt/ini_file.h"
#include "qt/port_path.h"

#if defined(Q_OS_WIN)
#include <windows.h>
#include <winnetwk.h>
#elif defined(Q_OS_UNIX)
#include <pwd.h>
#include <unistd.h>
#endif

namespace {

// The file is named as the program always named it; IniFile resolves ".\" and the
// case of the name on this host.
const char kIniFile[] = ".\\jornel.ini";

}  // namespace

QString LOADCNFPRG(const QString& cEntry, const QString& cSection) {
  return xb::qt::IniFile(QString::fromLatin1(kIniFile)).Read(cSection, cEntry);
}

void SAVECNFPRG(const QString& cEntry, const QVariant& xValue, const QString& cSection) {
  QString cValue;
  // Otherwise a logical value would become "true" or "false", and CNFSWITCH, which looks only at
  // the first character, would read it as off.
  if (xValue.typeId() == QMetaType::Bool) {
    cValue = xValue.toBool() ? QStringLiteral("1") : QStringLiteral("0");
  } else {
    cValue = xValue.toString().trimmed();
  }
  xb::qt::IniFile(QString::fromLatin1(kIniFile)).Write(cSection, cEntry, cValue);
}

bool CNFSWITCH(const QString& cEntry) {
  return LOADCNFPRG(cEntry).startsWith(QLatin1Char('1'));
}

QString ESPUPPER(const QString& cText) {
  QString c = cText;
  for (QChar& ch : c) {
    switch (ch.unicode()) {
      case 0x00E1: ch = QLatin1Char('A'); break;  // á
      case 0x00E9: ch = QLatin1Char('E'); break;  // é
      case 0x00ED: ch = QLatin1Char('I'); break;  // í
      case 0x00F3: ch = QLatin1Char('O'); break;  // ó
      case 0x00FA:                                // ú
      case 0x00FC: ch = QLatin1Char('U'); break;  // ü
      case 0x00F1: ch = QChar(0x00D1); break;     // ñ → Ñ
      default:
        // Only the ASCII lower-case letters are shifted; capitals, digits and accented capitals
        // such as "Á" stay as they are.
        if (ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) ch = QChar(ch.unicode() - 32);
    }
  }
  return c;
}

QStringList ESTADO() {
  return {QStringLiteral("Pendiente"), QStringLiteral("Realizado"), QStringLiteral("Cancelado"),
          QStringLiteral("Traspasado")};
}

QString ESTADO(int nEstado) {
  const QStringList a = ESTADO();
  return nEstado >= 1 && nEstado <= a.size() ? a[nEstado - 1] : QString();
}

QString ESTADO(const QString& cCodigo) {
  static const QString kCodigos = QStringLiteral(" RCT");
  if (cCodigo.size() != 1) return {};
  // The code's position in " RCT" plus one is the state number: "C" is at 2, which gives 3,
  // "Cancelado".
  const int n = kCodigos.indexOf(cCodigo[0]);
  return n < 0 ? QString() : ESTADO(n + 1);
}

QString ESTADO(char cCodigo) { return ESTADO(QString(QLatin1Char(cCodigo))); }

QString ASELECT(const QStringList& aList, const QString& cKey, const QString& cKeys) {
  if (cKey.isEmpty()) return {};
  QString cClaves = cKeys;
  // Only a null cKeys builds the default; an empty but non-null one finds no key. With aList
  // {"Sí", "No"}, cClaves becomes "SN", and the key "N" gives "No".
  if (cKeys.isNull()) {
    for (const QString& c : aList) cClaves += c.left(1);
  }
  const int n = cClaves.indexOf(cKey);
  return n >= 0 && n < aList.size() ? aList[n] : QString();
}

QString SHOWHORA(const QString& cHora) {
  if (cHora.trimmed().isEmpty()) return {};
  return cHora.left(2) + QLatin1Char(':') + cHora.mid(2, 2);
}

QStringList STRTOARRAY(const QString& cText) {
  QStringList a;
  qsizetype nStart = 0;
  const qsizetype nLen = cText.size();
  while (nStart < nLen) {
    qsizetype n = nStart;
    while (n < nLen && cText[n] != QLatin1Char('\r') && cText[n] != QLatin1Char('\n')) ++n;
    a << cText.mid(nStart, n - nStart);
    // A carriage return followed by a line feed is a single break: "a\r\nb" gives "a", "b", while
    // "a\n\nb" gives "a", "", "b".
    if (n < nLen && cText[n] == QLatin1Char('\r') && n + 1 < nLen &&
        cText[n + 1] == QLatin1Char('\n')) {
      ++n;
    }
    nStart = n + 1;
  }
  return a;
}

QString GETTMP() {
  QString c = QDir::toNativeSeparators(QDir::tempPath());
  if (!c.endsWith(QDir::separator())) c += QDir::separator();
  return c;
}

namespace {

QString ConSeparador(QString c) {
  // cleanPath drops a trailing separator and folds "." and "..", so exactly one separator ends the
  // result.
  c = QDir::toNativeSeparators(QDir::cleanPath(c));
  if (!c.endsWith(QDir::separator())) c += QDir::separator();
  return c;
}

}  // namespace

QString RAIZUNIDAD() {
  // The root of the volume that holds the working directory, or the file system's root when Qt
  // cannot tell it.
  const QStorageInfo oUnidad(QDir::currentPath());
  return ConSeparador(oUnidad.isValid() ? oUnidad.rootPath() : QDir::rootPath());
}

QString CARPETASEG() {
  const QString cValor = LOADCNFPRG(QStringLiteral("PathSeg")).trimmed();
  // An unset PathSeg gives the folder "Seg" at that root; a relative value is taken from the
  // working directory.
  if (cValor.isEmpty()) return ConSeparador(RAIZUNIDAD() + QStringLiteral("Seg"));
  const QString c = xb::qt::ResolvedPath(cValor);
  return ConSeparador(QDir::current().absoluteFilePath(c));
}

QString WNETGETUSER() {
  QString c;
#if defined(Q_OS_WIN)
  // The name the network knows the user by (the domain's, on a Windows server's
  // share), else the name of the logged-on account.
  wchar_t aNombre[256];
  DWORD nLen = 256;
  if (WNetGetUserW(nullptr, aNombre, &nLen) == NO_ERROR) {
    c = QString::fromWCharArray(aNombre);
  } else if (nLen = 256; GetUserNameW(aNombre, &nLen)) {
    c = QString::fromWCharArray(aNombre);
  }
#elif defined(Q_OS_UNIX)
  if (const passwd* pw = getpwuid(geteuid()); pw != nullptr && pw->pw_name != nullptr) {
    c = QString::fromLocal8Bit(pw->pw_name);
  }
#endif
  // The environment variables are tried in this order, and only while no name has been found.
  for (const char* cVar : {"USER", "LOGNAME", "USERNAME"}) {
    if (!c.isEmpty()) break;
    c = qEnvironmentVariable(cVar);
  }
  return c.left(255);
}

void SETPRNDEF(TQkPrn& oPrn) {
  oPrn.cEmpresa = QStringLiteral("Velmo");
  oPrn.lFecha = true;
  oPrn.lHora = false;
}
