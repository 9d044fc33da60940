/*
 * Builds reports row by row on a TPrnCanvas and routes the finished pages to a preview, a printer
 * or a PDF file. AbrePrint sets the fonts and the page limit nMaxAlto; each ColLinea or PrintLinea
 * goes through EmpiezaFila, which breaks the page when needed and calls PrintCab to draw the
 * heading and run the sub-heading callback. Column text and free placement end up in Celda or in
 * direct canvas calls. ClosePrint closes the canvas document and chooses where the pages go, while
 * CancelPrint aborts it and throws TQkPrnCancelado for PRNBLOQUE to catch. Positions given in
 * millimetres are multiplied by 10 to reach the engine's tenths of a millimetre.
 */
#include "lib/qk_prn.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTime>
#include <cmath>

#include "lib/config.h"
#include "lib/date_input.h"
#include "lib/frm_imprimiendo.h"
#include "lib/frm_preview.h"
#include "lib/images.h"
#include "lib/qk_active_form.h"
#include "lib/qk_messages.h"
#include "lib/qk_printer.h"

namespace {

// The clock as the first engine of the process read it; later documents of the same
// session print the same date and time.
const std::pair<QString, QString>& RelojInicial() {
  // A function-local static is built once, on the first call, so every later TQkPrn of the process
  // gets the same date and time strings.
  static const std::pair<QString, QString> oReloj{
      DTOC2(FECHAHOY()), QTime::currentTime().toString(QStringLiteral("hh:mm"))};
  return oReloj;
}

// Rounds half away from zero, as the picture functions always did.
double Redondea(double n, int nDecimales) {
  const double f = std::pow(10.0, nDecimales);
  return std::round(n * f) / f;
}

}  // namespace

// Only TQkPrnCancelado is caught here; any other exception leaves the block and reaches the
// caller.
bool PRNBLOQUE(const std::function<void()>& bBloque) {
  try {
    bBloque();
  } catch (const TQkPrnCancelado&) {
    return false;
  }
  return true;
}

// The canvas takes the printer layout at construction, so a PRNORIENTACION change has to come
// before the TQkPrn is created.
TQkPrn::TQkPrn() : TQkPrn(std::make_unique<TPrnCanvasPicture>(PRNLAYOUT())) {}

TQkPrn::TQkPrn(std::unique_ptr<TPrnCanvas> oCanvas) : oCanvas_(std::move(oCanvas)) {
  cFecha = RelojInicial().first;
  cHora = RelojInicial().second;
}

// This also closes the progress window when an exception leaves the block before ClosePrint or
// CancelPrint ran.
TQkPrn::~TQkPrn() { CierraProgreso(); }

// ---------------------------------------------------------------------------------
// Document lifecycle

void TQkPrn::AbrePrint(const QString& cTituloDoc, const QStringList& aCab,
                       std::function<void()> bSub) {
  cTitulo = cTituloDoc;
  aCabecera = aCab;
  // An empty bSub leaves any sub-heading already assigned to bSubCab in place.
  if (bSub) bSubCab = std::move(bSub);
  if (lVentanas) {
    oFormImprimiendo = new TFrmImprimiendo(QKGETACTIVEFORM());
    oFormImprimiendo->oDocumento->setText(cTitulo);
    oFormImprimiendo->oPagina->setText(NTRIM(nPagina));
    oFormImprimiendo->show();
    // Pumping events here lets the progress window paint before the first rows are built.
    QCoreApplication::processEvents();
  }
  // The fonts and pen are reset on every call, so changes made to oFontCab, oFontText or nPen
  // before AbrePrint are overwritten.
  oFontCab = TPrnFont{QStringLiteral("Arial"), 12, true, false};
  oFontText = TPrnFont{QStringLiteral("Arial"), 10, false, false};
  nPen = 1;
  oPenColor = Qt::black;
  oCanvas_->BeginDoc(cTitulo);
  oCanvas_->SetFont(oFontText);
  oCanvas_->SetPen(nPen, oPenColor);
  // Usable height in tenths: with an area 2770 high and nMargenInf 10, nMaxAlto is 2670. nRow is
  // still 0, so the first row triggers PrintCab.
  nMaxAlto = oCanvas_->Area().height() - nMargenInf * 10;
  lAbierto_ = true;
}

