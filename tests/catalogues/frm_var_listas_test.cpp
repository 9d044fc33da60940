// The job, event and holiday lists and their editors: the code rule, duplicates, the
// supervisor switch, deleting with the reuse of the deleted record, the holiday date
// and choice, and one window per list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

#include "catalogo_fixture.h"
#include "catalogues/frm_var_eventos.h"
#include "catalogues/frm_var_fiestas.h"
#include "catalogues/frm_var_fiestas_edit.h"
#include "catalogues/frm_var_trabajos.h"
#include "lib/app_data.h"
#include "lib/date_input.h"
#include "lib/enter_key.h"
#include "lib/open_forms.h"
#include "qt/browse.h"

namespace {

using namespace ctest;

// The codes (or the first column) of the list, top to bottom, and the one under the
// cursor.
QStringList Lista(TFrmVarLista* l) {
  // The first cell is trimmed because the browse pads the codes to the column's width.
  QStringList out;
  for (const TBrowseRow& r : l->oBrowse->Rows()) out << r.cells.at(0).text.trimmed();
  return out;
}
// Gives an empty string when no row is marked current, as in an emptied list.
QString Actual(TFrmVarLista* l) {
  for (const TBrowseRow& r : l->oBrowse->Rows()) {
    if (r.current) return r.cells.at(0).text.trimmed();
  }
  return {};
}

// Aims at the middle of the given row, below the header: with a header of 20 and rows of 18, row 1
// is at y = 20 + 18 + 9 = 47.
void DobleClick(TFrmVarLista* l, int row) {
  const QPoint at(30, l->oBrowse->HeaderHeight() + l->oBrowse->RowHeight() * row +
                          l->oBrowse->RowHeight() / 2);
  QTest::mouseDClick(l->oBrowse->viewport(), Qt::LeftButton, {}, at);
}

// The supervisor is off at the start and again at the end, and every open form is deleted, so no
// test inherits the switch or a window that would stop its list from opening again.
class Listas : public testing::Test {
 protected:
  // The program's Enter rule is on, as in the program.
  Listas() {
    AppData().lSupervisor = false;
    INSTALLENTERKEYRULE();
  }
  ~Listas() override {
    REMOVEENTERKEYRULE();
    AppData().lSupervisor = false;
    for (QWidget* w : OPENFORMS()) delete w;
  }
  // Takes the menu function that opens the list; a null return means the list refused to open, and
  // the failure is recorded.
  template <class T>
  T* Abre(T* (*mnu)(QWidget*)) {
    T* l = mnu(nullptr);
    EXPECT_NE(l, nullptr);
    if (l != nullptr) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(l));
    }
    return l;
  }
  Datos datos_;
};

// Types a code in a new job and tabs on; what the editor did with it.
struct Codigo {
  const char* typed;
  const char* stored;  // nullptr: refused
};

// "7" is padded to "07" and "00" is kept; letters and a minus sign are refused, and "01" is
// refused because the list already holds it.
TEST_F(Listas, TheCodeRuleOfANewJob) {
  const Codigo casos[] = {{"7", "07"}, {"00", "00"}, {"1A", nullptr}, {"A", nullptr},
                          {"7A", nullptr}, {"-1", nullptr}, {"01", nullptr}};
  TFrmVarTrabajos* l = Abre(MNUVARTRABAJOS);
  ASSERT_NE(l, nullptr);
  for (const Codigo& c : casos) {
    Mensajes msgs;
    EnDialogo<TFrmVarTrabajosEdit> ed([&](TFrmVarTrabajosEdit* f) {
      // In a new job Aceptar stays off until a code is accepted, and the read-only code label is
      // hidden.
      EXPECT_FALSE(f->oBtnAceptar->isEnabled());
      EXPECT_FALSE(f->oCodigoTxt->isVisible());
      QTest::keyClicks(f->oCodigo, QString::fromLatin1(c.typed));
      QTest::keyClick(f->oCodigo, Qt::Key_Tab);
      // A refused code keeps the focus on the code field; Activa gives the editor back the
      // activation first, which the notice had taken.
      if (c.stored == nullptr) {
        Activa(f);
        EXPECT_EQ(QApplication::focusWidget(), f->oCodigo) << c.typed;
        EXPECT_FALSE(f->oBtnAceptar->isEnabled());
        return;
      }
      EXPECT_EQ(f->oCodigo->text(), QString::fromLatin1(c.stored));
      EXPECT_TRUE(f->oBtnAceptar->isEnabled());
      QTest::keyClicks(f->oNombre, QStringLiteral("Nuevo ") + c.typed);
      // Tab from the description to Aceptar saves and closes.
      QTest::keyClick(f->oNombre, Qt::Key_Tab);
    });
    // The count before the addition shows whether nothing was written or exactly one record.
    const uint32_t antes = Registros("TRABAJO");
    ctest::Tecla(l, Qt::Key_Insert);
    ASSERT_EQ(ed.opened, 1);
    if (c.stored == nullptr) {
      EXPECT_TRUE(ed.stayed_open);
      // Only "01" is a code that already exists; every other refused case has invalid characters.
      const char* notice = QString::fromLatin1(c.typed) == "01" ? "Código de trabajo ya existente"
                                                               : "Caracteres no válidos en el código";
      EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8(notice)}) << c.typed;
      EXPECT_EQ(Registros("TRABAJO"), antes);
    } else {
      EXPECT_FALSE(ed.stayed_open) << c.typed;
      ASSERT_EQ(Registros("TRABAJO"), antes + 1);
      // The new job is the record after the last one.
      EXPECT_EQ(Valor("TRABAJO", antes + 1, "CODIGO"), QString::fromLatin1(c.stored));
      EXPECT_EQ(Actual(l), QString::fromLatin1(c.stored));
      EXPECT_TRUE(msgs.texts().isEmpty());
    }
  }
}

