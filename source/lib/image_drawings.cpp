/*
 * Draws each of the program's own pictures with QPainter on a 32 × 32 coordinate space, from a
 * fixed set of Tango colours and a few shared helpers: Trazo for round-ended pens, Vertical for
 * top-to-bottom fills, Tick for the two-layer check mark, Hoja for a sheet with a folded corner
 * and Calendario for the calendar pages. Each Dibuja function sets its own pen and brush before
 * drawing, so it relies on the caller's painter only for its transform and render hints. Later
 * shapes cover earlier ones, so the order of calls inside each function decides what lies on top.
 */
#include "lib/image_drawings.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

namespace {

// Tango palette.
const QColor kButter1(0xFC, 0xE9, 0x4F), kButter2(0xED, 0xD4, 0x00), kButter3(0xC4, 0xA0, 0x00);
// The drawings derive further shades from these with lighter() and darker() rather than adding
// more constants.
const QColor kChameleon1(0x8A, 0xE2, 0x34), kChameleon2(0x73, 0xD2, 0x16),
    kChameleon3(0x4E, 0x9A, 0x06);
const QColor kOrange1(0xFC, 0xAF, 0x3E), kOrange2(0xF5, 0x79, 0x00), kOrange3(0xCE, 0x5C, 0x00);
const QColor kSky1(0x72, 0x9F, 0xCF), kSky2(0x34, 0x65, 0xA4), kSky3(0x20, 0x4A, 0x87);
const QColor kScarlet1(0xEF, 0x29, 0x29), kScarlet2(0xCC, 0x00, 0x00), kScarlet3(0xA4, 0x00, 0x00);
const QColor kChocolate2(0xC1, 0x7D, 0x11), kChocolate3(0x8F, 0x59, 0x02);
const QColor kAluminium1(0xEE, 0xEE, 0xEC), kAluminium2(0xD3, 0xD7, 0xCF),
    kAluminium3(0xBA, 0xBD, 0xB6), kAluminium4(0x88, 0x8A, 0x85), kAluminium5(0x55, 0x57, 0x53),
    kAluminium6(0x2E, 0x34, 0x36);

// Round caps and joins soften stroke ends and corners; w is in canvas units and scales with the
// painter, so a 2.0 pen drawn at 16 px is 1 px wide.
QPen Trazo(const QColor& c, double w) {
  return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The gradient runs only along y, from top at y0 to bottom at y1, in the painter's coordinates, so
// callers pass a shape's top and bottom to make the fill span exactly that shape.
QLinearGradient Vertical(double y0, double y1, const QColor& top, const QColor& bottom) {
  QLinearGradient g(0, y0, 0, y1);
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  return g;
}

// A tick drawn as a dark stroke under a light one, so that it stands out on any row.
void Tick(QPainter& p, const QPointF& a, const QPointF& b, const QPointF& c, double w,
          const QColor& dark, const QColor& light) {
  QPainterPath path(a);
  path.lineTo(b);
  path.lineTo(c);
  // No brush, so the open path is only stroked and not filled between its ends.
  p.setBrush(Qt::NoBrush);
  p.setPen(Trazo(dark, w));
  p.drawPath(path);
  // The light stroke at 0.55 of the width lies inside the dark one and leaves a dark rim on each
  // side: for DibujaHecho's w of 8 the core is 4.4 wide and each rim 1.8.
  p.setPen(Trazo(light, w * 0.55));
  p.drawPath(path);
}

// A white sheet with a folded top-right corner.
void Hoja(QPainter& p, const QRectF& r, double fold) {
  // The outline cuts the top-right corner on a diagonal, fold units each way; the triangle drawn
  // after it fills that cut as the folded flap.
  QPainterPath sheet;
  sheet.moveTo(r.topLeft());
  sheet.lineTo(r.right() - fold, r.top());
  sheet.lineTo(r.right(), r.top() + fold);
  sheet.lineTo(r.bottomRight());
  sheet.lineTo(r.bottomLeft());
  sheet.closeSubpath();
  p.setPen(Trazo(kAluminium4, 1.2));
  p.setBrush(Vertical(r.top(), r.bottom(), Qt::white, kAluminium1));
  p.drawPath(sheet);
  QPolygonF corner;
  corner << QPointF(r.right() - fold, r.top()) << QPointF(r.right() - fold, r.top() + fold)
         << QPointF(r.right(), r.top() + fold);
  // The flap keeps the sheet's pen, so it gets the same outline.
  p.setBrush(kAluminium2);
  p.drawPolygon(corner);
}

// A calendar page with binder rings and a 5 × 4 grid of days; `marca` says for each
// cell (row, column) which colour it takes, or an invalid colour for a plain day.
template <class Marca>
void Calendario(QPainter& p, const QColor& header, Marca marca) {
  // The page spans x 3.5–28.5 and y 6.5–29; the header band drawn next covers its top 5.5 units,
  // and the rings drawn after it overlap the page's top edge from y 3.5 to 9.
  const QRectF page(3.5, 6.5, 25, 22.5);
  p.setPen(Trazo(kAluminium4, 1.2));
  p.setBrush(Vertical(page.top(), page.bottom(), Qt::white, kAluminium1));
  p.drawRoundedRect(page, 1.5, 1.5);
  p.setPen(Trazo(header.darker(140), 1.2));
  p.setBrush(Vertical(page.top(), page.top() + 5.5, header.lighter(125), header));
  p.drawRoundedRect(QRectF(page.left(), page.top(), page.width(), 5.5), 1.5, 1.5);
  p.setPen(Qt::NoPen);
  p.setBrush(kAluminium5);
  p.drawRoundedRect(QRectF(8.5, 3.5, 2.6, 5.5), 1.2, 1.2);
  p.drawRoundedRect(QRectF(20.9, 3.5, 2.6, 5.5), 1.2, 1.2);
  // Cells step 4.3 across and 3.6 down from (5.6, 14.2): column 4 ends at 22.8 + 3.5 = 26.3 and
  // row 3 at 25.0 + 2.8 = 27.8, both inside the page.
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 5; ++col) {
      const QColor c = marca(row, col);
      // An invalid colour from marca falls back to the plain grey of a day.
      p.setBrush(c.isValid() ? c : kAluminium2);
      p.drawRect(QRectF(5.6 + col * 4.3, 14.2 + row * 3.6, 3.5, 2.8));
    }
  }
}

}  // namespace

