/*
 * A print preview for a TPrnDocumento. TPreviewPage is a scroll area holding a page-sized canvas
 * that PRNPINTAPAGINA paints; it tracks the current page and a zoom percentage or fit mode, and
 * turns keys and Ctrl+wheel into signals. XPreviewControl builds the toolbar, page counter, zoom
 * list and exit button around that view. It handles those signals and the keys caught by its event
 * filter, and it prints through the program's printer or a dialog-chosen one, or writes a PDF.
 * TFrmPreview hosts the control in a maximised dialog, and the range, print and save dialogs arm
 * show hooks inside exec so that tests can answer them.
 */
#include "lib/frm_preview.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>
#include <memory>
#include <tuple>

#include "lib/images.h"
#include "lib/prn_canvas.h"
#include "lib/qk_messages.h"
#include "lib/qk_printer.h"
#include "lib/show_hook.h"
#include "lib/traducciones.h"
#include "qt/layout_font.h"

namespace {

// Combo items are numbered from 1, so item n is kZoomItems[n - 1]. Items 1 to 7 are percentages
// from largest to smallest, and items 8 to 10 are the three fit modes.
const char* const kZoomItems[] = {"500", "200", "150", "100", "50", "25", "10",
                                  "Ancho de página", "Largo de página", "Toda la página"};
constexpr int kItemsZoom = 7;
constexpr int kItemAncho = 8, kItemLargo = 9, kItemToda = 10;
constexpr int kBordeVista = 10;  // pixels of grey around the page

// Ends the busy cursor however printing ends.
struct TOcupado {
  // The busy cursor is pushed here and popped in the destructor, so an early exit from the guarded
  // block still restores it.
  TOcupado() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TOcupado() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

// ---------------------------------------------------------------------------------
// Page view

class TPreviewPage::TLienzo : public QWidget {
 public:
  // Both are held by reference: the canvas always paints the owner's current document and page,
  // and they must outlive it.
  TLienzo(const TPrnDocumento& oDoc, const int& nPagina, QWidget* oParent)
      : QWidget(oParent), oDoc_(oDoc), nPagina_(nPagina) {
    // Opaque painting is allowed because paintEvent fills every pixel white before drawing.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter oPainter(this);
    oPainter.fillRect(rect(), Qt::white);
    oPainter.setRenderHint(QPainter::TextAntialiasing);
    oPainter.setRenderHint(QPainter::Antialiasing);
    // The page is scaled to the canvas's whole rectangle, so the canvas size that Aplica sets is
    // the zoom.
    PRNPINTAPAGINA(oPainter, oDoc_, nPagina_, QRectF(rect()));
  }

