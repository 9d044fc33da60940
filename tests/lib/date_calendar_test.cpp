// The date field and its calendar: where the calendar opens, what each key and click
// does to the field, and that opening it is not leaving the field.
#include "lib/frm_lee_fecha_calendario.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <functional>

#include "lib/date_input.h"
#include "lib/xlee.h"
#include "qt/layout_font.h"

namespace {

// A dialog with a date field low in it, a field after it, and the date field's exit
// check counted as the forms run it.
class DateForm : public QDialog {
 public:
  DateForm() {
    setWindowTitle(QStringLiteral("Alta de una cita"));
    setFont(xb::qt::LayoutFont(QStringLiteral("MS Sans Serif"), 10));
    setFixedSize(330, 220);
    move(120, 90);
    auto* label = new QLabel(QStringLiteral("Fecha:"), this);
    label->setGeometry(20, 132, 60, 20);
    oFecha = new QLineEdit(this);
    oFecha->setGeometry(90, 130, 60, 20);
    auto* label2 = new QLabel(QStringLiteral("Hora:"), this);
    label2->setGeometry(20, 162, 60, 20);
    oHora = new QLineEdit(this);
    oHora->setGeometry(90, 160, 50, 20);
    oFecha->installEventFilter(this);
    oLee = LEEFECHA(oFecha, this);
  }

  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == oFecha && e->type() == QEvent::FocusOut &&
        DEJACAMPO(oFecha, static_cast<QFocusEvent*>(e))) {
      aChecked << oFecha->text();
    }
    return QDialog::eventFilter(o, e);
  }

  // A popup may leave the form without the activation for a moment (the offscreen
  // platform does); the focus is only seen once the form has it back.
  void BackActive() { ASSERT_TRUE(QTest::qWaitForWindowActive(this)); }

  void ShowActive() {
    show();
    activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(this));
    oFecha->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), oFecha);
  }

  QLineEdit* oFecha;
  QLineEdit* oHora;
  XLee* oLee;
  QStringList aChecked;  // the date field's text at each exit check
};

// What the calendar looked like when it opened, and the gesture that answered it.
struct SeenPopup {
  int opened = 0;
  QRect geometry;  // on the screen
  QRect calendar;
  QDate selected;
  bool modal = false;
};

class CalendarAnswer {
 public:
  explicit CalendarAnswer(std::function<void(TFrmLeeFechaCalendario*)> gesture)
      : gesture_(std::move(gesture)) {
    TFrmLeeFechaCalendario::SetShowHook([this](TFrmLeeFechaCalendario* f) {
      ++seen.opened;
      seen.geometry = f->frameGeometry();
      seen.calendar = f->oCalendario->geometry();
      seen.selected = f->oCalendario->selectedDate();
      seen.modal = f->isModal();
      gesture_(f);
      if (f->isVisible()) f->done(-1);  // no test may hang on an open popup
    });
  }
  ~CalendarAnswer() { TFrmLeeFechaCalendario::SetShowHook({}); }
  SeenPopup seen;

 private:
  std::function<void(TFrmLeeFechaCalendario*)> gesture_;
};

QWidget* View(TFrmLeeFechaCalendario* f) { return f->oCalendario->findChild<QTableView*>(); }

class DateField : public testing::Test {
 protected:
  void SetUp() override { SetFechaHoyParaPruebas(QDate(2024, 3, 15)); }
  void TearDown() override { SetFechaHoyParaPruebas(QDate()); }
};

TEST_F(DateField, LeeFechaMakesANarrowFieldWithOneCalendarButton) {
  DateForm form;
  EXPECT_EQ(form.oFecha->geometry(), QRect(90, 130, 75, 20));
  EXPECT_EQ(form.oFecha->maxLength(), 8);
  ASSERT_EQ(XLee::Of(form.oFecha), form.oLee);
  ASSERT_NE(form.oLee->oBtnF9, nullptr);
  EXPECT_EQ(form.oLee->oBtnF8, nullptr);
  EXPECT_EQ(form.oLee->oBtnF7, nullptr);
  EXPECT_EQ(form.oLee->oBtnF9->geometry(), QRect(165, 130, 20, 20));
  EXPECT_FALSE(form.oLee->oBtnF9->icon().isNull());
  EXPECT_FALSE(form.oLee->lSalir);
  EXPECT_EQ(form.oLee->oDbf, nullptr);
}

TEST_F(DateField, F9OpensTheCalendarRightUnderTheFieldOnTheCurrentMonth) {
  DateForm form;
  form.ShowActive();
  CalendarAnswer answer([](TFrmLeeFechaCalendario* f) { QTest::keyClick(View(f), Qt::Key_Escape); });
  QTest::keyClick(form.oFecha, Qt::Key_F9);
  ASSERT_EQ(answer.seen.opened, 1);
  const QPoint under = form.oFecha->mapToGlobal(QPoint(0, form.oFecha->height()));
  EXPECT_EQ(answer.seen.geometry, QRect(under, QSize(171, 141)));
  EXPECT_EQ(answer.seen.calendar, QRect(1, 1, 169, 139));
  EXPECT_EQ(answer.seen.selected, QDate(2024, 3, 15));
  EXPECT_TRUE(answer.seen.modal);
}