// One tick from the left, down to the bottom middle and up to the upper right, with a dark green
// rim around a lighter core.
void DibujaHecho(QPainter& p) {
  Tick(p, {5.5, 17.0}, {12.5, 24.5}, {26.5, 7.5}, 8.0, kChameleon3.darker(130), kChameleon2);
}

void DibujaNota(QPainter& p) {
  // The outline leaves out the bottom-right corner on a diagonal; the triangle drawn after it
  // fills that corner as the turned-up flap.
  QPainterPath note;
  note.moveTo(4.5, 4.5);
  note.lineTo(27.5, 4.5);
  note.lineTo(27.5, 20.5);
  note.lineTo(20.5, 27.5);
  note.lineTo(4.5, 27.5);
  note.closeSubpath();
  p.setPen(Trazo(kButter3.darker(115), 1.3));
  p.setBrush(Vertical(4.5, 27.5, kButter1.lighter(110), kButter2));
  p.drawPath(note);
  QPolygonF fold;
  fold << QPointF(27.5, 20.5) << QPointF(20.5, 20.5) << QPointF(20.5, 27.5);
  p.setBrush(kButter3);
  p.drawPolygon(fold);
  // Three lines of text, the last one shorter.
  p.setPen(Trazo(kChocolate3, 2.0));
  p.drawLine(QPointF(9, 10), QPointF(23, 10));
  p.drawLine(QPointF(9, 15), QPointF(23, 15));
  p.drawLine(QPointF(9, 20), QPointF(16.5, 20));
}

