/*
 * Rebuilds the index files of the diary page's datasets, then the notes store's index, inside a
 * window that shows the current table and a progress bar. REINDEXAR walks the list, feeds each
 * rebuild the callback from Progreso, and stops at the first failure. AvisaFallo words that
 * failure from the status. For an in-use or locked table it names a window of this program holding
 * the file, or another dataset in the work areas, or else another user. Other failures get the
 * engine's message.
 */
#include "data/frm_var_reindex.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "data/busy_mark.h"
#include "data/file_dat.h"
#include "data/form_look.h"
#include "data/notes_store.h"
#include "dataset/dataset.h"
#include "dataset/work_area.h"
#include "lib/open_forms.h"
#include "lib/qk_messages.h"
#include "port/path.h"
#include "qt/layout_font.h"

namespace {

std::function<void(TFrmVarReindex*)>& RepaintHook() {
  static std::function<void(TFrmVarReindex*)> hook;
  return hook;
}

constexpr int kSteps = 1000;  // the bar's range: record counts may exceed an int

// Another dataset of this program than oPropia (the one being rebuilt, open again),
// outside any window that said so, has the file open.
bool AbiertaAqui(const std::string& cFichero, const xb::Dataset* oPropia) {
  const xb::WorkAreas& oAreas = xb::WorkAreas::Instance();
  // Work areas are numbered from 1 up to kMaxAreas inclusive.
  for (int n = 1; n <= xb::WorkAreas::kMaxAreas; ++n) {
    xb::Dataset* oDbf = oAreas.At(n);
    if (oDbf == nullptr || oDbf == oPropia || !oDbf->active()) continue;
    std::error_code ec;
    // Compares file identity rather than path text, so two spellings of one file match; an error
    // reported in ec counts as no match.
    if (std::filesystem::equivalent(oDbf->dbf()->path(), cFichero, ec)) return true;
  }
  return false;
}

// The failure's message: which table, and why, so that the user knows what to do.
void AvisaFallo(const QString& cLabel, const std::string& cFichero, const xb::Status& oStatus,
                const xb::Dataset* oPropia = nullptr) {
  QStringList aLineas{QString::fromUtf8("Error generando los índices del fichero ") + cLabel};
  // Only in-use and locked failures tell the user where the file is held; the window check comes
  // first because it can name the window's title.
  if (oStatus.IsInUse() || oStatus.IsLocked()) {
    if (QWidget* oForm = FORMCONTABLA(cFichero)) {
      aLineas << QString::fromUtf8("El fichero está abierto en la ventana \"") + oForm->windowTitle() +
                     QString::fromUtf8("\" de este programa: ciérrela y vuelva a regenerar los índices.");
    } else if (AbiertaAqui(cFichero, oPropia)) {
      aLineas << QString::fromUtf8(
          "El fichero está abierto en otra ventana de este programa: ciérrela y vuelva a "
          "regenerar los índices.");
    } else {
      aLineas << QString::fromUtf8(
          "El fichero está en uso por otro usuario: vuelva a regenerar los índices cuando "
          "nadie lo tenga abierto.");
    }
  } else if (!oStatus.ok()) {
    // The engine's own words help whoever reads a report of a failure nobody expected.
    aLineas << QStringLiteral("Detalle: ") + QString::fromStdString(oStatus.message());
  } else {
    aLineas << QString::fromUtf8("No se han podido leer el fichero o su índice.");
  }
  ERROR(aLineas);
}

// Why the notes store's index could not be rebuilt: the store is in use, or the reason
// its rebuild gave.
xb::Status MotivoNotas(const std::string& cFichero) {
  // The exclusive open is tried only for its status. The handle closes on return, and an ok status
  // leads AvisaFallo to its generic line.
  std::unique_ptr<xb::DbfTable> oTabla;
  return xb::DbfTable::Open(cFichero, xb::OpenMode::kExclusive, true, &oTabla);
}

}  // namespace

TFrmVarReindex::TFrmVarReindex(QWidget* oParent) : TFrmTrabajo(oParent) {
  CreateForm();
  FormInitialize();
}

