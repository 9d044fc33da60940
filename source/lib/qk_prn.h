// TQkPrn, the one printing class: text in fixed-width columns measured in millimetres,
// row after row, with its own page breaks, the standard page heading and an optional
// sub-heading; a progress window with Cancel while the document is built, and the
// preview (TFrmPreview) at the end.
//
// How a report prints:
//
//   const int nOrientacion = PRNORIENTACION(2);   // landscape only (lib/qk_printer.h)
//   PRNBLOQUE([&] {                                // absorbs CancelPrint
//     TQkPrn oPrn;                                  // the sheet of PRNPRINTER()
//     SETPRNDEF(oPrn);                              // "Velmo", date on, time off
//     oPrn.nMargen = 5;                             // before SetCols
//     oPrn.SetCols({20, 12, 60, 25});               // mm
//     oPrn.AbrePrint(cTitulo, aCabecera, [&] {      // column titles on every page
//       oPrn.ColLinea();
//       oPrn.Bold(true);
//       oPrn.ColPrint({"Fecha", "Hora", "Ganadería", "Cantidad"});
//       oPrn.Bold(false);
//       oPrn.ColRaya();
//     });
//     for (...each record...) {
//       oPrn.ColLinea();
//       oPrn.ColPrint({cFecha, cHora, cNombre});
//       oPrn.Right(); oPrn.ColPrint(NTRIM(nCantidad)); oPrn.Left();
//       oPrn.PrintNota(cNota, 3, 60);               // a note wrapped in column 3
//     }
//     if (!oPrn.lHayDatos) oPrn.CancelPrint("No existen datos con las condiciones indicadas");
//     oPrn.ColRaya();
//     oPrn.ClosePrint();                            // the preview; returns when it closes
//   });
//   PRNORIENTACION(nOrientacion);                   // also after a cancel
//
// Without a display (a command-line tool, a test), the same report code writes the very
// same pages to a PDF file: before AbrePrint set
//
//     oPrn.lVentanas = false;           // no progress window, preview or dialog
//     oPrn.cPdf = "/ruta/informe.pdf";  // ClosePrint writes this file instead
//
// then ClosePrint returns false with the Spanish reason in oPrn.cError when the file
// cannot be written, and PRNBLOQUE returns false after a CancelPrint with its message
// in oPrn.cError. (A QGuiApplication must exist, on the "offscreen" platform if need be.)
//
// Tests give the engine a TPrnCanvasLog and read its aLog (prn_canvas.h).
//
// Units: margins, column widths, gaps, free placement, TextWidth and GetAltoLinea in
// millimetres; nRow, nMaxAlto, nAltoLinea, aCols, AltoFila and the x of PrintCont and
// PrintAltBold in tenths of a millimetre from the top-left corner of the printable
// area; font sizes in points.
#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "lib/prn_canvas.h"

class TFrmImprimiendo;

// What CancelPrint throws; only PRNBLOQUE (or a caller's own protected block) catches it.
struct TQkPrnCancelado {};

// Runs the printing block; false when it was left by CancelPrint.
bool PRNBLOQUE(const std::function<void()>& bBloque);

// The options a caller may hand to AbrePrintOpciones.
struct TQkPrnOpciones {
  QString cTitulo;
  QStringList aCabecera;
  QString cEmpresa;
  bool lFecha = true;
  bool lHora = true;
  QString cFecha;
  bool lDefecto = false;  // fill with the defaults below first
  std::function<void(TQkPrnOpciones&)> bDefecto;
};

class TQkPrn {
 public:
  // On a picture canvas for the sheet of the process printer (PRNLAYOUT).
  TQkPrn();
  // On the canvas given (tests: a TPrnCanvasLog).
  explicit TQkPrn(std::unique_ptr<TPrnCanvas> oCanvas);
  ~TQkPrn();
  TQkPrn(const TQkPrn&) = delete;
  TQkPrn& operator=(const TQkPrn&) = delete;

  QStringList aCabecera;
  std::vector<std::pair<double, double>> aCols;  // {x, width}, 0.1 mm
  std::function<void()> bSubCab;
  QString cEmpresa;
  QString cFecha;  // today, dd/mm/yy, as the first engine of the process saw it
  QString cHora;   // hh:mm, idem
  QString cTitulo;
  bool lFecha = true;
  bool lHayDatos = false;
  bool lHora = true;
  bool lPreview = true;  // false: ClosePrint sends the pages to PRNPRINTER()
  bool lRecuadro = false;
  double nAltoLinea = 0;
  int nCol = 1;
  double nInterlineado = 1;
  double nMargen = 0;
  double nMargenDch = 10;
  double nMargenInf = 10;
  double nMargenIzq = 15;
  double nMargenSup = 10;
  double nMaxAlto = 0;
  int nModoCab = 1;
  int nPagina = 1;
  double nRow = 0;
  double nSepCol = 3;
  QPointer<TFrmImprimiendo> oFormImprimiendo;
  TPrnFont oFontCab;
  TPrnFont oFontText;
  double nPen = 1;  // oPen: solid, this width (0.1 mm), black
  QColor oPenColor = Qt::black;

