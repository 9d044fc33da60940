/*
 * Records drawing into a TPrnDocumento and plays its pages back onto any QPainter. TPrnCanvas
 * turns each call into an operation on the current page, in tenths of a millimetre from the corner
 * of the printable area, and keeps one shared table of fonts and one of images that operations
 * point into by index. PRNPINTAPAGINA scales one page to a target rectangle and draws its
 * operations in order. TPrnCanvasPicture measures text with a font built the same way as the one
 * used for playback, so measured widths match what is drawn. TPrnCanvasLog adds a text line for
 * every call and uses fixed metrics.
 */
#include "lib/prn_canvas.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <cmath>

#include "qt/layout_font.h"

namespace {

// The font as the painter of a device of nDpi dots per inch must be given it so that
// its rows are as high as on the 0.1 mm grid the page was recorded on.
QFont QtFont(const TPrnFont& oFont, double nDpi) {
  QFont oQt(xb::qt::LayoutFamily(oFont.cNombre));
  // On a device of nDpi the painter makes a font of P points P/72·nDpi units tall, so dividing by
  // nDpi brings any device to the same height. Called with a tenth of 2540 dpi, 10 pt gets
  // 10·254/254 = 10 points, which is 352.8 units of 0.01 mm (3.528 mm).
  oQt.setPointSizeF(oFont.nPuntos * 254.0 / nDpi);
  oQt.setBold(oFont.lBold);
  oQt.setItalic(oFont.lCursiva);
  // Hinting would fit the glyphs to each device's pixels and change the widths from
  // one zoom to another; without it every device sets the text as it was measured.
  oQt.setHintingPreference(QFont::PreferNoHinting);
  return oQt;
}

int QtAlin(TPrnAlin nAlin) {
  switch (nAlin) {
    case TPrnAlin::kCentro: return Qt::AlignHCenter;
    case TPrnAlin::kDch: return Qt::AlignRight;
    case TPrnAlin::kIzq: break;
  }
  return Qt::AlignLeft;
}

QString N(double n) {
  // Rounds to one decimal and drops a zero decimal: 12.04 gives "12", 12.06 gives "12.1".
  const double r = std::round(n * 10) / 10;
  return r == std::floor(r) ? QString::number(static_cast<long long>(r))
                            : QString::number(r, 'f', 1);
}

const char* AlinTexto(TPrnAlin nAlin) {
  switch (nAlin) {
    case TPrnAlin::kCentro: return "centro";
    case TPrnAlin::kDch: return "dch";
    case TPrnAlin::kIzq: break;
  }
  return "izq";
}

}  // namespace

// An estimate in bytes: the reserved capacity of the page and operation vectors, 16 bytes plus two
// per reserved UTF-16 unit for each non-empty text, and each image's pixel data.
size_t TPrnDocumento::Memoria() const {
  size_t n = aPaginas.capacity() * sizeof(TPrnPagina);
  for (const TPrnPagina& oPag : aPaginas) {
    n += oPag.aOps.capacity() * sizeof(TPrnOp);
    for (const TPrnOp& oOp : oPag.aOps) {
      if (!oOp.cTexto.isEmpty()) n += 16 + static_cast<size_t>(oOp.cTexto.capacity()) * 2;
    }
  }
  for (const QImage& oImg : aImagenes) n += static_cast<size_t>(oImg.sizeInBytes());
  return n;
}

