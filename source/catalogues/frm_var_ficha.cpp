/*
 * Provides the record-at-a-time view shared by the catalogue views. The constructor sets up the
 * client area and a live watch, CreaBarras adds the tool bar and menu, and Etiqueta, Dato and
 * Campo place labels whose texts Muestra refills from oDbfNav. Muestra also stores the change
 * stamp and bytes of the record shown, and the live watch asks CambiadoFuera whether these differ
 * before MuestraCambios rereads. Navigation commands move oDbfNav and redraw, reporting either end
 * of the file.
 */
#include "catalogues/frm_var_ficha.h"

#include <QAction>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QToolBar>
#include <filesystem>

#include "data/abre_datos.h"
#include "lib/date_input.h"
#include "lib/form_aspect.h"
#include "lib/images.h"
#include "lib/menu_hints.h"
#include "lib/open_forms.h"
#include "lib/qk_messages.h"
#include "qt/layout_font.h"
#include "qt/live_watch.h"
#include "qt/text_codec.h"

namespace {

// This is the height of every label placed by Etiqueta and Dato.
constexpr int kAltoFila = 17;

}  // namespace

QString CAMPOTXT(xb::Dataset* oDbf, const std::string& cCampo) {
  // An empty string comes back for a null or closed dataset, an unknown field, or a record too
  // short to hold the field.
  if (oDbf == nullptr || !oDbf->active()) return {};
  const int nPos = oDbf->FieldPos(cCampo);
  if (nPos < 0) return {};
  const xb::FieldDef& f = oDbf->dbf()->fields()[static_cast<size_t>(nPos)];
  if (f.type == 'D') {
    const int32_t nJdn = oDbf->FieldGet(nPos).jdn;
    // A stored day of 0 becomes a null QDate for DTOC2.
    return DTOC2(nJdn == 0 ? QDate() : QDate::fromJulianDay(nJdn));
  }
  const std::string& cRec = oDbf->RecordBytes();
  if (cRec.size() < f.offset + f.width) return {};
  QString c = xb::qt::FromAnsi(std::string_view(cRec).substr(f.offset, f.width));
  // Numbers stand right-aligned in their bytes; texts keep their leading blanks.
  if (f.type != 'C') return c.trimmed();
  while (c.endsWith(QLatin1Char(' '))) c.chop(1);
  return c;
}

TFrmVarFicha::TFrmVarFicha(QWidget* oParent, const QString& cTitulo, const TTextos& oTextos)
    : QMainWindow(oParent, VENTANAPROPIA()), oTextos_(oTextos) {
  // The window is deleted when closed.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(cTitulo);
  FORMDATOS(this, &oCdxDataSource1);
  setFont(xb::qt::LayoutFont(QStringLiteral("MS Sans Serif"), 10));
  oClient = new QWidget(this);
  oClient->setFocusPolicy(Qt::StrongFocus);
  // Enter is a command of the views (edit a technician), not a move to the next field.
  oClient->setProperty("wantsEnter", true);
  setCentralWidget(oClient);
  setFocusProxy(oClient);
  oLive = new TLiveWatch(
      this, [this] { return CambiadoFuera(); }, [this] { MuestraCambios(); });
}

TFrmVarFicha::~TFrmVarFicha() { oCdxDataSource1.CloseAll(); }

void TFrmVarFicha::SetClientSize(int nAncho, int nAlto) {
  // The tool bar's band is part of the client area; the menu bar is not.
  oClient->setFixedSize(nAncho, nAlto - oToolBar->sizeHint().height());
  adjustSize();
  setFixedSize(size());
}

std::vector<TFrmVarFicha::TBoton> TFrmVarFicha::BotonesNavegacion() {
  return {{"INICIO", oTextos_.cInicio, [this] { MnuInicio(); }},
          {"ANTERIOR", oTextos_.cAnterior, [this] { MnuAnterior(); }},
          {"SIGUIENTE", oTextos_.cSiguiente, [this] { MnuSiguiente(); }},
          {"FIN", oTextos_.cFinal, [this] { MnuFinal(); }}};
}

TFrmVarFicha::TMenu TFrmVarFicha::MenuOtra() {
  return {oTextos_.cMenuOtra, oTextos_.cMenuOtraHint, [this] { MnuOtra(); }};
}

