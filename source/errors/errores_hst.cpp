/*
 * Moves the run-time handler's logs into the history file at start-up and decides where the
 * handler writes them. RECOGEERRORLOG hands each candidate log to TOERRORESHST. That function
 * reads the log, skips one already recorded by fingerprint, appends ERRORESHSTBLOQUE's bytes (the
 * log plus a trailer) to the history, then erases the log; if erasing fails, it remembers the
 * fingerprint. ERRORLOGCARPETA makes and checks the private folder on every call, and
 * ERRORLOGFICHERO falls back to the working directory. AVISAERRORLOG then shows one notice per log
 * taken in.
 */
#include "errors/errores_hst.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

#include "lib/date_input.h"
#include "lib/qk_messages.h"
#include "port/path.h"
#include "qt/port_path.h"
#include "qt/text_codec.h"

namespace {

// The Ctrl-Z end-of-file byte that may close a log.
constexpr char kEof = 0x1A;
constexpr int kAnchoTitulo = 60;
// The logs taken in but not erased, remembered so that none is taken twice.
constexpr const char* kAbsorbidos = "Error.log.absorbidos";
// Only the newest 100 fingerprints are kept; the oldest are dropped first.
constexpr int kMaxAbsorbidos = 100;

QString Resuelto(const QString& cFichero) {
  return xb::qt::ResolvedPath(cFichero);
}

QByteArray LeeFichero(const QString& cFichero, bool* lOk) {
  QFile oFile(Resuelto(cFichero));
  *lOk = oFile.open(QIODevice::ReadOnly);
  return *lOk ? oFile.readAll() : QByteArray();
}

QByteArray Trailer(const QString& cEtiqueta, const QDateTime& dPrograma) {
  QString cTitulo = QCoreApplication::applicationName() + QLatin1Char(' ');
  if (!cEtiqueta.isEmpty()) cTitulo += cEtiqueta + QLatin1Char(' ');
  // The third argument cuts a longer title at 60. With title "Jornel" and no label, "Jornel " is
  // followed by 53 '='.
  cTitulo = cTitulo.leftJustified(kAnchoTitulo, QLatin1Char('='), true);
  const QString cLinea = cTitulo + QLatin1Char(' ') + DTOC2(dPrograma.date()) +
                         QStringLiteral("  ") +
                         dPrograma.time().toString(QStringLiteral("HH:mm:ss")).left(5);
  return QByteArray::fromStdString(xb::qt::ToAnsi(cLinea)) + "\r\n";
}

QDateTime FechaPrograma() {
  // The trailer dates the program's executable file, not the moment of the error.
  return QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
}

// What tells one log from another: its length, when it was written and its content.
QByteArray Huella(const QString& cLog, const QByteArray& cTexto) {
  const QFileInfo oInfo(cLog);
  // Size, modification time in milliseconds and SHA-256 hex, separated by blanks; the same text
  // written at another time gives a different fingerprint.
  return QByteArray::number(oInfo.size()) + ' ' +
         QByteArray::number(oInfo.lastModified().toMSecsSinceEpoch()) + ' ' +
         QCryptographicHash::hash(cTexto, QCryptographicHash::Sha256).toHex();
}

QString FicheroAbsorbidos() {
  const QString c = ERRORLOGCARPETA();
  // Without the folder there is nowhere to remember, and RecuerdaAbsorbido does nothing.
  return c.isEmpty() ? QString() : c + QLatin1String(kAbsorbidos);
}

QList<QByteArray> Absorbidos() {
  QFile f(FicheroAbsorbidos());
  if (FicheroAbsorbidos().isEmpty() || !f.open(QIODevice::ReadOnly)) return {};
  // The trailing newline leaves an empty last element; contains() still matches whole lines.
  return f.readAll().split('\n');
}

void RecuerdaAbsorbido(const QByteArray& cHuella) {
  if (FicheroAbsorbidos().isEmpty()) return;
  QList<QByteArray> a = Absorbidos();
  // Empty elements are dropped before the new fingerprint is appended and the list is trimmed to
  // the limit.
  a.removeAll(QByteArray());
  a << cHuella;
  while (a.size() > kMaxAbsorbidos) a.removeFirst();
  QFile f(FicheroAbsorbidos());
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(a.join('\n') + '\n');
}

// The folder is the user's own and nobody else's: made (or found) as a folder, not a
// link, owned by this user, open to nobody else.
bool CarpetaPropia(const QString& cCarpeta) {
  // mkpath also succeeds when the folder already exists.
  if (!QDir().mkpath(cCarpeta)) return false;
  const QFileInfo oInfo(cCarpeta);
  if (!oInfo.isDir() || oInfo.isSymLink()) return false;
#ifndef Q_OS_WIN
  // The folder must belong to the effective user and is set to owner-only (0700); if either step
  // fails, ERRORLOGCARPETA returns "".
  if (oInfo.ownerId() != ::geteuid()) return false;
  return QFile::setPermissions(cCarpeta, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner);
#else
  // No owner or permission check is made on Windows.
  return true;
#endif
}

}  // namespace

QString FILETOSTR(const QString& cFichero) {
  bool lOk = false;
  const QByteArray c = LeeFichero(cFichero, &lOk);
  // lOk is ignored: a missing or unreadable file gives "".
  return xb::qt::FromAnsi(std::string_view(c.constData(), size_t(c.size())));
}

