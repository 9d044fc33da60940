/*
 * Keeps the process-wide printer and prints document pages on it or to PDF. PRNPRINTER creates a
 * single high-resolution portrait QPrinter on first use. PRNPROPIA copies its destination and page
 * layout into a separate printer, and PRNORIENTACION and PRNLAYOUT read or change its page setup.
 * PRNIMPRIME clamps the page range, opens a painter, fits the document's paper onto the sheet
 * without distortion and paints each page through PRNPINTAPAGINA. PRNPDF checks the target folder
 * and then runs PRNIMPRIME on a new PDF printer.
 */
#include "lib/qk_printer.h"

#include <QFileInfo>
#include <QPainter>
#include <QPrinter>

#include "lib/prn_canvas.h"

namespace {

// The printer is missing when Qt found none to give: it then stands for a PDF writer
// with no file, or for a native printer without a name.
bool SinImpresora(const QPrinter& oPrinter) {
  // A PDF printer counts as missing only when it has no output file.
  if (oPrinter.outputFormat() == QPrinter::PdfFormat) return oPrinter.outputFileName().isEmpty();
  return oPrinter.printerName().isEmpty();
}

QString NombreImpresora(const QPrinter& oPrinter) {
  if (oPrinter.outputFormat() == QPrinter::PdfFormat) {
    return QFileInfo(oPrinter.outputFileName()).fileName();
  }
  return oPrinter.printerName();
}

}  // namespace

QPrinter& PRNPRINTER() {
  // The lambda runs once, on the first call. The printer is never freed, so the reference returned
  // stays valid for the rest of the process.
  static QPrinter* oPrinter = [] {
    auto* o = new QPrinter(QPrinter::HighResolution);
    o->setPageOrientation(QPageLayout::Portrait);
    return o;
  }();
  return *oPrinter;
}

std::unique_ptr<QPrinter> PRNPROPIA() {
  const QPrinter& oProceso = PRNPRINTER();
  auto oPropia = std::make_unique<QPrinter>(QPrinter::HighResolution);
  if (oProceso.outputFormat() == QPrinter::PdfFormat) {
    oPropia->setOutputFormat(QPrinter::PdfFormat);
    oPropia->setOutputFileName(oProceso.outputFileName());
  } else {
    oPropia->setPrinterName(oProceso.printerName());
  }
  // The paper after the printer: a printer chosen later offers its own sizes.
  oPropia->setPageLayout(oProceso.pageLayout());
  return oPropia;
}

int PRNORIENTACION(int nOrientacion) {
  QPrinter& oPrinter = PRNPRINTER();
  // The previous orientation is returned as 1 (portrait) or 2 (landscape). Any argument other than
  // 1 or 2 leaves the printer unchanged, so such a call only reads the orientation.
  const int nAntes = oPrinter.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
  if (nOrientacion == 1) oPrinter.setPageOrientation(QPageLayout::Portrait);
  if (nOrientacion == 2) oPrinter.setPageOrientation(QPageLayout::Landscape);
  return nAntes;
}

QPageLayout PRNLAYOUT() {
  const QPageLayout oLayout = PRNPRINTER().pageLayout();
  // Builds the layout again with the printer's minimum margins as its margins.
  return QPageLayout(oLayout.pageSize(), oLayout.orientation(), oLayout.minimumMargins());
}

bool PRNIMPRIME(const TPrnDocumento& oDoc, QPrinter& oPrinter, int nDesde, int nHasta,
                QString* cError) {
  // Example: nDesde 0, nHasta 99 on a 5-page document gives pages 1 to 5. An empty range, as with
  // a document of no pages, returns true and prints nothing.
  nDesde = qMax(1, nDesde);
  nHasta = qMin(oDoc.Paginas(), nHasta);
  if (nDesde > nHasta) return true;
  if (SinImpresora(oPrinter)) {
    if (cError) *cError = QStringLiteral("No hay ninguna impresora instalada en el sistema.");
    return false;
  }
  // Full page places the origin at the paper corner rather than at the printable area.
  oPrinter.setFullPage(true);
  oPrinter.setDocName(oDoc.cTitulo);
  QPainter oPainter;
  if (!oPainter.begin(&oPrinter)) {
    if (cError) {
      *cError = QStringLiteral("No se puede imprimir en \"%1\": la impresora no responde o no "
                               "está disponible.")
                    .arg(NombreImpresora(oPrinter));
    }
    return false;
  }
  const QRectF oHoja = oPrinter.paperRect(QPrinter::DevicePixel);
  const double wd = oHoja.width(), hd = oHoja.height();
  const double wp = oDoc.oPapel.width(), hp = oDoc.oPapel.height();
  QRectF oDestino;
  // The aspect ratios decide which side fills the sheet. Example: sheet 1000 x 2000 (ratio 0.5)
  // and paper 100 x 100 (ratio 1) give h = 1000, placed at y = 500, centred vertically.
  if (wd / hd <= wp / hp) {
    const double h = hp * wd / wp;
    oDestino = QRectF(0, (hd - h) / 2, wd, h);
  } else {
    const double w = wp * hd / hp;
    oDestino = QRectF((wd - w) / 2, 0, w, hd);
  }
  bool lOk = true;
  for (int n = nDesde; n <= nHasta && lOk; ++n) {
    // A new page is started before every page except the first. If starting it fails, the loop
    // stops.
    if (n > nDesde) lOk = oPrinter.newPage();
    if (lOk) PRNPINTAPAGINA(oPainter, oDoc, n, oDestino);
  }
  // end() is called even after a failure. A printer left in its error state also counts as a
  // failure.
  lOk = oPainter.end() && lOk && oPrinter.printerState() != QPrinter::Error;
  if (!lOk && cError) {
    *cError = QStringLiteral("La impresión en \"%1\" ha fallado; puede repetirla desde la vista "
                             "previa.")
                  .arg(NombreImpresora(oPrinter));
  }
  return lOk;
}

bool PRNPDF(const TPrnDocumento& oDoc, const QString& cFichero, QString* cError) {
  const QString cMensaje = QStringLiteral("No se puede escribir el fichero PDF \"%1\".").arg(cFichero);
  // A folder that is not there or not ours is told before the painter complains.
  const QFileInfo oCarpeta(QFileInfo(cFichero).absolutePath());
  // A folder that does not exist or cannot be written gives the same message as a failed write.
  if (!oCarpeta.isDir() || !oCarpeta.isWritable()) {
    if (cError) *cError = cMensaje;
    return false;
  }
  QPrinter oPdf(QPrinter::HighResolution);
  oPdf.setOutputFormat(QPrinter::PdfFormat);
  oPdf.setOutputFileName(cFichero);
  oPdf.setCreator(QStringLiteral("Jornel"));
  // The PDF takes the document's own page size and orientation with zero margins, not those of the
  // process printer.
  oPdf.setPageLayout(
      QPageLayout(oDoc.oLayout.pageSize(), oDoc.oLayout.orientation(), QMarginsF()));
  QString cFallo;
  // The detailed error in cFallo is dropped. The caller only ever sees the message that names the
  // file.
  if (PRNIMPRIME(oDoc, oPdf, 1, oDoc.Paginas(), &cFallo)) return true;
  if (cError) *cError = cMensaje;
  return false;
}