void DibujaOveja(QPainter& p) {
  // Legs first, then the fleece over them, then the head in front.
  p.setPen(Qt::NoPen);
  p.setBrush(kAluminium6);
  // Four legs from y 20 to 29; the fleece drawn next covers their upper part, so only the lower
  // ends show.
  for (double x : {10.5, 14.5, 19.5, 23.5}) p.drawRoundedRect(QRectF(x, 20, 2.4, 9), 1, 1);
  QPainterPath fleece;
  const QPointF centres[] = {{12, 13.5}, {17, 11.5}, {22.5, 12.5}, {25, 17.5},
                             {21, 21.5}, {15.5, 21.5}, {11, 18.5}};
  for (const QPointF& c : centres) {
    QPainterPath puff;
    puff.addEllipse(c, 5.0, 5.0);
    // Uniting the seven discs into one path lets the pen stroke only the outer edge of the fleece,
    // not the arcs where the discs overlap.
    fleece = fleece.united(puff);
  }
  p.setPen(Trazo(kAluminium4, 1.3));
  p.setBrush(Vertical(6, 27, Qt::white, kAluminium2));
  p.drawPath(fleece);
  // save and restore keep the head's translation and 20-degree rotation out of the caller's
  // painter, whose scale must stay as Dibuja set it.
  p.save();
  p.translate(6.5, 15.0);
  p.rotate(20);
  p.setPen(Qt::NoPen);
  p.setBrush(kAluminium6);
  p.drawEllipse(QPointF(0, 0), 3.6, 5.2);
  p.drawEllipse(QPointF(2.6, -4.2), 2.6, 1.3);  // ear
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(-0.8, -1.4), 0.9, 0.9);  // eye
  p.restore();
}

void DibujaEsponjas(QPainter& p) {
  QPolygonF side, top;
  // The side and top faces are drawn before the front rectangle, so the front covers the edges it
  // shares with them.
  side << QPointF(25.5, 12) << QPointF(29.5, 6.5) << QPointF(29.5, 21.5) << QPointF(25.5, 27);
  top << QPointF(3.5, 12) << QPointF(7.5, 6.5) << QPointF(29.5, 6.5) << QPointF(25.5, 12);
  p.setPen(Trazo(kButter3.darker(120), 1.2));
  p.setBrush(kButter3);
  p.drawPolygon(side);
  p.setBrush(kButter1.lighter(115));
  p.drawPolygon(top);
  p.setBrush(Vertical(12, 27, kButter1, kButter2));
  p.drawRect(QRectF(3.5, 12, 22, 15));
  p.setPen(Qt::NoPen);
  p.setBrush(kChocolate2);
  // The last two pores, near y 8, lie on the top face; the others lie on the front.
  const QRectF pores[] = {{6.5, 14.5, 3.2, 2.6}, {13, 15.5, 2.6, 2.2}, {19.5, 14.2, 3.4, 2.8},
                          {9, 20, 2.6, 2.4},     {15.5, 21, 3.6, 2.8}, {21.5, 20.5, 2.4, 2.2},
                          {11, 8, 3, 1.8},       {20, 8.2, 3, 1.6}};
  for (const QRectF& r : pores) p.drawEllipse(r);
}

void DibujaProtocolo(QPainter& p) {
  // The fold of 6 brings the sheet's top-right cut down to y 9.5 and in to x 20.5, so the first
  // line, at y 9, stops short at 17.
  Hoja(p, QRectF(6.5, 3.5, 20, 25), 6);
  p.setPen(Trazo(kSky2, 2.0));
  p.drawLine(QPointF(10, 9), QPointF(17, 9));
  p.drawLine(QPointF(10, 13.5), QPointF(23, 13.5));
  p.drawLine(QPointF(10, 18), QPointF(23, 18));
  p.drawLine(QPointF(10, 22.5), QPointF(15, 22.5));
  // The seal.
  QRadialGradient seal(QPointF(21, 22), 5.5);
  seal.setColorAt(0, kScarlet1);
  seal.setColorAt(1, kScarlet3);
  p.setPen(Trazo(kScarlet3.darker(130), 1.0));
  p.setBrush(seal);
  p.drawEllipse(QPointF(22, 23.5), 5.2, 5.2);
  // A light ring of half the seal's radius, unfilled.
  p.setPen(Trazo(QColor(0xFF, 0xC0, 0xC0), 1.2));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(22, 23.5), 2.6, 2.6);
}