void TQkPrn::AbrePrintOpciones(TQkPrnOpciones& oOpciones, std::function<void()> bSub) {
  // The defaults run first, so bDefecto can fill the title and lines that AbrePrint reads next.
  if (oOpciones.lDefecto && oOpciones.bDefecto) oOpciones.bDefecto(oOpciones);
  AbrePrint(oOpciones.cTitulo, oOpciones.aCabecera, std::move(bSub));
  // These are assigned after AbrePrint but still reach page 1, because the heading is drawn only
  // on the first row. cFecha is replaced even by an empty option.
  cEmpresa = oOpciones.cEmpresa;
  lFecha = oOpciones.lFecha;
  lHora = oOpciones.lHora;
  cFecha = oOpciones.cFecha;
}

bool TQkPrn::ClosePrint() {
  // A second call, or a call after CancelPrint, does nothing and returns false.
  if (!lAbierto_) return false;
  // A page is ended only once a heading has started one.
  if (lHayDatos && oCanvas_->EnPagina()) oCanvas_->EndPage();
  oCanvas_->EndDoc();
  lAbierto_ = false;
  CierraProgreso();
  oDoc_ = oCanvas_->TomaDocumento();
  bool lOk = true;
  // A PDF file takes priority and is written even when no page was recorded.
  if (!cPdf.isEmpty()) {
    lOk = PRNPDF(*oDoc_, cPdf, &cError);
  } else if (oDoc_->Paginas() == 0) {
    return true;  // nothing was printed: no preview
  } else if (!lPreview) {
    lOk = PRNIMPRIME(*oDoc_, PRNPRINTER(), 1, oDoc_->Paginas(), &cError);
  } else if (lVentanas) {
    {
      // The inner scope destroys the preview before the document it shows is released.
      TFrmPreview oPreview(*oDoc_, QKGETACTIVEFORM());
      oPreview.exec();
    }
    oDoc_.reset();  // the pages go with the preview
  }
  // When windows are off, no preview was shown and no PDF was set, nothing is done and the pages
  // stay available through Documento().
  if (!lOk && lVentanas) ERROR(cError);
  return lOk;
}

void TQkPrn::CancelPrint(const QString& cMensaje) {
  // CancelPrint still throws after ClosePrint, even though there is nothing left to abort.
  if (lAbierto_) oCanvas_->AbortDoc();
  lAbierto_ = false;
  CierraProgreso();
  cError = cMensaje;
  if (!cMensaje.isEmpty() && lVentanas) ERROR(cMensaje);
  // The throw always happens, so no code after a CancelPrint call in the report runs.
  throw TQkPrnCancelado{};
}

void TQkPrn::CierraProgreso() {
  // The QPointer is null if no window was opened or it was already deleted, which makes repeated
  // calls harmless.
  if (oFormImprimiendo.isNull()) return;
  oFormImprimiendo->close();
  delete oFormImprimiendo.data();
}

void TQkPrn::Eventos() {
  if (!lVentanas) return;
  // Asking the window system for events costs more than printing a row; a few times
  // in a tenth of a second is enough for the window to repaint and for Cancelar.
  if (!oReloj_.isValid() || oReloj_.elapsed() >= 20) {
    QCoreApplication::processEvents();
    oReloj_.start();
  }
  // The Cancel flag is checked on every call, even when events were not pumped.
  if (!oFormImprimiendo.isNull() && oFormImprimiendo->lCancelar) CancelPrint();
}

// ---------------------------------------------------------------------------------
// Rows and pages

// Steps shared by ColLinea and PrintLinea: the chance to cancel, the page break when
// the top of the new row would pass nMaxAlto, and the advance to the new row.
void TQkPrn::EmpiezaFila() {
  Eventos();
  // Inside the heading no page is broken: a sub-heading taller than the sheet would
  // otherwise start page after page without end.
  if (nRow == 0 || (nRow + AltoFila() > nMaxAlto && !lEnCab_)) {
    // A positive nRow means a page is already open and must be ended first.
    if (nRow > 0) oCanvas_->EndPage();
    PrintCab();
  }
  // The row is drawn at the advanced nRow, so the heading's bottom edge is the top of the first
  // row.
  nRow += AltoFila() * nInterlineado;
}