 private:
  const TPrnDocumento& oDoc_;
  const int& nPagina_;
};

TPreviewPage::TPreviewPage(const TPrnDocumento& oDoc, QWidget* oParent)
    : QScrollArea(oParent), oDoc_(oDoc) {
  // The canvas gets a reference to nPagina_, so SetPagina only needs to repaint for the new page
  // to show.
  oLienzo_ = new TLienzo(oDoc_, nPagina_, this);
  setWidget(oLienzo_);
  setAlignment(Qt::AlignCenter);
  setBackgroundRole(QPalette::Dark);
  setFocusPolicy(Qt::StrongFocus);
  Aplica();
}

void TPreviewPage::SetPagina(int nPagina) {
  // Out-of-range pages are ignored, and the current one stays shown.
  if (nPagina < 1 || nPagina > oDoc_.Paginas()) return;
  nPagina_ = nPagina;
  oLienzo_->update();
}

void TPreviewPage::SetZoom(double nPorCiento) {
  nAjuste_ = Ajuste::kNinguno;
  // An explicit percentage ends any fit mode. It is clamped to 1..1000, so 0 becomes 1 and 2000
  // becomes 1000.
  nZoom_ = qBound(1.0, nPorCiento, 1000.0);
  Aplica();
}

void TPreviewPage::SetAjuste(Ajuste nAjuste) {
  nAjuste_ = nAjuste;
  Aplica();
}

QSize TPreviewPage::TamanoPagina() const { return oLienzo_->size(); }

// The page's size on the screen at 100 percent: its real size.
void TPreviewPage::Aplica() {
  // At 100 percent the page has its real size. The paper size is divided by 10 before it is
  // multiplied by pixels per millimetre: at 96 dpi (3.78 px/mm), a width of 2100 gives 210 × 3.78
  // ≈ 794 pixels.
  const double nPxMm = logicalDpiX() / 25.4;
  const double w100 = oDoc_.oPapel.width() / 10 * nPxMm;
  const double h100 = oDoc_.oPapel.height() / 10 * nPxMm;
  // Fitting needs a non-zero paper size. Otherwise the zoom is left as it was and only the canvas
  // size is recomputed.
  if (nAjuste_ != Ajuste::kNinguno && w100 > 0 && h100 > 0) {
    const QSize oVista = maximumViewportSize();
    // Example: a 700-pixel-wide view leaves 680 after the grey border, and 100 × 680 / 794 ≈ 85.6
    // percent for the whole width.
    const double nAncho = 100.0 * qMax(1, oVista.width() - 2 * kBordeVista) / w100;
    const double nLargo = 100.0 * qMax(1, oVista.height() - 2 * kBordeVista) / h100;
    const double nScroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    switch (nAjuste_) {
      case Ajuste::kAncho:
        // Fitted to the width the page is taller than the view: leave room for the bar.
        nZoom_ = 100.0 * qMax(1.0, oVista.width() - 2 * kBordeVista - nScroll) / w100;
        break;
      case Ajuste::kLargo:
        nZoom_ = 100.0 * qMax(1.0, oVista.height() - 2 * kBordeVista - nScroll) / h100;
        break;
      // The whole page fits when the smaller of the two ratios is used. No bar room is kept here
      // because the page then fits both ways.
      case Ajuste::kToda: nZoom_ = qMin(nAncho, nLargo); break;
      case Ajuste::kNinguno: break;
    }
  }
  // Each side is rounded and kept at least 1 pixel, so a tiny zoom never gives an empty canvas.
  oLienzo_->resize(qMax(1, static_cast<int>(std::lround(w100 * nZoom_ / 100))),
                   qMax(1, static_cast<int>(std::lround(h100 * nZoom_ / 100))));
  oLienzo_->update();
}

void TPreviewPage::keyPressEvent(QKeyEvent* oEvento) {
  switch (oEvento->key()) {
    // Navigation and zoom keys only emit signals; the control decides what they do and bounds the
    // page.
    case Qt::Key_PageUp: emit Anterior(); return;
    case Qt::Key_PageDown: emit Siguiente(); return;
    case Qt::Key_Home: emit Primera(); return;
    case Qt::Key_End: emit Ultima(); return;
    case Qt::Key_Plus:
    case Qt::Key_Equal: emit PideZoomIn(); return;
    case Qt::Key_Minus: emit PideZoomOut(); return;
    default: break;
  }
  QScrollArea::keyPressEvent(oEvento);
}

void TPreviewPage::resizeEvent(QResizeEvent* oEvento) {
  QScrollArea::resizeEvent(oEvento);
  // In a fit mode a new view size means a new zoom.
  if (nAjuste_ != Ajuste::kNinguno) Aplica();
}

void TPreviewPage::wheelEvent(QWheelEvent* oEvento) {
  // Ctrl+wheel zooms one list step per event and never scrolls. A plain wheel scrolls as usual.
  if (oEvento->modifiers() & Qt::ControlModifier) {
    if (oEvento->angleDelta().y() > 0) emit PideZoomIn();
    if (oEvento->angleDelta().y() < 0) emit PideZoomOut();
    return;
  }
  QScrollArea::wheelEvent(oEvento);
}

// ---------------------------------------------------------------------------------
// Preview control

XPreviewControl::XPreviewControl(const TPrnDocumento& oDoc, QWidget* oParent)
    : QWidget(oParent), oDoc_(oDoc) {
  // 1. The printing menu.
  oPrnMenu = new QMenu(this);
  // The menu entries map to Print's argument: none prints all pages, a page number prints that
  // page, 0 asks for a range, and -1 opens the printer dialog.
  connect(oPrnMenu->addAction(QStringLiteral("&Todo")), &QAction::triggered, this,
          [this] { Print(); });
  connect(oPrnMenu->addAction(QStringLiteral("&Pagina actual")), &QAction::triggered, this,
          [this] { Print(nPage()); });
  connect(oPrnMenu->addAction(QStringLiteral("&Selección")), &QAction::triggered, this,
          [this] { Print(0); });
  oPrnMenu->addSeparator();
  connect(oPrnMenu->addAction(QStringLiteral("Seleccionar impresora")), &QAction::triggered,
          this, [this] { Print(-1); });

  // 2. Navigation and printing.
  oToolBar = new QToolBar(this);
  oToolBar->setIconSize(QSize(24, 24));
  const auto Boton = [this](const char* cImagen, const char* cTip) {
    QAction* oAcc = oToolBar->addAction(JIMAGE(CNFIMG(QLatin1String(cImagen))), QString());
    oAcc->setToolTip(QString::fromUtf8(cTip));
    return oAcc;
  };
  oToolBar->addSeparator();
  oAccInicio = Boton("Inicio", "Primera página");
  oAccAnterior = Boton("Anterior", "Página anterior");
  oAccSiguiente = Boton("Siguiente", "Página siguiente");
  oAccFin = Boton("Fin", "Última página");
  oToolBar->addSeparator();
  oAccPrint = Boton("Print", "Imprimir");
  oAccPrint->setMenu(oPrnMenu);
  if (auto* oBoton = qobject_cast<QToolButton*>(oToolBar->widgetForAction(oAccPrint))) {
    // The button's face prints every page, and its arrow opens the menu.
    oBoton->setPopupMode(QToolButton::MenuButtonPopup);
  }
  oToolBar->addSeparator();
  oAccPdf = oToolBar->addAction(JIMAGE(CNFIMG(QStringLiteral("Pdf"))), QStringLiteral("PDF..."));
  oAccPdf->setToolTip(QStringLiteral("Guardar como PDF (P)"));
  if (auto* oBoton = qobject_cast<QToolButton*>(oToolBar->widgetForAction(oAccPdf))) {
    oBoton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  }
  oToolBar->addSeparator();
  connect(oAccInicio, &QAction::triggered, this, [this] { SetPage(1); });
  connect(oAccAnterior, &QAction::triggered, this, [this] { SetPage(nPage() - 1); });
  connect(oAccSiguiente, &QAction::triggered, this, [this] { SetPage(nPage() + 1); });
  connect(oAccFin, &QAction::triggered, this, [this] { SetPage(oDoc_.Paginas()); });
  connect(oAccPrint, &QAction::triggered, this, [this] { Print(); });
  connect(oAccPdf, &QAction::triggered, this, &XPreviewControl::GuardaPdf);

  // 3. The page view.
  oPreviewPage = new TPreviewPage(oDoc_, this);
  connect(oPreviewPage, &TPreviewPage::Primera, oAccInicio, &QAction::trigger);
  connect(oPreviewPage, &TPreviewPage::Anterior, this, [this] { SetPage(nPage() - 1); });
  connect(oPreviewPage, &TPreviewPage::Siguiente, this, [this] { SetPage(nPage() + 1); });
  connect(oPreviewPage, &TPreviewPage::Ultima, oAccFin, &QAction::trigger);
  connect(oPreviewPage, &TPreviewPage::PideZoomIn, this, [this] { ZoomIn(); });
  connect(oPreviewPage, &TPreviewPage::PideZoomOut, this, [this] { ZoomOut(); });
  // The control filters the view's keys so that its own single-letter keys (A, L, T, P, Escape)
  // work while the view has the focus.
  oPreviewPage->installEventFilter(this);

  // 4.-6. The bands: navigation with the page counter, the zoom list, Salir.
  oRebar = new QWidget(this);
  oRebar->setFixedHeight(34);
  auto* oBandas = new QHBoxLayout(oRebar);
  oBandas->setContentsMargins(4, 0, 4, 0);
  oRebarBand = new QLabel(oRebar);
  oBandas->addWidget(oRebarBand);
  oBandas->addWidget(oToolBar);
  oCombo = new QComboBox(oRebar);
  oCombo->setFixedWidth(140);
  for (const char* cItem : kZoomItems) oCombo->addItem(QString::fromUtf8(cItem));
  auto* oZoom = new QLabel(QStringLiteral("Zoom:"), oRebar);
  oZoom->setBuddy(oCombo);
  oBandas->addWidget(oZoom);
  oBandas->addWidget(oCombo);
  oToolBarSalir = new QToolBar(oRebar);
  oToolBarSalir->setIconSize(QSize(24, 24));
  oToolBarSalir->addSeparator();
  oAccSalir = oToolBarSalir->addAction(JIMAGE(CNFIMG(QStringLiteral("Salir"))), QString());
  oAccSalir->setToolTip(QStringLiteral("Salir"));
  connect(oAccSalir, &QAction::triggered, this, [this] { window()->close(); });
  oBandas->addWidget(oToolBarSalir);
  oBandas->addStretch(1);

  auto* oCaja = new QVBoxLayout(this);
  oCaja->setContentsMargins(0, 0, 0, 0);
  oCaja->setSpacing(0);
  oCaja->addWidget(oRebar);
  oCaja->addWidget(oPreviewPage, 1);

  // The item whose text equals the view's rounded starting zoom is selected before the signal is
  // connected, so this selection does not re-apply the zoom.
  const int nItem = oCombo->findText(QString::number(std::lround(oPreviewPage->Zoom())));
  if (nItem >= 0) oCombo->setCurrentIndex(nItem);
  // The combo's index is 0-based, and SetZoom takes the 1-based item number.
  connect(oCombo, &QComboBox::currentIndexChanged, this, [this](int i) { SetZoom(i + 1); });
  oPreviewPage->setFocus();
  UpdateBar();
}

int XPreviewControl::ZoomItem(int nItem) {
  // Example: item 4 reads "100" and gives 100. Fit items and out-of-range numbers give 0.
  return nItem >= 1 && nItem <= kItemsZoom ? QByteArray(kZoomItems[nItem - 1]).toInt() : 0;
}

int XPreviewControl::nPage() const { return oPreviewPage->Pagina(); }

int XPreviewControl::ItemActual() const { return oCombo->currentIndex() + 1; }

// The counter and the first/previous and next/last actions follow the current page. A one-page
// document disables all four.
void XPreviewControl::UpdateBar() {
  const int n = nPage(), nTotal = oDoc_.Paginas();
  oRebarBand->setText(QStringLiteral("Página %1 de %2").arg(n).arg(nTotal));
  oAccInicio->setEnabled(n > 1);
  oAccAnterior->setEnabled(n > 1);
  oAccSiguiente->setEnabled(n < nTotal);
  oAccFin->setEnabled(n < nTotal);
}

void XPreviewControl::SetZoom(int nItem) {
  // Fit items set a mode on the view; percentage items set a fixed zoom; any other number only
  // returns the focus.
  if (nItem == kItemAncho) {
    oPreviewPage->SetAjuste(TPreviewPage::Ajuste::kAncho);
  } else if (nItem == kItemLargo) {
    oPreviewPage->SetAjuste(TPreviewPage::Ajuste::kLargo);
  } else if (nItem == kItemToda) {
    oPreviewPage->SetAjuste(TPreviewPage::Ajuste::kToda);
  } else if (nItem >= 1 && nItem <= kItemsZoom) {
    oPreviewPage->SetZoom(ZoomItem(nItem));
  }
  // The focus goes back to the view so that its keys keep working after the combo is used.
  oPreviewPage->setFocus();
}

int XPreviewControl::ZoomIn() {
  int nItem = ItemActual();
  // A percentage item steps to the next larger one in the list. From a fit mode or from 500, the
  // search starts at 10 and climbs to the first item above the current zoom. Example: a fitted
  // zoom of 73 passes 10, 25 and 50 and stops at 100. From 500 it stays at 500.
  if (nItem >= 2 && nItem <= kItemsZoom) {
    --nItem;
  } else {
    const double nZoom = oPreviewPage->Zoom();
    nItem = kItemsZoom;
    while (nItem > 1 && ZoomItem(nItem) <= nZoom) --nItem;
  }
  oCombo->setCurrentIndex(nItem - 1);
  return ZoomItem(nItem);
}

int XPreviewControl::ZoomOut() {
  int nItem = ItemActual();
  // A percentage item steps to the next smaller one. Otherwise the search starts at 500 and goes
  // down to the first item below the current zoom. Example: 73 passes 500, 200, 150 and 100 and
  // gets 50. The list stops at 10.
  if (nItem >= 1 && nItem < kItemsZoom) {
    ++nItem;
  } else {
    const double nZoom = oPreviewPage->Zoom();
    nItem = 1;
    while (nItem < kItemsZoom && ZoomItem(nItem) >= nZoom) ++nItem;
  }
  // Changing the combo index applies the zoom through the currentIndexChanged connection.
  oCombo->setCurrentIndex(nItem - 1);
  return ZoomItem(nItem);
}

void XPreviewControl::SetPage(int nPagina) {
  // Out-of-range requests, such as previous on page 1, do nothing.
  if (nPagina < 1 || nPagina > oDoc_.Paginas()) return;
  oPreviewPage->SetPagina(nPagina);
  UpdateBar();
}

void XPreviewControl::Print(std::optional<int> nEleccion) {
  // The printer dialog works on a device of its own, released once it has printed: the
  // printer, paper or file chosen there serve this print only, so that every later
  // print (the print button too) goes to the program's printer as before, and no file
  // chosen once is written again without a word.
  std::unique_ptr<QPrinter> oPropia;
  // By default the program's own printer is used, for all pages.
  QPrinter* oPrinter = &PRNPRINTER();
  int nDesde = 1, nHasta = oDoc_.Paginas();
  // A positive choice prints that one page. 0 prints the range asked for by GetRange, and a
  // cancelled range prints nothing. A negative choice goes through the printer dialog.
  if (nEleccion && *nEleccion > 0) {
    nDesde = nHasta = *nEleccion;
  } else if (nEleccion && *nEleccion == 0) {
    const auto oRango = GetRange();
    if (!oRango) return;
    std::tie(nDesde, nHasta) = *oRango;
  } else if (nEleccion) {
    CARGATRADUCCIONES();
    oPropia = PRNPROPIA();
    oPrinter = oPropia.get();
    oPrinter->setDocName(oDoc_.cTitulo);
    // Where the dialog can only write a PDF file (no printer installed), the file is
    // proposed where the session's other files go, named after the document; Qt's
    // dialog asks before it replaces one.
    if (oPrinter->outputFormat() == QPrinter::PdfFormat && oPrinter->outputFileName().isEmpty()) {
      oPrinter->setOutputFileName(QDir(TFrmGuardaComo::CarpetaInicial()).filePath(NombrePdf()));
    }
    TFrmPrintDialog oDialogo(oPrinter, this);
    // Selection printing is turned off and page ranges are offered, bounded to the document's
    // pages.
    oDialogo.setOption(QAbstractPrintDialog::PrintSelection, false);
    oDialogo.setOption(QAbstractPrintDialog::PrintPageRange, true);
    oDialogo.setMinMax(1, oDoc_.Paginas());
    oDialogo.setFromTo(1, oDoc_.Paginas());
    if (oDialogo.exec() != QDialog::Accepted) return;
    // With All pages chosen, the range stays at 1 to the last page.
    if (oDialogo.printRange() == QAbstractPrintDialog::PageRange) {
      nDesde = oDialogo.fromPage();
      nHasta = oDialogo.toPage();
    } else if (oDialogo.printRange() == QAbstractPrintDialog::CurrentPage) {
      nDesde = nHasta = nPage();
    }
  }
  QString cError;
  bool lOk;
  {
    TOcupado oOcupado;
    lOk = PRNIMPRIME(oDoc_, *oPrinter, nDesde, nHasta, &cError);
  }
  if (!lOk) ERROR(cError);
}

std::optional<std::pair<int, int>> XPreviewControl::GetRange() {
  // The range dialog already refuses a first page after the last one, so an accepted pair is
  // ordered.
  TFrmLeeRango oDialogo(oDoc_.Paginas(), this);
  if (oDialogo.exec() != QDialog::Accepted) return std::nullopt;
  return std::make_pair(oDialogo.oDesde->value(), oDialogo.oHasta->value());
}

QString XPreviewControl::NombrePdf() const {
  QString cNombre = oDoc_.cTitulo.trimmed();
  // Characters that are not allowed in file names become underscores: "Ventas: 2/3" becomes
  // "Ventas_ 2_3.pdf". A blank title gives "Documento.pdf".
  cNombre.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("_"));
  if (cNombre.isEmpty()) cNombre = QStringLiteral("Documento");
  return cNombre + QStringLiteral(".pdf");
}

void XPreviewControl::GuardaPdf() {
  CARGATRADUCCIONES();
  TFrmGuardaPdf oDialogo(NombrePdf(), this);
  if (oDialogo.exec() != QDialog::Accepted || oDialogo.selectedFiles().isEmpty()) return;
  QString cFichero = oDialogo.selectedFiles().constFirst();
  // The extension is added when it is missing, in any letter case, so "informe" is written as
  // "informe.pdf".
  if (!cFichero.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) cFichero += ".pdf";
  QString cError;
  bool lOk;
  {
    TOcupado oOcupado;
    lOk = PRNPDF(oDoc_, cFichero, &cError);
  }
  if (!lOk) ERROR(cError);
}

int XPreviewControl::WMKeyDown(int nKey, Qt::KeyboardModifiers nFlags) {
  // Returns 0 when the key was handled and 1 otherwise. Keys with Ctrl or Alt are never handled
  // here, so access keys and shortcuts pass on.
  if (nFlags & (Qt::ControlModifier | Qt::AltModifier)) return 1;
  switch (nKey) {
    case Qt::Key_Escape: window()->close(); return 0;
    // SetZoom is also called directly: if the item is already selected, the combo emits no change
    // and the fit would not be re-applied.
    case Qt::Key_A: oCombo->setCurrentIndex(kItemAncho - 1); SetZoom(kItemAncho); return 0;
    case Qt::Key_L: oCombo->setCurrentIndex(kItemLargo - 1); SetZoom(kItemLargo); return 0;
    case Qt::Key_T: oCombo->setCurrentIndex(kItemToda - 1); SetZoom(kItemToda); return 0;
    case Qt::Key_P: GuardaPdf(); return 0;
    default: return 1;
  }
}

bool XPreviewControl::eventFilter(QObject* oObjeto, QEvent* oEvento) {
  if (oObjeto == oPreviewPage && oEvento->type() == QEvent::KeyPress) {
    auto* oTecla = static_cast<QKeyEvent*>(oEvento);
    // A handled key is consumed before the view sees it, and any other key goes on to the view.
    if (WMKeyDown(oTecla->key(), oTecla->modifiers()) == 0) return true;
  }
  return QWidget::eventFilter(oObjeto, oEvento);
}

void XPreviewControl::keyPressEvent(QKeyEvent* oEvento) {
  if (WMKeyDown(oEvento->key(), oEvento->modifiers()) == 0) return;
  QWidget::keyPressEvent(oEvento);
}

// ---------------------------------------------------------------------------------
// Windows

TFrmPreview::TFrmPreview(const TPrnDocumento& oDoc, QWidget* oParent) : QDialog(oParent) {
  setWindowTitle(oDoc.cTitulo);
  // Maximise and minimise buttons are added to the dialog's usual flags.
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
  resize(800, 600);
  oPreview = new TPreviewControl(oDoc, this);
  auto* oCaja = new QVBoxLayout(this);
  oCaja->setContentsMargins(0, 0, 0, 0);
  oCaja->addWidget(oPreview);
}

int TFrmPreview::exec() {
  // Without a window manager nothing maximises a window: it takes the screen itself.
  if (QScreen* oPantalla = QGuiApplication::primaryScreen()) {
    // The geometry is set to the available screen area before the maximised state is requested, so
    // it fills the screen either way.
    setGeometry(oPantalla->availableGeometry());
  }
  setWindowState(windowState() | Qt::WindowMaximized);
  TShowHook<TFrmPreview>::Arm(this);
  return QDialog::exec();
}

TFrmLeeRango::TFrmLeeRango(int nPaginas, QWidget* oParent) : QDialog(oParent) {
  setWindowTitle(QGuiApplication::applicationDisplayName());
  setFont(xb::qt::LayoutFont(QStringLiteral("MS Sans Serif"), 8));
  setFixedSize(270, 110);
  const auto Campo = [this, nPaginas](const char* cEtiqueta, int y, int nValor) {
    auto* oEtiqueta = new QLabel(QString::fromUtf8(cEtiqueta), this);
    oEtiqueta->setGeometry(10, y, 85, 21);
    oEtiqueta->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* oCampo = new QSpinBox(this);
    oCampo->setGeometry(100, y, 60, 21);
    oCampo->setAlignment(Qt::AlignRight);
    // Both fields range from 1 to the page count, capped at 99999. A count of 0 still gives 1..1.
    oCampo->setRange(1, qMax(1, qMin(nPaginas, 99999)));
    oCampo->setValue(nValor);
    oEtiqueta->setBuddy(oCampo);
    return oCampo;
  };
  oDesde = Campo("Primera página:", 10, 1);
  oHasta = Campo("Última página:", 35, nPaginas);
  oAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
  oAceptar->setGeometry(170, 9, 70, 22);
  oAceptar->setDefault(true);
  oCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
  oCancelar->setGeometry(170, 35, 70, 22);
  connect(oAceptar, &QPushButton::clicked, this, &TFrmLeeRango::BtnAceptarClick);
  connect(oCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmLeeRango::BtnAceptarClick() {
  // A first page after the last one is refused and the dialog stays open, with the focus on the
  // first field.
  if (oDesde->value() > oHasta->value()) {
    ERROR(QStringLiteral("La primera página no puede ser posterior a la última."));
    oDesde->setFocus();
    return;
  }
  accept();
}

int TFrmLeeRango::exec() {
  TShowHook<TFrmLeeRango>::Arm(this);
  return QDialog::exec();
}

int TFrmPrintDialog::exec() {
  // The hook is armed before the printer dialog's modal loop, as with the other dialogs.
  TShowHook<TFrmPrintDialog>::Arm(this);
  return QPrintDialog::exec();
}

TFrmGuardaPdf::TFrmGuardaPdf(const QString& cPropuesto, QWidget* oParent)
    : TFrmGuardaComo(QStringLiteral("Guardar como PDF"), QStringLiteral("Documentos PDF (*.pdf)"),
                     QStringLiteral("pdf"), cPropuesto, oParent) {}

int TFrmGuardaPdf::exec() {
  // Its own hook only: the tests of the preview answer this dialog by its class.
  TShowHook<TFrmGuardaPdf>::Arm(this);
  return QFileDialog::exec();
}
