// The surface the column printer draws on, in tenths of a millimetre from the top-left
// corner of the printable area, and the recorded document it leaves behind.
//
// A page is drawn once, as a list of drawing operations (TPrnPagina), and replayed at
// any scale: on the preview's page view, on any printer and into a PDF file
// (PRNPINTAPAGINA). Two canvases record it:
//   - TPrnCanvasPicture measures text with the real fonts at 254 dots per inch (one
//     dot is 0.1 mm); the preview, the printer and the PDF files use it;
//   - TPrnCanvasLog measures text with fixed metrics (a character is nPuntos × 2
//     tenths of a millimetre wide, a row nPuntos × 4 high) and also keeps a readable
//     line per call, so that tests can read what the engine drew.
#pragma once

#include <QColor>
#include <QImage>
#include <QPageLayout>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QPainter;

struct TPrnFont {
  QString cNombre = QStringLiteral("Arial");
  double nPuntos = 10;
  bool lBold = false;
  bool lCursiva = false;
  bool operator==(const TPrnFont&) const = default;
};

enum class TPrnAlin : unsigned char { kIzq, kCentro, kDch };

// One drawing operation of a recorded page; coordinates in 0.1 mm.
struct TPrnOp {
  enum Tipo : unsigned char { kTexto, kLinea, kRect, kImagen };
  Tipo nTipo = kTexto;
  TPrnAlin nAlin = TPrnAlin::kIzq;
  bool lRecorta = false;  // text clipped to oCaja
  short nRef = 0;         // index of the font (text) or the picture (image)
  float nPluma = 1;       // pen width for lines and frames, 0.1 mm
  QRgb nColor = 0xff000000;
  QRgb nRelleno = 0xffffffff;
  QRectF oCaja;  // text: its box, top-aligned; line: from topLeft to bottomRight
  QString cTexto;
};

struct TPrnPagina {
  std::vector<TPrnOp> aOps;
};

// What a print job leaves: its pages and what is needed to replay them.
struct TPrnDocumento {
  QString cTitulo;
  QPageLayout oLayout;   // the sheet the pages were laid out for
  QSizeF oPapel;         // the whole sheet, 0.1 mm
  QPointF oOrigen;       // top-left corner of the printable area on the sheet, 0.1 mm
  std::vector<TPrnFont> aFonts;
  std::vector<QImage> aImagenes;
  std::vector<TPrnPagina> aPaginas;

  int Paginas() const { return static_cast<int>(aPaginas.size()); }
  // Bytes held by the pages, for the memory checks of the benchmarks.
  size_t Memoria() const;
};

// Draws page nPagina (from 1) of the document scaled into oDestino (painter
// coordinates), the whole sheet filling the rectangle.
void PRNPINTAPAGINA(QPainter& oPainter, const TPrnDocumento& oDoc, int nPagina,
                    const QRectF& oDestino);

// Base of the canvases: keeps the current font, pen and fill, and records the pages.
class TPrnCanvas {
 public:
  // The sheet of the printer settings given (see PRNPRINTER).
  explicit TPrnCanvas(const QPageLayout& oLayout);
  virtual ~TPrnCanvas() = default;
  TPrnCanvas(const TPrnCanvas&) = delete;
  TPrnCanvas& operator=(const TPrnCanvas&) = delete;

  // Printable area (width, height) and the physical width of the sheet, 0.1 mm.
  QSizeF Area() const { return oArea_; }
  double AnchoPapel() const { return oDoc_->oPapel.width(); }

  virtual void BeginDoc(const QString& cTitulo);
  virtual void BeginPage();
  virtual void EndPage();
  virtual void EndDoc();
  virtual void AbortDoc();
  bool EnPagina() const { return lEnPagina_; }

  virtual void SetFont(const TPrnFont& oFont);
  const TPrnFont& Font() const { return oFont_; }
  virtual void SetPen(double nAncho, const QColor& oColor);
  double PenAncho() const { return nPluma_; }
  QColor PenColor() const { return oPluma_; }
  // Fill used by Rectangulo when none is given; white until set.
  void SetFill(const QColor& oColor) { oFill_ = oColor; }

  // Height of a text row ("." in the current font) and width of a text, 0.1 mm.
  virtual double AltoTexto() const = 0;
  virtual double AnchoTexto(const QString& cTexto) const = 0;

  // One line of text in the box, aligned across its width, its top at the box's top;
  // clipped to the box when lRecorta.
  virtual void Texto(const QRectF& oCaja, const QString& cTexto, TPrnAlin nAlin,
                     bool lRecorta, const QColor& oColor = Qt::black);
  virtual void Linea(const QPointF& oDesde, const QPointF& oHasta);
  // Framed with the current pen and filled with oRelleno (invalid: the canvas fill).
  virtual void Rectangulo(const QRectF& oCaja, const QColor& oRelleno = QColor());
  virtual void Imagen(const QRectF& oCaja, const QImage& oImagen);

  // The recorded document; the canvas keeps no pages once it is taken.
  std::unique_ptr<TPrnDocumento> TomaDocumento();
  const TPrnDocumento& Documento() const { return *oDoc_; }

 protected:
  void Registra(TPrnOp oOp);

 private:
  short IndiceFont();

  std::unique_ptr<TPrnDocumento> oDoc_;
  QSizeF oArea_;
  TPrnFont oFont_;
  int nFontActual_ = -1;
  double nPluma_ = 1;
  QColor oPluma_ = Qt::black;
  QColor oFill_ = Qt::white;
  bool lEnPagina_ = false;
};

// Measures with the real fonts; "Arial" is whatever face fontconfig gives for it
// (Liberation Sans has the same widths).
class TPrnCanvasPicture : public TPrnCanvas {
 public:
  explicit TPrnCanvasPicture(const QPageLayout& oLayout);
  ~TPrnCanvasPicture() override;

  void SetFont(const TPrnFont& oFont) override;
  double AltoTexto() const override;
  double AnchoTexto(const QString& cTexto) const override;

 private:
  struct TMedidas;
  std::unique_ptr<TMedidas> oMedidas_;
};

// Fixed metrics and a readable line per call:
//   "doc Título", "pagina", "fin pagina", "fin doc", "aborta",
//   "font Arial 12 B", "pen 1",
//   "texto x y w h izq|centro|dch [recorta] 'text'", "linea x1 y1 x2 y2",
//   "rect x y w h", "imagen x y w h"
// Numbers are in 0.1 mm, written with at most one decimal.
class TPrnCanvasLog : public TPrnCanvas {
 public:
  // An A4 portrait sheet with no unprintable border unless told otherwise.
  explicit TPrnCanvasLog(const QPageLayout& oLayout = DefaultLayout());
  static QPageLayout DefaultLayout();

  void BeginDoc(const QString& cTitulo) override;
  void BeginPage() override;
  void EndPage() override;
  void EndDoc() override;
  void AbortDoc() override;
  void SetFont(const TPrnFont& oFont) override;
  void SetPen(double nAncho, const QColor& oColor) override;
  double AltoTexto() const override;
  double AnchoTexto(const QString& cTexto) const override;
  void Texto(const QRectF& oCaja, const QString& cTexto, TPrnAlin nAlin, bool lRecorta,
             const QColor& oColor = Qt::black) override;
  void Linea(const QPointF& oDesde, const QPointF& oHasta) override;
  void Rectangulo(const QRectF& oCaja, const QColor& oRelleno = QColor()) override;
  void Imagen(const QRectF& oCaja, const QImage& oImagen) override;

  QStringList aLog;
};
