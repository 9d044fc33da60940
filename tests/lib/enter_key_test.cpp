/*
 * Checks the application-wide Enter rule. Return, or Enter on the keypad, in a plain field moves
 * to the next control, unless the dialog has an enabled, visible default button, which is then
 * clicked instead. A multi-line edit, a grid, a field with the wantsEnter property, a press with a
 * modifier and a focused button all keep their own handling. The fixture installs the rule, builds
 * and shows the dialog, and removes the rule after each test.
 */
#include "lib/enter_key.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A dialog with two edits, a note box, a grid and two buttons; the rule is on for the
// test only.
class EnterKey : public testing::Test {
 protected:
  void SetUp() override {
    INSTALLENTERKEYRULE();
    // The second install must not double the handling; otherwise one press would move the focus
    // two controls.
    INSTALLENTERKEYRULE();  // once is enough; twice does no harm
    auto* layout = new QVBoxLayout(&form_);
    for (QWidget* w :
         std::initializer_list<QWidget*>{first_, second_, notes_, grid_, accept_, cancel_}) {
      layout->addWidget(w);
    }
    QObject::connect(accept_, &QPushButton::clicked, [this] { ++accepted_; });
    QObject::connect(cancel_, &QPushButton::clicked, [this] { ++cancelled_; });
    // With auto-default off, a button does not become the default just by taking the focus, so
    // only setDefault decides.
    accept_->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    form_.show();
    form_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
  }
  void TearDown() override { REMOVEENTERKEYRULE(); }
  // Processing events before the key delivers the focus change first; processing them after lets
  // queued moves and clicks land before the checks.
  void Press(QWidget* w, Qt::Key key = Qt::Key_Return,
             Qt::KeyboardModifiers mods = Qt::NoModifier) {
    w->setFocus();
    QCoreApplication::processEvents();
    QTest::keyClick(w, key, mods);
    QCoreApplication::processEvents();
  }

  QDialog form_;
  // The layout puts these widgets inside form_, which then owns them.
  QLineEdit* first_ = new QLineEdit;
  QLineEdit* second_ = new QLineEdit;
  QPlainTextEdit* notes_ = new QPlainTextEdit;
  QTableWidget* grid_ = new QTableWidget(2, 2);
  QPushButton* accept_ = new QPushButton("&Aceptar");
  QPushButton* cancel_ = new QPushButton("&Cancelar");
  int accepted_ = 0;
  int cancelled_ = 0;
};

TEST_F(EnterKey, MovesToTheNextControlWithoutADefaultButton) {
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    // Enter on the keypad comes with the keypad modifier, which must not count as a modifier that
    // turns the rule off.
    Press(first_, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    EXPECT_EQ(QApplication::focusWidget(), second_);
  }
  EXPECT_EQ(accepted_ + cancelled_, 0);
  EXPECT_TRUE(form_.isVisible());
}

TEST_F(EnterKey, PressesTheDefaultButtonWhenItIsEnabledAndVisible) {
  accept_->setDefault(true);
  Press(first_);
  EXPECT_EQ(accepted_, 1);
  // Pressing the default button leaves the focus where it was.
  EXPECT_EQ(QApplication::focusWidget(), first_);

  accept_->setEnabled(false);  // a disabled default button does not take Enter
  Press(first_);
  EXPECT_EQ(accepted_, 1);
  EXPECT_EQ(QApplication::focusWidget(), second_);

  accept_->setEnabled(true);
  accept_->hide();
  Press(first_);
  EXPECT_EQ(accepted_, 1);
  EXPECT_EQ(QApplication::focusWidget(), second_);
}

TEST_F(EnterKey, ControlsThatUseEnterKeepIt) {
  accept_->setDefault(true);
  notes_->setPlainText("a");
  notes_->moveCursor(QTextCursor::End);
  Press(notes_);
  EXPECT_EQ(notes_->toPlainText(), "a\n");
  EXPECT_EQ(QApplication::focusWidget(), notes_);

  // Without a default button, so that the dialog's own handling of the keys that the
  // controls pass on presses nothing.
  accept_->setDefault(false);
  Press(grid_);
  EXPECT_EQ(QApplication::focusWidget(), grid_);

  // The property makes the rule leave Enter to the field, so returnPressed fires and the focus
  // stays.
  second_->setProperty("wantsEnter", true);
  int returned = 0;
  QObject::connect(second_, &QLineEdit::returnPressed, [&] { ++returned; });
  Press(second_);
  EXPECT_EQ(returned, 1);
  EXPECT_EQ(QApplication::focusWidget(), second_);
  EXPECT_EQ(accepted_, 0);

  Press(first_, Qt::Key_Return, Qt::ShiftModifier);  // with a modifier: not the rule's
  EXPECT_EQ(QApplication::focusWidget(), first_);
}

TEST_F(EnterKey, AFocusedButtonIsPressed) {
  accept_->setDefault(true);
  // The focused Cancelar button is clicked, not the default Aceptar.
  Press(cancel_);
  EXPECT_EQ(cancelled_, 1);
  EXPECT_EQ(accepted_, 0);
}

}  // namespace
