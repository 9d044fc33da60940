/*
 * Shows one week as a board, with one row per technician and one column per day, lets the user
 * move through the entries and edit, create, move or copy them. TFrmPlanificacion reads a
 * TPlanSemana for the week of dDia_ from oTablas and gives TPlanRejilla a pointer to it. The grid
 * draws the board, handles keys and the mouse, and emits Edita, Nueva or Suelta. The window
 * answers each signal with the diary's edit or move call and then reloads through Carga, which
 * detaches the grid, replaces the week, and puts the cursor back on its entry or cell. A
 * TLiveWatch reloads the week when the tables change, and printing goes through a callback
 * installed with SETIMPRIMEPLANIFICACION.
 */
#include "diary/frm_planificacion.h"

#include <QAction>
#include <QPen>
#include <QPolygon>
#include <algorithm>
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>

#include "diary/frm_jornel.h"
#include "diary/frm_jornel_edit.h"
#include "diary/jornel_colors.h"
#include "lib/date_input.h"
#include "lib/form_aspect.h"
#include "lib/frm_lee_otra_fecha.h"
#include "lib/images.h"
#include "lib/open_forms.h"
#include "lib/qk_messages.h"
#include "qt/layout_font.h"
#include "qt/live_watch.h"

namespace {

// The function-local static keeps the printing callback. It stays empty until
// SETIMPRIMEPLANIFICACION sets one, and Imprime does nothing while it is empty.
std::function<void(const TPlanSemana&)>& Impresion() {
  static std::function<void(const TPlanSemana&)> bImprime;
  return bImprime;
}

// Shades of the board.
QColor FondoFestivo() { return QColor(255, 226, 220); }
QColor FondoCabecera() { return QColor(236, 236, 236); }
QColor FondoDestino() { return QColor(200, 230, 255); }
QColor TextoCerrada() { return QColor(128, 128, 128); }

// QDate numbers Monday as 1, so 6 and 7 are Saturday and Sunday.
bool EsFinDeSemana(const QDate& d) { return d.dayOfWeek() >= 6; }

// Uses the singular text for one hidden entry and the plural text with its count otherwise.
QString TextoMas(int nMas) {
  return nMas == 1 ? QStringLiteral("y 1 más") : QStringLiteral("y %1 más").arg(nMas);
}

}  // namespace

void SETIMPRIMEPLANIFICACION(std::function<void(const TPlanSemana&)> bImprime) {
  Impresion() = std::move(bImprime);
}

// ======================================================================= grid

TPlanRejilla::TPlanRejilla(QWidget* oParent) : QAbstractScrollArea(oParent) {
  setFocusPolicy(Qt::StrongFocus);
  // The days are fitted to the width in AnchoDia, so the grid only scrolls vertically.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setMouseTracking(true);
  viewport()->setBackgroundRole(QPalette::Base);
  // Enter edits: the program's rule that Enter moves to the next control leaves it.
  setProperty("wantsEnter", true);
}

// The drag state is reset because it names a record of the old week. SetCursor clamps the old
// cursor into the new week; with no week, the cursor becomes row 0, day 0, index -1.
void TPlanRejilla::SetSemana(const TPlanSemana* oSemana) {
  oSemana_ = oSemana;
  nArrastre_ = 0;
  lArrastrando_ = false;
  SetCursor(nFila, nDia, nIndice);
  AjustaScroll();
  viewport()->update();
}

int TPlanRejilla::Filas() const { return oSemana_ == nullptr ? 0 : static_cast<int>(oSemana_->aFilas.size()); }
int TPlanRejilla::Dias() const { return oSemana_ == nullptr ? 0 : static_cast<int>(oSemana_->aDias.size()); }

// Each text line is the font height plus 2 pixels.
int TPlanRejilla::AltoLinea() const { return fontMetrics().height() + 2; }

// A row gets as many lines as its fullest cell, with at least 1 and at most kMaxLineas. For
// example, cells holding 0, 3 and 2 entries give 3 lines.
int TPlanRejilla::Lineas(int nFila) const {
  int n = 1;
  for (int d = 0; d < Dias(); ++d) n = std::max(n, static_cast<int>(oSemana_->Celda(nFila, d).size()));
  return std::min(n, kMaxLineas);
}

// When a cell holds more entries than the row has lines, the last line is kept for the count text.
// For example, 4 lines and 6 entries show 3 entries and "y 3 más".
int TPlanRejilla::Visibles(int nFila, int nDia) const {
  const int nCitas = static_cast<int>(oSemana_ == nullptr ? 0 : oSemana_->Celda(nFila, nDia).size());
  const int nLineas = Lineas(nFila);
  return nCitas <= nLineas ? nCitas : nLineas - 1;
}

