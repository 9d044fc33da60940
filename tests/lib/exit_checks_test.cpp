// The exit checks of a form's fields: when they run, what they are told, and how a
// failed check keeps the focus without setting off the checks of other fields.
#include "lib/exit_checks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Two checked fields (a code that must read "OK", then any text that must not be
// "NO"), a Cancelar the code's check skips, and an Aceptar that asks for the check of
// the field it was clicked from.
class CheckedForm : public QDialog {
 public:
  CheckedForm() {
    setFixedSize(300, 200);
    oCodigo = new QLineEdit(this);
    oCodigo->setGeometry(10, 10, 60, 20);
    oTexto = new QLineEdit(this);
    oTexto->setGeometry(10, 40, 60, 20);
    oAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    oAceptar->setGeometry(10, 150, 80, 25);
    oCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    oCancelar->setGeometry(110, 150, 80, 25);
    oChecks = new TExitChecks(this);
    oChecks->Add(
        oCodigo,
        [this](QWidget* oSiguiente) {
          aSiguientes << oSiguiente;
          return oCodigo->text() == QLatin1String("OK");
        },
        {oCancelar});
    oChecks->Add(oTexto, [this](QWidget*) {
      ++nTexto;
      return oTexto->text() != QLatin1String("NO");
    });
    oChecks->SetAceptar(oAceptar);
    connect(oAceptar, &QPushButton::clicked, this, [this] {
      if (oChecks->Acepta()) ++nAceptado;
    });
  }

  void ShowActive() {
    show();
    activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(this));
    oCodigo->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), oCodigo);
  }

  QLineEdit* oCodigo;
  QLineEdit* oTexto;
  QPushButton* oAceptar;
  QPushButton* oCancelar;
  TExitChecks* oChecks;
  QList<QWidget*> aSiguientes;  // what the code's check was told, run by run
  int nTexto = 0;
  int nAceptado = 0;
};

TEST(ExitChecks, LeavingAFieldChecksItAndAFailureKeepsTheFocusQuietly) {
  CheckedForm form;
  form.ShowActive();

  form.oCodigo->setText(QStringLiteral("XX"));
  QTest::keyClick(form.oCodigo, Qt::Key_Tab);
  ASSERT_EQ(form.aSiguientes.size(), 1);
  EXPECT_EQ(form.aSiguientes.at(0), form.oTexto) << "told where the focus was going";
  EXPECT_EQ(QApplication::focusWidget(), form.oCodigo);
  EXPECT_EQ(form.nTexto, 0) << "the field the focus went back from is not checked";

  form.oCodigo->setText(QStringLiteral("OK"));
  QTest::keyClick(form.oCodigo, Qt::Key_Tab);
  EXPECT_EQ(form.aSiguientes.size(), 2);
  EXPECT_EQ(QApplication::focusWidget(), form.oTexto);
}

TEST(ExitChecks, TheFieldsExceptionsSkipTheCheck) {
  CheckedForm form;
  form.ShowActive();
  form.oCodigo->setText(QStringLiteral("XX"));
  form.oCancelar->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(form.aSiguientes.isEmpty());
  EXPECT_EQ(QApplication::focusWidget(), form.oCancelar);

  // Moving the focus for the program runs nothing either.
  form.oChecks->Enfoca(form.oCodigo);
  form.oChecks->Enfoca(form.oTexto);
  EXPECT_TRUE(form.aSiguientes.isEmpty());
}

TEST(ExitChecks, AClickOnAceptarChecksTheFieldOnceWhenTheButtonAsks) {
  struct Case {
    const char* codigo;
    int aceptado;
  };
  for (const Case& c : {Case{"XX", 0}, Case{"OK", 1}}) {
    SCOPED_TRACE(c.codigo);
    CheckedForm form;
    form.ShowActive();
    form.oCodigo->setText(QString::fromLatin1(c.codigo));
    QTest::mouseClick(form.oAceptar, Qt::LeftButton);
    ASSERT_EQ(form.aSiguientes.size(), 1) << "one check, one notice";
    EXPECT_EQ(form.aSiguientes.at(0), form.oAceptar);
    EXPECT_EQ(form.nAceptado, c.aceptado);
    EXPECT_EQ(QApplication::focusWidget(), c.aceptado ? static_cast<QWidget*>(form.oAceptar)
                                                      : static_cast<QWidget*>(form.oCodigo));
  }
}

TEST(ExitChecks, AceptarFromTheKeyboardChecksTheFocusedField) {
  CheckedForm form;
  form.ShowActive();
  form.oCodigo->setText(QStringLiteral("OK"));
  form.oTexto->setFocus(Qt::TabFocusReason);
  form.oTexto->setText(QStringLiteral("NO"));
  const int nAntes = form.nTexto;
  EXPECT_FALSE(form.oChecks->Acepta());
  EXPECT_EQ(form.nTexto, nAntes + 1);
  EXPECT_EQ(QApplication::focusWidget(), form.oTexto);
}

}  // namespace
