// The calendar of a date field: F9 in the field, or its button, drops a month calendar
// right under the field; the day the user takes goes into the field as "dd/mm/yy".
//
// Layout in pixels, "MS Sans Serif" 8, no frame nor caption:
//
//   +---------------------+   171 x 141: the calendar and a one-pixel edge around it
//   |(1,1) oCalendario    |
//   |      169 x 139      |   opens on the current month (FECHAHOY), today selected
//   +---------------------+
//
// Enter takes the selected day, a click on a day takes that day, Escape or a click
// outside closes it without a date.
#pragma once

#include <QDate>
#include <QDialog>
#include <QPoint>
#include <functional>

class QCalendarWidget;
class QLineEdit;
class XLee;

class TFrmLeeFechaCalendario : public QDialog {
  Q_OBJECT

 public:
  explicit TFrmLeeFechaCalendario(QWidget* oParent = nullptr);

  QCalendarWidget* oCalendario = nullptr;
  QDate dFecha;  // the day taken; null until one is

  // Drops the calendar under the edit and waits; the day taken, or a null date.
  static QDate Elegir(QLineEdit* oEdit, QWidget* oFrm);
  // Top-left corner on the screen for the popup of that size under the edit: right
  // under it, left edges aligned; above it when the screen ends below, and moved in
  // from the screen's sides.
  static QPoint Posicion(const QLineEdit* oEdit, const QSize& oSize);

  int exec() override;

  // Tests and screenshots act on the calendar through this: the hook runs inside
  // exec, once the popup is on screen. Pass {} to remove it.
  static void SetShowHook(std::function<void(TFrmLeeFechaCalendario*)> bHook);

 protected:
  void paintEvent(QPaintEvent* oEvent) override;

 private:
  void CreateForm();
  void Toma(const QDate& d);
};

// Makes the edit a date field: 75 pixels wide, at most 8 characters, with a lookup
// whose F9 button ("DownVerde") and F9 key open the calendar. A day taken goes into the
// edit, and the focus moves on to the next control so that the edit's exit check
// runs; without one the focus comes back to the edit. Returns the lookup.
XLee* LEEFECHA(QLineEdit* oEdit, QWidget* oFrm);