TEST_F(DateField, EscapeLeavesTheFieldAsItWas) {
  DateForm form;
  form.ShowActive();
  form.oFecha->setText(QStringLiteral("1/2"));
  CalendarAnswer answer([](TFrmLeeFechaCalendario* f) {
    QTest::keyClick(View(f), Qt::Key_Right);  // a day is selected, but not taken
    QTest::keyClick(View(f), Qt::Key_Escape);
  });
  QTest::keyClick(form.oFecha, Qt::Key_F9);
  ASSERT_EQ(answer.seen.opened, 1);
  form.BackActive();
  EXPECT_EQ(form.oFecha->text(), QStringLiteral("1/2"));
  EXPECT_EQ(QApplication::focusWidget(), form.oFecha);
  EXPECT_TRUE(form.aChecked.isEmpty()) << "the field was not left";
}

TEST_F(DateField, EnterTakesTheSelectedDayAndMovesOn) {
  DateForm form;
  form.ShowActive();
  CalendarAnswer answer([](TFrmLeeFechaCalendario* f) {
    QTest::keyClick(View(f), Qt::Key_Right);  // 16 March
    QTest::keyClick(View(f), Qt::Key_Return);
  });
  QTest::keyClick(form.oFecha, Qt::Key_F9);
  ASSERT_EQ(answer.seen.opened, 1);
  form.BackActive();
  EXPECT_EQ(form.oFecha->text(), QStringLiteral("16/03/24"));
  EXPECT_EQ(QApplication::focusWidget(), form.oHora);
  EXPECT_EQ(form.aChecked, QStringList{"16/03/24"}) << "the exit check runs on the date taken";
}

TEST_F(DateField, AClickOnADayTakesIt) {
  DateForm form;
  form.ShowActive();
  CalendarAnswer answer([](TFrmLeeFechaCalendario* f) {
    auto* view = f->oCalendario->findChild<QTableView*>();
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
      for (int col = 0; col < model->columnCount(); ++col) {
        const QModelIndex idx = model->index(row, col);
        if (model->data(idx).toString() == QLatin1String("20")) {
          QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(idx).center());
          return;
        }
      }
    }
    ADD_FAILURE() << "no cell for the 20th";
  });
  QTest::keyClick(form.oFecha, Qt::Key_F9);
  ASSERT_EQ(answer.seen.opened, 1);
  form.BackActive();
  EXPECT_EQ(form.oFecha->text(), QStringLiteral("20/03/24"));
  EXPECT_EQ(QApplication::focusWidget(), form.oHora);
}

TEST_F(DateField, ClickingTheButtonOpensTheCalendarWithoutLeavingTheField) {
  DateForm form;
  form.ShowActive();
  form.oFecha->setText(QStringLiteral("99/99"));  // would fail any exit check
  bool on_button = false;
  CalendarAnswer answer([&](TFrmLeeFechaCalendario* f) {
    on_button = ESBTNLEE(form.oFecha, QApplication::focusWidget()) ||
                ESBTNLEE(form.oFecha, form.focusWidget());
    QTest::keyClick(View(f), Qt::Key_Escape);
  });
  QTest::mouseClick(form.oLee->oBtnF9, Qt::LeftButton);
  ASSERT_EQ(answer.seen.opened, 1);
  form.BackActive();
  EXPECT_TRUE(on_button) << "the click took the focus to the field's own button";
  EXPECT_TRUE(form.aChecked.isEmpty());
  EXPECT_EQ(form.oFecha->text(), QStringLiteral("99/99"));
  EXPECT_EQ(QApplication::focusWidget(), form.oFecha);
}

TEST_F(DateField, TheCalendarStaysOnTheScreen) {
  DateForm form;
  const QRect screen = form.screen()->availableGeometry();
  const QSize size(171, 141);
  // Near the bottom: above the field instead of off the screen.
  form.move(screen.left() + 40, screen.bottom() - form.height() + 60);
  form.show();
  const QPoint top = form.oFecha->mapToGlobal(QPoint(0, 0));
  ASSERT_GT(top.y() + form.oFecha->height() + size.height(), screen.bottom() + 1);
  EXPECT_EQ(TFrmLeeFechaCalendario::Posicion(form.oFecha, size),
            QPoint(top.x(), top.y() - size.height()));
  // Past the right edge: moved in.
  form.move(screen.right() - 200, screen.top() + 10);
  const QPoint p = TFrmLeeFechaCalendario::Posicion(form.oFecha, size);
  EXPECT_LE(p.x() + size.width(), screen.right() + 1);
  EXPECT_EQ(p.y(), form.oFecha->mapToGlobal(QPoint(0, form.oFecha->height())).y());
}

// The calendar under its field, for whoever checks the layout by eye (run on a real
// display, e.g. QT_QPA_PLATFORM=xcb under Xvfb, to see both windows in one picture).
TEST_F(DateField, Screenshot) {
  const char* out = std::getenv("JORNEL_SCREENS");
  if (out == nullptr) GTEST_SKIP() << "set JORNEL_SCREENS to a folder to get the pictures";
  DateForm form;
  form.ShowActive();
  form.oFecha->setText(QStringLiteral("15/03/24"));
  CalendarAnswer answer([&](TFrmLeeFechaCalendario* f) {
    QTest::qWait(200);  // let the window system draw both windows
    const QRect r = form.frameGeometry().united(f->frameGeometry()).adjusted(-10, -10, 10, 10);
    const QPixmap shot = form.screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height());
    EXPECT_TRUE(shot.save(QString::fromUtf8(out) + "/calendario.png"));
    EXPECT_TRUE(f->grab().save(QString::fromUtf8(out) + "/calendario_popup.png"));
    QTest::keyClick(View(f), Qt::Key_Escape);
  });
  QTest::keyClick(form.oFecha, Qt::Key_F9);
}

}  // namespace