TEST_F(Listas, EnterEditsTheDescriptionAndADoubleClickWantsTheSupervisor) {
  TFrmVarTrabajos* l = Abre(MNUVARTRABAJOS);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(Lista(l), (QStringList{"01", "02", "03"}));
  EnDialogo<TFrmVarTrabajosEdit> ed([&](TFrmVarTrabajosEdit* f) {
    EXPECT_EQ(f->windowTitle(), QString::fromUtf8("Edición de trabajos"));
    EXPECT_FALSE(f->oCodigo->isVisible());
    EXPECT_EQ(f->oCodigoTxt->text(), "01");
    EXPECT_EQ(QApplication::focusWidget(), f->oNombre);
    Pega(f->oNombre, QString::fromUtf8("Inseminación artificial"));
    Pulsa(f->oBtnAceptar);
  });
  // Enter edits the row under the cursor: the code is shown as text and the focus is on the
  // description.
  ctest::Tecla(l, Qt::Key_Return);
  EXPECT_EQ(ed.opened, 1);
  EXPECT_FALSE(ed.stayed_open);
  EXPECT_EQ(Valor("TRABAJO", 1, "NOMBRE"), QString::fromUtf8("Inseminación artificial"));
  EXPECT_EQ(Valor("TRABAJO", 1, "CODIGO"), "01");

  // A double click opens the editor only while the supervisor is on; each click on oSupervisor
  // flips the flag in AppData.
  DobleClick(l, 0);
  EXPECT_EQ(ed.opened, 1);  // not without the supervisor
  QTest::mouseClick(l->oSupervisor, Qt::LeftButton);
  EXPECT_TRUE(AppData().lSupervisor);
  DobleClick(l, 0);
  EXPECT_EQ(ed.opened, 2);
  QTest::mouseClick(l->oSupervisor, Qt::LeftButton);
  EXPECT_FALSE(AppData().lSupervisor);
  DobleClick(l, 0);
  EXPECT_EQ(ed.opened, 2);
}

// Without the supervisor, Insert, Delete, Enter and a double click do nothing: no editor and no
// question.
TEST_F(Listas, EventsAreReadOnlyWithoutTheSupervisor) {
  TFrmVarEventos* l = Abre(MNUVAREVENTOS);
  ASSERT_NE(l, nullptr);
  // Given "&Si", Mensajes collects the texts of the questions and answers them with that button.
  Mensajes si(QStringLiteral("&Si"));
  EnDialogo<TFrmVarEventosEdit> ed([&](TFrmVarEventosEdit* f) {
    QTest::keyClicks(f->oCodigo, "10");
    QTest::keyClick(f->oCodigo, Qt::Key_Tab);
  });
  for (int key : {Qt::Key_Insert, Qt::Key_Delete, Qt::Key_Return}) ctest::Tecla(l, key);
  DobleClick(l, 0);
  EXPECT_EQ(ed.opened, 0);
  EXPECT_TRUE(si.texts().isEmpty());

  QTest::mouseClick(l->oSupervisor, Qt::LeftButton);
  // The typed "10" is already in the list, so the new event is refused with the duplicate notice.
  ctest::Tecla(l, Qt::Key_Insert);
  EXPECT_EQ(ed.opened, 1);
  EXPECT_EQ(si.texts(), QStringList{QString::fromUtf8("Código de evento ya existente")});
  si.clear();
  // Once the question is answered, the first record is marked deleted.
  ctest::Tecla(l, Qt::Key_Delete);
  EXPECT_EQ(si.texts(), QStringList{QString::fromUtf8("¿Borrar el código de evento 10  Reunión técnica?")});
  EXPECT_TRUE(Borrado("EVENTO", 1));
}