void PRNPINTAPAGINA(QPainter& oPainter, const TPrnDocumento& oDoc, int nPagina,
                    const QRectF& oDestino) {
  // Pages are numbered from 1. An empty paper size would make the scale below divide by zero.
  if (nPagina < 1 || nPagina > oDoc.Paginas() || oDoc.oPapel.isEmpty()) return;
  const TPrnPagina& oPag = oDoc.aPaginas[static_cast<size_t>(nPagina - 1)];
  const double nDpi = oPainter.device() ? oPainter.device()->logicalDpiY() : 96;
  std::vector<QFont> aFonts;
  aFonts.reserve(oDoc.aFonts.size());
  // Text is set on a grid ten times finer than the page's (0.01 mm), where the
  // rounding of glyph advances to whole units is as small as when it was measured.
  for (const TPrnFont& oFont : oDoc.aFonts) aFonts.push_back(QtFont(oFont, nDpi / 10));

  oPainter.save();
  oPainter.translate(oDestino.topLeft());
  // The page is stored in tenths of a millimetre. For example, an A4 sheet of 2100×2970 drawn into
  // an 840×1188 rectangle is scaled by 0.4 on both axes.
  oPainter.scale(oDestino.width() / oDoc.oPapel.width(), oDestino.height() / oDoc.oPapel.height());
  // Shifts to the printable area's corner, which is where recorded coordinates start.
  oPainter.translate(oDoc.oOrigen);
  const QTransform oPagina = oPainter.worldTransform();
  const QTransform oTexto = QTransform(oPagina).scale(0.1, 0.1);
  const auto Fino = [](const QRectF& o) {
    return QRectF(o.x() * 10, o.y() * 10, o.width() * 10, o.height() * 10);
  };
  int nFont = -1;
  for (const TPrnOp& oOp : oPag.aOps) {
    switch (oOp.nTipo) {
      case TPrnOp::kTexto: {
        // A font index is set only when it changes. An index outside the table keeps the font that
        // was last set.
        if (oOp.nRef != nFont && oOp.nRef >= 0 && oOp.nRef < static_cast<int>(aFonts.size())) {
          nFont = oOp.nRef;
          oPainter.setFont(aFonts[static_cast<size_t>(nFont)]);
        }
        // Text is drawn on the 0.01 mm grid, so its box is scaled by 10 to match. The page
        // transform is restored right after the text is drawn.
        oPainter.setWorldTransform(oTexto);
        oPainter.setPen(QColor::fromRgba(oOp.nColor));
        const int nFlags = QtAlin(oOp.nAlin) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
        const QRectF oCaja = Fino(oOp.oCaja);
        if (oOp.lRecorta) {
          oPainter.save();
          oPainter.setClipRect(oCaja, Qt::IntersectClip);
          oPainter.drawText(oCaja, nFlags, oOp.cTexto);
          oPainter.restore();
        } else {
          oPainter.drawText(oCaja, nFlags, oOp.cTexto);
        }
        oPainter.setWorldTransform(oPagina);
        break;
      }
      case TPrnOp::kLinea:
        oPainter.setPen(QPen(QColor::fromRgba(oOp.nColor), oOp.nPluma));
        // Linea stored its two ends as the corners of a QRectF. topLeft and bottomRight give them
        // back even when the width or height is negative.
        oPainter.drawLine(oOp.oCaja.topLeft(), oOp.oCaja.bottomRight());
        break;
      case TPrnOp::kRect:
        oPainter.setPen(QPen(QColor::fromRgba(oOp.nColor), oOp.nPluma));
        oPainter.setBrush(QColor::fromRgba(oOp.nRelleno));
        oPainter.drawRect(oOp.oCaja);
        oPainter.setBrush(Qt::NoBrush);
        break;
      case TPrnOp::kImagen:
        if (oOp.nRef >= 0 && oOp.nRef < static_cast<int>(oDoc.aImagenes.size())) {
          oPainter.drawImage(oOp.oCaja, oDoc.aImagenes[static_cast<size_t>(oOp.nRef)]);
        }
        break;
    }
  }
  oPainter.restore();
}

// ---------------------------------------------------------------------------------

TPrnCanvas::TPrnCanvas(const QPageLayout& oLayout) : oDoc_(std::make_unique<TPrnDocumento>()) {
  oDoc_->oLayout = oLayout;
  // Everything is converted to tenths of a millimetre. For A4 with 10 mm margins, oPapel is
  // 2100×2970, oOrigen is (100,100) and oArea_ is 1900×2770.
  const QRectF oHoja = oLayout.fullRect(QPageLayout::Millimeter);
  const QRectF oArea = oLayout.paintRect(QPageLayout::Millimeter);
  oDoc_->oPapel = oHoja.size() * 10;
  oDoc_->oOrigen = (oArea.topLeft() - oHoja.topLeft()) * 10;
  oArea_ = oArea.size() * 10;
}