TFrmVarFicha::TMenu TFrmVarFicha::MenuSalir() {
  return {QStringLiteral("&Salir"), QString::fromUtf8("Abandona esta opción"), [this] { close(); }};
}

void TFrmVarFicha::CreaBarras(const std::vector<TBoton>& aBotones, const std::vector<TMenu>& aMenu) {
  oToolBar = new QToolBar(this);
  oToolBar->setObjectName(QStringLiteral("oToolBar"));
  oToolBar->setMovable(false);
  oToolBar->setFloatable(false);
  oToolBar->setIconSize(QSize(24, 24));
  oToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  oToolBar->setContextMenuPolicy(Qt::PreventContextMenu);
  oToolBar->toggleViewAction()->setVisible(false);
  addToolBar(Qt::TopToolBarArea, oToolBar);
  for (const TBoton& b : aBotones) {
    // A button with no image marks a separator.
    if (b.cImagen == nullptr) {
      oToolBar->addSeparator();
      continue;
    }
    QAction* oAction = oToolBar->addAction(JIMAGE(CNFIMG(QString::fromLatin1(b.cImagen))), b.cHint);
    oAction->setToolTip(b.cHint);
    connect(oAction, &QAction::triggered, this, b.bRun);
  }
  for (const TMenu& m : aMenu) {
    QAction* oAction = menuBar()->addAction(m.cCaption);
    oAction->setStatusTip(m.cHint);
    connect(oAction, &QAction::triggered, this, m.bRun);
  }
  INSTALLMENUHINTS(menuBar());
}

QLabel* TFrmVarFicha::Etiqueta(QWidget* oBox, const QString& cTexto, int x, int y, int nAncho) {
  auto* l = new QLabel(cTexto, oBox);
  // A width of 0 or less takes the label's natural width.
  l->setGeometry(x, y, nAncho > 0 ? nAncho : l->sizeHint().width(), kAltoFila);
  return l;
}

QLabel* TFrmVarFicha::Dato(QWidget* oBox, int x, int y, int nAncho, std::function<QString()> bTexto) {
  auto* l = new QLabel(oBox);
  l->setGeometry(x, y, nAncho, kAltoFila);
  l->setProperty("dataLabel", true);
  l->setTextFormat(Qt::PlainText);
  // Each data label is kept with its text function; Muestra refills them and Textos reads them
  // back, both in creation order.
  aDatos_.push_back({l, std::move(bTexto)});
  return l;
}

QLabel* TFrmVarFicha::Campo(QWidget* oBox, int x, int y, int nAncho, const std::string& cCampo) {
  // The field is read from oDbfNav at display time, so oDbfNav may be set after the label is
  // created.
  return Dato(oBox, x, y, nAncho, [this, cCampo] { return CAMPOTXT(oDbfNav, cCampo); });
}

bool TFrmVarFicha::AbreTabla(xb::Dataset* oDbf, const std::string& cIndice) {
  oDbf->on_open = [cIndice](xb::Dataset& d) { return d.AddIndex(cIndice); };
  // On failure the caller gets false and the dataset stays closed.
  if (!ABREDATOS(oDbf)) return false;
  oDbf->GoTop();
  return true;
}

void TFrmVarFicha::Muestra() {
  const bool lActivo = oDbfNav != nullptr && oDbfNav->active();
  // An inactive dataset or end of file records stamp 0 and no bytes.
  nSelloVisto_ = lActivo ? oDbfNav->ChangeStamp() : 0;
  cVisto_ = lActivo && !oDbfNav->Eof() ? oDbfNav->RecordBytes() : std::string();
  for (const TDato& d : aDatos_) d.oLabel->setText(d.bTexto());
}

bool TFrmVarFicha::CambiadoFuera() {
  if (oDbfNav == nullptr || !oDbfNav->active()) return false;
  // A different stamp counts as a change without rereading the record.
  if (oDbfNav->ChangeStamp() != nSelloVisto_) return true;
  if (oDbfNav->Eof()) return false;
  std::string cAhora;
  // The record is reread from the file; a failed read also counts as changed, so the view
  // refreshes.
  return !oDbfNav->dbf()->ReadRecord(oDbfNav->RecNo(), &cAhora).ok() || cAhora != cVisto_;
}

