// "Ir a otro día": its layout, the date it returns for what is typed, and the check of
// the date when the field is left.
#include "lib/frm_lee_otra_fecha.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <functional>

#include "lib/date_input.h"
#include "msg_answer.h"

namespace {

using jtest::Key;
using jtest::MsgAnswer;

// Runs the user's gesture once the dialog is on screen and notes how it was left.
class DialogAnswer {
 public:
  explicit DialogAnswer(std::function<void(TFrmLeeOtraFecha*)> gesture)
      : gesture_(std::move(gesture)) {
    // The hook runs while the dialog is showing, so the gesture acts on a live dialog and the
    // recorded state reflects what the user would leave behind.
    TFrmLeeOtraFecha::SetShowHook([this](TFrmLeeOtraFecha* f) {
      ++opened;
      f->activateWindow();
      // The focus is only reported once the dialog is active, so focus_on_open would be false
      // without this wait.
      EXPECT_TRUE(QTest::qWaitForWindowActive(f));
      focus_on_open = QApplication::focusWidget() == f->oFecha;
      gesture_(f);
      // Read after the gesture: a dialog still visible here was not closed by it.
      stayed_open = f->isVisible();
      focus_stayed = f->focusWidget() == f->oFecha;
      text_after = f->oFecha->text();
      // done(-1) is neither of the dialog's own results, so a test that should have closed the
      // dialog cannot pass by accident.
      if (f->isVisible()) f->done(-1);  // no test may hang on an open dialog
    });
  }
  // Clearing the hook stops a later test's dialog from running this object's gesture after the
  // object is gone.
  ~DialogAnswer() { TFrmLeeOtraFecha::SetShowHook({}); }

  int opened = 0;
  bool focus_on_open = false;
  bool stayed_open = false;
  bool focus_stayed = false;  // on the date field when the gesture was done
  QString text_after;