void TPrnCanvas::BeginDoc(const QString& cTitulo) {
  oDoc_->cTitulo = cTitulo;
  // Only the pages are cleared. The font and image tables keep what earlier documents added.
  oDoc_->aPaginas.clear();
}

void TPrnCanvas::BeginPage() {
  oDoc_->aPaginas.emplace_back();
  lEnPagina_ = true;
}

void TPrnCanvas::EndPage() {
  // Gives back the spare capacity of a finished page, because all pages stay in memory until the
  // document is painted.
  if (lEnPagina_ && !oDoc_->aPaginas.empty()) oDoc_->aPaginas.back().aOps.shrink_to_fit();
  lEnPagina_ = false;
}

void TPrnCanvas::EndDoc() {
  if (lEnPagina_) EndPage();
}

void TPrnCanvas::AbortDoc() {
  lEnPagina_ = false;
  oDoc_->aPaginas.clear();
  oDoc_->aPaginas.shrink_to_fit();
}

void TPrnCanvas::SetFont(const TPrnFont& oFont) {
  // A different font drops the cached index, so the next text looks it up again in the table.
  if (!(oFont == oFont_)) nFontActual_ = -1;
  oFont_ = oFont;
}

void TPrnCanvas::SetPen(double nAncho, const QColor& oColor) {
  nPluma_ = nAncho;
  oPluma_ = oColor;
}

// Returns the table index of the current font and appends the font when it is not there yet. The
// result is cached until SetFont changes the font or TomaDocumento starts a new document.
short TPrnCanvas::IndiceFont() {
  if (nFontActual_ >= 0) return static_cast<short>(nFontActual_);
  auto& aFonts = oDoc_->aFonts;
  for (size_t i = 0; i < aFonts.size(); ++i) {
    if (aFonts[i] == oFont_) return static_cast<short>(nFontActual_ = static_cast<int>(i));
  }
  aFonts.push_back(oFont_);
  nFontActual_ = static_cast<int>(aFonts.size()) - 1;
  return static_cast<short>(nFontActual_);
}

void TPrnCanvas::Registra(TPrnOp oOp) {
  // Drawing outside a page (a report that draws before its first row) has nowhere to go.
  if (!lEnPagina_ || oDoc_->aPaginas.empty()) return;
  oDoc_->aPaginas.back().aOps.push_back(std::move(oOp));
}

void TPrnCanvas::Texto(const QRectF& oCaja, const QString& cTexto, TPrnAlin nAlin,
                       bool lRecorta, const QColor& oColor) {
  // Empty text records nothing and adds no font to the table.
  if (cTexto.isEmpty()) return;
  TPrnOp oOp;
  oOp.nTipo = TPrnOp::kTexto;
  oOp.nAlin = nAlin;
  oOp.lRecorta = lRecorta;
  oOp.nRef = IndiceFont();
  // An invalid colour is drawn black.
  oOp.nColor = (oColor.isValid() ? oColor : QColor(Qt::black)).rgba();
  oOp.oCaja = oCaja;
  oOp.cTexto = cTexto;
  Registra(std::move(oOp));
}

void TPrnCanvas::Linea(const QPointF& oDesde, const QPointF& oHasta) {
  TPrnOp oOp;
  oOp.nTipo = TPrnOp::kLinea;
  oOp.nPluma = static_cast<float>(nPluma_);
  oOp.nColor = oPluma_.rgba();
  oOp.oCaja = QRectF(oDesde, oHasta);
  Registra(std::move(oOp));
}

void TPrnCanvas::Rectangulo(const QRectF& oCaja, const QColor& oRelleno) {
  TPrnOp oOp;
  oOp.nTipo = TPrnOp::kRect;
  oOp.nPluma = static_cast<float>(nPluma_);
  oOp.nColor = oPluma_.rgba();
  // An invalid fill falls back to the canvas's oFill_.
  oOp.nRelleno = (oRelleno.isValid() ? oRelleno : oFill_).rgba();
  oOp.oCaja = oCaja;
  Registra(std::move(oOp));
}

