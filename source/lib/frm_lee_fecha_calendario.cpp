/*
 * A date field's drop-down calendar: LEEFECHA sizes a line edit and gives its lookup an F9 button
 * whose handler calls Elegir. Elegir places a frameless popup under the edit with Posicion and
 * runs it modally. Inside the popup a click or Enter on a day goes through Toma, which stores the
 * day in dFecha and accepts. Back in the handler, a valid day is passed to the lookup's Elige as
 * text, and a null one to Cancela.
 */
#include "lib/frm_lee_fecha_calendario.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <algorithm>

#include "lib/date_input.h"
#include "lib/images.h"
#include "lib/show_hook.h"
#include "lib/xlee.h"
#include "qt/layout_font.h"

namespace {

constexpr int kCalWidth = 169;
constexpr int kCalHeight = 139;
constexpr int kEdge = 1;
constexpr int kEditWidth = 75;
constexpr int kEditChars = 8;

}  // namespace

TFrmLeeFechaCalendario::TFrmLeeFechaCalendario(QWidget* oParent) : QDialog(oParent) {
  CreateForm();
}

void TFrmLeeFechaCalendario::CreateForm() {
  // A popup: no frame, no caption, and a click anywhere else closes it.
  setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
  setFont(xb::qt::LayoutFont(QStringLiteral("MS Sans Serif"), 8));
  // The popup is the calendar plus a kEdge-pixel margin on each side, where paintEvent draws the
  // edge line.
  setFixedSize(kCalWidth + 2 * kEdge, kCalHeight + 2 * kEdge);

  oCalendario = new QCalendarWidget(this);
  oCalendario->setGeometry(kEdge, kEdge, kCalWidth, kCalHeight);
  oCalendario->setLocale(QLocale(QLocale::Spanish, QLocale::Spain));
  oCalendario->setGridVisible(false);
  oCalendario->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  // Seven columns in 169 pixels leave room for one letter a day (L M X J V S D).
  oCalendario->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
  // Typing digits would open the calendar's own little date editor inside the popup.
  oCalendario->setDateEditEnabled(false);
  oCalendario->setSelectedDate(FECHAHOY());
  oCalendario->setCurrentPage(FECHAHOY().year(), FECHAHOY().month());
  // Both signals lead to Toma: activated covers Enter on the selected day, and clicked covers a
  // click on a day.
  connect(oCalendario, &QCalendarWidget::activated, this, &TFrmLeeFechaCalendario::Toma);
  connect(oCalendario, &QCalendarWidget::clicked, this, &TFrmLeeFechaCalendario::Toma);
  setFocusProxy(oCalendario);
}

void TFrmLeeFechaCalendario::Toma(const QDate& d) {
  // Invalid dates are ignored, so dFecha stays null unless a real day is taken.
  if (!d.isValid()) return;
  dFecha = d;
  accept();
}

void TFrmLeeFechaCalendario::paintEvent(QPaintEvent* oEvent) {
  QDialog::paintEvent(oEvent);
  // The popup's edge, so that it stands out from the form beneath.
  QPainter p(this);
  p.setPen(palette().color(QPalette::Dark));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

QPoint TFrmLeeFechaCalendario::Posicion(const QLineEdit* oEdit, const QSize& oSize) {
  const QPoint oTop = oEdit->mapToGlobal(QPoint(0, 0));
  // Screen coordinates: if the edit's top is at y 700 and it is 21 high, the popup is proposed at
  // y 721.
  QPoint p(oTop.x(), oTop.y() + oEdit->height());
  const QScreen* oScreen = oEdit->screen();
  if (oScreen == nullptr) return p;
  const QRect r = oScreen->availableGeometry();
  // The bottom test uses r.bottom() + 1 because QRect::bottom is the last row inside. Example:
  // with the 141-high popup at 721 and an available area ending at 767, 862 > 768 and 700 - 141 =
  // 559 fits, so it opens above at 559.
  if (p.y() + oSize.height() > r.bottom() + 1 && oTop.y() - oSize.height() >= r.top()) {
    p.setY(oTop.y() - oSize.height());
  }
  // Clamped so that the right edge stays on screen first, then the left edge; on a screen narrower
  // than the popup the left edge wins.
  p.setX(std::max(r.left(), std::min(p.x(), r.right() + 1 - oSize.width())));
  return p;
}

QDate TFrmLeeFechaCalendario::Elegir(QLineEdit* oEdit, QWidget* oFrm) {
  if (oEdit == nullptr) return {};
  // The owner form, or else the edit's window, is the parent, so the popup closes with it.
  TFrmLeeFechaCalendario oPopup(oFrm != nullptr ? oFrm : oEdit->window());
  oPopup.move(Posicion(oEdit, oPopup.size()));
  oPopup.exec();
  return oPopup.dFecha;
}

int TFrmLeeFechaCalendario::exec() {
  TShowHook<TFrmLeeFechaCalendario>::Arm(this);
  // The focus goes to the calendar so that arrows and Enter act on the days at once.
  oCalendario->setFocus(Qt::PopupFocusReason);
  return QDialog::exec();
}

void TFrmLeeFechaCalendario::SetShowHook(std::function<void(TFrmLeeFechaCalendario*)> bHook) {
  TShowHook<TFrmLeeFechaCalendario>::Set(std::move(bHook));
}

XLee* LEEFECHA(QLineEdit* oEdit, QWidget* oFrm) {
  if (oEdit == nullptr) return nullptr;
  oEdit->resize(kEditWidth, oEdit->height());
  oEdit->setMaxLength(kEditChars);
  XLee* oLee = XLee::Create(oEdit, oFrm);
  // The guard turns null if the lookup is deleted, and the nested event loop of exec can delete
  // it.
  QPointer<XLee> oGuard(oLee);
  oLee->SetBtnF9(CNFIMG(QStringLiteral("DownVerde")), [oGuard] {
    if (oGuard == nullptr || oGuard->oPadre == nullptr) return;
    const QDate d = TFrmLeeFechaCalendario::Elegir(oGuard->oPadre, oGuard->oFrm);
    // The form may have gone while the calendar was open.
    if (oGuard == nullptr) return;
    if (d.isValid()) {
      oGuard->Elige(DTOC2(d));
    } else {
      oGuard->Cancela();
    }
  });
  return oLee;
}