// The 6 extra pixels give 3 above the first line, matching the +3 in Rect, and 3 below the last.
int TPlanRejilla::AltoFila(int nFila) const { return Lineas(nFila) * AltoLinea() + 6; }

// Returns the top in content coordinates, heading included; each call adds up every row above it.
int TPlanRejilla::TopFila(int nFila) const {
  int y = kAltoCabecera;
  for (int f = 0; f < nFila; ++f) y += AltoFila(f);
  return y;
}

int TPlanRejilla::AnchoDia() const {
  // The space after the technician column is shared equally, with at least 60 pixels per day. If
  // the share is 50, each day still gets 60 and whatever falls past the right edge is cut off.
  return Dias() == 0 ? 0 : std::max(60, (viewport()->width() - kAnchoTecnico) / Dias());
}

int TPlanRejilla::IzquierdaDia(int nDia) const { return kAnchoTecnico + nDia * AnchoDia(); }

void TPlanRejilla::AjustaScroll() {
  // The fixed heading is left out of both the content height and the visible height, so the scroll
  // range covers only the rows.
  const int nTotal = TopFila(Filas()) - kAltoCabecera;
  const int nVisible = std::max(0, viewport()->height() - kAltoCabecera);
  verticalScrollBar()->setRange(0, std::max(0, nTotal - nVisible));
  verticalScrollBar()->setPageStep(nVisible);
  verticalScrollBar()->setSingleStep(AltoLinea());
}

void TPlanRejilla::resizeEvent(QResizeEvent* oEvent) {
  QAbstractScrollArea::resizeEvent(oEvent);
  AjustaScroll();
}

// Returns the cell's rectangle for a negative index, otherwise the rectangle of one entry's line
// in viewport coordinates. An entry that is not on screen gets an empty rectangle.
QRect TPlanRejilla::Rect(int nFila_, int nDia_, int nIndice_) const {
  if (nFila_ < 0 || nFila_ >= Filas() || nDia_ < 0 || nDia_ >= Dias()) return {};
  const int y = TopFila(nFila_) - verticalScrollBar()->value();
  const QRect oCelda(IzquierdaDia(nDia_), y, AnchoDia(), AltoFila(nFila_));
  if (nIndice_ < 0) return oCelda;
  int nLinea = nIndice_;
  const int nVisibles = Visibles(nFila_, nDia_);
  const int nCitas = static_cast<int>(oSemana_->Celda(nFila_, nDia_).size());
  if (nIndice_ >= nCitas) return {};
  if (nVisibles < nCitas) {
    // The cell shows a window of its entries around the cursor, the count line last.
    const int nPrimera = (nFila_ == nFila && nDia_ == nDia && nIndice >= nVisibles) ? nIndice - nVisibles + 1 : 0;
    if (nIndice_ < nPrimera || nIndice_ >= nPrimera + nVisibles) return {};
    nLinea = nIndice_ - nPrimera;
  }
  return QRect(oCelda.left() + 2, oCelda.top() + 3 + nLinea * AltoLinea(), oCelda.width() - 4, AltoLinea());
}

// Hit test of a viewport point. nI is the entry's index, -1 for the free part of a cell, or -2 on
// the count line. The result is false outside the day cells.
bool TPlanRejilla::Posicion(const QPoint& p, int* nF, int* nD, int* nI) const {
  if (oSemana_ == nullptr || p.x() < kAnchoTecnico || p.y() < kAltoCabecera || AnchoDia() == 0) return false;
  const int d = (p.x() - kAnchoTecnico) / AnchoDia();
  if (d >= Dias()) return false;
  const int y = p.y() + verticalScrollBar()->value();
  int f = 0;
  // The point is moved into content coordinates by adding the scroll value, then the rows are
  // walked until one contains it.
  for (int top = kAltoCabecera; f < Filas(); ++f) {
    if (y < top + AltoFila(f)) break;
    top += AltoFila(f);
  }
  if (f >= Filas()) return false;
  *nF = f;
  *nD = d;
  *nI = -1;
  const int nCitas = static_cast<int>(oSemana_->Celda(f, d).size());
  for (int i = 0; i < nCitas; ++i) {
    if (Rect(f, d, i).contains(p)) {
      *nI = i;
      return true;
    }
  }
  const QRect oCelda = Rect(f, d);
  const int nLinea = (p.y() - oCelda.top() - 3) / AltoLinea();
  // The count line is always the last line of the row.
  if (Visibles(f, d) < nCitas && nLinea == Lineas(f) - 1) *nI = -2;
  return true;
}