void TPrnCanvas::Imagen(const QRectF& oCaja, const QImage& oImagen) {
  if (oImagen.isNull()) return;
  auto& aImg = oDoc_->aImagenes;
  short nRef = -1;
  // Images are matched by cacheKey, so passing the same QImage again reuses its entry instead of
  // storing its pixels twice.
  for (size_t i = 0; i < aImg.size(); ++i) {
    if (aImg[i].cacheKey() == oImagen.cacheKey()) nRef = static_cast<short>(i);
  }
  if (nRef < 0) {
    aImg.push_back(oImagen);
    nRef = static_cast<short>(aImg.size() - 1);
  }
  TPrnOp oOp;
  oOp.nTipo = TPrnOp::kImagen;
  oOp.nRef = nRef;
  oOp.oCaja = oCaja;
  Registra(std::move(oOp));
}

// Hands the recorded document to the caller and continues with a fresh one. The fresh one keeps
// the title, layout, paper, origin and a copy of the font table, but has no pages or images. Until
// the next BeginPage, drawing has no page to go to and is dropped.
std::unique_ptr<TPrnDocumento> TPrnCanvas::TomaDocumento() {
  auto oDoc = std::make_unique<TPrnDocumento>();
  oDoc->cTitulo = oDoc_->cTitulo;
  oDoc->oLayout = oDoc_->oLayout;
  oDoc->oPapel = oDoc_->oPapel;
  oDoc->oOrigen = oDoc_->oOrigen;
  oDoc->aFonts = oDoc_->aFonts;
  std::swap(oDoc, oDoc_);
  // The cached index is cleared because it pointed into the table of the document that was handed
  // away.
  nFontActual_ = -1;
  return oDoc;
}

// ---------------------------------------------------------------------------------

struct TPrnCanvasPicture::TMedidas {
  // One dot of this image is 0.01 mm: fonts measured on it give hundredths of a
  // millimetre. The font engine rounds the advance of every glyph to whole dots; on
  // this fine grid that error stays far below what any printer or screen shows.
  static constexpr double kPuntosPorDecima = 10;
  QImage oRejilla;
  std::unique_ptr<QFontMetricsF> oMetricas;
  // 100000 dots per metre is one dot per 0.01 mm, which is 2540 dpi.
  TMedidas() : oRejilla(1, 1, QImage::Format_RGB32) {
    oRejilla.setDotsPerMeterX(100000);
    oRejilla.setDotsPerMeterY(100000);
  }
  void Mide(const TPrnFont& oFont) {
    // 254 is one tenth of this grid's 2540 dpi, the same ratio PRNPINTAPAGINA uses, so the
    // measured font matches the drawn one.
    oMetricas = std::make_unique<QFontMetricsF>(QtFont(oFont, 254), &oRejilla);
  }
};

TPrnCanvasPicture::TPrnCanvasPicture(const QPageLayout& oLayout)
    : TPrnCanvas(oLayout), oMedidas_(std::make_unique<TMedidas>()) {
  // The canvas's starting font is measured so that AltoTexto and AnchoTexto work before any
  // SetFont.
  oMedidas_->Mide(Font());
}

TPrnCanvasPicture::~TPrnCanvasPicture() = default;

void TPrnCanvasPicture::SetFont(const TPrnFont& oFont) {
  // The comparison must come before the base call, because the base call replaces Font().
  const bool lCambia = !(oFont == Font());
  TPrnCanvas::SetFont(oFont);
  if (lCambia) oMedidas_->Mide(oFont);
}

double TPrnCanvasPicture::AltoTexto() const {
  // The metrics are in 0.01 mm, so dividing by 10 gives tenths of a millimetre, the unit the
  // canvas draws in.
  return oMedidas_->oMetricas->height() / TMedidas::kPuntosPorDecima;
}

