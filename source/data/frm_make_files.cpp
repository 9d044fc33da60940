/*
 * Runs start-up table maintenance behind a small progress window. Recupera goes first: it finishes
 * upgrades that an earlier run left half done, records the affected tables in aForzar, and then
 * erases leftovers. Comprueba then handles one table at a time. It creates a missing table, or
 * merges the table's fields with the catalogue layout and rebuilds the table when they differ, and
 * it indexes the table whenever it was created or changed. CreaIndice builds an index file only
 * when the file is missing, forced or asked for by lAll. Every failure shows a message and sets
 * lCancel, and one repaint hook is shared by all instances.
 */
#include "data/frm_make_files.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <memory>
#include <utility>

#include "data/abre_datos.h"
#include "data/file_dat.h"
#include "data/form_look.h"
#include "data/index_build.h"
#include "data/table_upgrade.h"
#include "dataset/dataset.h"
#include "engine/dbf_table.h"
#include "lib/qk_messages.h"
#include "port/path.h"
#include "qt/layout_font.h"

namespace {

// Held in a function-local static so that it exists before any window does; SetRepaintHook
// replaces it for every window, present or later.
std::function<void(TFrmMakeFiles*)>& RepaintHook() {
  static std::function<void(TFrmMakeFiles*)> hook;
  return hook;
}

QString Texto(const char* cUtf8) { return QString::fromUtf8(cUtf8); }

}  // namespace

TFrmMakeFiles::TFrmMakeFiles(QWidget* oParent) : TFrmTrabajo(oParent) {
  CreateForm();
  FormInitialize();
}

TFrmMakeFiles::~TFrmMakeFiles() = default;

void TFrmMakeFiles::CreateForm() {
  setWindowTitle(Texto("Actualizando ficheros"));
  setFont(xb::qt::LayoutFont(QStringLiteral("MS Sans Serif"), 8));
  setFixedSize(450, 105);

  oBevel1 = new QFrame(this);
  oBevel1->setGeometry(15, 15, 420, 75);
  oBevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);

  oLabel1 = NewCaption(oBevel1, Texto("Fichero:"), QRect(15, 15, 90, 16));
  oFile = NewDataLabel(oBevel1, QRect(110, 15, 300, 16));
  oOrdenado = NewCaption(oBevel1, Texto("Ordenando por:"), QRect(15, 45, 90, 16));
  oProceso = NewDataLabel(oBevel1, QRect(110, 45, 300, 16));
}

void TFrmMakeFiles::FormInitialize() { CentraVentana(this); }

void TFrmMakeFiles::SetRepaintHook(std::function<void(TFrmMakeFiles*)> bHook) {
  RepaintHook() = std::move(bHook);
}

void TFrmMakeFiles::Repintado() {
  if (RepaintHook()) RepaintHook()(this);
}

void TFrmMakeFiles::Muestra() {
  CentraVentana(this);
  show();
  Repinta();
}

void TFrmMakeFiles::Recupera() {
  // Each table named under "ARRAYESTRUCTURAS" is checked against its catalogue layout, in list
  // order.
  for (const QString& cAlias : ESTRUCTURALIST("ARRAYESTRUCTURAS")) {
    const TFileDat oDat = FILEDAT(cAlias.toStdString());
    switch (maint::RecoverUpgrade(oDat.GetFileDat(), oDat.aEstruct)) {
      case maint::Recovery::kNone:
        break;
      case maint::Recovery::kFinished:
      case maint::Recovery::kRestored:
        // The index file was built for the table as it was before the upgrade.
        aForzar.insert(oDat.cAlias);
        break;
      case maint::Recovery::kFailed:
        // Its temporary copy may be the only whole one: keep every file as it is.
        ERROR(Texto("Error abriendo ") + oDat.cMsg);
        lCancel = true;
        // Returning here also skips EraseLeftovers, so the temporary files survive for the next
        // run.
        return;
    }
  }
  // Reached only when every listed table either recovered or needed nothing.
  maint::EraseLeftovers();
}

bool TFrmMakeFiles::CreaFichero(const TFileDat& oDat) {
  // Made aside and renamed, so that an interrupted run never leaves half a table.
  const std::string cTmp = maint::kMakeFileTmp;
  // Created, then reopened exclusively and synced, so the new table is on disk before the rename
  // gives it its real name. Any failing step removes the temporary file and leaves the real name
  // untouched.
  if (!xb::DbfTable::Create(cTmp, oDat.aEstruct).ok()) return false;
  {
    std::unique_ptr<xb::DbfTable> oTable;
    if (!xb::DbfTable::Open(cTmp, xb::OpenMode::kExclusive, false, &oTable).ok() ||
        !oTable->file()->Sync().ok()) {
      // The table is closed before its file is removed.
      oTable.reset();
      xb::port::RemoveFile(cTmp);
      return false;
    }
  }
  if (!xb::port::RenameFile(cTmp, oDat.GetFileDat()).ok()) {
    xb::port::RemoveFile(cTmp);
    return false;
  }
  return true;
}

