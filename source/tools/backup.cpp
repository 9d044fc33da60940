/*
 * Packs the files named by wildcard patterns into a ZIP archive using libzip. EXPANDEPATRON turns
 * each pattern, written with backslashes, into sorted absolute host paths. ZIPCREA merges those
 * lists without duplicates. It adds each file, deflated, under its path below the file-system root
 * to an archive opened under a ".tmp" name, and renames it to the final name only after zip_close
 * has written it. COPIASEGURIDAD runs this for the day's archive while a notice shows the
 * percentage. BORRADEBUGER reuses the pattern expansion to find and delete object files that hold
 * the debugger mark.
 */
#include "tools/backup.h"

#include <zip.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <memory>

#include "lib/config.h"
#include "lib/date_input.h"
#include "lib/qk_frm_aviso.h"
#include "lib/qk_messages.h"
#include "port/path.h"
#include "qt/port_path.h"

namespace {

// A file name as libzip takes it: on Windows always UTF-8 (it turns it into the wide
// name itself), elsewhere the system's own encoding.
QByteArray ZipPath(const QString& cFichero) {
#ifdef Q_OS_WIN
  return cFichero.toUtf8();
#else
  return QFile::encodeName(cFichero);
#endif
}

// Written apart so that this file does not carry the mark it looks for.
const QByteArray kMarcaDebuger = QByteArray("DBG") + QByteArray("ENTRY");

QString Sistema(const QString& c) { return QString(c).replace(QLatin1Char('/'), QLatin1Char('\\')); }

// The host path of a folder of the working directory, found without regard to case.
QString Carpeta(const QString& cCarpeta) {
  // An empty folder part, from a pattern without a backslash such as "*.dat", means the working
  // directory itself.
  if (cCarpeta.isEmpty()) return QDir::currentPath();
  return QDir::current().absoluteFilePath(xb::qt::ResolvedPath(cCarpeta));
}

// The name a file is stored under: its path below the root of its file system.
QString NombreEnArchivo(const QString& cFichero) {
  // The root is converted to forward slashes so that it can be compared with QFileInfo's path.
  const QString cRaiz = QDir::fromNativeSeparators(RAIZUNIDAD());
  QString c = QFileInfo(cFichero).absoluteFilePath();
  if (c.startsWith(cRaiz)) {
    c.remove(0, cRaiz.size());
  }
  while (c.startsWith(QLatin1Char('/'))) c.remove(0, 1);
  return c;
}

// zip_discard drops an archive without writing it. An early return from ZIPCREA therefore abandons
// the archive instead of finishing it.
struct ZipCerrar {
  void operator()(zip_t* z) const { zip_discard(z); }
};

QString ZipError(zip_t* z) { return QString::fromLocal8Bit(zip_strerror(z)); }

// The libzip progress callback: pUd carries the std::function that ZIPCREA registered, and the
// fraction is passed straight to it.
void Avance(zip_t*, double nFraccion, void* pUd) {
  (*static_cast<const std::function<void(double)>*>(pUd))(nFraccion);
}

// Returns false so that callers can write `return Falla(...)`; cError is optional.
bool Falla(QString* cError, const QString& cMotivo) {
  if (cError != nullptr) *cError = cMotivo;
  return false;
}

// Adds the files to the open archive; false with the reason on the first failure.
bool Agrega(zip_t* z, const QStringList& aFicheros, QString* cError) {
  for (const QString& cFichero : aFicheros) {
    const QFileInfo oInfo(cFichero);
    const QByteArray cRuta = ZipPath(cFichero);
    // The length as the file has it now: the archive holds the table as it was when
    // the backup looked at it, even while another seat appends to it.
    zip_source_t* s = zip_source_file(z, cRuta.constData(), 0, oInfo.size());
    if (s == nullptr) return Falla(cError, cFichero + QStringLiteral(": ") + ZipError(z));
    const QByteArray cNombre = NombreEnArchivo(cFichero).toUtf8();
    // On success zip_file_add takes ownership of the source; on failure it does not, hence the
    // zip_source_free below.
    const zip_int64_t n = zip_file_add(z, cNombre.constData(), s, ZIP_FL_ENC_UTF_8);
    if (n < 0) {
      zip_source_free(s);
      return Falla(cError, cFichero + QStringLiteral(": ") + ZipError(z));
    }
    // Level 0 asks libzip for the default deflate level.
    if (zip_set_file_compression(z, static_cast<zip_uint64_t>(n), ZIP_CM_DEFLATE, 0) != 0) {
      return Falla(cError, cFichero + QStringLiteral(": ") + ZipError(z));
    }
  }
  return true;
}

}  // namespace