// Down puts the cursor on the second job, the one deleted.
TEST_F(Listas, ADeletedJobIsBlankedAndTakenByTheNextAddition) {
  TFrmVarTrabajos* l = Abre(MNUVARTRABAJOS);
  ASSERT_NE(l, nullptr);
  Mensajes si(QStringLiteral("&Si"));
  ctest::Tecla(l, Qt::Key_Down);
  ctest::Tecla(l, Qt::Key_Delete);
  EXPECT_EQ(si.texts(), QStringList{QString::fromUtf8("¿Borrar el código de trabajo 02  Ecografía?")});
  EXPECT_TRUE(Borrado("TRABAJO", 2));
  // The deleted record keeps its place with its code and description blanked, the list no longer
  // shows it, and the cursor goes on to the next job.
  EXPECT_EQ(Valor("TRABAJO", 2, "CODIGO"), "");
  EXPECT_EQ(Valor("TRABAJO", 2, "NOMBRE"), "");
  EXPECT_EQ(Lista(l), (QStringList{"01", "03"}));
  EXPECT_EQ(Actual(l), "03");

  // Its code is free at once, and its record is the one the addition takes.
  EnDialogo<TFrmVarTrabajosEdit> ed([&](TFrmVarTrabajosEdit* f) {
    QTest::keyClicks(f->oCodigo, "2");
    QTest::keyClick(f->oCodigo, Qt::Key_Tab);
    Pega(f->oNombre, QString::fromUtf8("Ecografía de nuevo"));
    Pulsa(f->oBtnAceptar);
  });
  // The addition reuses record 2 rather than appending: the count stays at 3 and the record is no
  // longer deleted.
  ctest::Tecla(l, Qt::Key_Insert);
  EXPECT_FALSE(ed.stayed_open);
  EXPECT_EQ(Registros("TRABAJO"), 3u);
  EXPECT_FALSE(Borrado("TRABAJO", 2));
  EXPECT_EQ(Valor("TRABAJO", 2, "CODIGO"), "02");
  EXPECT_EQ(Valor("TRABAJO", 2, "NOMBRE"), QString::fromUtf8("Ecografía de nuevo"));
  EXPECT_EQ(Lista(l), (QStringList{"01", "02", "03"}));
}

TEST_F(Listas, DeletingTheLastJobAndThenEveryJob) {
  TFrmVarTrabajos* l = Abre(MNUVARTRABAJOS);
  ASSERT_NE(l, nullptr);
  Mensajes si(QStringLiteral("&Si"));
  // GoBottom moves only the table; Sync brings the browse's cursor onto that last record before
  // Delete.
  l->oDbf->GoBottom();
  l->oBrowse->Sync();
  ctest::Tecla(l, Qt::Key_Delete);
  // After the last job is deleted, the cursor falls back to the job before it.
  EXPECT_EQ(Actual(l), "02");  // the new last job
  ctest::Tecla(l, Qt::Key_Delete);
  ctest::Tecla(l, Qt::Key_Delete);
  EXPECT_TRUE(Lista(l).isEmpty());
  EXPECT_EQ(si.texts().size(), 3);
  // Nothing left under the cursor: Enter and Delete do nothing.
  EnDialogo<TFrmVarTrabajosEdit> ed([](TFrmVarTrabajosEdit*) {});
  ctest::Tecla(l, Qt::Key_Return);
  ctest::Tecla(l, Qt::Key_Delete);
  EXPECT_EQ(ed.opened, 0);
  EXPECT_EQ(si.texts().size(), 3);
}

