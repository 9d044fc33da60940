/*
 * Writes a complete demo data directory. MAKEDEMO builds every table in memory and refuses a
 * folder that already holds any of their files. It stores the diary's notes first to get their
 * keys, then creates each table with its records and index, and finally writes jornel.ini and the
 * demo marker. Escribe turns each cell into bytes through Valor and EncodeField at the field's
 * offset. A row of the wrong length, a value too wide or a failed write stops the whole run with a
 * message in cError. Files already written stay in place, so a second run on that folder stops at
 * the existing-data check.
 */
#include "shell/demo/demo_maker.h"

#include <QDir>
#include <QFile>

#include <memory>

#include "data/file_dat.h"
#include "data/notes_store.h"
#include "engine/cdx_file.h"
#include "engine/dbf_table.h"
#include "port/path.h"
#include "qt/port_path.h"
#include "qt/text_codec.h"
#include "shell/demo/demo_content.h"

namespace {

std::string En(const QString& cDir, const std::string& cFile) {
  return xb::qt::PortPath(QDir(cDir).filePath(QString::fromStdString(cFile)));
}

// Always returns false, so callers can return its result directly; cError may be null.
bool Falla(QString* cError, const QString& cTexto) {
  if (cError != nullptr) *cError = cTexto;
  return false;
}

// The value of a demo cell for its field; false when it does not fit.
bool Valor(const xb::FieldDef& f, const QVariant& v, xb::Value* out) {
  switch (f.type) {
    case 'D': {
      const QDate d = v.toDate();
      *out = xb::Value::Date(d.isValid() ? xb::JdnFromYmd(d.year(), d.month(), d.day()) : 0);
      return true;
    }
    case 'N':
      *out = xb::Value::Num(v.toDouble());
      return true;
    default: {
      const std::string cBytes = xb::qt::ToAnsi(v.toString());
      *out = xb::Value::Char(cBytes);
      // The width is checked on the converted bytes, so a seven-letter word with one accented
      // letter is 7 bytes in Windows-1252, not 8 as in UTF-8. N and D values always pass here and
      // can only be rejected by EncodeField.
      return cBytes.size() <= f.width;
    }
  }
}

bool Escribe(const QString& cDir, const TDemoTabla& t, const std::vector<std::string>& aNotas,
             QString* cError) {
  const TFileDat oDat = FILEDAT(t.cAlias);
  const std::string cTabla = En(cDir, oDat.cFileDat);
  const QString cNombre = QString::fromStdString(oDat.cFileDat);
  // The table is created from the demo layout and then reopened, and rows are checked against the
  // opened table's fields.
  if (!xb::DbfTable::Create(cTabla, t.aCampos).ok()) {
    return Falla(cError, QStringLiteral("No se ha podido crear ") + cNombre);
  }
  std::unique_ptr<xb::DbfTable> oTabla;
  if (!xb::DbfTable::Open(cTabla, xb::OpenMode::kExclusive, false, &oTabla).ok()) {
    return Falla(cError, QStringLiteral("Error abriendo ") + cNombre);
  }
  const std::vector<xb::FieldDef>& aCampos = oTabla->fields();
  const int nNotas = oTabla->FieldIndex("NOTAS");
  for (size_t i = 0; i < t.aFilas.size(); ++i) {
    const std::vector<QVariant>& aFila = t.aFilas[i];
    // A row must have one value per field; a retired farm's row without its end date, for example,
    // stops the run here.
    if (aFila.size() != aCampos.size()) {
      return Falla(cError, QStringLiteral("Fila %1 de %2 incompleta").arg(i + 1).arg(cNombre));
    }
    // Starts from a blank record so every field has valid bytes before its own value is written
    // over it.
    std::string cRegistro = oTabla->BlankRecord();
    for (size_t c = 0; c < aCampos.size(); ++c) {
      xb::Value v;
      if (!Valor(aCampos[c], aFila[c], &v)) {
        return Falla(cError, QStringLiteral("%1 de la fila %2 de %3 no cabe")
                                 .arg(QString::fromStdString(aCampos[c].name))
                                 .arg(i + 1)
                                 .arg(cNombre));
      }
      // The stored note's key replaces the blank string the diary row carries, after Valor has
      // already accepted that blank.
      if (static_cast<int>(c) == nNotas && i < aNotas.size()) v = xb::Value::Char(aNotas[i]);
      std::string cBytes;
      if (!xb::EncodeField(aCampos[c], v, &cBytes).ok()) {
        return Falla(cError, QStringLiteral("Valor no válido en ") + cNombre);
      }
      cRegistro.replace(aCampos[c].offset, aCampos[c].width, cBytes);
    }
    uint32_t nRecno = 0;
    if (!oTabla->Append(cRegistro, &nRecno).ok()) {
      return Falla(cError, QStringLiteral("No se ha podido grabar en ") + cNombre);
    }
  }
  // The index is built after all records are appended, from the filled table.
  std::vector<xb::TagSpec> aTags;
  for (const TIndiceDef& d : oDat.aIndices) aTags.push_back({d.cNombre, d.cExpresion});
  if (!xb::CdxFile::Create(En(cDir, oDat.cFileInd), oTabla.get(), aTags).ok()) {
    return Falla(cError, QStringLiteral("No se ha podido crear ") +
                             QString::fromStdString(oDat.cFileInd));
  }
  return true;
}

// The notes of the diary's entries, in the store; returns each entry's key.
bool EscribeNotas(const QString& cDir, const TDemoTabla& t, std::vector<std::string>* aKeys,
                  QString* cError) {
  const std::string cTabla = En(cDir, "Notas.dat");
  const std::string cIndice = En(cDir, "Notas.ind");
  // The store is created, closed and reopened through TDbt before any note is written.
  auto oHandle = REDDBTCREA(cTabla, cIndice);
  if (oHandle == nullptr || oHandle->oTable == nullptr) {
    return Falla(cError, QStringLiteral("No se ha podido crear Notas.dat"));
  }
  REDDBTCIERRA(oHandle.get());
  oHandle.reset();

  auto oDbt = TDbt::Abre(cTabla, cIndice);
  if (oDbt->lError) return Falla(cError, QStringLiteral("Error abriendo Notas.dat"));
  for (const QString& cNota : t.aNotas) {
    if (cNota.isEmpty()) {
      // An entry without a note gets kNoNote, so aKeys stays aligned one to one with the diary
      // rows.
      aKeys->push_back(kNoNote);
      continue;
    }
    const std::string cKey = oDbt->Graba(kNoNote, xb::qt::ToAnsi(cNota));
    // A returned kNoNote is how a failed write shows, since no real note is given that key.
    if (cKey == kNoNote) {
      return Falla(cError, QStringLiteral("No se ha podido grabar una nota: ") +
                               QString::fromStdString(oDbt->cError));
    }
    aKeys->push_back(cKey);
  }
  oDbt->Close();
  return true;
}

bool EscribeIni(const QString& cDir, QString* cError) {
  QFile oIni(QDir(cDir).filePath(QStringLiteral("jornel.ini")));
  if (!oIni.open(QIODevice::WriteOnly)) {
    return Falla(cError, QStringLiteral("No se ha podido crear jornel.ini"));
  }
  oIni.write("[General]\r\nInseminacion=0\r\nDebug=0\r\n");
  return true;
}

}  // namespace