// The first two characters of DTOC2's date text name the archive. Per the header that is the day,
// so the 5th of every month gives the same name and the archive of that day replaces the older
// one.
QString SEGARCHIVO(const QString& cAplicacion, const QDate& dHoy) {
  return CARPETASEG() + cAplicacion + QLatin1Char('-') + DTOC2(dHoy).left(2) +
         QStringLiteral(".zip");
}

QString SEGARCHIVO(const QString& cAplicacion) { return SEGARCHIVO(cAplicacion, FECHAHOY()); }

QStringList SEGPATRONES() {
  QStringList a = {QStringLiteral("CMakeLists.txt"), QStringLiteral("*.sh"),  QStringLiteral("README.md"),
                   QStringLiteral("jornel.ini"),     QStringLiteral("*.cnf"), QStringLiteral("*.dat")};
  // Each folder becomes a recursive pattern, for example "source\**".
  for (const char* cCarpeta : {"source", "tests", "cmake", "packaging", "bench", "stress", "fuzz", "scripts"})
    a << QString::fromLatin1(cCarpeta) + QStringLiteral("\\**");
  return a;
}

QStringList EXPANDEPATRON(const QString& cPatron) {
  const QString c = Sistema(cPatron);
  // The pattern is split at its last backslash: "source\lib\*.cpp" gives folder "source\lib" and
  // name "*.cpp". With no backslash the index is -1, the folder is empty and mid(0) yields the
  // whole pattern.
  const qsizetype nBarra = c.lastIndexOf(QLatin1Char('\\'));
  const QDir oCarpeta(Carpeta(nBarra < 0 ? QString() : c.left(nBarra)));
  QString cNombre = c.mid(nBarra + 1);
  QStringList aFicheros;
  if (!oCarpeta.exists()) return aFicheros;
  if (cNombre == QStringLiteral("**")) {
    // Hidden is included so that dot files are taken as well. The iterator's order is not defined,
    // hence the sort.
    QDirIterator it(oCarpeta.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) aFicheros << QFileInfo(it.next()).absoluteFilePath();
    aFicheros.sort();
    return aFicheros;
  }
  // The wildcard "*.*" would require a dot in the name; mapping it to "*" also takes files without
  // an extension.
  if (cNombre == QStringLiteral("*.*")) cNombre = QStringLiteral("*");
  const QRegularExpression oPatron(QRegularExpression::wildcardToRegularExpression(
                                       cNombre, QRegularExpression::UnanchoredWildcardConversion),
                                   QRegularExpression::CaseInsensitiveOption);
  // The unanchored pattern is re-anchored so the whole name must match: "*.dat" takes "a.dat" but
  // not "a.dat.bak".
  const QRegularExpression oEntero(QRegularExpression::anchoredPattern(oPatron.pattern()),
                                   QRegularExpression::CaseInsensitiveOption);
  // QDir::Name sorting keeps this result sorted, like the recursive branch.
  for (const QFileInfo& o : oCarpeta.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
    if (oEntero.match(o.fileName()).hasMatch()) aFicheros << o.absoluteFilePath();
  }
  return aFicheros;
}