// Opening a list that is already open gives nullptr, and only the three windows are counted.
TEST_F(Listas, OneWindowPerListAndEscapeClosesIt) {
  TFrmVarTrabajos* t = Abre(MNUVARTRABAJOS);
  TFrmVarEventos* e = Abre(MNUVAREVENTOS);
  TFrmVarFiestas* f = Abre(MNUVARFIESTAS);
  ASSERT_TRUE(t && e && f);
  EXPECT_TRUE(t->lEdit);
  EXPECT_EQ(MNUVARTRABAJOS(nullptr), nullptr);
  EXPECT_EQ(MNUVAREVENTOS(nullptr), nullptr);
  EXPECT_EQ(MNUVARFIESTAS(nullptr), nullptr);
  EXPECT_EQ(OPENFORMS().size(), 3);
  // Escape closes the jobs' window and takes it out of the open forms.
  ctest::Tecla(t, Qt::Key_Escape);
  Cerrada(t);
  EXPECT_EQ(OPENFORMS().size(), 2);
}

class Fiestas : public Listas {
 protected:
  // Today is fixed at 6 March 2024, so a short date typed without a year takes 24 and matches the
  // 2024 holidays in the data.
  Fiestas() { SetFechaHoyParaPruebas(QDate(2024, 3, 6)); }
  ~Fiestas() override { SetFechaHoyParaPruebas({}); }
};

// The editor's result is what it did: a save that the description's check started when
// the mouse left it for "&Aceptar" is "&Aceptar", however the click ends.
TEST_F(Fiestas, TheEditorsReportASaveFromTheDescriptionAsAccepted) {
  struct Caso {
    const char* name;
    // The editing function under test; the bool asks for a new record.
    int (*edit)(TFrmVarLista*, bool);
    bool alta;
    QString stored;  // the description in the record the editor wrote
  };
  TFrmVarTrabajos* trabajos = Abre(MNUVARTRABAJOS);
  TFrmVarFiestas* fiestas = Abre(MNUVARFIESTAS);
  ASSERT_NE(trabajos, nullptr);
  ASSERT_NE(fiestas, nullptr);
  const Caso casos[] = {
      {"job changed", TRABAJOSEDIT, false, QStringLiteral("Cambiado")},
      {"job added", TRABAJOSEDIT, true, QStringLiteral("Nuevo")},
      {"holiday changed", FIESTASEDIT, false, QStringLiteral("Cambiada")},
      {"holiday added", FIESTASEDIT, true, QStringLiteral("Nueva")},
  };
  for (const Caso& c : casos) {
    // The holiday cases are told apart by comparing the function pointer with FIESTASEDIT.
    const bool fiesta = c.edit == FIESTASEDIT;
    TFrmVarLista* l = fiesta ? static_cast<TFrmVarLista*>(fiestas) : trabajos;
    const char* alias = fiesta ? "FIESTA" : "TRABAJO";
    const uint32_t antes = Registros(alias);
    Mensajes msgs;
    // A new record first gets its key and a Tab; the description is then pasted and must still
    // hold the focus, so the click on Aceptar leaves the description and starts its check.
    auto gesture = [&](QWidget* f, QLineEdit* clave, QLineEdit* nombre, QPushButton* aceptar) {
      if (c.alta) {
        Escribe(clave, fiesta ? QStringLiteral("0105") : QStringLiteral("9"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      }
      Pega(nombre, c.stored);
      ASSERT_EQ(QApplication::focusWidget(), nombre) << c.name;
      Pulsa(aceptar);
      EXPECT_FALSE(f->isVisible()) << c.name;
    };
    // Both hooks are set and only the editor that opens runs one, which the sum of the openings
    // confirms.
    EnDialogo<TFrmVarTrabajosEdit> ed1(
        [&](TFrmVarTrabajosEdit* f) { gesture(f, f->oCodigo, f->oNombre, f->oBtnAceptar); });
    EnDialogo<TFrmVarFiestasEdit> ed2(
        [&](TFrmVarFiestasEdit* f) { gesture(f, f->oFecha, f->oNombre, f->oBtnAceptar); });
    EXPECT_EQ(c.edit(l, c.alta), TFrmVarCodigoEdit::kAceptar) << c.name;
    EXPECT_EQ(ed1.opened + ed2.opened, 1) << c.name;
    EXPECT_TRUE(msgs.texts().isEmpty()) << c.name << msgs.texts().join("|").toStdString();
    // An addition writes the record after the last one; a change writes record 1, the row under
    // the cursor when the list opens.
    const uint32_t recno = c.alta ? antes + 1 : 1;
    EXPECT_EQ(Registros(alias), c.alta ? antes + 1 : antes) << c.name;
    EXPECT_EQ(Valor(alias, recno, "NOMBRE"), c.stored) << c.name;
  }
}

TEST_F(Fiestas, ANewHolidayFromAShortDate) {
  TFrmVarFiestas* l = Abre(MNUVARFIESTAS);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(Lista(l), (QStringList{"01/01/24", "15/05/24", "12/10/24"}));
  // The tick stands for "S", without text; a working holiday shows its blank flag.
  const std::vector<TBrowseRow> rows = l->oBrowse->Rows();
  EXPECT_EQ(rows.at(0).cells.at(2).image, 1);
  EXPECT_EQ(rows.at(0).cells.at(2).text, "");
  EXPECT_EQ(rows.at(1).cells.at(2).image, 0);

  Mensajes msgs;
  EnDialogo<TFrmVarFiestasEdit> ed([&](TFrmVarFiestasEdit* f) {
    EXPECT_EQ(f->oFestivo->currentText(), "Si");
    struct Mala {
      const char* typed;
      const char* notice;
    };
    // "3102" is 31 February, an impossible date; an empty date is required; "1/1" becomes
    // 01/01/24, which is already in the list.
    for (const Mala& m : {Mala{"3102", "Fecha incorrecta"},
                          Mala{"", "Ha de indicar la fecha de la festividad"},
                          Mala{"1/1", "Fecha ya existente"}}) {
      msgs.clear();
      Escribe(f->oFecha, QString::fromLatin1(m.typed));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8(m.notice)}) << m.typed;
      // Each notice takes the activation, so Activa returns it before the focus is checked.
      Activa(f);
      EXPECT_EQ(QApplication::focusWidget(), f->oFecha) << m.typed;
      EXPECT_FALSE(f->oBtnAceptar->isEnabled());
    }
    // "0105" is day 01, month 05, completed with the year of the fixed today: 01/05/24, which the
    // table stores as 20240501.
    Escribe(f->oFecha, "0105");
    QTest::keyClick(f->oFecha, Qt::Key_Tab);
    EXPECT_EQ(f->oFecha->text(), "01/05/24");
    QTest::keyClicks(f->oNombre, "Fiesta del Trabajo");
    Pulsa(f->oBtnAceptar);
  });
  ctest::Tecla(l, Qt::Key_Insert);
  EXPECT_FALSE(ed.stayed_open);
  ASSERT_EQ(Registros("FIESTA"), 4u);
  EXPECT_EQ(Valor("FIESTA", 4, "FECHA"), "20240501");
  EXPECT_EQ(Valor("FIESTA", 4, "FESTIVO"), "S");  // the choice left as it came
  EXPECT_EQ(Actual(l), "01/05/24");
}