  // Beyond the classic members: printing with no window at all, into a PDF file.
  bool lVentanas = true;  // false: no progress window, preview or message dialogs
  QString cPdf;           // not empty: ClosePrint writes the document to this file
  QString cError;         // why ClosePrint failed, or the message of CancelPrint

  // Document lifecycle.
  void AbrePrint(const QString& cTitulo, const QStringList& aCabecera = {},
                 std::function<void()> bSubCab = {});
  void AbrePrintOpciones(TQkPrnOpciones& oOpciones, std::function<void()> bSubCab = {});
  // Ends the document and shows the preview (modal, maximised), writes cPdf or prints;
  // false when the pages could not go where they were sent (cError says why).
  bool ClosePrint();
  [[noreturn]] void CancelPrint(const QString& cMensaje = {});

  // Rows and pages.
  void ColLinea();
  void PrintLinea(const QString& cTexto);
  void SaltaPagina();
  void IncRow(double n = 1);
  bool CabenLineas(double n) const;
  void PrintCab();
  void PrintCabModo1();

  // Columns.
  std::vector<std::pair<double, double>> SetCols(const std::vector<double>& aAnchos,
                                                 double nGap = -1);
  void ColPrint(const QString& cValor);
  void ColPrint(const QStringList& aValores);
  void ColPrintStr(const QStringList& aValores) { ColPrint(aValores); }
  void ColPrintNum(double nValor, int nDecimales = -1);
  void ColPrintNum(const std::vector<double>& aValores, int nDecimales = -1);
  void ColRaya(double nAvance = 1);
  void ColRecuadro();

  // Each line of the text in column nColumna, wrapped at nAncho mm between words: the
  // printout of notes. A word wider than the limit stands alone on its row, clipped.
  void PrintNota(const QString& cTexto, int nColumna, double nAncho);

  // Text style and measurement.
  void Left() { nAlin_ = TPrnAlin::kIzq; }
  void Center() { nAlin_ = TPrnAlin::kCentro; }
  void Right() { nAlin_ = TPrnAlin::kDch; }
  bool Bold(std::optional<bool> lNuevo = std::nullopt);
  bool Cursiva(std::optional<bool> lNuevo = std::nullopt);
  double SetFontSize(double nPuntos);
  double AltoFila() const;
  double GetAltoLinea() const { return AltoFila() / 10; }
  double TextWidth(const QString& cTexto) const;

  // Free placement, mm from the top-left margin corner.
  void TextOut(double x, double y, const QString& cTexto);
  void TextRect(double x, double y, double nAncho, double nAlto, const QString& cTexto,
                const QColor& oColor = QColor());
  void Linea(double x, double y, double dx, double dy, double nPluma = -1);
  void Recuadro(double x, double y, double nAncho, double nAlto, const QColor& oPluma = QColor(),
                double nPluma = -1, const QColor& oRelleno = QColor());
  void BitMap(double x, double y, double nAncho, double nAlto, const QString& cNombre);

  // Continuing text on the current row; x in 0.1 mm, default the left edge of nCol.
  double PrintCont(const QString& cTexto, double x = -1);
  void PrintAltBold(const QString& cTexto, double x = -1);

  TPrnCanvas& Canvas() { return *oCanvas_; }
  // The recorded pages, once ClosePrint has run (the preview has shown them).
  const TPrnDocumento* Documento() const { return oDoc_.get(); }

 private:
  void Eventos();
  void EmpiezaFila();
  bool Estilo(bool TPrnFont::*lAtributo, std::optional<bool> lNuevo);
  void Celda(const QRectF& oCaja, const QString& cTexto, const QColor& oColor = QColor());
  void CierraProgreso();
  double XCol(double x) const;

  std::unique_ptr<TPrnCanvas> oCanvas_;
  std::unique_ptr<TPrnDocumento> oDoc_;
  TPrnAlin nAlin_ = TPrnAlin::kIzq;
  bool lAbierto_ = false;
  bool lEnCab_ = false;  // the sub-heading is being printed
  QElapsedTimer oReloj_;  // since the window system was last asked for events
};

// The picture "@E 9999,999,999,999" (with nDecimales nines after a point when given,
// 0 to 5) without leading blanks: 1234 gives "1.234", 1234.5 with 2 gives "1.234,50".
QString NTRIM(double nValor, int nDecimales = -1);
// "" for zero, otherwise NTRIM.
QString NTRIM0(double nValor, int nDecimales = -1);
// Appends to aCab at most one phrase for a filter ("Con trabajo 05  Esquileo"...).
void CABLST(int nTipo, QStringList& aCab, const QString& cDesde, const QString& cHasta,
            const QString& cNombre, const QString& cDescripcion);
