#include "data/abre_datos.h"

#include <memory>

#include "data/busy_mark.h"
#include "data/file_dat.h"
#include "data/frm_make_files.h"
#include "data/frm_var_reindex.h"
#include "data/notes_store.h"
#include "dataset/dataset.h"
#include "dataset/lock_policy.h"
#include "dataset/reduse.h"
#include "engine/dbf_table.h"
#include "lib/qk_messages.h"
#include "port/path.h"

namespace {

using Fault = xb::Dataset::Fault;

QString BaseName(const std::string& cFile) {
  return QString::fromStdString(xb::port::BaseName(xb::port::NativePath(cFile)));
}

// The catalogue's entry for a table file (any case, any folder); an empty alias when the
// catalogue does not hold it.
TFileDat Descriptor(const std::string& cTabla) {
  const std::string cBuscada = xb::port::UpperAscii(BaseName(cTabla).toStdString());
  for (const QString& cAlias : ESTRUCTURALIST("ARRAYINDICES")) {
    TFileDat oDat = FILEDAT(cAlias.toStdString());
    if (oDat.GetFileDat() == cBuscada) return oDat;
  }
  return {};
}

QString Label(const TFileDat& oDat, const xb::Dataset& oDbf) {
  return oDat.cMsg.isEmpty() ? BaseName(oDbf.table) : oDat.cMsg;
}

QString Fichero(const TFileDat& oDat, const xb::Dataset& oDbf) {
  return oDat.cFileDat.empty() ? BaseName(oDbf.table) : QString::fromStdString(oDat.cFileDat);
}

// The first lines about an index file that cannot be used.
QStringList TextoIndice(const xb::Dataset& oDbf, const QString& cLabel) {
  const QString cIndice = BaseName(oDbf.fault_file());
  QStringList aLineas;
  if (oDbf.fault() == Fault::kIndexMissing) {
    aLineas << QString::fromUtf8("No se encuentra el índice %1 del fichero %2.").arg(cIndice, cLabel);
  } else {
    aLineas << QString::fromUtf8("El índice %1 del fichero %2 está dañado.").arg(cIndice, cLabel);
  }
  aLineas << QString::fromUtf8("Sin él no se pueden consultar ni modificar los datos del fichero.");
  return aLineas;
}

// Whether the catalogue builds the index file at fault, so that it can be built again.
bool Regenerable(const xb::Dataset& oDbf, const TFileDat& oDat) {
  return !oDat.cAlias.empty() && !oDat.aIndices.empty() &&
         xb::port::UpperAscii(BaseName(oDbf.fault_file()).toStdString()) == oDat.GetFileInd();
}

// Whether the table can be had for exclusive use, as a rebuild needs: nobody else, and no
// other window of this program, has it open.
bool Libre(const std::string& cTabla) {
  std::unique_ptr<xb::DbfTable> oTable;
  return !xb::DbfTable::Open(xb::port::ResolveCase(cTabla), xb::OpenMode::kExclusive, true, &oTable)
              .IsInUse();
}

// The lines for an index nobody can rebuild now: others have its table open.
QStringList TextoOcupado(QStringList aTexto, const std::string& cTabla) {
  return aTexto << QString::fromUtf8(xb::ReduseMessage(cTabla, true).c_str()).split('\n')
                << QString::fromUtf8("Vuelva a intentarlo cuando nadie más lo tenga abierto.");
}

const char* const kNotas = "Notas.dat";
const char* const kNotasIndice = "Notas.ind";
const QString kNotasLabel = QStringLiteral("Notas");

// Why the notes store did not open, from its dataset; `cRemedio` ends the lines about
// its index.
QStringList TextoNotas(const xb::Dataset& oDbf, const QString& cRemedio) {
  switch (oDbf.fault()) {
    case Fault::kTableDamaged:
      return TEXTOTABLADANADA(kNotasLabel, BaseName(oDbf.table));
    case Fault::kIndexDamaged:
    case Fault::kIndexMissing:
      return cRemedio.isEmpty() ? TextoIndice(oDbf, kNotasLabel)
                                : TextoIndice(oDbf, kNotasLabel) << cRemedio;
    case Fault::kNone:
    case Fault::kOther:
      break;
  }
  if (oDbf.last_status().IsInUse()) {
    return QString::fromUtf8(xb::ReduseMessage(BaseName(oDbf.table).toStdString(), false).c_str())
        .split('\n');
  }
  return {QStringLiteral("No se puede abrir el fichero de notas")};
}

// Tells the user why the notes store did not open, as ABREDATOS tells it of a table.
void DiceFalloNotas(const xb::Dataset& oDbf) {
  if (oDbf.last_status().IsInUse()) {
    xb::ReportDataEvent(xb::DataEvent::kFileInUse, oDbf.table, oDbf.last_status());
  } else {
    ERROR(TextoNotas(oDbf, {}));
  }
}

// Builds the index file again from the catalogue, as "/I" does; false when it could not
// (the user has been told why).
bool Regenera(const TFileDat& oDat) {
  TFrmMakeFiles oForm;
  oForm.Muestra();
  TBusyMark oBusy;
  oForm.CreaIndice(oDat.cAlias, true);
  oBusy.Clear();
  oForm.Cierra();
  return !oForm.lCancel;
}

}  // namespace