TEST_F(Fiestas, EditingTheChoiceByLetterAndDeleting) {
  TFrmVarFiestas* l = Abre(MNUVARFIESTAS);
  ASSERT_NE(l, nullptr);
  EnDialogo<TFrmVarFiestasEdit> ed([&](TFrmVarFiestasEdit* f) {
    EXPECT_FALSE(f->oFecha->isVisible());
    EXPECT_EQ(f->oFechaTxt->text(), "01/01/24");
    EXPECT_EQ(QApplication::focusWidget(), f->oNombre);
    EXPECT_EQ(f->oFestivo->currentText(), "Si");
    // Tab moves from the description to the choice; the N key selects "No" and moves the focus on
    // to Aceptar.
    QTest::keyClick(f->oNombre, Qt::Key_Tab);
    QTest::keyClick(f->oFestivo, Qt::Key_N);
    EXPECT_EQ(f->oFestivo->currentText(), "No");
    EXPECT_EQ(QApplication::focusWidget(), f->oBtnAceptar);  // moved on
    QTest::keyClick(f->oBtnAceptar, Qt::Key_Space);
  });
  ctest::Tecla(l, Qt::Key_Return);
  EXPECT_FALSE(ed.stayed_open);
  // "No" is stored as a blank flag.
  EXPECT_EQ(Valor("FIESTA", 1, "FESTIVO"), "");
  EXPECT_EQ(Valor("FIESTA", 1, "NOMBRE"), QString::fromUtf8("Año Nuevo"));

  Mensajes si(QStringLiteral("&Si"));
  // After the deletion is answered, the cursor moves to the next holiday.
  ctest::Tecla(l, Qt::Key_Delete);
  EXPECT_EQ(si.texts(), QStringList{QString::fromUtf8("¿Borrar esta festividad 01/01/24  Año Nuevo?")});
  EXPECT_TRUE(Borrado("FIESTA", 1));
  EXPECT_EQ(Actual(l), "15/05/24");
}

}  // namespace
