// The generic lookup of an edit: its buttons beside the edit, its keys, and how it
// hands a picked value to the edit and the focus on.
#include "lib/xlee.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

// A form with a code field (at 100,40, 30 x 20), a field after it and an accept
// button. The code field counts its exit checks the way the forms run them.
class LookupForm : public QDialog {
 public:
  LookupForm() {
    setFixedSize(300, 200);
    oCodigo = new QLineEdit(this);
    oCodigo->setGeometry(100, 40, 30, 20);
    oNombre = new QLineEdit(this);
    oNombre->setGeometry(100, 80, 120, 20);
    oAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    oAceptar->setGeometry(100, 150, 80, 25);
    connect(oAceptar, &QPushButton::clicked, this, [this] { ++nAceptar; });
    oCodigo->installEventFilter(this);
  }

  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == oCodigo && e->type() == QEvent::FocusOut &&
        DEJACAMPO(oCodigo, static_cast<QFocusEvent*>(e))) {
      aChecked << oCodigo->text();
    }
    return QDialog::eventFilter(o, e);
  }

  void ShowActive() {
    show();
    activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(this));
    oCodigo->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), oCodigo);
  }

  QLineEdit* oCodigo;
  QLineEdit* oNombre;
  QPushButton* oAceptar;
  int nAceptar = 0;
  QStringList aChecked;  // the code field's text at each exit check
};

TEST(XLee, ButtonsStandRightOfTheEditOnlyOnceCreated) {
  LookupForm form;
  XLee* lee = XLee::Create(form.oCodigo, &form);
  ASSERT_EQ(XLee::Of(form.oCodigo), lee);
  EXPECT_EQ(lee->oBtnF9, nullptr);
  EXPECT_EQ(lee->oBtnF8, nullptr);
  EXPECT_EQ(lee->oBtnF7, nullptr);
  EXPECT_FALSE(lee->lSalir);

  lee->SetBtnF7(QStringLiteral("BtnBuscar"), [] {});
  lee->SetBtnF9(QStringLiteral("DOWNVERDE"), [] {});
  lee->SetBtnF8(QStringLiteral("BtnBuscar"), [] {});
  EXPECT_EQ(lee->oBtnF9->geometry(), QRect(130, 40, 20, 20));
  EXPECT_EQ(lee->oBtnF8->geometry(), QRect(150, 40, 20, 20));
  EXPECT_EQ(lee->oBtnF7->geometry(), QRect(170, 40, 20, 20));
  for (QToolButton* b : {lee->oBtnF9.data(), lee->oBtnF8.data(), lee->oBtnF7.data()}) {
    EXPECT_EQ(b->parentWidget(), &form);
    EXPECT_FALSE(b->focusPolicy() & Qt::TabFocus) << "out of the tab order";
    EXPECT_FALSE(b->icon().isNull());
  }

  // They follow the edit (on screen, where the moves take effect).
  form.show();
  form.oCodigo->setGeometry(20, 10, 40, 20);
  EXPECT_EQ(lee->oBtnF9->geometry(), QRect(60, 10, 20, 20));
  EXPECT_EQ(lee->oBtnF7->geometry(), QRect(100, 10, 20, 20));
}

TEST(XLee, KeysPressTheirButtons) {
  LookupForm form;
  XLee* lee = XLee::Create(form.oCodigo, &form);
  QString pressed;
  lee->SetBtnF9(QStringLiteral("DOWNVERDE"), [&] { pressed += "9"; });
  lee->SetBtnF8(QStringLiteral("BtnBuscar"), [&] { pressed += "8"; });
  form.ShowActive();

  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* pressed;  // "" when the key is left to the edit
  };
  const Case kCases[] = {
      {Qt::Key_F9, Qt::NoModifier, "9"},
      {Qt::Key_F9, Qt::ShiftModifier, "9"},  // Shift+F9: the farm lookup's events
      {Qt::Key_F8, Qt::NoModifier, "8"},
      {Qt::Key_F7, Qt::NoModifier, ""},      // no F7 button
      {Qt::Key_F9, Qt::ControlModifier, ""},
      {Qt::Key_Return, Qt::NoModifier, ""},  // no accept button
      {Qt::Key_A, Qt::NoModifier, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
    pressed.clear();
    QKeyEvent key(QEvent::KeyPress, c.key, c.modifiers);
    EXPECT_EQ(lee->DefKeys(&key), *c.pressed != '\0');
    EXPECT_EQ(pressed, QString::fromLatin1(c.pressed));
  }

  // Through the edit, as typed; the focus stays in the field and no check runs.
  pressed.clear();
  QTest::keyClick(form.oCodigo, Qt::Key_F8);
  QTest::keyClick(form.oCodigo, Qt::Key_F9);
  EXPECT_EQ(pressed, QStringLiteral("89"));
  EXPECT_EQ(QApplication::focusWidget(), form.oCodigo);
  EXPECT_TRUE(form.aChecked.isEmpty());

  // A disabled button does not answer to its key.
  lee->oBtnF8->setEnabled(false);
  pressed.clear();
  QTest::keyClick(form.oCodigo, Qt::Key_F8);
  EXPECT_EQ(pressed, QString());
}

TEST(XLee, EnterAcceptsTheFormOnlyWithAnAcceptButton) {
  LookupForm form;
  XLee* lee = XLee::Create(form.oCodigo, &form, nullptr, form.oAceptar);
  EXPECT_TRUE(lee->lSalir);
  form.ShowActive();
  QTest::keyClick(form.oCodigo, Qt::Key_Return);
  EXPECT_EQ(form.nAceptar, 1);

  // The host form may take the keys itself and pass the lookup's on.
  QStringList seen;
  lee->SetKeyDown([&](QKeyEvent* k) {
    seen << QKeySequence(k->key()).toString();
    return k->key() == Qt::Key_Return;
  });
  QTest::keyClick(form.oCodigo, Qt::Key_Return);
  QTest::keyClick(form.oCodigo, Qt::Key_B);
  EXPECT_EQ(form.nAceptar, 1);
  EXPECT_EQ(seen, (QStringList{"Return", "B"}));
  EXPECT_EQ(form.oCodigo->text(), QStringLiteral("b"));
}