QByteArray ERRORESHSTBLOQUE(const QByteArray& cLog, const QString& cEtiqueta,
                            const QDateTime& dPrograma) {
  QByteArray c = cLog;
  // Only a final 0x1A is dropped. The bytes A, 0x1A, B, 0x1A become A CR LF B before the trailer.
  if (c.endsWith(kEof)) c.chop(1);
  c.replace(kEof, QByteArray("\r\n"));
  return c + Trailer(cEtiqueta, dPrograma);
}

QString ERRORLOGCARPETA() {
#ifdef Q_OS_WIN
  // The user's own temporary folder.
  const QString cBase = QDir::tempPath();
#else
  const QString cBase = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
#endif
  if (cBase.isEmpty()) return {};
  const QString cCarpeta = cBase + QStringLiteral("/jornel");
  // The folder is made and checked again on every call; a failure sends the log to the working
  // directory.
  return CarpetaPropia(cCarpeta) ? cCarpeta + QLatin1Char('/') : QString();
}

QString ERRORLOGFICHERO() {
  const QString cCarpeta = ERRORLOGCARPETA();
  // The path is absolute, so the copy the signal handler keeps stays valid if the working
  // directory changes later.
  if (cCarpeta.isEmpty()) return QDir::current().absoluteFilePath(Resuelto(QLatin1String(kErrorLog)));
  return Resuelto(cCarpeta + QLatin1String(kErrorLog));
}

bool TOERRORESHST(const QString& cLog, const QString& cEtiqueta) {
  const QString cLogPath = Resuelto(cLog);
  // A missing log returns false with no message.
  if (!QFileInfo::exists(cLogPath)) return false;
  bool lOk = false;
  const QByteArray cTexto = LeeFichero(cLogPath, &lOk);
  // A log that cannot be read now may be readable at the next start: keep it.
  if (!lOk) return false;
  const QByteArray cHuella = Huella(cLogPath, cTexto);
  // An already absorbed log is deleted again if possible; false means no second notice is shown.
  if (Absorbidos().contains(cHuella)) {
    QFile::remove(cLogPath);  // perhaps it can go now
    return false;
  }

  QFile oHst(Resuelto(QLatin1String(kErroresHst)));
  QByteArray cBloque;
  // An existing history is opened read-write and positioned at its end, and a CR LF separates the
  // new block. A new history starts without one.
  if (oHst.exists()) {
    if (!oHst.open(QIODevice::ReadWrite) || !oHst.seek(oHst.size())) {
      ERROR(QStringLiteral("Error abriendo el histórico de errores"));
      return false;
    }
    cBloque = "\r\n";
  } else if (!oHst.open(QIODevice::WriteOnly)) {
    ERROR(QStringLiteral("Error creando el histórico de errores"));
    return false;
  }
  // The trailer uses the executable's current date, not that of the run that failed.
  cBloque += ERRORESHSTBLOQUE(cTexto, cEtiqueta, FechaPrograma());
  // Erasing a log that did not reach the history would lose the report for good.
  if (oHst.write(cBloque) != cBloque.size() || !oHst.flush()) {
    oHst.close();
    ERROR(QStringLiteral("Error grabando el histórico de errores"));
    return false;
  }
  oHst.close();
  // A log that stays (a folder that lets the user write but not erase, a file kept
  // open elsewhere) would be taken in again at every start.
  if (!QFile::remove(cLogPath) && QFileInfo::exists(cLogPath)) RecuerdaAbsorbido(cHuella);
  return true;
}

QList<QDateTime> RECOGEERRORLOG(const QString& cCarpeta) {
  QStringList aLogs{QLatin1String(kErrorLog)};
  // The working directory's log comes first; with an empty cCarpeta it is the only one.
  if (!cCarpeta.isEmpty()) aLogs << cCarpeta + QLatin1String(kErrorLog);
  QList<QDateTime> aFechas;
  for (const QString& cLog : aLogs) {
    // The date is read before TOERRORESHST erases the file.
    const QDateTime dFecha = QFileInfo(Resuelto(cLog)).lastModified();
    // Only logs actually taken in contribute a date.
    if (TOERRORESHST(cLog)) aFechas << dFecha;
  }
  return aFechas;
}

QStringList ERRORLOGAVISO(const QDateTime& dFecha) {
  return {QStringLiteral("El programa terminó con un error el %1 a las %2.")
              .arg(DTOC2(dFecha.date()), dFecha.time().toString(QStringLiteral("HH:mm"))),
          QStringLiteral("El informe del error está en el historial de errores "
                         "(menú Varios, \"Estado sistema\").")};
}

void AVISAERRORLOG(const QList<QDateTime>& aFechas) {
  // One alert per date, in the order RECOGEERRORLOG returned them.
  for (const QDateTime& d : aFechas) MSGALERTA(ERRORLOGAVISO(d));
}

QStringList ERRORESLINEAS(const QString& cTexto) {
  QStringList aLineas;
  qsizetype nDesde = 0;
  for (;;) {
    const qsizetype nCr = cTexto.indexOf(QLatin1Char('\r'), nDesde);
    if (nCr < 0) break;
    aLineas << cTexto.mid(nDesde, nCr - nDesde);
    // The character after CR is skipped whatever it is. "a\r\nb" gives "a" and "b"; "a\r\n" gives
    // "a" and "".
    nDesde = nCr + 2;
  }
  // When nDesde has reached or passed the end (the text ends in CR LF or a lone CR), the last line
  // is empty.
  aLineas << (nDesde < cTexto.size() ? cTexto.mid(nDesde) : QString());
  return aLineas;
}