void TQkPrn::ColLinea() {
  EmpiezaFila();
  // Values of the new row fill the columns again from the first one.
  nCol = 1;
  if (lRecuadro) ColRecuadro();
}

void TQkPrn::PrintLinea(const QString& cTexto) {
  EmpiezaFila();
  // The left margin plus nMargen, in tenths, matching where SetCols places the first column.
  const double x = (nMargen + nMargenIzq) * 10;
  oCanvas_->Texto(QRectF(x, nRow, oCanvas_->AnchoTexto(cTexto), nAltoLinea), cTexto,
                  TPrnAlin::kIzq, false);
}

void TQkPrn::SaltaPagina() {
  Eventos();
  // Before the first heading there is no page to end; the first row opens one.
  if (nRow <= 0) return;
  oCanvas_->EndPage();
  PrintCab();
}

// This never breaks a page; CabenLineas lets the caller check first.
void TQkPrn::IncRow(double n) { nRow += AltoFila() * n; }

bool TQkPrn::CabenLineas(double n) const { return nRow + AltoFila() * n <= nMaxAlto; }

void TQkPrn::PrintCab() {
  oCanvas_->BeginPage();
  if (!oFormImprimiendo.isNull()) {
    oFormImprimiendo->oPagina->setText(NTRIM(nPagina));
    QCoreApplication::processEvents();
  }
  // In mode 0 nPagina does not advance, and nRow is set to 0.1 so that it counts as an open page
  // at the next break.
  if (nModoCab == 0) {
    lHayDatos = true;
    nRow = 0.1;
    // Without a heading nothing else gives the rows their height.
    if (nAltoLinea <= 0) nAltoLinea = AltoFila();
    return;
  }
  PrintCabModo1();
}

void TQkPrn::PrintCabModo1() {
  const double L = nMargenIzq * 10, R = nMargenDch * 10, T = nMargenSup * 10;
  const double W = oCanvas_->AnchoPapel();
  oCanvas_->SetFont(oFontCab);
  const double h = AltoFila();
  // Half a row, rounded down, for the gaps between heading blocks.
  const double h2 = std::floor(h / 2);
  nRow = T;
  const double xTitulo = L, wTitulo = W - R - 300 - L;
  const double xFecha = W - R - 250, wFecha = 250;

  nAlin_ = TPrnAlin::kIzq;
  Celda(QRectF(xTitulo, nRow, wTitulo, h), cTitulo);
  // The current canvas font is copied so its family is kept while the size drops to 10 and bold is
  // removed.
  TPrnFont oFont = oCanvas_->Font();
  oFont.nPuntos = 10;
  oFont.lBold = false;
  oCanvas_->SetFont(oFont);
  if (lFecha) {
    nAlin_ = TPrnAlin::kDch;
    Celda(QRectF(xFecha, nRow, wFecha, h), lHora ? cFecha + "  " + cHora : cFecha);
    nAlin_ = TPrnAlin::kIzq;
  }
  nRow += h2;
  if (!aCabecera.isEmpty()) {
    for (const QString& cLinea : aCabecera) {
      nRow += h;
      Celda(QRectF(xTitulo, nRow, wTitulo, h), cLinea);
    }
    if (!cEmpresa.isEmpty()) nRow += h2;
  }
  if (!cEmpresa.isEmpty()) {
    nRow += h;
    Celda(QRectF(xTitulo, nRow, wTitulo, h), cEmpresa);
  }
  // The label is built before the increment, so the first page reads 1.
  const QString cPagina = QStringLiteral("Página: ") + QString::number(nPagina);
  ++nPagina;
  nAlin_ = TPrnAlin::kDch;
  // With no date, lines or company, the page number sits on the title row and no rule is drawn.
  if (!lFecha && cEmpresa.isEmpty() && aCabecera.isEmpty()) {
    Celda(QRectF(xFecha, T, wFecha, h), cPagina);
  } else {
    Celda(QRectF(xFecha, nRow, wFecha, h), cPagina);
    oCanvas_->SetPen(nPen, oPenColor);
    oCanvas_->Linea(QPointF(L, nRow + h), QPointF(W - R, nRow + h));
  }
  nAlin_ = TPrnAlin::kIzq;
  oCanvas_->SetFont(oFontText);
  lHayDatos = true;
  // Moves past the rule, which lies one row below the last heading line.
  nRow += h;
  // The row height now follows the text font that was just restored.
  nAltoLinea = AltoFila();
  if (bSubCab) {
    // lEnCab_ stops EmpiezaFila from breaking pages while the sub-heading prints.
    lEnCab_ = true;
    bSubCab();
    lEnCab_ = false;
  }
}

