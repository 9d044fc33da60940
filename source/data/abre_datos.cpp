#include "data/abre_datos.h"

#include <memory>

#include "data/busy_mark.h"
#include "data/file_dat.h"
#include "data/frm_make_files.h"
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
QStringList TextoIndice(const xb::Dataset& oDbf, const TFileDat& oDat) {
  const QString cIndice = BaseName(oDbf.fault_file());
  const QString cLabel = Label(oDat, oDbf);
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
bool Libre(const TFileDat& oDat) {
  std::unique_ptr<xb::DbfTable> oTable;
  return !xb::DbfTable::Open(xb::port::ResolveCase(oDat.GetFileDat()), xb::OpenMode::kExclusive,
                             true, &oTable)
              .IsInUse();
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
      return TextoIndice(oDbf, oDat)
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
      if (!Libre(oDat)) {
        // Offering what cannot be done would end in a bare "Error abriendo".
        ERROR(TextoIndice(*oDbf, oDat)
              << QString::fromUtf8(xb::ReduseMessage(oDat.GetFileDat(), true).c_str()).split('\n')
              << QString::fromUtf8("Vuelva a intentarlo cuando nadie más lo tenga abierto."));
        return false;
      }
      if (!MSGSINO(TextoIndice(*oDbf, oDat) << QString::fromUtf8("¿Desea regenerarlo ahora?"))) {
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