QStringList TEXTOTABLADANADA(const QString& cLabel, const QString& cFichero) {
  return {QString::fromUtf8("El fichero %1 (%2) está dañado y no se puede abrir.").arg(cLabel, cFichero),
          QString::fromUtf8("No se ha modificado: consérvelo tal como está y avise a quien "
                            "mantiene el programa.")};
}

QStringList FALLOAPERTURA(const xb::Dataset& oDbf) {
  const TFileDat oDat = Descriptor(oDbf.table);
  switch (oDbf.fault()) {
    case Fault::kTableDamaged:
      return TEXTOTABLADANADA(Label(oDat, oDbf), Fichero(oDat, oDbf));
    case Fault::kIndexDamaged:
    case Fault::kIndexMissing:
      return TextoIndice(oDbf, Label(oDat, oDbf))
             << QString::fromUtf8("Regenérelo arrancando el programa con /I.");
    case Fault::kNone:
    case Fault::kOther:
      break;
  }
  return {QStringLiteral("Error abriendo ") + QString::fromStdString(oDbf.table)};
}

bool ABREDATOS(xb::Dataset* oDbf, const QString& cNombre) {
  if (oDbf->Open()) return true;
  const TFileDat oDat = Descriptor(oDbf->table);
  switch (oDbf->fault()) {
    case Fault::kTableDamaged:
      ERROR(TEXTOTABLADANADA(Label(oDat, *oDbf), Fichero(oDat, *oDbf)));
      return false;
    case Fault::kIndexDamaged:
    case Fault::kIndexMissing:
      if (!Regenerable(*oDbf, oDat)) {
        ERROR(FALLOAPERTURA(*oDbf));
        return false;
      }
      if (!Libre(oDat.GetFileDat())) {
        // Offering what cannot be done would end in a bare "Error abriendo".
        ERROR(TextoOcupado(TextoIndice(*oDbf, Label(oDat, *oDbf)), oDat.GetFileDat()));
        return false;
      }
      if (!MSGSINO(TextoIndice(*oDbf, Label(oDat, *oDbf))
                   << QString::fromUtf8("¿Desea regenerarlo ahora?"))) {
        return false;
      }
      if (!Regenera(oDat)) return false;
      if (oDbf->Open()) return true;
      break;
    case Fault::kNone:
    case Fault::kOther:
      break;
  }
  if (oDbf->last_status().IsInUse()) {
    xb::ReportDataEvent(xb::DataEvent::kFileInUse, oDbf->table, oDbf->last_status());
  } else {
    ERROR(QStringLiteral("Error abriendo ") +
          (cNombre.isEmpty() ? QString::fromStdString(oDbf->table) : cNombre));
  }
  return false;
}

std::unique_ptr<TDbt> ABRENOTAS() {
  auto oDbt = TDbt::Abre(kNotas, kNotasIndice);
  if (!oDbt->lError) return oDbt;
  const xb::Dataset& oDbf = oDbt->oDataSet;
  if (oDbf.fault() != Fault::kIndexDamaged && oDbf.fault() != Fault::kIndexMissing) {
    DiceFalloNotas(oDbf);
    return nullptr;
  }
  const QStringList aTexto = TextoIndice(oDbf, kNotasLabel);
  const std::string cTabla = oDbf.table;
  oDbt->Close();
  if (!Libre(cTabla)) {
    ERROR(TextoOcupado(aTexto, cTabla));
    return nullptr;
  }
  if (!MSGSINO(QStringList(aTexto) << QString::fromUtf8("¿Desea regenerarlo ahora?"))) return nullptr;
  // The window "Regenerar indices" shows for the notes.
  TFrmVarReindex oForm;
  oForm.show();
  oForm.MuestraFichero(kNotasLabel);
  TBusyMark oBusy;
  const bool lHecho = DBTREINDEXA(kNotas, kNotasIndice, oForm.Progreso());
  oBusy.Clear();
  oForm.Cierra();
  if (!lHecho) {
    ERROR(QString::fromUtf8("Error generando los índices del fichero ") + kNotasLabel);
    return nullptr;
  }
  oDbt = TDbt::Abre(kNotas, kNotasIndice);
  if (oDbt->lError) {
    DiceFalloNotas(oDbt->oDataSet);
    return nullptr;
  }
  return oDbt;
}

QStringList FALLONOTAS() {
  auto oDbt = TDbt::Abre(kNotas, kNotasIndice);
  if (!oDbt->lError) return {};
  return TextoNotas(oDbt->oDataSet,
                    QString::fromUtf8("Regenérelo con \"Regenerar indices\" del menú Varios, o "
                                      "abriendo las notas de una entrada."));
}