// ---------------------------------------------------------------------------------
// Columns

std::vector<std::pair<double, double>> TQkPrn::SetCols(const std::vector<double>& aAnchos,
                                                       double nGap) {
  // A negative nGap means nSepCol. Example: nMargen 5, nMargenIzq 15, widths {20,12} and a gap of
  // 3 give {200,200} and {430,120}.
  const double nHueco = (nGap < 0 ? nSepCol : nGap) * 10;
  double x = (nMargen + nMargenIzq) * 10;
  aCols.clear();
  for (double w : aAnchos) {
    aCols.emplace_back(x, w * 10);
    x += w * 10 + nHueco;
  }
  return aCols;
}

void TQkPrn::ColPrint(const QString& cValor) { ColPrint(QStringList{cValor}); }

void TQkPrn::ColPrint(const QStringList& aValores) {
  for (const QString& cValor : aValores) {
    // Values outside the defined columns are skipped, and nCol does not advance for them.
    if (nCol < 1 || nCol > static_cast<int>(aCols.size())) continue;  // surplus: dropped
    const auto& [x, w] = aCols[static_cast<size_t>(nCol - 1)];
    // The current alignment, as set by Left, Center or Right, applies to the cell.
    Celda(QRectF(x, nRow, w, nAltoLinea), cValor);
    ++nCol;
  }
}

void TQkPrn::ColPrintNum(double nValor, int nDecimales) {
  // An exact zero leaves the cell blank.
  ColPrint(NTRIM0(nValor, nDecimales));
}

void TQkPrn::ColPrintNum(const std::vector<double>& aValores, int nDecimales) {
  QStringList aTextos;
  for (double n : aValores) aTextos << NTRIM0(n, nDecimales);
  ColPrint(aTextos);
}

void TQkPrn::ColRaya(double nAvance) {
  if (aCols.empty()) return;
  // The rule lies one tenth below the current row.
  const double y = nRow + nAltoLinea + 1;
  oCanvas_->Linea(QPointF(aCols.front().first, y),
                  QPointF(aCols.back().first + aCols.back().second, y));
  // nRow grows by nAvance tenths, not by rows as in IncRow.
  nRow += nAvance;
}

void TQkPrn::ColRecuadro() {
  if (aCols.empty()) return;
  // Half the gap, so that the separators stand in the middle between two columns.
  const double o = nSepCol * 10 / 2;
  const double x0 = aCols.front().first - o;
  const double x1 = aCols.back().first + aCols.back().second + o;
  oCanvas_->Rectangulo(QRectF(x0, nRow, x1 - x0, nAltoLinea), Qt::transparent);
  for (size_t i = 0; i + 1 < aCols.size(); ++i) {
    const double x = aCols[i].first + aCols[i].second + o;
    oCanvas_->Linea(QPointF(x, nRow), QPointF(x, nRow + nAltoLinea));
  }
}

