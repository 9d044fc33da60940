#include "catalogues/frm_var_lista.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include "data/abre_datos.h"
#include "lib/app_data.h"
#include "lib/form_aspect.h"
#include "lib/qk_messages.h"
#include "qt/browse.h"
#include "qt/layout_font.h"
#include "qt/live_watch.h"

namespace {

constexpr int kMargen = 15;

bool IsEnter(const QKeyEvent* k) {
  return (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
         (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

TFrmVarLista::TFrmVarLista(QWidget* oParent, const TDef& oDef)
    : QWidget(oParent, VENTANAPROPIA(Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(oDef.cTitulo);
  FORMDATOS(this, &oCdxDataSource1);
  setFont(xb::qt::LayoutFont(QStringLiteral("MS Sans Serif"), 10));
  resize(oDef.nAncho, oDef.nAlto);

  oDbf = std::make_unique<xb::Dataset>(&oCdxDataSource1);
  oDbf->table = oDef.cTabla;
  oDbf->process = "GENERAL";
  oDbf->reuse_deleted = true;
  const std::string cIndice = oDef.cIndice;
  oDbf->on_open = [cIndice](xb::Dataset& d) { return d.AddIndex(cIndice); };

  oBrowse = new TBrowse(this);
  oBrowse->setObjectName(QStringLiteral("oBrowse"));
  oBrowse->setGeometry(kMargen, kMargen, oDef.nAncho - 2 * kMargen, oDef.nAlto - 2 * kMargen);
  oBrowse->SetHeaderHeight(18);
  oBrowse->setProperty("wantsEnter", true);  // Enter edits
  // The last column may lose a few pixels to the vertical bar rather than the list
  // scroll sideways for them.
  oBrowse->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  oBrowse->SetKeyHandler([this](QKeyEvent* k) { return BrowseKeyDown(k); });
  connect(oBrowse, &TBrowse::DoubleClicked, this, [this] { BrowseDblClick(); });

  if (oDef.lSupervisor) {
    // Nothing to see: only a click where it lies.
    oSupervisor = new QLabel(this);
    oSupervisor->setObjectName(QStringLiteral("oSupervisor"));
    oSupervisor->setGeometry(345, 0, 42, 17);
    oSupervisor->installEventFilter(this);
  }

  if (ABREDATOS(oDbf.get())) oDbf->GoTop();
}

TFrmVarLista::~TFrmVarLista() {
  oBrowse->SetDataset(nullptr);
  oCdxDataSource1.CloseAll();
}

void TFrmVarLista::FormInitialize() {
  if (oDbf->active()) oBrowse->SetDataset(oDbf.get());
  // Another seat's additions and changes show by themselves.
  oBrowse->SetLive(TLiveWatch::kDefaultInterval);
  ASPECTOFORM(this);
  if (oSupervisor != nullptr) oSupervisor->raise();
  oBrowse->setFocus();
}

void TFrmVarLista::resizeEvent(QResizeEvent* oEvent) {
  QWidget::resizeEvent(oEvent);
  // The grid keeps its margins on every side as the window grows.
  oBrowse->setGeometry(kMargen, kMargen, width() - 2 * kMargen, height() - 2 * kMargen);
}

void TFrmVarLista::showEvent(QShowEvent* oEvent) {
  QWidget::showEvent(oEvent);
  if (!lCentrado_) {
    lCentrado_ = true;
    CENTRAFORM(this);
  }
}

bool TFrmVarLista::eventFilter(QObject* oWatched, QEvent* oEvent) {
  if (oWatched == oSupervisor && oEvent->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(oEvent)->button() == Qt::LeftButton) {
    SupervisorClick();
    return true;
  }
  return QWidget::eventFilter(oWatched, oEvent);
}

void TFrmVarLista::SupervisorClick() { AppData().lSupervisor = !AppData().lSupervisor; }

bool TFrmVarLista::BrowseKeyDown(QKeyEvent* oEvent) {
  if (oEvent->key() == Qt::Key_Escape) {
    close();
    return true;
  }
  if (oEvent->modifiers() & ~Qt::KeypadModifier) return false;
  if (oEvent->key() == Qt::Key_Insert) {
    if (Permite(kAlta)) MnuAltaEditar(true);
  } else if (oEvent->key() == Qt::Key_Delete) {
    if (Permite(kBorrar)) MnuBorrar();
  } else if (IsEnter(oEvent)) {
    if (Permite(kEditar)) MnuAltaEditar(false);
  } else {
    return false;
  }
  return true;
}

void TFrmVarLista::BrowseDblClick() {
  if (Permite(kDobleClick)) MnuAltaEditar(false);
}

void TFrmVarLista::MnuAltaEditar(bool lAlta) {
  if (!oDbf->active()) return;
  // Nothing under the cursor to change.
  if (!lAlta && oDbf->Eof()) return;
  Editor(lAlta);
  // The record written (or the one the cursor was on) shows within the first screen
  // when it is there, below the records before it; further down it is the top row.
  const bool lEof = oDbf->Eof();
  const uint32_t nRecno = oDbf->RecNo();
  oDbf->GoTop();
  oBrowse->RefreshAll();
  oBrowse->Rows();  // the first screen laid out now, for Sync to find the record on it
  if (!lEof) {
    oDbf->GoTo(nRecno);
    oBrowse->Sync();
  }
  activateWindow();
  oBrowse->setFocus();
}

void TFrmVarLista::MnuBorrar() {
  if (!oDbf->active() || oDbf->Eof()) return;
  if (!MSGBORRAR(PreguntaBorrar())) return;
  // A deletion the lock refused has been reported; the grid shows what is there.
  oDbf->Delete();
  if (oDbf->Eof()) oDbf->GoBottom();
  oBrowse->RefreshAll();
}