void TFrmVarFicha::MuestraCambios() {
  if (oDbfNav == nullptr || !oDbfNav->active()) return;
  oDbfNav->Refresh();
  // If the record shown was deleted elsewhere, the view moves to the next one, or back one when
  // none follows.
  if (!oDbfNav->Eof() && oDbfNav->Deleted()) {
    oDbfNav->Skip(1);
    if (oDbfNav->Eof()) oDbfNav->Skip(-1);
  }
  Muestra();
}

QStringList TFrmVarFicha::Textos() const {
  QStringList a;
  for (const TDato& d : aDatos_) a << d.oLabel->text();
  return a;
}

// ------------------------------------------------------------------ navigation

void TFrmVarFicha::MnuInicio() {
  if (!oDbfNav->active()) return;
  // Seeking "!" instead of going to the top passes over blank codes, which sort before it.
  oDbfNav->Seek(std::string("!"), true);
  Muestra();
}

void TFrmVarFicha::MnuAnterior() {
  if (!oDbfNav->active()) return;
  // The position and end-of-file state are kept so the view can return there after hitting the
  // beginning.
  const uint32_t nRecno = oDbfNav->RecNo();
  const bool lEof = oDbfNav->Eof();
  // Blank codes sort first: reaching one is reaching the beginning.
  if (oDbfNav->Skip(-1) == 0 || CAMPOTXT(oDbfNav, oTextos_.cClave).trimmed().isEmpty()) {
    ERROR(QStringLiteral("Alcanzado el inicio del fichero"));
    if (lEof) {
      // From past the end, GoBottom followed by Skip(1) restores that past-the-end position.
      oDbfNav->GoBottom();
      oDbfNav->Skip(1);
    } else {
      // Otherwise the view returns to the record it left.
      oDbfNav->GoTo(nRecno);
    }
  }
  Muestra();
}

void TFrmVarFicha::MnuSiguiente() {
  if (!oDbfNav->active()) return;
  oDbfNav->Skip(1);
  if (oDbfNav->Eof()) {
    ERROR(QStringLiteral("Alcanzado el final del fichero"));
    // Stepping past the last record reports it and stays on the last one.
    oDbfNav->GoBottom();
  }
  Muestra();
}

void TFrmVarFicha::MnuFinal() {
  if (!oDbfNav->active()) return;
  oDbfNav->GoBottom();
  Muestra();
}

void TFrmVarFicha::MnuOtra() {
  if (!oDbfNav->active()) return;
  const QString cCodigo = PideCodigo();
  // A blank answer, such as from a cancelled dialog, does nothing.
  if (cCodigo.trimmed().isEmpty()) return;
  // A hard seek goes back to the record it was on when the code is not there.
  if (!oDbfNav->Seek(xb::qt::ToAnsi(cCodigo.leftJustified(2, QLatin1Char(' '), true)))) {
    ERROR(oTextos_.cInexistente);
  }
  Muestra();
}

// ------------------------------------------------------------------------ keys

void TFrmVarFicha::keyPressEvent(QKeyEvent* oEvent) {
  // The form-wide key handling gets the first chance at every key.
  if (FormKeyDown(oEvent)) {
    oEvent->accept();
    return;
  }
  switch (oEvent->key()) {
    case Qt::Key_F9: MnuOtra(); break;
    case Qt::Key_Home: MnuInicio(); break;
    case Qt::Key_PageUp: MnuAnterior(); break;
    case Qt::Key_PageDown: MnuSiguiente(); break;
    case Qt::Key_End: MnuFinal(); break;
    case Qt::Key_Escape: close(); break;
    // Other keys go to QMainWindow and are not accepted here.
    default: QMainWindow::keyPressEvent(oEvent); return;
  }
  oEvent->accept();
}

void TFrmVarFicha::showEvent(QShowEvent* oEvent) {
  QMainWindow::showEvent(oEvent);
  // The window is centred only on its first show, so later shows keep wherever it was moved.
  if (!lCentrado_) {
    lCentrado_ = true;
    CENTRAFORM(this);
  }
}