// A cell: the text broken between words (and at its own line breaks) into the lines
// whose top falls inside the box; a single word too long for the width is cut at the
// box's edge. No character of the text is interpreted.
void TQkPrn::Celda(const QRectF& oCaja, const QString& cTexto, const QColor& oColor) {
  if (cTexto.isEmpty() || oCaja.height() <= 0) return;
  const double w = oCaja.width();
  // Lines are spaced by the font height; the box height is used only when the font reports a
  // height of zero.
  const double h = AltoFila() > 0 ? AltoFila() : oCaja.height();
  double y = oCaja.top();
  const auto Dibuja = [&](const QString& cLinea) {
    // The last line is shortened to what is left of the box.
    const double nAlto = qMin(h, oCaja.bottom() - y);
    // Clipping is asked for when the line is too wide or was shortened; the 0.01 allows for
    // rounding.
    const bool lRecorta = oCanvas_->AnchoTexto(cLinea) > w + 0.01 || h > nAlto + 0.01;
    oCanvas_->Texto(QRectF(oCaja.left(), y, w, nAlto), cLinea, nAlin_, lRecorta, oColor);
    y += h;
  };
  const QStringList aParrafos = cTexto.contains(QLatin1Char('\n')) || cTexto.contains(QLatin1Char('\r'))
                                    ? STRTOARRAY(cTexto)
                                    : QStringList{cTexto};
  for (const QString& cParrafo : aParrafos) {
    QString cResto = cParrafo;
    while (y < oCaja.bottom() - 0.01) {
      if (oCanvas_->AnchoTexto(cResto) <= w + 0.01) {
        Dibuja(cResto);
        break;
      }
      // The longest run of whole words that fits; at least the first word.
      qsizetype nCorte = -1;
      // The search starts at 1 so that a leading blank cannot produce an empty cut.
      qsizetype i = cResto.indexOf(QLatin1Char(' '), 1);
      for (; i > 0; i = cResto.indexOf(QLatin1Char(' '), i + 1)) {
        if (oCanvas_->AnchoTexto(cResto.left(i)) > w + 0.01) break;
        nCorte = i;
      }
      if (nCorte < 0) {
        i = cResto.indexOf(QLatin1Char(' '), 1);
        // If even the first word is too wide, the cut falls at its end (or at the end of the text)
        // and Texto clips it.
        nCorte = i > 0 ? i : cResto.size();
      }
      Dibuja(cResto.left(nCorte).trimmed());
      // Trimming drops the blank at the cut so the next line does not start with a space.
      cResto = cResto.mid(nCorte).trimmed();
      if (cResto.isEmpty()) break;
    }
    // A full box stops the remaining paragraphs as well.
    if (y >= oCaja.bottom() - 0.01) break;
  }
}

void TQkPrn::PrintNota(const QString& cTexto, int nColumna, double nAncho) {
  const auto Pieza = [&](const QString& cPieza) {
    ColLinea();
    nCol = nColumna;
    ColPrint(cPieza);
  };
  const auto Une = [](const QString& cPieza, const QString& cPalabra) {
    return cPieza.isEmpty() ? cPalabra : cPieza + QLatin1Char(' ') + cPalabra;
  };
  // Each piece becomes a row of its own: ColLinea advances the row and nCol is then set to
  // nColumna.
  for (const QString& cLinea : STRTOARRAY(cTexto)) {
    // Widths are compared in millimetres; a line exactly as wide as nAncho still goes through the
    // word loop.
    if (TextWidth(cLinea) < nAncho) {
      Pieza(cLinea);
      continue;
    }
    QString cPieza;
    QString cResto = cLinea;
    while (!cResto.isEmpty()) {
      const qsizetype nBlanco = cResto.indexOf(QLatin1Char(' '));
      const QString cPalabra = nBlanco < 0 ? cResto : cResto.left(nBlanco);
      if (!cPieza.isEmpty() && TextWidth(cPieza + QLatin1Char(' ') + cPalabra) > nAncho) {
        // The piece is full: it goes out and the word starts the next one (the last
        // word of the line too, which would otherwise be cut off the row).
        Pieza(cPieza);
        cPieza.clear();
        // The word is not consumed here; the next pass retries it with an empty piece.
        continue;
      }
      if (cPieza.isEmpty() && !cPalabra.isEmpty() &&
          TextWidth(QLatin1Char(' ') + cPalabra) > nAncho) {
        // A word wider than the limit on its own can never join a piece: it stands
        // alone on its row, cut at the column's edge, and the line goes on after it.
        Pieza(cPalabra);
        cResto = nBlanco < 0 ? QString() : cResto.mid(nBlanco + 1);
        continue;
      }
      cPieza = Une(cPieza, cPalabra);
      cResto = nBlanco < 0 ? QString() : cResto.mid(nBlanco + 1);
    }
    // The last piece, also when the line ended in a blank and left no last word.
    if (!cPieza.isEmpty()) Pieza(cPieza);
  }
}

// ---------------------------------------------------------------------------------
// Style and measurement