bool ZIPCREA(const QString& cArchivo, const QStringList& aPatrones,
             const std::function<void(double)>& bProgreso, QString* cError) {
  const QFileInfo oArchivo(cArchivo);
  // The folder is checked first so that the reason names the folder instead of giving libzip's
  // generic error.
  if (!oArchivo.absoluteDir().exists()) {
    return Falla(cError, QStringLiteral("no existe la carpeta ") + oArchivo.absolutePath());
  }
  QStringList aFicheros;
  // A file named by two patterns is added once, in first-seen order. libzip rejects a second entry
  // with the same name.
  QSet<QString> aVistos;
  for (const QString& cPatron : aPatrones) {
    for (const QString& c : EXPANDEPATRON(cPatron)) {
      if (!aVistos.contains(c)) {
        aVistos.insert(c);
        aFicheros << c;
      }
    }
  }
  if (aFicheros.isEmpty()) return Falla(cError, QStringLiteral("no hay ficheros que copiar"));

  // The temporary file sits beside the target, so the final rename stays within one folder.
  const QString cTemporal = oArchivo.absoluteFilePath() + QStringLiteral(".tmp");
  const QByteArray cRutaTemporal = ZipPath(cTemporal);
  int nError = 0;
  std::unique_ptr<zip_t, ZipCerrar> z(
      zip_open(cRutaTemporal.constData(), ZIP_CREATE | ZIP_TRUNCATE, &nError));
  // zip_open only returns an error code, so a zip_error_t is built from it to get readable text.
  if (!z) {
    zip_error_t e;
    zip_error_init_with_code(&e, nError);
    const QString cMotivo = QString::fromLocal8Bit(zip_error_strerror(&e));
    zip_error_fini(&e);
    return Falla(cError, cTemporal + QStringLiteral(": ") + cMotivo);
  }
  // On failure the unique_ptr discards the archive through ZipCerrar.
  if (!Agrega(z.get(), aFicheros, cError)) return false;
  // The callback fires during zip_close, which does the actual reading and compressing. A
  // precision of 0.01 asks for roughly one call per percent.
  if (bProgreso) {
    zip_register_progress_callback_with_state(z.get(), 0.01, Avance, nullptr,
                                              const_cast<std::function<void(double)>*>(&bProgreso));
  }
  // When zip_close fails the handle stays open, so the error text is read from it before the
  // deleter discards it.
  if (zip_close(z.get()) != 0) {
    const QString cMotivo = ZipError(z.get());
    QFile::remove(cTemporal);
    return Falla(cError, cMotivo);
  }
  // After a successful zip_close the pointer is released; otherwise the deleter would pass the
  // freed handle to zip_discard.
  z.release();  // zip_close freed it
  const xb::Status s =
      xb::port::RenameFile(xb::qt::PortPath(cTemporal), xb::qt::PortPath(oArchivo.absoluteFilePath()));
  if (!s.ok()) {
    QFile::remove(cTemporal);
    return Falla(cError, QString::fromStdString(s.message()));
  }
  return true;
}

bool COPIASEGURIDAD(const QString& cAplicacion) {
  const QString cTexto = QStringLiteral("Realizando copia de seguridad");
  QPointer<TQkFrmAviso> oAviso = AVISO(cTexto);
  // Holds the last percentage shown. Fractions 0.503 and 0.507 both give 50, so only the first
  // updates the notice.
  int nVisto = -1;
  const bool lOk = ZIPCREA(SEGARCHIVO(cAplicacion), SEGPATRONES(), [&](double nFraccion) {
    const int n = static_cast<int>(nFraccion * 100);
    // The QPointer becomes null if the notice is destroyed, and updates then stop.
    if (n == nVisto || oAviso.isNull()) return;
    nVisto = n;
    oAviso->Msg(QStringLiteral("%1 (%2 %)").arg(cTexto).arg(n));
  });
  // The notice is restored before any error message, whatever the outcome.
  ARESTORE(oAviso);
  if (!lOk) ERROR(QStringLiteral("Se han producido errores en el proceso de copia de seguridad"));
  return lOk;
}

int BORRADEBUGER() {
  QStringList aBorrar;
  for (const QString& c : EXPANDEPATRON(QStringLiteral("OBJ\\*.OBJ"))) {
    QFile f(c);
    // Files that cannot be opened are skipped. Each file is read whole to search for the mark.
    if (f.open(QIODevice::ReadOnly) && f.readAll().contains(kMarcaDebuger)) aBorrar << c;
  }
  if (aBorrar.isEmpty()) {
    ERROR(QString::fromUtf8("No existen objectos con información del debuger"));
    return 0;
  }
  int nBorrados = 0;
  for (const QString& c : aBorrar) {
    // Only files that were actually removed are counted.
    if (QFile::remove(c)) ++nBorrados;
  }
  MSGAVISO(QStringLiteral("Borrados %1 objectos").arg(nBorrados));
  return nBorrados;
}