TFrmVarReindex::~TFrmVarReindex() = default;

void TFrmVarReindex::CreateForm() {
  setWindowTitle(QString::fromUtf8("Generando índices"));
  setFont(xb::qt::LayoutFont(QStringLiteral("MS Sans Serif"), 10));
  setFixedSize(450, 110);

  oBevel1 = new QFrame(this);
  oBevel1->setGeometry(15, 15, 420, 80);
  oBevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);

  oLabel1 = NewCaption(oBevel1, QStringLiteral("Fichero:"), QRect(15, 15, 100, 18));
  oFile = NewDataLabel(oBevel1, QRect(120, 15, 285, 18));

  oProgreso = new QProgressBar(oBevel1);
  oProgreso->setGeometry(15, 40, 390, 25);
  oProgreso->setRange(0, kSteps);
  oProgreso->setValue(0);
  oProgreso->setTextVisible(false);
}

void TFrmVarReindex::FormInitialize() { CentraVentana(this); }

void TFrmVarReindex::SetRepaintHook(std::function<void(TFrmVarReindex*)> bHook) {
  RepaintHook() = std::move(bHook);
}

void TFrmVarReindex::Repintado() {
  if (RepaintHook()) RepaintHook()(this);
}

void TFrmVarReindex::MuestraFichero(const QString& cLabel) {
  oFile->setText(cLabel);
  Repinta();
}

xb::ProgressFn TFrmVarReindex::Progreso() {
  return [this](uint64_t nDone, uint64_t nTotal) {
    // Computed in 64 bits before narrowing. For example, 250 of 1000 records gives 250, and nDone
    // equal to nTotal fills the bar at kSteps.
    const int nValue = nTotal == 0 ? 0 : static_cast<int>(nDone * kSteps / nTotal);
    // Repaints only when the bar's value changes, which bounds the repaints of a large table by
    // the bar's steps rather than its records.
    if (nValue == oProgreso->value()) return;
    oProgreso->setValue(nValue);
    Repinta();
  };
}

void REINDEXAR(QWidget* oMain, const std::vector<TReindexArea>& aAreas) {
  TFrmVarReindex oForm(oMain);
  oForm.show();
  // Cleared before each error message and once more before the window closes.
  TBusyMark oBusy;
  for (const TReindexArea& oArea : aAreas) {
    const TFileDat oDat = FILEDAT(oArea.cAlias);
    oForm.MuestraFichero(oDat.cMsg);
    const bool lAbierta = oArea.oDataset != nullptr && oArea.oDataset->active();
    // A closed dataset whose table file does not exist is passed over; an open dataset is rebuilt
    // whatever the file check would say.
    if (!lAbierta && !xb::port::Exists(oDat.GetFileDat())) continue;
    // A null dataset whose file exists counts as a failure, reported with a default status.
    if (oArea.oDataset == nullptr || !oArea.oDataset->Reindex(oForm.Progreso())) {
      oBusy.Clear();
      const xb::Status oStatus =
          oArea.oDataset != nullptr ? oArea.oDataset->last_status() : xb::Status();
      AvisaFallo(oDat.cMsg, xb::port::ResolveCase(oDat.GetFileDat()), oStatus, oArea.oDataset);
      // The first failure ends the list, but the notes index below is still rebuilt.
      break;
    }
  }
  oForm.MuestraFichero(QStringLiteral("Notas"));
  const std::string cNotas = xb::port::ResolveCase("Notas.dat");
  // A failed rebuild is reported only when Notas.dat exists, so a folder without a notes store
  // raises no error.
  if (!DBTREINDEXA("Notas.dat", "Notas.ind", oForm.Progreso()) && xb::port::Exists(cNotas)) {
    oBusy.Clear();
    AvisaFallo(QStringLiteral("Notas"), cNotas, MotivoNotas(cNotas));
  }
  oBusy.Clear();
  // The window lives on the stack, so Cierra closes it and the return destroys it.
  oForm.Cierra();
}