bool TQkPrn::Estilo(bool TPrnFont::*lAtributo, std::optional<bool> lNuevo) {
  TPrnFont oFont = oCanvas_->Font();
  // The previous value is returned whether or not it is changed, so Bold() only reads.
  const bool lAntes = oFont.*lAtributo;
  if (lNuevo) {
    oFont.*lAtributo = *lNuevo;
    oCanvas_->SetFont(oFont);
  }
  return lAntes;
}

bool TQkPrn::Bold(std::optional<bool> lNuevo) { return Estilo(&TPrnFont::lBold, lNuevo); }

bool TQkPrn::Cursiva(std::optional<bool> lNuevo) { return Estilo(&TPrnFont::lCursiva, lNuevo); }

double TQkPrn::SetFontSize(double nPuntos) {
  // oFontText changes too, so headings on later pages restore this size; the size it had before is
  // returned.
  const double nAntes = oFontText.nPuntos;
  oFontText.nPuntos = nPuntos;
  TPrnFont oFont = oCanvas_->Font();
  oFont.nPuntos = nPuntos;
  oCanvas_->SetFont(oFont);
  nAltoLinea = AltoFila();
  return nAntes;
}

double TQkPrn::AltoFila() const { return oCanvas_->AltoTexto(); }

double TQkPrn::TextWidth(const QString& cTexto) const {
  // The width is rounded to whole tenths and then turned into millimetres: 123.6 tenths gives 12.4
  // mm.
  return std::round(oCanvas_->AnchoTexto(cTexto)) / 10;
}

// ---------------------------------------------------------------------------------
// Free placement

void TQkPrn::TextOut(double x, double y, const QString& cTexto) {
  // The box is exactly as wide as the text, so nothing is clipped or wrapped.
  oCanvas_->Texto(QRectF((x + nMargenIzq) * 10, (y + nMargenSup) * 10,
                         oCanvas_->AnchoTexto(cTexto), AltoFila()),
                  cTexto, TPrnAlin::kIzq, false);
}

void TQkPrn::TextRect(double x, double y, double nAncho, double nAlto, const QString& cTexto,
                      const QColor& oColor) {
  // When nAlto is not positive, the box is one row high.
  const double h = nAlto > 0 ? nAlto * 10 : AltoFila();
  Celda(QRectF((x + nMargenIzq) * 10, (y + nMargenSup) * 10, nAncho * 10, h), cTexto, oColor);
}

void TQkPrn::Linea(double x, double y, double dx, double dy, double nPluma) {
  // A positive nPluma is used only for this line, and the pen goes back to nPen after it.
  if (nPluma > 0) oCanvas_->SetPen(nPluma, oPenColor);
  const QPointF oDesde((x + nMargenIzq) * 10, (y + nMargenSup) * 10);
  oCanvas_->Linea(oDesde, oDesde + QPointF(dx * 10, dy * 10));
  if (nPluma > 0) oCanvas_->SetPen(nPen, oPenColor);
}

void TQkPrn::Recuadro(double x, double y, double nAncho, double nAlto, const QColor& oPluma,
                      double nPluma, const QColor& oRelleno) {
  // The pen changes only when a colour or a width is given; a missing part falls back to oPenColor
  // or nPen.
  const bool lPlumaPropia = oPluma.isValid() || nPluma > 0;
  if (lPlumaPropia) {
    oCanvas_->SetPen(nPluma > 0 ? nPluma : nPen, oPluma.isValid() ? oPluma : oPenColor);
  }
  oCanvas_->Rectangulo(
      QRectF((x + nMargenIzq) * 10, (y + nMargenSup) * 10, nAncho * 10, nAlto * 10), oRelleno);
  if (lPlumaPropia) oCanvas_->SetPen(nPen, oPenColor);
}

void TQkPrn::BitMap(double x, double y, double nAncho, double nAlto, const QString& cNombre) {
  // A name containing a dot is loaded as a file; any other name goes through JPIXMAP.
  const QImage oImagen = cNombre.contains(QLatin1Char('.'))
                             ? QImage(cNombre)
                             : JPIXMAP(cNombre, 128).toImage();
  oCanvas_->Imagen(
      QRectF((x + nMargenIzq) * 10, (y + nMargenSup) * 10, nAncho * 10, nAlto * 10), oImagen);
}