// The row and day are clamped to the week, and the index to -1 through the last entry. For
// example, a cell with 3 entries turns index 5 into 2, and an empty cell gives -1.
void TPlanRejilla::SetCursor(int nF, int nD, int nI) {
  nFila = std::clamp(nF, 0, std::max(0, Filas() - 1));
  nDia = std::clamp(nD, 0, std::max(0, Dias() - 1));
  const int nCitas = static_cast<int>(oSemana_ == nullptr ? 0 : oSemana_->Celda(nFila, nDia).size());
  nIndice = nCitas == 0 ? -1 : std::clamp(nI, -1, nCitas - 1);
  AseguraVisible();
  viewport()->update();
}

// Returns null when the cursor is on a cell rather than an entry. The pointer is only valid until
// the week is next replaced.
const TPlanCita* TPlanRejilla::Actual() const {
  if (oSemana_ == nullptr || nIndice < 0) return nullptr;
  const auto& aCitas = oSemana_->Celda(nFila, nDia);
  return nIndice < static_cast<int>(aCitas.size()) ? &aCitas[static_cast<size_t>(nIndice)] : nullptr;
}

// Scrolls only as far as needed to bring the cursor's row between the heading and the bottom edge.
void TPlanRejilla::AseguraVisible() {
  if (Filas() == 0) return;
  const int nTop = TopFila(nFila) - kAltoCabecera;
  const int nAlto = AltoFila(nFila);
  const int nVisible = viewport()->height() - kAltoCabecera;
  QScrollBar* s = verticalScrollBar();
  if (nTop < s->value()) s->setValue(nTop);
  else if (nTop + nAlto > s->value() + nVisible) s->setValue(nTop + nAlto - nVisible);
}

// Built from Rect, so the text matches what is painted, including the cursor's scrolled window and
// the count line.
QStringList TPlanRejilla::TextoCelda(int nF, int nD) const {
  QStringList a;
  if (oSemana_ == nullptr) return a;
  const auto& aCitas = oSemana_->Celda(nF, nD);
  const int nVisibles = Visibles(nF, nD);
  for (int i = 0; i < static_cast<int>(aCitas.size()); ++i) {
    if (!Rect(nF, nD, i).isEmpty()) a << aCitas[static_cast<size_t>(i)].cTexto;
  }
  if (nVisibles < static_cast<int>(aCitas.size())) a << TextoMas(static_cast<int>(aCitas.size()) - nVisibles);
  return a;
}