 private:
  std::function<void(TFrmLeeOtraFecha*)> gesture_;
};

class OtraFecha : public testing::Test {
 protected:
  // The year 2024 is fixed, so entries without a year, such as "5/3", read as 2024 whatever the
  // clock says.
  void SetUp() override { SetFechaHoyParaPruebas(QDate(2024, 3, 15)); }
  void TearDown() override { SetFechaHoyParaPruebas(QDate()); }
};

TEST_F(OtraFecha, Layout) {
  TFrmLeeOtraFecha form;
  EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Ir a otro día"));
  EXPECT_EQ(form.size(), QSize(222, 116));
  // The caption has no system menu.
  EXPECT_FALSE(form.windowFlags() & Qt::WindowSystemMenuHint);
  EXPECT_EQ(form.oFecha->parentWidget(), form.oPanel);
  EXPECT_NE(form.oPanel->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(form.oFecha->geometry(), QRect(80, 15, 80, 20));
  EXPECT_EQ(form.oFecha->maxLength(), 10);
  EXPECT_TRUE(form.oFecha->text().isEmpty());
  EXPECT_EQ(form.oLabel1->text(), QStringLiteral("Fecha:"));
  EXPECT_EQ(form.oBtnAceptar->text(), QStringLiteral("&Aceptar"));
  EXPECT_EQ(form.oBtnCancelar->text(), QStringLiteral("&Cancelar"));
  // Everything inside the client area, nothing over anything else.
  const QRect panel = form.oPanel->geometry();
  for (QWidget* w : {static_cast<QWidget*>(form.oPanel), static_cast<QWidget*>(form.oBtnAceptar),
                     static_cast<QWidget*>(form.oBtnCancelar)}) {
    EXPECT_TRUE(form.rect().contains(w->geometry())) << w->metaObject()->className();
  }
  // The field's geometry is relative to the panel, so it is moved into the form's coordinates; the
  // one-pixel inset keeps it off the panel's frame.
  EXPECT_TRUE(panel.adjusted(1, 1, -1, -1).contains(form.oFecha->geometry().translated(panel.topLeft())));
  EXPECT_FALSE(form.oBtnAceptar->geometry().intersects(form.oBtnCancelar->geometry()));
  EXPECT_FALSE(form.oBtnAceptar->geometry().intersects(panel));
  EXPECT_FALSE(form.oLabel1->geometry().intersects(form.oFecha->geometry()));
}

TEST_F(OtraFecha, TypingADayAndEnterGoesThere) {
  struct Case {
    const char* typed;
    QDate date;
  };
  const Case kCases[] = {
      {"5/3", QDate(2024, 3, 5)},
      {"050324", QDate(2024, 3, 5)},
      {"1/1/90", QDate(1990, 1, 1)},
      {"29/02/24", QDate(2024, 2, 29)},
      {"", QDate()},  // accepted empty: nowhere to go
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.typed);
    // Any box is answered with Return so a stray report cannot block the run; count() of 0 then
    // shows that none appeared.
    MsgAnswer msg(Key(Qt::Key_Return));
    DialogAnswer answer([&](TFrmLeeOtraFecha* f) {
      QTest::keyClicks(f->oFecha, QString::fromUtf8(c.typed));
      QTest::keyClick(f->oFecha, Qt::Key_Return);
    });
    // Lee runs the dialog and returns the date read, or an invalid QDate when no date was taken.
    EXPECT_EQ(TFrmLeeOtraFecha::Lee(nullptr), c.date);
    EXPECT_EQ(answer.opened, 1);
    EXPECT_TRUE(answer.focus_on_open);
    EXPECT_FALSE(answer.stayed_open);
    EXPECT_EQ(msg.count(), 0);
  }
}

TEST_F(OtraFecha, AcceptedWithTheButtonToo) {
  MsgAnswer msg(Key(Qt::Key_Return));
  DialogAnswer answer([](TFrmLeeOtraFecha* f) {
    QTest::keyClicks(f->oFecha, QStringLiteral("7-4"));
    QTest::mouseClick(f->oBtnAceptar, Qt::LeftButton);
  });
  // Day and month alone take the current year: "7-4" is 7 April 2024.
  EXPECT_EQ(TFrmLeeOtraFecha::Lee(nullptr), QDate(2024, 4, 7));
  EXPECT_EQ(msg.count(), 0);
}

TEST_F(OtraFecha, AWrongDateIsReportedAndKeepsTheFocus) {
  struct Case {
    const char* how;
    std::function<void(TFrmLeeOtraFecha*)> leave;
  };
  const Case kCases[] = {
      {"Alt+A",
       [](TFrmLeeOtraFecha* f) {
         // Alt+A clicks Aceptar through its access key.
         QTest::keyClick(f->oFecha, Qt::Key_A, Qt::AltModifier);
         // An access key holds its button down a moment, then clicks it.
         EXPECT_TRUE(QTest::qWaitFor([f] { return !f->oBtnAceptar->isDown(); }));
       }},
      {"Enter", [](TFrmLeeOtraFecha* f) { QTest::keyClick(f->oFecha, Qt::Key_Return); }},
      {"Tab", [](TFrmLeeOtraFecha* f) { QTest::keyClick(f->oFecha, Qt::Key_Tab); }},
      {"click on Aceptar",
       [](TFrmLeeOtraFecha* f) { QTest::mouseClick(f->oBtnAceptar, Qt::LeftButton); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.how);
    MsgAnswer msg(Key(Qt::Key_Return));
    DialogAnswer answer([&](TFrmLeeOtraFecha* f) {
      QTest::keyClicks(f->oFecha, QStringLiteral("31/02/24"));
      c.leave(f);
    });
    EXPECT_EQ(TFrmLeeOtraFecha::Lee(nullptr), QDate());
    // Each way of leaving must check the date once; a leave that both clicks Aceptar and moves the
    // focus out must not report twice.
    EXPECT_EQ(msg.count(), 1) << "one report, not two";
    EXPECT_EQ(msg.seen().text_shown, QStringLiteral("Fecha incorrecta"));
    EXPECT_TRUE(answer.stayed_open);
    // The wrong text is kept for the user to correct, not cleared or rewritten.
    EXPECT_EQ(answer.text_after, QStringLiteral("31/02/24"));
    EXPECT_TRUE(answer.focus_stayed);
  }
}

TEST_F(OtraFecha, CancelReturnsNoDateAndChecksNothing) {
  struct Case {
    const char* how;
    std::function<void(TFrmLeeOtraFecha*)> cancel;
  };
  const Case kCases[] = {
      {"click on Cancelar",
       [](TFrmLeeOtraFecha* f) { QTest::mouseClick(f->oBtnCancelar, Qt::LeftButton); }},
      {"Escape", [](TFrmLeeOtraFecha* f) { QTest::keyClick(f->oFecha, Qt::Key_Escape); }},
      {"Alt+C",
       [](TFrmLeeOtraFecha* f) {
         QTest::keyClick(f->oFecha, Qt::Key_C, Qt::AltModifier);
         EXPECT_TRUE(QTest::qWaitFor([f] { return !f->oBtnCancelar->isDown(); }));
       }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.how);
    MsgAnswer msg(Key(Qt::Key_Return));
    DialogAnswer answer([&](TFrmLeeOtraFecha* f) {
      QTest::keyClicks(f->oFecha, QStringLiteral("5/3"));
      c.cancel(f);
    });
    // Cancelling returns no date even though "5/3" alone would have been accepted.
    EXPECT_EQ(TFrmLeeOtraFecha::Lee(nullptr), QDate());
    EXPECT_FALSE(answer.stayed_open);
    EXPECT_EQ(msg.count(), 0);
  }
  // A wrong date does not stand in the way of Cancelar.
  MsgAnswer msg(Key(Qt::Key_Return));
  int result = -1;
  // This case calls exec directly rather than Lee, because Lee returns an invalid QDate both for
  // Cancelar and for an accepted empty field; only the result code tells them apart.
  TFrmLeeOtraFecha::SetShowHook([&](TFrmLeeOtraFecha* f) {
    f->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(f));
    QTest::keyClicks(f->oFecha, QStringLiteral("31/02/24"));
    QTest::mouseClick(f->oBtnCancelar, Qt::LeftButton);
    if (f->isVisible()) f->done(-1);
  });
  {
    // The dialog is destroyed inside this block, before the hook it calls is cleared.
    TFrmLeeOtraFecha form;
    result = form.exec();
  }
  TFrmLeeOtraFecha::SetShowHook({});
  // kCancelar, not the -1 set by the hook, shows that the Cancelar click itself closed the dialog,
  // with no date check on the way.
  EXPECT_EQ(result, TFrmLeeOtraFecha::kCancelar);
  EXPECT_EQ(msg.count(), 0);
}

TEST_F(OtraFecha, TheFieldTakesCapitals) {
  TFrmLeeOtraFecha form;
  // Lower-case letters are stored as capitals as they are typed.
  QTest::keyClicks(form.oFecha, QStringLiteral("5-mar"));
  EXPECT_EQ(form.oFecha->text(), QStringLiteral("5-MAR"));
}

// The dialog as the user sees it, for whoever checks the layout by eye.
TEST_F(OtraFecha, Screenshot) {
  const char* out = std::getenv("JORNEL_SCREENS");
  // The pictures are only written when a folder is given, so ordinary runs skip this test.
  if (out == nullptr) GTEST_SKIP() << "set JORNEL_SCREENS to a folder to get the pictures";
  DialogAnswer answer([&](TFrmLeeOtraFecha* f) {
    QTest::keyClicks(f->oFecha, QStringLiteral("5/3"));
    QTest::qWait(200);
    EXPECT_TRUE(f->grab().save(QString::fromUtf8(out) + "/ir_a_otro_dia.png"));
    const QRect r = f->frameGeometry().adjusted(-5, -5, 5, 5);
    f->screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height())
        .save(QString::fromUtf8(out) + "/ir_a_otro_dia_marco.png");
  });
  TFrmLeeOtraFecha::Lee(nullptr);
}

}  // namespace