void DibujaConfirmado(QPainter& p) {
  QPainterPath body;
  // The body reaches y 34, past the 32-unit canvas; intersecting it with a rectangle that ends at
  // y 29.5 gives it a flat bottom that the pen outlines.
  body.addRoundedRect(QRectF(3.5, 18, 21, 16), 8, 8);
  QPainterPath visible;
  visible.addRect(QRectF(0, 0, 32, 29.5));
  p.setPen(Trazo(kSky3, 1.2));
  p.setBrush(Vertical(18, 30, kSky1, kSky2));
  p.drawPath(body.intersected(visible));
  p.setPen(Trazo(kChocolate2, 1.2));
  p.setBrush(Vertical(4, 17, QColor(0xFB, 0xDF, 0xBE), QColor(0xE9, 0xB9, 0x6E)));
  p.drawEllipse(QPointF(14, 10.5), 6, 6.5);
  // The tick in a green disc, over the shoulder.
  p.setPen(Trazo(kChameleon3.darker(140), 1.2));
  p.setBrush(Vertical(17, 31, kChameleon1, kChameleon3));
  p.drawEllipse(QPointF(24, 23.5), 7, 7);
  // The white tick is drawn last so that it lies on the disc.
  p.setPen(Trazo(Qt::white, 2.6));
  QPainterPath tick(QPointF(20.3, 23.6));
  tick.lineTo(23, 26.4);
  tick.lineTo(27.8, 20.6);
  p.setBrush(Qt::NoBrush);
  p.drawPath(tick);
}

void DibujaFiltro(QPainter& p) {
  QPolygonF funnel;
  funnel << QPointF(3.5, 5.5) << QPointF(28.5, 5.5) << QPointF(18.5, 17) << QPointF(18.5, 26)
         << QPointF(13.5, 29) << QPointF(13.5, 17);
  // The fill runs across x, over the funnel's full width from 3.5 to 28.5.
  QLinearGradient fill(3.5, 0, 28.5, 0);
  fill.setColorAt(0, kSky1.lighter(115));
  fill.setColorAt(1, kSky2);
  p.setPen(Trazo(kSky3, 1.4));
  p.setBrush(fill);
  p.drawPolygon(funnel);
  // The mouth ellipse is drawn last, over the funnel's top edge, and keeps the funnel's pen.
  p.setBrush(QColor(0xC8, 0xDB, 0xF0));
  p.drawEllipse(QRectF(3.5, 3.2, 25, 4.6));
}

void DibujaVerHoy(QPainter& p) {
  // The marca passed here never marks a cell, so every day is plain before today is drawn.
  Calendario(p, kScarlet2, [](int, int) { return QColor(); });
  // Today, drawn larger than a day of the grid so that it reads at a glance.
  p.setPen(Trazo(kOrange3, 1.0));
  p.setBrush(kOrange2);
  // The box spans x 13.2–18.8 and y 16.8–22, around the cell at row 1, column 2 (x 14.2–17.7, y
  // 17.8–20.6), with about one unit to spare on each side.
  p.drawRect(QRectF(13.2, 16.8, 5.6, 5.2));
}

void DibujaVerSemana(QPainter& p) {
  // Only row 1 is marked.
  Calendario(p, kScarlet2, [](int row, int) { return row == 1 ? kSky2 : QColor(); });
}

void DibujaVerProxima(QPainter& p) {
  // Row 2 is marked; the arrow reaches x 31 and y 31.5, past the page's right and bottom edges,
  // and is drawn last so it lies over them.
  Calendario(p, kScarlet2, [](int row, int) { return row == 2 ? kChameleon3 : QColor(); });
  QPolygonF arrow;
  arrow << QPointF(21, 20.5) << QPointF(31, 26) << QPointF(21, 31.5);
  p.setPen(Trazo(kChameleon3.darker(140), 1.2));
  p.setBrush(Vertical(20, 31, kChameleon1, kChameleon3));
  p.drawPolygon(arrow);
}

void DibujaVerTodo(QPainter& p) {
  // Every cell gets the same colour, so no plain day is left.
  Calendario(p, kScarlet2, [](int, int) { return kSky2; });
}