bool MAKEDEMO(const QString& cDir, const QDate& dHoy, QString* cError) {
  // mkpath also succeeds when the folder already exists; the file checks below decide whether it
  // may be filled.
  if (!QDir().mkpath(cDir)) {
    return Falla(cError, QStringLiteral("No se ha podido crear la carpeta ") + cDir);
  }
  // JORNEL must stay last, because its notes are taken from aTablas.back().
  std::vector<TDemoTabla> aTablas = {DEMOGANADERIAS(), DEMOGANBAJA(),  DEMOTECNICOS(),
                                     DEMOTRABAJOS(),   DEMOEVENTOS(),  DEMOFIESTAS(dHoy),
                                     // No repetition yet: its table, empty.
                                     {"REPETICION", ESTRUCTURA("REPETICION"), {}, {}},
                                     // The demo's entries are older than the history.
                                     {"HISTORIA", ESTRUCTURA("HISTORIA"), {}, {}},
                                     DEMOJORNEL(dHoy)};
  // Every file name is checked before anything is written, so a folder that already holds data is
  // left untouched.
  for (const TDemoTabla& t : aTablas) {
    const TFileDat oDat = FILEDAT(t.cAlias);
    for (const std::string& cFile : {oDat.cFileDat, oDat.cFileInd}) {
      if (xb::port::Exists(En(cDir, cFile))) {
        return Falla(cError, QStringLiteral("La carpeta ya tiene datos: ") +
                                 QString::fromStdString(cFile));
      }
    }
  }
  if (xb::port::Exists(En(cDir, "Notas.dat"))) {
    return Falla(cError, QStringLiteral("La carpeta ya tiene datos: Notas.dat"));
  }

  std::vector<std::string> aKeys;
  // Notes go first because the diary's NOTAS field needs their keys.
  if (!EscribeNotas(cDir, aTablas.back(), &aKeys, cError)) return false;
  for (const TDemoTabla& t : aTablas) {
    if (!Escribe(cDir, t, t.cAlias == "JORNEL" ? aKeys : std::vector<std::string>{}, cError)) {
      return false;
    }
  }
  if (!EscribeIni(cDir, cError)) return false;
  // The empty marker file is created only after everything else has succeeded.
  QFile oMarca(QDir(cDir).filePath(QString::fromLatin1(kDemoMarker)));
  if (!oMarca.open(QIODevice::WriteOnly)) {
    return Falla(cError, QStringLiteral("No se ha podido crear ") + oMarca.fileName());
  }
  return true;
}
