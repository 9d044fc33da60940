// The print preview: the recorded pages of a document one at a time, with zoom, page
// navigation, printing (all pages, the page shown, a range, or through the printer
// dialog) and saving as a PDF file.
//
// TFrmPreview is the window (captioned with the document's title, opened maximised
// and modal by TQkPrn::ClosePrint); TPreviewControl fills it: three tool bands across
// the top (navigation and printing with the page counter as the band's caption; the
// zoom list; Salir) over the page view.
//
// Keys: Escape closes; A, L, T fit the page's width, its height, the whole page; P
// saves as PDF. The page view itself: Page Up / Page Down previous and next page,
// Home / End first and last, + and - zoom in and out.
#pragma once

#include <QDialog>
#include <QFileDialog>
#include <QPrintDialog>
#include <QScrollArea>
#include <optional>
#include <utility>

#include "lib/frm_guarda_como.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QSpinBox;
class QToolBar;
class QPushButton;
struct TPrnDocumento;

// Shows one page at a zoom factor (percent of its real size on the screen) or fitted
// to the view.
class TPreviewPage : public QScrollArea {
  Q_OBJECT

 public:
  enum class Ajuste { kNinguno, kAncho, kLargo, kToda };

  explicit TPreviewPage(const TPrnDocumento& oDoc, QWidget* oParent = nullptr);

  void SetPagina(int nPagina);
  int Pagina() const { return nPagina_; }
  void SetZoom(double nPorCiento);
  void SetAjuste(Ajuste nAjuste);
  Ajuste AjusteActual() const { return nAjuste_; }
  // The factor the page is shown at now, fitted or not (percent).
  double Zoom() const { return nZoom_; }
  // The page as shown, in pixels.
  QSize TamanoPagina() const;

 signals:
  void Primera();
  void Anterior();
  void Siguiente();
  void Ultima();
  void PideZoomIn();
  void PideZoomOut();

 protected:
  void keyPressEvent(QKeyEvent* oEvento) override;
  void resizeEvent(QResizeEvent* oEvento) override;
  void wheelEvent(QWheelEvent* oEvento) override;

 private:
  class TLienzo;
  void Aplica();

  const TPrnDocumento& oDoc_;
  TLienzo* oLienzo_ = nullptr;
  int nPagina_ = 1;
  double nZoom_ = 100;
  Ajuste nAjuste_ = Ajuste::kNinguno;
};

class XPreviewControl : public QWidget {
  Q_OBJECT

 public:
  explicit XPreviewControl(const TPrnDocumento& oDoc, QWidget* oParent = nullptr);

  int nWidth = 100;
  int nHeight = 100;
  bool lBorder = false;

  TPreviewPage* oPreviewPage = nullptr;
  QWidget* oRebar = nullptr;
  QLabel* oRebarBand = nullptr;  // the caption of the first band: the page counter
  QToolBar* oToolBar = nullptr;
  QComboBox* oCombo = nullptr;
  QMenu* oPrnMenu = nullptr;
  QToolBar* oToolBarSalir = nullptr;
  QAction* oAccInicio = nullptr;
  QAction* oAccAnterior = nullptr;
  QAction* oAccSiguiente = nullptr;
  QAction* oAccFin = nullptr;
  QAction* oAccPrint = nullptr;
  QAction* oAccPdf = nullptr;
  QAction* oAccSalir = nullptr;

  int nPage() const;
  void SetnPage(int n) { SetPage(n); }

  void UpdateBar();
  // nItem is the item of the zoom list, from 1 ("500") to 10 ("Toda la página").
  void SetZoom(int nItem);
  int ZoomIn();
  int ZoomOut();
  void SetPage(int nPagina);
  // No choice: every page; above 0: that page; 0: a range asked with GetRange; below
  // 0: through the printer dialog.
  void Print(std::optional<int> nEleccion = std::nullopt);
  std::optional<std::pair<int, int>> GetRange();
  // Every page into a PDF file chosen in a save dialog.
  void GuardaPdf();
  // The document's title as a file name, ".pdf" added.
  QString NombrePdf() const;
  // 0 when the key was handled.
  int WMKeyDown(int nKey, Qt::KeyboardModifiers nFlags = Qt::NoModifier);

  // The zoom factor of items 1 to 7 of the list.
  static int ZoomItem(int nItem);

 protected:
  bool eventFilter(QObject* oObjeto, QEvent* oEvento) override;
  void keyPressEvent(QKeyEvent* oEvento) override;

 private:
  int ItemActual() const;
  const TPrnDocumento& oDoc_;
};

class TPreviewControl : public XPreviewControl {
  Q_OBJECT

 public:
  using XPreviewControl::XPreviewControl;
};

class TFrmPreview : public QDialog {
  Q_OBJECT

 public:
  explicit TFrmPreview(const TPrnDocumento& oDoc, QWidget* oParent = nullptr);
  TPreviewControl* oPreview = nullptr;
  // Maximised and modal; tests answer it through TShowHook<TFrmPreview>.
  int exec() override;
};

// Asks for the first and last page to print.
class TFrmLeeRango : public QDialog {
  Q_OBJECT

 public:
  TFrmLeeRango(int nPaginas, QWidget* oParent = nullptr);
  QSpinBox* oDesde = nullptr;
  QSpinBox* oHasta = nullptr;
  QPushButton* oAceptar = nullptr;
  QPushButton* oCancelar = nullptr;
  int exec() override;
  void BtnAceptarClick();
};

// The printer dialog: no setup button and no selection; tests answer it through its
// show hook.
class TFrmPrintDialog : public QPrintDialog {
  Q_OBJECT

 public:
  using QPrintDialog::QPrintDialog;
  int exec() override;
};

// The save dialog for the PDF file.
class TFrmGuardaPdf : public TFrmGuardaComo {
  Q_OBJECT

 public:
  TFrmGuardaPdf(const QString& cPropuesto, QWidget* oParent = nullptr);
  int exec() override;
};