TEST(XLee, APickGoesIntoTheEditAndTheFocusMovesOn) {
  LookupForm form;
  XLee* lee = XLee::Create(form.oCodigo, &form);
  form.ShowActive();
  lee->Elige(QStringLiteral("AB"));
  EXPECT_EQ(form.oCodigo->text(), QStringLiteral("AB"));
  EXPECT_EQ(QApplication::focusWidget(), form.oNombre);
  EXPECT_EQ(form.aChecked, QStringList{"AB"}) << "the exit check runs on the pick";
  EXPECT_EQ(form.nAceptar, 0);

  lee->Cancela();
  EXPECT_EQ(QApplication::focusWidget(), form.oCodigo);
}

TEST(XLee, APickAcceptsTheFormWithAnAcceptButton) {
  LookupForm form;
  XLee* lee = XLee::Create(form.oCodigo, &form, nullptr, form.oAceptar);
  form.ShowActive();
  lee->Elige(QStringLiteral("CD"));
  EXPECT_EQ(form.oCodigo->text(), QStringLiteral("CD"));
  EXPECT_EQ(form.nAceptar, 1);
}

TEST(XLee, ClickingAButtonIsNotLeavingTheField) {
  LookupForm form;
  XLee* lee = XLee::Create(form.oCodigo, &form);
  int clicks = 0;
  lee->SetBtnF9(QStringLiteral("DOWNVERDE"), [&] { ++clicks; });
  form.ShowActive();
  form.oCodigo->setText(QStringLiteral("ZZ"));

  QTest::mouseClick(lee->oBtnF9, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(QApplication::focusWidget(), lee->oBtnF9.data());
  EXPECT_TRUE(form.aChecked.isEmpty());

  EXPECT_TRUE(ESBTNLEE(form.oCodigo, lee->oBtnF9));
  EXPECT_FALSE(ESBTNLEE(form.oCodigo, form.oNombre));
  EXPECT_FALSE(ESBTNLEE(form.oCodigo, nullptr));
  EXPECT_FALSE(ESBTNLEE(form.oNombre, lee->oBtnF9)) << "a field without a lookup";

  // Leaving for another field is.
  form.oCodigo->setFocus();
  form.oNombre->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(form.aChecked, QStringList{"ZZ"});
}

TEST(XLee, ButtonsFollowTheEditsStateAndVisibility) {
  LookupForm form;
  XLee* lee = XLee::Create(form.oCodigo, &form);
  lee->SetBtnF9(QStringLiteral("DOWNVERDE"), [] {});
  lee->SetBtnF8(QStringLiteral("BtnBuscar"), [] {});
  form.show();
  ASSERT_TRUE(lee->oBtnF9->isVisible());

  DESACTIVARLEE(form.oCodigo);
  EXPECT_FALSE(form.oCodigo->isEnabled());
  EXPECT_FALSE(lee->oBtnF9->isEnabled());
  EXPECT_FALSE(lee->oBtnF8->isEnabled());
  ACTIVARLEE(form.oCodigo);
  EXPECT_TRUE(form.oCodigo->isEnabled());
  EXPECT_TRUE(lee->oBtnF9->isEnabled());
  EXPECT_TRUE(lee->oBtnF8->isEnabled());

  form.oCodigo->hide();
  EXPECT_FALSE(lee->oBtnF9->isVisible());
  EXPECT_FALSE(lee->oBtnF8->isVisible());
  form.oCodigo->show();
  EXPECT_TRUE(lee->oBtnF9->isVisible());
  EXPECT_TRUE(lee->oBtnF8->isVisible());

  // Hiding the whole form is not hiding the field: it comes back with its buttons.
  form.hide();
  form.show();
  EXPECT_TRUE(lee->oBtnF9->isVisible());

  // A button created while the field is hidden stays hidden with it.
  form.oCodigo->hide();
  lee->SetBtnF7(QStringLiteral("BtnBuscar"), [] {});
  EXPECT_FALSE(lee->oBtnF7->isVisible());
}

TEST(XLee, TheLookupAndItsButtonsGoWithTheEdit) {
  LookupForm form;
  XLee* lee = XLee::Create(form.oCodigo, &form);
  QPointer<QToolButton> button = lee->SetBtnF9(QStringLiteral("DOWNVERDE"), [] {});
  // A second lookup replaces the first, buttons and all.
  XLee* again = XLee::Create(form.oCodigo, &form);
  EXPECT_EQ(XLee::Of(form.oCodigo), again);
  EXPECT_EQ(button, nullptr);

  button = again->SetBtnF9(QStringLiteral("DOWNVERDE"), [] {});
  delete form.oCodigo;
  EXPECT_EQ(button, nullptr);
}

TEST(XLee, AnEditDestroyedWithTheFocus) {
  // From ~QWidget the edit, no longer a QLineEdit, still sends its focus events
  // through the lookup's event filter.
  LookupForm form;
  QPointer<QToolButton> button =
      XLee::Create(form.oCodigo, &form)->SetBtnF9(QStringLiteral("DOWNVERDE"), [] {});
  form.ShowActive();
  ASSERT_TRUE(form.oCodigo->hasFocus());
  delete form.oCodigo;
  EXPECT_EQ(button, nullptr);
}

}  // namespace