// ---------------------------------------------------------------------------------
// Continuing text

double TQkPrn::XCol(double x) const {
  // A non-negative x is used as given, in tenths.
  if (x >= 0) return x;
  if (nCol >= 1 && nCol <= static_cast<int>(aCols.size())) {
    return aCols[static_cast<size_t>(nCol - 1)].first;
  }
  return (nMargen + nMargenIzq) * 10;
}

double TQkPrn::PrintCont(const QString& cTexto, double x) {
  x = XCol(x);
  const double w = oCanvas_->AnchoTexto(cTexto);
  oCanvas_->Texto(QRectF(x, nRow, w, nAltoLinea), cTexto, TPrnAlin::kIzq, false);
  // The returned end position lets the next call continue right after this text.
  return x + w;
}

void TQkPrn::PrintAltBold(const QString& cTexto, double x) {
  x = XCol(x);
  for (const QString& cPieza : cTexto.split(QLatin1Char('|'))) {
    x = PrintCont(cPieza, x);
    // Bold is toggled after every piece: with "Total: |123", the amount prints bold and the style
    // returns to where it started. An odd number of pieces leaves it toggled.
    Bold(!Bold());
  }
}

// ---------------------------------------------------------------------------------
// Plain functions

QString NTRIM(double nValor, int nDecimales) {
  // Decimals are held to 0..5, and a negative nDecimales means none.
  const int nDec = qBound(0, nDecimales < 0 ? 0 : nDecimales, 5);
  const double n = Redondea(nValor, nDec);
  const bool lNegativo = n < 0;
  const QString cFijo = QString::number(std::fabs(n), 'f', nDec);
  const qsizetype nPunto = cFijo.indexOf(QLatin1Char('.'));
  const QString cEntero = nPunto < 0 ? cFijo : cFijo.left(nPunto);
  // The picture holds thirteen digits; a larger number fills it with asterisks.
  if (cEntero.size() > 13) {
    // The overflow string is as wide as the full picture: 17 characters, plus the point and the
    // decimals when decimals were requested.
    return QString(17 + (nDecimales >= 0 ? nDec + 1 : 0), QLatin1Char('*'));
  }
  QString cGrupos;
  for (qsizetype i = 0; i < cEntero.size(); ++i) {
    // A dot goes before each group of three digits counted from the right: "1234567" gives
    // "1.234.567".
    if (i > 0 && (cEntero.size() - i) % 3 == 0) cGrupos += QLatin1Char('.');
    cGrupos += cEntero[i];
  }
  QString c = (lNegativo ? QStringLiteral("-") : QString()) + cGrupos;
  // 1234567.891 with 2 decimals gives "1.234.567,89".
  if (nDecimales >= 0 && nDec > 0) c += QLatin1Char(',') + cFijo.mid(nPunto + 1);
  return c;
}

QString NTRIM0(double nValor, int nDecimales) {
  return nValor == 0 ? QString() : NTRIM(nValor, nDecimales);
}

void CABLST(int nTipo, QStringList& aCab, const QString& cDesde, const QString& cHasta,
            const QString& cNombre, const QString& cDescripcion) {
  Q_UNUSED(nTipo);  // every kind words its phrase the same way
  // A value made only of blanks counts as absent, so no phrase is added when both are blank.
  const bool lDesde = !cDesde.trimmed().isEmpty();
  const bool lHasta = !cHasta.trimmed().isEmpty();
  if (lDesde && lHasta && cDesde == cHasta) {
    const QString c = "Con " + cNombre + " " + cDesde + "  " + cDescripcion;
    // The phrase is cut or padded to exactly 54 characters.
    aCab << c.left(54).leftJustified(54, QLatin1Char(' '));
  } else if (lDesde && lHasta) {
    QString cD = cDesde;
    while (cD.endsWith(QLatin1Char(' '))) cD.chop(1);
    aCab << "Con " + cNombre + " desde " + cD + " hasta " + cHasta;
  } else if (lDesde) {
    aCab << "Con " + cNombre + " desde " + cDesde;
  } else if (lHasta) {
    aCab << "Con " + cNombre + " hasta " + cHasta;
  }
}