double TPrnCanvasPicture::AnchoTexto(const QString& cTexto) const {
  return oMedidas_->oMetricas->horizontalAdvance(cTexto) / TMedidas::kPuntosPorDecima;
}

// ---------------------------------------------------------------------------------

QPageLayout TPrnCanvasLog::DefaultLayout() {
  // Has no margins, so the printable area is the whole sheet and oOrigen is (0,0).
  return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
}

TPrnCanvasLog::TPrnCanvasLog(const QPageLayout& oLayout) : TPrnCanvas(oLayout) {}

void TPrnCanvasLog::BeginDoc(const QString& cTitulo) {
  TPrnCanvas::BeginDoc(cTitulo);
  aLog << "doc " + cTitulo;
}

void TPrnCanvasLog::BeginPage() {
  TPrnCanvas::BeginPage();
  aLog << QStringLiteral("pagina");
}

void TPrnCanvasLog::EndPage() {
  TPrnCanvas::EndPage();
  aLog << QStringLiteral("fin pagina");
}

void TPrnCanvasLog::EndDoc() {
  TPrnCanvas::EndDoc();
  aLog << QStringLiteral("fin doc");
}

void TPrnCanvasLog::AbortDoc() {
  TPrnCanvas::AbortDoc();
  aLog << QStringLiteral("aborta");
}

void TPrnCanvasLog::SetFont(const TPrnFont& oFont) {
  TPrnCanvas::SetFont(oFont);
  QString c = "font " + oFont.cNombre + " " + N(oFont.nPuntos);
  if (oFont.lBold) c += " B";
  if (oFont.lCursiva) c += " I";
  aLog << c;
}

void TPrnCanvasLog::SetPen(double nAncho, const QColor& oColor) {
  TPrnCanvas::SetPen(nAncho, oColor);
  aLog << "pen " + N(nAncho);
}

// Fixed metrics that do not depend on installed fonts: at 10 points the height is 40, and "abc" is
// 3·10·2 = 60 wide.
double TPrnCanvasLog::AltoTexto() const { return Font().nPuntos * 4; }

double TPrnCanvasLog::AnchoTexto(const QString& cTexto) const {
  return static_cast<double>(cTexto.size()) * Font().nPuntos * 2;
}

void TPrnCanvasLog::Texto(const QRectF& oCaja, const QString& cTexto, TPrnAlin nAlin,
                          bool lRecorta, const QColor& oColor) {
  TPrnCanvas::Texto(oCaja, cTexto, nAlin, lRecorta, oColor);
  aLog << QStringLiteral("texto %1 %2 %3 %4 %5%6 '%7'")
              .arg(N(oCaja.x()), N(oCaja.y()), N(oCaja.width()), N(oCaja.height()),
                   QLatin1String(AlinTexto(nAlin)),
                   lRecorta ? QStringLiteral(" recorta") : QString(), cTexto);
}

void TPrnCanvasLog::Linea(const QPointF& oDesde, const QPointF& oHasta) {
  TPrnCanvas::Linea(oDesde, oHasta);
  aLog << QStringLiteral("linea %1 %2 %3 %4")
              .arg(N(oDesde.x()), N(oDesde.y()), N(oHasta.x()), N(oHasta.y()));
}

void TPrnCanvasLog::Rectangulo(const QRectF& oCaja, const QColor& oRelleno) {
  TPrnCanvas::Rectangulo(oCaja, oRelleno);
  aLog << QStringLiteral("rect %1 %2 %3 %4")
              .arg(N(oCaja.x()), N(oCaja.y()), N(oCaja.width()), N(oCaja.height()));
}

void TPrnCanvasLog::Imagen(const QRectF& oCaja, const QImage& oImagen) {
  // A null image is skipped before logging, because the base would record nothing for it.
  if (oImagen.isNull()) return;  // nothing is drawn
  TPrnCanvas::Imagen(oCaja, oImagen);
  aLog << QStringLiteral("imagen %1 %2 %3 %4")
              .arg(N(oCaja.x()), N(oCaja.y()), N(oCaja.width()), N(oCaja.height()));
}