void TPlanRejilla::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  const QPalette& pal = palette();
  p.fillRect(viewport()->rect(), pal.base());
  if (oSemana_ == nullptr) return;
  const int nAncho = AnchoDia();
  const int nDesp = verticalScrollBar()->value();
  const int nLinea = AltoLinea();
  const QFontMetrics fm = fontMetrics();
  QFont oNegrita = font();
  oNegrita.setBold(true);
  const QColor oRaya = pal.color(QPalette::Mid);

  // Rows first (they scroll under the heading).
  for (int f = 0; f < Filas(); ++f) {
    const int y = TopFila(f) - nDesp;
    const int h = AltoFila(f);
    // Rows lying wholly above the heading or below the viewport are skipped.
    if (y + h < kAltoCabecera || y > viewport()->height()) continue;
    const TPlanFila& oFila = oSemana_->aFilas[static_cast<size_t>(f)];
    p.fillRect(QRect(0, y, kAnchoTecnico, h), FondoCabecera());
    p.setPen(pal.color(QPalette::Text));
    p.setFont(oNegrita);
    // The title shows the technician and the name, or whichever of the two is not empty.
    const QString cTitulo = oFila.cTecnico.isEmpty() ? oFila.cNombre
                            : oFila.cNombre.isEmpty() ? oFila.cTecnico
                                                      : oFila.cTecnico + QStringLiteral("  ") + oFila.cNombre;
    p.drawText(QRect(6, y + 3, kAnchoTecnico - 10, nLinea), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(oNegrita).elidedText(cTitulo, Qt::ElideRight, kAnchoTecnico - 10));
    p.setFont(font());
    for (int d = 0; d < Dias(); ++d) {
      const QRect oCelda(IzquierdaDia(d), y, nAncho, h);
      const TPlanDia& oDia = oSemana_->aDias[static_cast<size_t>(d)];
      // The drop target's shade takes the place of the holiday shade while an entry is being
      // dragged.
      if (lArrastrando_ && f == nDestinoFila_ && d == nDestinoDia_) {
        p.fillRect(oCelda, FondoDestino());
      } else if (oDia.lFestivo) {
        p.fillRect(oCelda, FondoFestivo());
      }
      const bool lCeldaActual = f == nFila && d == nDia;
      const auto& aCitas = oSemana_->Celda(f, d);
      for (int i = 0; i < static_cast<int>(aCitas.size()); ++i) {
        const QRect r = Rect(f, d, i);
        if (r.isEmpty()) continue;
        const TPlanCita& c = aCitas[static_cast<size_t>(i)];
        const bool lActual = lCeldaActual && i == nIndice && hasFocus();
        // The cursor's entry is marked even without focus, but in the dimmer midlight colour.
        if (lCeldaActual && i == nIndice) p.fillRect(r, hasFocus() ? pal.highlight() : pal.midlight());
        QColor oColor = c.Pendiente() ? COLORPENDIENTE(false) : TextoCerrada();
        if (lActual) oColor = pal.color(QPalette::HighlightedText);
        p.setPen(oColor);
        p.drawText(r.adjusted(9, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(c.cTexto, Qt::ElideRight, r.width() - 10));
        if (!c.cConflicto.isEmpty()) {
          // The day view's sign: a small orange corner before the time.
          const QPoint a(r.left() + 1, r.top() + 2);
          p.setPen(Qt::NoPen);
          p.setBrush(COLORCONFLICTO());
          p.drawPolygon(QPolygon({a, a + QPoint(7, 0), a + QPoint(0, 7)}));
          p.setBrush(Qt::NoBrush);
        }
      }
      const int nVisibles = Visibles(f, d);
      if (nVisibles < static_cast<int>(aCitas.size())) {
        QFont oCursiva = font();
        oCursiva.setItalic(true);
        p.setFont(oCursiva);
        p.setPen(pal.color(QPalette::Text));
        // The count line sits right after the last visible entry, on line nVisibles.
        p.drawText(QRect(oCelda.left() + 11, oCelda.top() + 3 + nVisibles * nLinea, nAncho - 12, nLinea),
                   Qt::AlignLeft | Qt::AlignVCenter, TextoMas(static_cast<int>(aCitas.size()) - nVisibles));
        p.setFont(font());
      }
      if (lCeldaActual) {
        // The frame drawn around the current cell is the cursor when it is on a cell rather than
        // an entry.
        p.setPen(QPen(hasFocus() ? pal.color(QPalette::Highlight) : oRaya, 2));
        p.drawRect(oCelda.adjusted(1, 1, -1, -1));
      }
    }
    p.setPen(oRaya);
    p.drawLine(0, y + h - 1, kAnchoTecnico + nAncho * Dias(), y + h - 1);
  }

  // The heading: the days, red for a weekend or a non-working holiday, with its name.
  p.fillRect(QRect(0, 0, viewport()->width(), kAltoCabecera), FondoCabecera());
  for (int d = 0; d < Dias(); ++d) {
    const TPlanDia& oDia = oSemana_->aDias[static_cast<size_t>(d)];
    const QRect r(IzquierdaDia(d), 0, nAncho, kAltoCabecera);
    if (oDia.lFestivo) p.fillRect(r, FondoFestivo());
    const bool lRojo = oDia.lFestivo || EsFinDeSemana(oDia.dFecha);
    p.setPen(lRojo ? COLORFESTIVO() : pal.color(QPalette::Text));
    p.setFont(oNegrita);
    p.drawText(QRect(r.left(), 2, nAncho, nLinea), Qt::AlignCenter, PLANDIA(oDia.dFecha));
    p.setFont(font());
    if (!oDia.cFiesta.isEmpty()) {
      p.drawText(QRect(r.left() + 2, 2 + nLinea, nAncho - 4, nLinea), Qt::AlignCenter,
                 fm.elidedText(oDia.cFiesta, Qt::ElideRight, nAncho - 4));
    }
  }
  p.setPen(oRaya);
  p.drawLine(0, kAltoCabecera - 1, viewport()->width(), kAltoCabecera - 1);
  // The day lines stop at the bottom of the last row, or at the bottom of the viewport.
  const int nFondo = std::min(viewport()->height(), TopFila(Filas()) - nDesp);
  for (int d = 0; d <= Dias(); ++d) p.drawLine(IzquierdaDia(d), 0, IzquierdaDia(d), nFondo);

  // The entry being dragged follows the pointer.
  if (lArrastrando_) {
    int f = 0, d = 0, i = 0;
    // The dragged entry is found again by its record number, and nothing is drawn if it is gone.
    // The paint event has no pointer position, so QCursor::pos supplies it.
    if (oSemana_->Busca(nArrastre_, &f, &d, &i)) {
      const QPoint oPunto = viewport()->mapFromGlobal(QCursor::pos());
      const QString cTexto = (lCopia_ ? QStringLiteral("+ ") : QString()) +
                             oSemana_->Celda(f, d)[static_cast<size_t>(i)].cTexto;
      const QRect r(oPunto + QPoint(12, 4), QSize(std::min(nAncho, fm.horizontalAdvance(cTexto) + 8), nLinea));
      p.fillRect(r, pal.toolTipBase());
      p.setPen(pal.color(QPalette::ToolTipText));
      p.drawRect(r.adjusted(0, 0, -1, -1));
      p.drawText(r.adjusted(4, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                 fm.elidedText(cTexto, Qt::ElideRight, r.width() - 6));
    }
  }
}

bool TPlanRejilla::viewportEvent(QEvent* oEvent) {
  // An entry's tool tip shows its text plus its conflict line, and the count line lists every
  // entry of the cell. Anywhere else the tip is hidden. Returning true consumes the event.
  if (oEvent->type() == QEvent::ToolTip && oSemana_ != nullptr) {
    auto* h = static_cast<QHelpEvent*>(oEvent);
    int f = 0, d = 0, i = 0;
    QString cTexto;
    if (Posicion(h->pos(), &f, &d, &i)) {
      const auto& aCitas = oSemana_->Celda(f, d);
      if (i >= 0) {
        const TPlanCita& c = aCitas[static_cast<size_t>(i)];
        cTexto = c.cTexto + (c.cConflicto.isEmpty() ? QString() : QLatin1Char('\n') + c.cConflicto);
      } else if (i == -2) {
        QStringList a;
        for (const TPlanCita& c : aCitas) a << c.cTexto;
        cTexto = a.join(QLatin1Char('\n'));
      }
    }
    if (cTexto.isEmpty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(h->globalPos(), cTexto, viewport());
    }
    return true;
  }
  return QAbstractScrollArea::viewportEvent(oEvent);
}

void TPlanRejilla::Enter() {
  // An entry opens for editing; otherwise a new entry is asked for in the cursor's cell.
  if (const TPlanCita* c = Actual()) {
    emit Edita(c->nRecno);
  } else if (Filas() > 0 && Dias() > 0) {
    emit Nueva(nFila, nDia);
  }
}

void TPlanRejilla::keyPressEvent(QKeyEvent* e) {
  // With no week or no rows, the keys get the default handling.
  if (oSemana_ == nullptr || Filas() == 0) return QAbstractScrollArea::keyPressEvent(e);
  const int nCitas = static_cast<int>(oSemana_->Celda(nFila, nDia).size());
  switch (e->key()) {
    case Qt::Key_Left:
      // Moving sideways lands on the first entry of the new cell, or on the cell itself when it is
      // empty.
      SetCursor(nFila, nDia - 1, 0);
      return;
    case Qt::Key_Right:
      SetCursor(nFila, nDia + 1, 0);
      return;
    case Qt::Key_Up:
      // Through the cell's entries, then to the last entry of the row above.
      if (nIndice > 0) return SetCursor(nFila, nDia, nIndice - 1);
      // On the row above, the index is the count minus 1, so an empty cell above gives -1 and the
      // cursor lands on the cell itself.
      if (nFila > 0) return SetCursor(nFila - 1, nDia, static_cast<int>(oSemana_->Celda(nFila - 1, nDia).size()) - 1);
      return;
    case Qt::Key_Down:
      // Down goes through the cell's entries, then to the first entry of the row below.
      if (nIndice + 1 < nCitas) return SetCursor(nFila, nDia, nIndice + 1);
      if (nFila + 1 < Filas()) return SetCursor(nFila + 1, nDia, 0);
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      Enter();
      return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_Escape:
      // The window's: the weeks, today, closing.
      e->ignore();
      return;
    default:
      // Control combinations such as Ctrl+D and Ctrl+P are also left to the window.
      if (e->modifiers().testFlag(Qt::ControlModifier)) {
        e->ignore();
        return;
      }
      QAbstractScrollArea::keyPressEvent(e);
  }
}

void TPlanRejilla::mousePressEvent(QMouseEvent* e) {
  setFocus(Qt::MouseFocusReason);
  int f = 0, d = 0, i = 0;
  if (!Posicion(e->position().toPoint(), &f, &d, &i)) return;
  // A press on the free part of a cell or on the count line puts the cursor on the cell itself.
  SetCursor(f, d, i < 0 ? -1 : i);
  if (e->button() == Qt::LeftButton && i >= 0) {
    // Only a left press on an entry makes it a drag candidate; a record number of 0 means there is
    // no candidate.
    nArrastre_ = oSemana_->Celda(f, d)[static_cast<size_t>(i)].nRecno;
    oInicio_ = e->position().toPoint();
  }
}

void TPlanRejilla::mouseMoveEvent(QMouseEvent* e) {
  if (nArrastre_ == 0 || !(e->buttons() & Qt::LeftButton)) return;
  const QPoint oPunto = e->position().toPoint();
  // The drag starts only after the pointer has moved the system drag distance, measured as a
  // Manhattan length.
  if (!lArrastrando_ && (oPunto - oInicio_).manhattanLength() < QApplication::startDragDistance()) return;
  lArrastrando_ = true;
  // Ctrl is read on every move, so the user can switch between moving and copying during the drag.
  lCopia_ = e->modifiers().testFlag(Qt::ControlModifier);
  int f = -1, d = -1, i = 0;
  if (!Posicion(oPunto, &f, &d, &i)) f = d = -1;
  nDestinoFila_ = f;
  nDestinoDia_ = d;
  // A point outside the cells gives target -1 and the forbidden cursor.
  viewport()->setCursor(f < 0 ? Qt::ForbiddenCursor : lCopia_ ? Qt::DragCopyCursor : Qt::DragMoveCursor);
  viewport()->update();
}

void TPlanRejilla::mouseReleaseEvent(QMouseEvent* e) {
  const uint32_t nRecno = nArrastre_;
  const bool lSuelta = lArrastrando_ && e->button() == Qt::LeftButton;
  // The drag state is cleared before Suelta is emitted, so the reload it triggers finds no drag in
  // progress.
  nArrastre_ = 0;
  lArrastrando_ = false;
  viewport()->unsetCursor();
  viewport()->update();
  if (!lSuelta) return;
  int f = 0, d = 0, i = 0;
  if (!Posicion(e->position().toPoint(), &f, &d, &i)) return;
  // Whether to copy is decided by Ctrl at the moment of release.
  const bool lCopiar = e->modifiers().testFlag(Qt::ControlModifier);
  int fo = 0, dOrigen = 0;
  // Dropped back where it was: nothing to move.
  if (!lCopiar && oSemana_->Busca(nRecno, &fo, &dOrigen) && fo == f && dOrigen == d) return;
  emit Suelta(nRecno, f, d, lCopiar);
}

void TPlanRejilla::mouseDoubleClickEvent(QMouseEvent* e) {
  int f = 0, d = 0, i = 0;
  if (e->button() != Qt::LeftButton || !Posicion(e->position().toPoint(), &f, &d, &i)) return;
  // The press that opened the double click made a drag candidate, which is dropped here.
  nArrastre_ = 0;
  SetCursor(f, d, i < 0 ? -1 : i);
  Enter();
}

// ====================================================================== window

TFrmPlanificacion::TFrmPlanificacion(QWidget* oParent, TFrmJornel* oJornel, const QDate& dDia)
    : QWidget(oParent, Qt::Window), oJornel_(oJornel), dDia_(dDia.isValid() ? dDia : FECHAHOY()) {
  // The window deletes itself on close, so the pointer MNUPLANIFICACION returns is only valid
  // while the window is open.
  setAttribute(Qt::WA_DeleteOnClose);
  CreateForm();
  FormInitialize();
}

TFrmPlanificacion::~TFrmPlanificacion() {
  // The grid points at the week, which goes before the child widgets.
  oRejilla->SetSemana(nullptr);
}

void TFrmPlanificacion::CreateForm() {
  setObjectName(QStringLiteral("FrmPlanificacion"));
  setWindowTitle(QString::fromUtf8("Planificación semanal"));
  setFont(xb::qt::LayoutFont(QStringLiteral("MS Sans Serif"), 10));
  resize(1100, 640);

  oToolBar = new QToolBar(this);
  oToolBar->setObjectName(QStringLiteral("oToolBar"));
  oToolBar->setIconSize(QSize(24, 24));
  oToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  auto bAccion = [this](const char* cImagen, const char* cTexto, const char* cAyuda, auto bHaz) {
    QAction* a = oToolBar->addAction(JIMAGE(CNFIMG(QString::fromUtf8(cImagen))), QString::fromUtf8(cTexto));
    a->setToolTip(QString::fromUtf8(cAyuda));
    a->setStatusTip(QString::fromUtf8(cAyuda));
    connect(a, &QAction::triggered, this, bHaz);
    return a;
  };
  oAnterior = bAccion("ANTERIOR", "Semana anterior", "Semana anterior (Re Pág)", [this] { SemanaAnterior(); });
  oSiguiente = bAccion("SIGUIENTE", "Semana siguiente", "Semana siguiente (Av Pág)", [this] { SemanaSiguiente(); });
  oIrADia = bAccion("IraDia", "Ir a día", "Ir a la semana de otro día (Ctrl+D)", [this] { IrADia(); });
  oHoy = bAccion("VerHoy", "Hoy", "Ir a la semana de hoy (Inicio)", [this] { HoyClick(); });
  oToolBar->addSeparator();
  // The button's triggered handler does nothing; the toggled connection below drives SetFiltro.
  oFiltro = bAccion("VerFiltro", "Filtrar realizado", "Ocultar/Mostrar las anotaciones ya realizadas", [] {});
  oFiltro->setCheckable(true);
  oFiltro->setChecked(true);
  connect(oFiltro, &QAction::toggled, this, [this](bool l) { SetFiltro(l); });
  oToolBar->addSeparator();
  oImprimir = bAccion("Print", "Imprimir", "Imprimir la semana (Ctrl+P)", [this] { Imprime(); });

  oSemana = new QLabel(this);
  oSemana->setObjectName(QStringLiteral("oSemana"));
  QFont oNegrita = font();
  oNegrita.setBold(true);
  oSemana->setFont(oNegrita);
  oSemana->setContentsMargins(10, 4, 10, 4);

  oRejilla = new TPlanRejilla(this);
  oRejilla->setObjectName(QStringLiteral("oRejilla"));
  connect(oRejilla, &TPlanRejilla::Edita, this, [this](uint32_t n) { EditaCita(n); });
  connect(oRejilla, &TPlanRejilla::Nueva, this, [this](int f, int d) { NuevaCita(f, d); });
  connect(oRejilla, &TPlanRejilla::Suelta, this,
          [this](uint32_t n, int f, int d, bool lCopiar) { MueveCita(n, f, d, lCopiar); });

  auto* oLayout = new QVBoxLayout(this);
  oLayout->setContentsMargins(0, 0, 0, 0);
  oLayout->setSpacing(0);
  oLayout->addWidget(oToolBar);
  oLayout->addWidget(oSemana);
  oLayout->addWidget(oRejilla, 1);
}

void TFrmPlanificacion::FormInitialize() {
  ASPECTOFORM(this);
  // The failure is reported, but the window is still built and loaded.
  if (!oTablas.Abre()) {
    ERROR(oTablas.cError);
  }
  Carga();
  // Other seats' writes, as the day view shows them.
  oLive = new TLiveWatch(
      this, [this] { return oTablas.Caducado(oSemana_); }, [this] { Carga(); });
  CENTRAFORM(this);
  oRejilla->setFocus();
}

void TFrmPlanificacion::Carga() {
  // The cursor stays on its entry when the entry is still there, else on its cell.
  const TPlanCita* c = oRejilla->Actual();
  const uint32_t nRecno = c != nullptr ? c->nRecno : 0;
  const QString cTecnico = oRejilla->nFila < static_cast<int>(oSemana_.aFilas.size())
                               ? oSemana_.aFilas[static_cast<size_t>(oRejilla->nFila)].cTecnico
                               : QString();
  const QDate dCelda = oRejilla->nDia < static_cast<int>(oSemana_.aDias.size())
                           ? oSemana_.aDias[static_cast<size_t>(oRejilla->nDia)].dFecha
                           : QDate();
  // The grid is detached so it never paints or tests a week while it is being reassigned.
  oRejilla->SetSemana(nullptr);
  oSemana_ = oTablas.Lee(dDia_, lFiltro_);
  oSemana->setText(PLANTITULO(oSemana_) +
                   QStringLiteral("  —  %1 %2").arg(oSemana_.nCitas).arg(oSemana_.nCitas == 1 ? QStringLiteral("cita") : QStringLiteral("citas")));
  // The row is found by technician, the day by date, and the entry by record number, which also
  // follows an entry moved to another cell. Without a match, the old row index is used, then the
  // day of dDia_, then day 0.
  int f = oSemana_.Fila(cTecnico), d = dCelda.isValid() ? oSemana_.Dia(dCelda) : -1, i = -1;
  if (nRecno != 0 && !oSemana_.Busca(nRecno, &f, &d, &i)) i = -1;
  if (f < 0) f = oRejilla->nFila;
  if (d < 0) d = std::max(0, oSemana_.Dia(dDia_));
  oRejilla->SetSemana(&oSemana_);
  oRejilla->SetCursor(f, d, i);
}

void TFrmPlanificacion::SemanaAnterior() {
  // The date moves by a whole week, so it keeps its weekday.
  dDia_ = dDia_.addDays(-7);
  Carga();
}

void TFrmPlanificacion::SemanaSiguiente() {
  dDia_ = dDia_.addDays(7);
  Carga();
}

bool TFrmPlanificacion::IrAFecha(const QDate& dFecha) {
  if (!dFecha.isValid()) return false;
  dDia_ = dFecha;
  Carga();
  const int d = oSemana_.Dia(dFecha);
  // The cursor stays on the same row and goes to the first entry of the chosen day.
  if (d >= 0) oRejilla->SetCursor(oRejilla->nFila, d, 0);
  return true;
}

// An invalid date leaves the week as it was, because IrAFecha returns false without reloading.
void TFrmPlanificacion::IrADia() { IrAFecha(TFrmLeeOtraFecha::Lee(this)); }

void TFrmPlanificacion::HoyClick() { IrAFecha(FECHAHOY()); }

void TFrmPlanificacion::SetFiltro(bool lFiltro) {
  // The early return ends the loop caused by setChecked emitting toggled, which calls this method
  // again.
  if (lFiltro == lFiltro_) return;
  lFiltro_ = lFiltro;
  if (oFiltro->isChecked() != lFiltro) oFiltro->setChecked(lFiltro);
  Carga();
}

void TFrmPlanificacion::Imprime() {
  if (Impresion()) Impresion()(oSemana_);
}

void TFrmPlanificacion::EditaCita(uint32_t nRecno) {
  if (oJornel_ == nullptr) return;
  // The week is reloaded whatever the edit did.
  JORNELEDITREGISTRO(oJornel_, this, nRecno);
  Carga();
}

void TFrmPlanificacion::NuevaCita(int nFila, int nDia) {
  if (oJornel_ == nullptr || nFila < 0 || nDia < 0 || nFila >= static_cast<int>(oSemana_.aFilas.size()) ||
      nDia >= static_cast<int>(oSemana_.aDias.size())) {
    return;
  }
  const QString cTecnico = oSemana_.aFilas[static_cast<size_t>(nFila)].cTecnico;
  // The new entry is started with the cell's date and technician. The returned record number, when
  // it is not 0, is used to put the cursor on it.
  const uint32_t nRecno =
      JORNELEDITREGISTRO(oJornel_, this, 0, oSemana_.aDias[static_cast<size_t>(nDia)].dFecha, cTecnico);
  Carga();
  int f = 0, d = 0, i = 0;
  if (nRecno != 0 && oSemana_.Busca(nRecno, &f, &d, &i)) oRejilla->SetCursor(f, d, i);
}

bool TFrmPlanificacion::MueveCita(uint32_t nRecno, int nFila, int nDia, bool lCopiar) {
  if (oJornel_ == nullptr || nFila < 0 || nDia < 0 || nFila >= static_cast<int>(oSemana_.aFilas.size()) ||
      nDia >= static_cast<int>(oSemana_.aDias.size())) {
    return false;
  }
  // nEscrito is the record that was written, moved or copied, and 0 when nothing was written.
  const uint32_t nEscrito = JORNELMUEVE(oJornel_, nRecno, oSemana_.aDias[static_cast<size_t>(nDia)].dFecha,
                                        oSemana_.aFilas[static_cast<size_t>(nFila)].cTecnico, lCopiar);
  Carga();
  int f = 0, d = 0, i = 0;
  if (nEscrito != 0 && oSemana_.Busca(nEscrito, &f, &d, &i)) oRejilla->SetCursor(f, d, i);
  return nEscrito != 0;
}

void TFrmPlanificacion::keyPressEvent(QKeyEvent* e) {
  const bool lCtrl = e->modifiers().testFlag(Qt::ControlModifier);
  switch (e->key()) {
    case Qt::Key_PageUp:
      // These keys reach the window even when the grid has focus, because the grid ignores them.
      return SemanaAnterior();
    case Qt::Key_PageDown:
      return SemanaSiguiente();
    case Qt::Key_Home:
      return HoyClick();
    case Qt::Key_D:
      if (lCtrl) return IrADia();
      break;
    case Qt::Key_P:
      if (lCtrl) return Imprime();
      break;
    case Qt::Key_Escape:
      close();
      return;
    default:
      break;
  }
  QWidget::keyPressEvent(e);
}

TFrmPlanificacion* MNUPLANIFICACION(QWidget* oParent, TFrmJornel* oJornel, const QDate& dDia) {
  // When MUESTRAFORM reports a window of this class, no second window is made and nullptr is
  // returned.
  if (MUESTRAFORM("TFrmPlanificacion")) return nullptr;
  auto* oForm = new TFrmPlanificacion(oParent, oJornel, dDia);
  oForm->show();
  return oForm;
}
