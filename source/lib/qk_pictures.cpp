/*
 * Draws the message pictures at run time with QPainter. QKPICTURE picks a drawing function by
 * name, ignoring case. It makes a transparent pixmap at the application's device pixel ratio,
 * scales the painter from the 32-unit design square to the size asked for, and lets that function
 * paint in design units. An unknown name or a size of zero or less gives a null pixmap.
 */
#include "lib/qk_pictures.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>

namespace {

// Every picture is drawn on a 32-unit square and scaled to the size asked for.
constexpr double kUnit = 32.0;

void Disc(QPainter& p, const QColor& light, const QColor& dark) {
  // The gradient centre lies up and to the left of the disc centre (16,16), which puts the light
  // side toward the top left.
  QRadialGradient fill(QPointF(12, 10), 22);
  fill.setColorAt(0, light);
  fill.setColorAt(1, dark);
  p.setPen(QPen(dark.darker(130), 1.2));
  p.setBrush(fill);
  // The 1.5-unit inset leaves room for the 1.2-unit outline, so the edge is not clipped at the
  // border of the 32-unit square.
  p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
}

void Question(QPainter& p) {
  Disc(p, QColor(0x6C, 0xA8, 0xF0), QColor(0x17, 0x58, 0xB8));
  // The hook of the "?" as one stroke, and its dot.
  QPainterPath hook;
  hook.moveTo(11.2, 12.2);
  hook.cubicTo(11.2, 6.6, 20.8, 6.4, 20.8, 11.8);
  hook.cubicTo(20.8, 15.6, 16.0, 15.8, 16.0, 19.6);
  // Round caps and joins give the stroke rounded ends.
  p.setPen(QPen(Qt::white, 3.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(hook);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(16.0, 24.6), 2.2, 2.2);
}

void Information(QPainter& p) {
  Disc(p, QColor(0x6C, 0xA8, 0xF0), QColor(0x17, 0x58, 0xB8));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(16.0, 8.9), 2.4, 2.4);
  p.drawRoundedRect(QRectF(13.8, 13.0, 4.4, 13.0), 1.2, 1.2);
}

void Stop(QPainter& p) {
  QPolygonF octagon;
  const double r = 15.0;
  // Starting at 22.5° puts the edges, not the corners, on the axes. For i = 0 the vertex is at
  // (29.86, 21.74) and for i = 7 at (29.86, 10.26), so the right edge is vertical.
  for (int i = 0; i < 8; ++i) {
    const double a = (22.5 + 45.0 * i) * M_PI / 180.0;
    octagon << QPointF(16 + r * std::cos(a), 16 + r * std::sin(a));
  }
  // The gradient runs from the top to the bottom of the whole design square.
  QLinearGradient fill(0, 0, 0, kUnit);
  fill.setColorAt(0, QColor(0xF0, 0x50, 0x48));
  fill.setColorAt(1, QColor(0xB0, 0x10, 0x10));
  p.setPen(QPen(QColor(0x80, 0x08, 0x08), 1.2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.setBrush(fill);
  p.drawPolygon(octagon);
  p.setPen(QPen(Qt::white, 4.0, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(10.5, 10.5), QPointF(21.5, 21.5));
  p.drawLine(QPointF(21.5, 10.5), QPointF(10.5, 21.5));
}

void Alert(QPainter& p) {
  QPolygonF triangle;
  // Each vertex stays at least 1.5 units inside the square, which leaves room for the 1.6-unit
  // outline.
  triangle << QPointF(16, 2.5) << QPointF(30.5, 28.5) << QPointF(1.5, 28.5);
  QLinearGradient fill(0, 0, 0, kUnit);
  fill.setColorAt(0, QColor(0xFF, 0xE0, 0x4A));
  fill.setColorAt(1, QColor(0xF2, 0xB4, 0x00));
  p.setPen(QPen(QColor(0x8A, 0x62, 0x00), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(fill);
  p.drawPolygon(triangle);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x20, 0x20, 0x20));
  p.drawRoundedRect(QRectF(14.3, 10.0, 3.4, 11.0), 1.4, 1.4);
  p.drawEllipse(QPointF(16.0, 24.4), 1.9, 1.9);
}

}  // namespace

QPixmap QKPICTURE(const QString& cNombre, int nSize) {
  void (*draw)(QPainter&) = nullptr;
  if (cNombre.compare(QLatin1String("QkInterrogacion"), Qt::CaseInsensitive) == 0) draw = Question;
  if (cNombre.compare(QLatin1String("QkInformacion"), Qt::CaseInsensitive) == 0) draw = Information;
  if (cNombre.compare(QLatin1String("QkStop"), Qt::CaseInsensitive) == 0) draw = Stop;
  if (cNombre.compare(QLatin1String("QkAlerta"), Qt::CaseInsensitive) == 0) draw = Alert;
  // Only one of the four names can match, so at most one assignment above takes effect.
  if (draw == nullptr || nSize <= 0) return QPixmap();

  // Without an application object the ratio falls back to 1.
  const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
  // With nSize 32 and ratio 2 the pixmap is 64 x 64 device pixels but 32 x 32 logical pixels.
  QPixmap pixmap(QSize(nSize, nSize) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  // A transparent fill lets only the shape show over the dialog background.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // For example, nSize 36 gives a scale of 1.125, so the 32-unit drawing fills 36 logical pixels.
  p.scale(nSize / kUnit, nSize / kUnit);
  draw(p);
  return pixmap;
}