void DibujaPendiente(QPainter& p) {
  p.setPen(Trazo(kAluminium4, 1.2));
  p.setBrush(Vertical(3.5, 29, Qt::white, kAluminium1));
  p.drawRect(QRectF(4.5, 3.5, 21, 25.5));
  // Rows at y 9, 15.5 and 22, each with a box and a line; the third line stops at 17 instead of
  // 22.5.
  for (int i = 0; i < 3; ++i) {
    const double y = 9 + i * 6.5;
    p.setPen(Trazo(kAluminium5, 1.2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7.5, y - 2.2, 4.4, 4.4));
    p.setPen(Trazo(kAluminium4, 2.0));
    p.drawLine(QPointF(14.5, y), QPointF(i == 2 ? 17.0 : 22.5, y));
  }
  // Drawn after the loop, the small tick lies over the first box and runs out past its top-right
  // corner.
  Tick(p, {7.8, 8.2}, {9.8, 10.4}, {13.6, 5.4}, 3.0, kChameleon3.darker(130), kChameleon2);
  // The clock of the work still to do.
  p.setPen(Trazo(kOrange3, 1.2));
  p.setBrush(Vertical(18, 31, kOrange1, kOrange2));
  p.drawEllipse(QPointF(24.5, 24.5), 6.5, 6.5);
  // The two hands point up and to the right from the centre.
  p.setPen(Trazo(Qt::white, 1.8));
  p.drawLine(QPointF(24.5, 24.5), QPointF(24.5, 20.2));
  p.drawLine(QPointF(24.5, 24.5), QPointF(27.6, 24.5));
}

void DibujaJornel(QPainter& p) {
  // Laid out like Calendario but with its own sizes: a header 7 units high and rings that reach up
  // to y 2.
  const QRectF page(3, 5, 26, 25.5);
  p.setPen(Trazo(kAluminium5, 1.2));
  p.setBrush(Vertical(page.top(), page.bottom(), Qt::white, kAluminium2));
  p.drawRoundedRect(page, 2, 2);
  p.setPen(Trazo(kSky3, 1.2));
  p.setBrush(Vertical(5, 12, kSky1, kSky2));
  p.drawRoundedRect(QRectF(3, 5, 26, 7), 2, 2);
  p.setPen(Qt::NoPen);
  p.setBrush(kAluminium6);
  p.drawRoundedRect(QRectF(8.5, 2, 3, 6.5), 1.4, 1.4);
  p.drawRoundedRect(QRectF(20.5, 2, 3, 6.5), 1.4, 1.4);
  // The "J" of the diary.
  QPainterPath j(QPointF(19.5, 14.5));
  j.lineTo(19.5, 22.5);
  j.cubicTo(19.5, 28.2, 11.5, 28.2, 11.5, 23);
  p.setBrush(Qt::NoBrush);
  // As in Tick, a wide dark stroke lies under a narrower light one on the same path.
  p.setPen(Trazo(kScarlet3, 4.4));
  p.drawPath(j);
  p.setPen(Trazo(kScarlet1, 2.0));
  p.drawPath(j);
}

void DibujaDesconocida(QPainter& p) {
  // A plain QPen with its default cap and join, not Trazo's round ones.
  p.setPen(QPen(kAluminium5, 1.5));
  p.setBrush(kAluminium2);
  p.drawRect(QRectF(2.5, 2.5, 27, 27));
  // Two cubic curves form the hook, from the upper left over the top and down to the stem's end at
  // (16, 19.6); the dot below is a filled disc.
  QPainterPath hook(QPointF(11.2, 12.2));
  hook.cubicTo(11.2, 6.6, 20.8, 6.4, 20.8, 11.8);
  hook.cubicTo(20.8, 15.6, 16.0, 15.8, 16.0, 19.6);
  p.setPen(Trazo(kScarlet2, 3.6));
  p.setBrush(Qt::NoBrush);
  p.drawPath(hook);
  p.setPen(Qt::NoPen);
  p.setBrush(kScarlet2);
  p.drawEllipse(QPointF(16.0, 24.6), 2.2, 2.2);
}
