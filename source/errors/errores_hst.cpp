#include "errors/errores_hst.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "lib/date_input.h"
#include "lib/qk_messages.h"
#include "port/path.h"
#include "qt/port_path.h"
#include "qt/text_codec.h"

namespace {

constexpr char kEof = 0x1A;
constexpr int kAnchoTitulo = 60;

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
  cTitulo = cTitulo.leftJustified(kAnchoTitulo, QLatin1Char('='), true);
  const QString cLinea = cTitulo + QLatin1Char(' ') + DTOC2(dPrograma.date()) +
                         QStringLiteral("  ") +
                         dPrograma.time().toString(QStringLiteral("HH:mm:ss")).left(5);
  return QByteArray::fromStdString(xb::qt::ToAnsi(cLinea)) + "\r\n";
}

QDateTime FechaPrograma() {
  return QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
}

}  // namespace

QString FILETOSTR(const QString& cFichero) {
  bool lOk = false;
  const QByteArray c = LeeFichero(cFichero, &lOk);
  return xb::qt::FromAnsi(std::string_view(c.constData(), size_t(c.size())));
}

QByteArray ERRORESHSTBLOQUE(const QByteArray& cLog, const QString& cEtiqueta,
                            const QDateTime& dPrograma) {
  QByteArray c = cLog;
  if (c.endsWith(kEof)) c.chop(1);
  c.replace(kEof, QByteArray("\r\n"));
  return c + Trailer(cEtiqueta, dPrograma);
}

bool TOERRORESHST(const QString& cLog, const QString& cEtiqueta) {
  const QString cLogPath = Resuelto(cLog);
  if (!QFileInfo::exists(cLogPath)) return false;
  bool lOk = false;
  const QByteArray cTexto = LeeFichero(cLogPath, &lOk);
  // A log that cannot be read now may be readable at the next start: keep it.
  if (!lOk) return false;

  QFile oHst(Resuelto(QLatin1String(kErroresHst)));
  QByteArray cBloque;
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
  cBloque += ERRORESHSTBLOQUE(cTexto, cEtiqueta, FechaPrograma());
  // Erasing a log that did not reach the history would lose the report for good.
  if (oHst.write(cBloque) != cBloque.size() || !oHst.flush()) {
    oHst.close();
    ERROR(QStringLiteral("Error grabando el histórico de errores"));
    return false;
  }
  oHst.close();
  QFile::remove(cLogPath);
  return true;
}

void RECOGEERRORLOG(const QString& cTmp) {
  TOERRORESHST(QLatin1String(kErrorLog));
  TOERRORESHST(cTmp + QLatin1String(kErrorLog));
}

QStringList ERRORESLINEAS(const QString& cTexto) {
  QStringList aLineas;
  qsizetype nDesde = 0;
  for (;;) {
    const qsizetype nCr = cTexto.indexOf(QLatin1Char('\r'), nDesde);
    if (nCr < 0) break;
    aLineas << cTexto.mid(nDesde, nCr - nDesde);
    nDesde = nCr + 2;
  }
  aLineas << (nDesde < cTexto.size() ? cTexto.mid(nDesde) : QString());
  return aLineas;
}