void TFrmMakeFiles::Comprueba(const std::string& cAlias) {
  const TFileDat oDat = FILEDAT(cAlias);
  const std::string cFile = oDat.GetFileDat();
  oFile->setText(oDat.cMsg);
  oOrdenado->hide();
  oProceso->setText(Texto("Comprobando"));
  Repinta();

  // Starts true when Recupera completed an upgrade of this table, so its index file is rebuilt
  // even if nothing below changes.
  bool lCambiado = aForzar.count(oDat.cAlias) > 0;
  if (!xb::port::Exists(cFile)) {
    oProceso->setText(Texto("Creando fichero"));
    Repinta();
    if (!CreaFichero(oDat)) {
      ERROR(Texto("Error creando el fichero ") + oDat.cMsg);
      lCancel = true;
      return;
    }
    lCambiado = true;
  } else {
    std::vector<xb::FieldDef> aMerged;
    bool lDistinto = false;
    {
      std::unique_ptr<xb::DbfTable> oTable;
      // Opened inside a nested block so the exclusive handle is closed before RebuildTable needs
      // the file.
      const xb::Status oAbre = xb::DbfTable::Open(cFile, xb::OpenMode::kExclusive, true, &oTable);
      if (!oAbre.ok()) {
        // Another seat holds it, or it is damaged: it cannot be checked, let alone
        // upgraded or indexed.
        ErrorAbriendo(oDat, oAbre.IsCorruption());
        return;
      }
      // lDistinto tells whether the table's fields differ from the catalogue's; aMerged is the
      // layout to rebuild to.
      aMerged = maint::MergeLayout(oTable->fields(), oDat.aEstruct, &lDistinto);
    }
    if (lDistinto) {
      oProceso->setText(Texto("Actualizando el fichero"));
      Repinta();
      maint::CopyFailure oFallo;
      // The callback repaints during the copy; on a conversion failure oFallo names the field and
      // record that did not fit.
      const xb::Status oStatus =
          maint::RebuildTable(cFile, oDat.GetFileInd(), aMerged, &oFallo, [this] { Repinta(); });
      if (!oStatus.ok()) {
        QStringList aTexto = {Texto("Error actualizando el fichero ") + oDat.cMsg};
        // When no field is named, only the general line is shown.
        if (!oFallo.field.empty()) {
          aTexto << Texto("El campo %1 del registro %2 no cabe en su nuevo formato.")
                        .arg(QString::fromStdString(oFallo.field))
                        .arg(oFallo.recno)
                 << Texto("El fichero no se ha modificado.");
        }
        ERROR(aTexto);
        lCancel = true;
        return;
      }
      lCambiado = true;
    }
  }
  // With lMostrar true, a still-hidden window is shown once there is an index to build.
  if (lCambiado) Indexa(oDat, true);
}

void TFrmMakeFiles::ErrorAbriendo(const TFileDat& oDat, bool lDanado) {
  // A damaged table is named as such: "Error abriendo" would read as someone else
  // holding it, and the user would wait for nothing.
  if (lDanado) {
    ERROR(TEXTOTABLADANADA(oDat.cMsg, QString::fromStdString(oDat.cFileDat)));
  } else {
    ERROR(Texto("Error abriendo ") + oDat.cMsg);
  }
  lCancel = true;
}

void TFrmMakeFiles::CreaIndice(const std::string& cAlias, bool lAll) {
  const TFileDat oDat = FILEDAT(cAlias);
  // Farms, retired farms and technicians exist only after the first import: nothing
  // to index yet.
  if (!xb::port::Exists(oDat.GetFileDat()) || oDat.GetFileInd().empty()) return;
  const bool lForzar = aForzar.count(oDat.cAlias) > 0;
  // Without lAll, an existing index file is kept unless Recupera forced this table; a missing
  // index file is always built.
  if (xb::port::Exists(oDat.GetFileInd()) && !lAll && !lForzar) return;
  oFile->setText(oDat.cMsg);
  oProceso->clear();
  oOrdenado->hide();
  Repinta();
  Indexa(oDat, false);
}

bool TFrmMakeFiles::Indexa(const TFileDat& oDat, bool lMostrar) {
  xb::Dataset oTable(&oCdxDataSource);
  oTable.table = oDat.GetFileDat();
  oTable.alias = "MakeIndice";
  oTable.mode = xb::OpenMode::kExclusive;
  oTable.read_only = true;
  oTable.reuse_deleted = false;
  if (!oTable.Open()) {
    // The dataset's fault separates a damaged table from one that cannot be opened for another
    // reason.
    ErrorAbriendo(oDat, oTable.fault() == xb::Dataset::Fault::kTableDamaged);
    return false;
  }
  if (lMostrar && isHidden()) Muestra();
  oOrdenado->show();
  std::vector<xb::TagSpec> aTags;
  // Tags are built in aIndices order, so the callback's nTag indexes aIndices to show each tag's
  // description.
  for (const TIndiceDef& oTag : oDat.aIndices) aTags.push_back({oTag.cNombre, oTag.cExpresion});
  const xb::Status oStatus =
      maint::BuildIndexFile(oTable.dbf(), oDat.GetFileInd(), aTags, [&](size_t nTag) {
        oProceso->setText(oDat.aIndices[nTag].cDescripcion);
        Repinta();
      });
  // Closed before the result is checked, so a failed build does not leave the table held.
  oTable.Close();
  if (!oStatus.ok()) {
    ERROR(Texto("Error generando los índices del fichero ") + oDat.cMsg);
    lCancel = true;
    return false;
  }
  return true;
}
