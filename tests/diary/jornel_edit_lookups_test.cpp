// The lookups of the entry editor's code fields: F9 and Shift+F9 in the event field
// open the farm picker and the event picker, the code picked lands in the field and
// its name shows; the pickers of the job and the technician; and a click on a lookup
// button is no leaving of the field, so its check does not run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "diary/frm_jornel.h"
#include "diary/frm_jornel_edit.h"
#include "diary_fixture.h"
#include "edit_driver.h"
#include "lib/frm_lee_fecha_calendario.h"
#include "lib/frm_select.h"
#include "lib/frm_select_gan.h"
#include "lib/qk_buscar.h"
#include "lib/xlee.h"
#include "qt/browse.h"

namespace {

using namespace dtest;

// Answers the pickers: takes the row reached with Ctrl+Home and `downs` times Down,
// or cancels; notes the caption of each picker opened.
class Picker {
 public:
  Picker(int downs, bool take) {
    auto answer = [this, downs, take](TFrmSelect* s) {
      titles << s->windowTitle();
      Activa(s);
      QTest::keyClick(s->oDBBrowse1, Qt::Key_Home, Qt::ControlModifier);
      for (int i = 0; i < downs; ++i) QTest::keyClick(s->oDBBrowse1, Qt::Key_Down);
      Pulsa(take ? s->oBtnAceptar : s->oBtnCancelar);
      if (s->isVisible()) s->done(0);
    };
    TFrmSelect::SetShowHook(answer);
    TFrmSelectGan::SetShowHook([answer](TFrmSelectGan* s) { answer(s); });
  }
  ~Picker() {
    TFrmSelect::SetShowHook({});
    TFrmSelectGan::SetShowHook({});
  }
  QStringList titles;
};

TEST(JornelEditLookups, PickersPutTheCodeAndItsNameShows) {
  struct Case {
    const char* name;
    QLineEdit* TFrmJornelEdit::*field;
    QLabel* TFrmJornelEdit::*label;
    Qt::KeyboardModifiers modifiers;
    int downs;
    const char* title;
    const char* code;
    const char* shown;
  };
  using F = TFrmJornelEdit;
  const Case cases[] = {
      {"F9: the farms", &F::oEvento, &F::oEventoTxt, Qt::NoModifier, 1,
       "Seleccionar ganadería", "BG", "Ganados Blanco García S.L."},
      {"Shift+F9: the events", &F::oEvento, &F::oEventoTxt, Qt::ShiftModifier, 0,
       "Seleccionar evento", "10", "Reunión técnica"},
      {"F9 on the job", &F::oTrabajo, &F::oTrabajoTxt, Qt::NoModifier, 2, "Seleccionar trabajo",
       "03", "Control lechero"},
      {"F9 on the technician", &F::oTecnico, &F::oTecnicoTxt, Qt::NoModifier, 1,
       "Seleccionar técnico", "02", "Ana Gómez Ruiz"},
  };
  Diario d(QDate(2024, 3, 7));
  auto p = d.Abre();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Respuestas r;
    Picker picker(c.downs, true);
    QString code, shown;
    bool moved_on = false;
    EnEditor e([&](TFrmJornelEdit* f) {
      Escribe(f->oFecha, "5/3/24");
      QLineEdit* field = f->*(c.field);
      Pulsa(field);
      QTest::keyClick(field, Qt::Key_F9, c.modifiers);
      Activa(f);
      code = field->text();
      shown = (f->*(c.label))->text();
      moved_on = f->focusWidget() != field;
    });
    JORNELEDIT(p.page, false);
    EXPECT_EQ(picker.titles, QStringList{QString::fromUtf8(c.title)});
    EXPECT_EQ(code, QString::fromUtf8(c.code));
    EXPECT_EQ(shown, QString::fromUtf8(c.shown));
    EXPECT_TRUE(moved_on);
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join('|').toStdString();
  }
}

// A click on a field's own lookup button does not check the field: a code not
// found, or an empty date, says nothing, and a cancelled picker gives the focus back.
TEST(JornelEditLookups, ClickingALookupButtonChecksNothing) {
  struct Case {
    const char* name;
    QLineEdit* TFrmJornelEdit::*field;
    const char* typed;
    bool f8;
  };
  using F = TFrmJornelEdit;
  const Case cases[] = {
      {"calendar of an empty date", &F::oFecha, "", false},
      {"farm picker", &F::oEvento, "XX", false},
      {"farm search", &F::oEvento, "XX", true},
      {"job picker", &F::oTrabajo, "ZZ", false},
      {"job search", &F::oTrabajo, "ZZ", true},
      {"technician picker", &F::oTecnico, "9", false},
      {"technician search", &F::oTecnico, "9", true},
  };
  Diario d(QDate(2024, 3, 7));
  auto p = d.Abre();
  int shown = 0;
  TFrmLeeFechaCalendario::SetShowHook([&shown](TFrmLeeFechaCalendario* cal) {
    ++shown;
    cal->reject();
  });
  TFrmQkBuscar::SetShowHook([&shown](TFrmQkBuscar* b) {
    ++shown;
    b->oBtnCancelar->click();
  });
  Picker picker(0, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Respuestas r;
    const int before = shown + static_cast<int>(picker.titles.size());
    QString text;
    bool back = false;
    EnEditor e([&](TFrmJornelEdit* f) {
      QLineEdit* field = f->*(c.field);
      if (field != f->oFecha) Escribe(f->oFecha, "5/3/24");
      Escribe(field, QString::fromUtf8(c.typed));
      const XLee* lee = XLee::Of(field);
      ASSERT_NE(lee, nullptr);
      Pulsa(c.f8 ? lee->oBtnF8 : lee->oBtnF9);
      Activa(f);
      text = field->text();
      back = f->focusWidget() == field;
    });
    JORNELEDIT(p.page, false);
    EXPECT_EQ(shown + static_cast<int>(picker.titles.size()), before + 1);
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join('|').toStdString();
    EXPECT_EQ(text, QString::fromUtf8(c.typed));
    EXPECT_TRUE(back);
  }
  TFrmLeeFechaCalendario::SetShowHook({});
  TFrmQkBuscar::SetShowHook({});
}

}  // namespace
