// The entry editor over the day view, typed into with real key presses: its layout,
// adding, copying and editing, the checks of its fields, the state list, cancelling,
// and what the day view shows afterwards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "dataset/data_source.h"
#include "dataset/dataset.h"
#include "diary/frm_jornel.h"
#include "diary/frm_jornel_edit.h"
#include "diary_fixture.h"
#include "edit_driver.h"
#include "lib/enter_key.h"
#include "lib/form_aspect.h"
#include "lib/xlee.h"
#include "qt/browse.h"
#include "qt/layout_font.h"

namespace {

using namespace dtest;
using Campos = std::map<std::string, std::string>;

const QDate kHoy(2024, 3, 7);  // the day view opens on kJueves7

// The fields of a record written with nothing but these values.
Campos Nuevo(Campos valores) {
  Campos out = {{"FECHA", ""},    {"HORA", ""},       {"EVENTO", ""},    {"TRABAJO", ""},
                {"CONTROLA", ""}, {"ESTADO", ""},     {"PROTOCOLO", ""}, {"ESPONJAS", ""},
                {"ENVIADO", ""},  {"NUMERO", "0"},    {"TIPOINSEM", ""}, {"CONFIRMADO", ""},
                {"NOTAS", ""}};
  for (const auto& [k, v] : valores) out[k] = v;
  return out;
}

// The day view's current row: the record it shows and its place on the screen.
std::pair<uint32_t, int> FilaActual(TFrmJornel* page) {
  page->oBrowse->Rows();
  const int row = page->oBrowse->CurrentRow();
  if (row < 0) return {0, row};
  return {page->oBrowse->Rows().at(static_cast<size_t>(row)).recno, row};
}

QLabel* Etiqueta(QWidget* panel, QWidget* buddy) {
  for (QLabel* l : panel->findChildren<QLabel*>()) {
    if (l->buddy() == buddy) return l;
  }
  return nullptr;
}

TEST(JornelEdit, Layout) {
  Diario d(kHoy);
  auto p = d.Abre();
  TFrmJornelEdit f(p.page);
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Editar entrada en jornel"));
  EXPECT_EQ(f.size(), QSize(501, 271));
  EXPECT_FALSE(f.windowFlags() & Qt::WindowSystemMenuHint);
  const QFont font = xb::qt::LayoutFont(QStringLiteral("MS Sans Serif"), 10);
  EXPECT_EQ(f.font().family(), font.family());
  EXPECT_EQ(f.font().pointSizeF(), font.pointSizeF());
  EXPECT_EQ(f.parentWidget(), p.page);
  EXPECT_EQ(f.oPanel->geometry(), QRect(15, 15, 470, 201));
  EXPECT_NE(f.oPanel->frameShape(), QFrame::NoFrame);

  struct Fila {
    QWidget* control;
    const char* label;
    int max_length;  // 0: not an edit
    QLabel* name;
  };
  const Fila filas[] = {
      {f.oFecha, "Fecha:", 8, nullptr},           {f.oHora, "Hora:", 5, nullptr},
      {f.oEvento, "Evento:", 2, f.oEventoTxt},    {f.oTrabajo, "Trabajo:", 2, f.oTrabajoTxt},
      {f.oNumero, "Número:", 5, nullptr},         {f.oTecnico, "Técnico:", 2, f.oTecnicoTxt},
      {f.oEstado, "Estado:", 0, nullptr},
  };
  for (int i = 0; i < 7; ++i) {
    const Fila& r = filas[i];
    SCOPED_TRACE(r.label);
    const int y = 10 + 25 * i;
    EXPECT_EQ(r.control->parentWidget(), f.oPanel);
    EXPECT_EQ(r.control->pos(), QPoint(80, y));
    QLabel* label = Etiqueta(f.oPanel, r.control);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QString::fromUtf8(r.label));
    EXPECT_EQ(label->x(), 15);
    EXPECT_LE(std::abs(label->y() - y), 3);
    if (auto* e = qobject_cast<QLineEdit*>(r.control)) {
      EXPECT_EQ(e->maxLength(), r.max_length);
    }
    if (r.name != nullptr) {
      EXPECT_EQ(r.name->x(), 190);
      EXPECT_LE(std::abs(r.name->y() - y), 3);
      EXPECT_TRUE(ISDATALABEL(r.name));
      EXPECT_EQ(r.name->palette().color(QPalette::WindowText), COLORDATO());
      EXPECT_TRUE(f.oPanel->rect().contains(r.name->geometry()));
    }
  }
  EXPECT_EQ(f.oNumero->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  QStringList items;
  for (int i = 0; i < f.oEstado->count(); ++i) items << f.oEstado->itemText(i);
  EXPECT_EQ(items, QStringList({"Pendiente", "Realizado", "Cancelado", "Traspasado"}));

  // The lookups: the calendar on the date, a picker and a word search on each code.
  ASSERT_NE(XLee::Of(f.oFecha), nullptr);
  EXPECT_NE(XLee::Of(f.oFecha)->oBtnF9, nullptr);
  for (QLineEdit* e : {f.oEvento, f.oTrabajo, f.oTecnico}) {
    const XLee* lee = XLee::Of(e);
    ASSERT_NE(lee, nullptr) << e->objectName().toStdString();
    ASSERT_NE(lee->oBtnF9, nullptr);
    ASSERT_NE(lee->oBtnF8, nullptr);
    // Clear of the name labels.
    EXPECT_LE(lee->oBtnF8->geometry().right(), 190);
  }

  EXPECT_EQ(f.oBtnAceptar->text(), QStringLiteral("&Aceptar"));
  EXPECT_EQ(f.oBtnAceptar->geometry(), QRect(304, 231, 80, 25));
  EXPECT_EQ(f.oBtnCancelar->text(), QStringLiteral("&Cancelar"));
  EXPECT_EQ(f.oBtnCancelar->geometry(), QRect(404, 231, 80, 25));
}

// Add, type only a date, accept: a blank pending entry on that day, which becomes the
// day view's current row at the top. A deleted record is taken first.
TEST(JornelEdit, AddWithOnlyADate) {
  struct Case {
    const char* name;
    bool deleted_first;
    uint32_t expected;
  };
  const Case cases[] = {
      {"appended", false, kEntradas + 1},
      {"in the place of a deleted entry", true, kLunes18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Diario d(kHoy);
    auto p = d.Abre();
    if (c.deleted_first) {
      Ve(p.page, kLunes18);
      ASSERT_TRUE(p->oDbfJornel->Delete());
      Ve(p.page, kJueves7);
    }
    Respuestas r;
    EnEditor e([](TFrmJornelEdit* f) {
      EXPECT_TRUE(f->lAlta);
      EXPECT_EQ(QApplication::focusWidget(), f->oFecha);
      for (QLineEdit* w : {f->oFecha, f->oHora, f->oEvento, f->oTrabajo, f->oNumero, f->oTecnico}) {
        EXPECT_TRUE(w->text().isEmpty()) << w->objectName().toStdString();
      }
      EXPECT_EQ(f->oEstado->currentText(), QStringLiteral("Pendiente"));
      Escribe(f->oFecha, "9/3/24");
      Pulsa(f->oBtnAceptar);
    });
    JORNELEDIT(p.page, false);
    EXPECT_EQ(e.visto.opened, 1);
    EXPECT_FALSE(e.visto.stayed_open);
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join('|').toStdString();
    EXPECT_EQ(Registros("Jornel.dat"), kEntradas + 1 - (c.deleted_first ? 1u : 0u));
    EXPECT_EQ(CamposDe(c.expected), Nuevo({{"FECHA", "20240309"}}));
    EXPECT_EQ(Actual(p.page), c.expected);
    EXPECT_EQ(FilaActual(p.page), std::make_pair(c.expected, 0));
  }
}

// A copy accepted without a change would be a duplicate; any one of the six values
// changed makes it a new entry, pending, without the flags and the note.
TEST(JornelEdit, CopyNeedsAChange) {
  struct Case {
    const char* name;
    uint32_t source;
    QLineEdit* TFrmJornelEdit::*field;
    const char* typed;
    Campos expected;
  };
  const Campos jueves = {{"FECHA", "20240307"}, {"HORA", "0900"},    {"EVENTO", "AB"},
                         {"TRABAJO", "01"},     {"CONTROLA", "01"}, {"NUMERO", "1234"}};
  auto con = [](Campos base, Campos cambios) {
    for (const auto& [k, v] : cambios) base[k] = v;
    return Nuevo(base);
  };
  const Case cases[] = {
      {"date", kJueves7, &TFrmJornelEdit::oFecha, "8/3", con(jueves, {{"FECHA", "20240308"}})},
      {"time", kJueves7, &TFrmJornelEdit::oHora, "1015", con(jueves, {{"HORA", "1015"}})},
      {"number", kJueves7, &TFrmJornelEdit::oNumero, "7", con(jueves, {{"NUMERO", "7"}})},
      {"event", kJueves7, &TFrmJornelEdit::oEvento, "bg", con(jueves, {{"EVENTO", "BG"}})},
      {"technician", kJueves7, &TFrmJornelEdit::oTecnico, "2", con(jueves, {{"CONTROLA", "02"}})},
      {"job", kJueves7, &TFrmJornelEdit::oTrabajo, "3", con(jueves, {{"TRABAJO", "03"}})},
      // Done, with dispatch marks and a note (set below): the copy has none of them.
      {"a done entry", kViernes1, &TFrmJornelEdit::oFecha, "15/3",
       Nuevo({{"FECHA", "20240315"}, {"HORA", "0900"}, {"EVENTO", "AB"}, {"TRABAJO", "01"},
              {"CONTROLA", "01"}, {"NUMERO", "10"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Diario d(kHoy, true);
    auto p = d.Abre();
    Ve(p.page, c.source);
    if (c.source == kViernes1) {
      xb::Dataset& ds = *p->oDbfJornel;
      ds.Edit();
      ds.FieldPut("ESPONJAS", xb::Value::Char("S"));
      ds.FieldPut("CONFIRMADO", xb::Value::Char("C"));
      ds.FieldPut("NOTAS", xb::Value::Char(std::string("\0\0\0\2", 4)));
      ASSERT_TRUE(ds.Update());
    }
    Respuestas r;
    QStringList shown;
    EnEditor e([&](TFrmJornelEdit* f) {
      EXPECT_TRUE(f->lAlta);
      shown = {f->oFecha->text(), f->oHora->text(), f->oNumero->text(), f->oEvento->text(),
               f->oTecnico->text(), f->oTrabajo->text(), f->oEventoTxt->text()};
      Pulsa(f->oBtnAceptar);
      EXPECT_TRUE(f->isVisible());
      EXPECT_EQ(f->focusWidget(), f->oFecha);
      Escribe(f->*(c.field), c.typed);
      Pulsa(f->oBtnAceptar);
    });
    JORNELEDIT(p.page, false, true);
    EXPECT_EQ(r.texts(), QStringList{QString::fromUtf8(
                             "No se puede duplicar la anotación, no se ha modificado ningún dato")});
    EXPECT_FALSE(e.visto.stayed_open);
    if (c.source == kJueves7) {
      EXPECT_EQ(shown, QStringList({"07/03/24", "09:00", "1.234", "AB", "01", "01",
                                    "Hermanos Alonso Benito S.C."}));
    }
    const uint32_t nuevo = kEntradas + 1;
    ASSERT_EQ(Registros("Jornel.dat"), nuevo);
    EXPECT_EQ(CamposDe(nuevo), c.expected);
    EXPECT_EQ(FilaActual(p.page), std::make_pair(nuevo, 0));
  }
}

// Each field's check when the user leaves it with Tab: what the field then holds, the
// notice (the focus stays) and the name beside a code.
TEST(JornelEdit, FieldChecks) {
  struct Case {
    QLineEdit* TFrmJornelEdit::*field;
    const char* typed;
    const char* shown;
    const char* notice;  // nullptr: accepted, the focus moves on
    QLabel* TFrmJornelEdit::*name;
    const char* name_shown;
  };
  using F = TFrmJornelEdit;
  const Case cases[] = {
      {&F::oFecha, "5/3", "05/03/24", nullptr, nullptr, ""},
      {&F::oFecha, "31/02/24", "31/02/24", "Fecha incorrecta", nullptr, ""},
      {&F::oFecha, "", "", "Ha de indicar la fecha de anotación", nullptr, ""},
      {&F::oHora, "9", "09:00", nullptr, nullptr, ""},
      {&F::oHora, "930", "09:30", nullptr, nullptr, ""},
      {&F::oHora, "", "", nullptr, nullptr, ""},
      {&F::oHora, "25", "25:00", "Hora incorrecta", nullptr, ""},
      {&F::oEvento, "ab", "AB", nullptr, &F::oEventoTxt, "Hermanos Alonso Benito S.C."},
      // A retired farm, and an event.
      {&F::oEvento, "PA", "PA", nullptr, &F::oEventoTxt, "Pedro Antón Gallego"},
      {&F::oEvento, "10", "10", nullptr, &F::oEventoTxt, "Reunión técnica"},
      {&F::oEvento, "XX", "XX", "Código de evento inexistente", &F::oEventoTxt, ""},
      {&F::oEvento, "", "", nullptr, &F::oEventoTxt, ""},
      {&F::oTrabajo, "2", "02", nullptr, &F::oTrabajoTxt, "Ecografías"},
      {&F::oTrabajo, "5", "05", "Código de trabajo inexistente", &F::oTrabajoTxt, ""},
      {&F::oTrabajo, "ZZ", "ZZ", "Código de trabajo inexistente", &F::oTrabajoTxt, ""},
      {&F::oNumero, "1.234", "1.234", nullptr, nullptr, ""},
      {&F::oNumero, "1234", "1.234", nullptr, nullptr, ""},
      {&F::oNumero, "9999", "9.999", nullptr, nullptr, ""},
      {&F::oNumero, "0", "", nullptr, nullptr, ""},
      {&F::oNumero, "abc", "", nullptr, nullptr, ""},
      {&F::oNumero, "10000", "10000", "Número incorrecto", nullptr, ""},
      {&F::oNumero, "-5", "-5", "Número incorrecto", nullptr, ""},
      {&F::oTecnico, "1", "01", nullptr, &F::oTecnicoTxt, "Luis Pérez Sanz"},
      {&F::oTecnico, "9", "09", "Código de técnico inexistente", &F::oTecnicoTxt, ""},
  };
  Diario d(kHoy);
  auto p = d.Abre();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " " + (c.notice ? c.notice : "accepted"));
    Respuestas r;
    QString shown, name;
    bool kept = false, moved_on = false;
    EnEditor e([&](TFrmJornelEdit* f) {
      QLineEdit* field = f->*(c.field);
      if (field != f->oFecha) Escribe(f->oFecha, "5/3/24");
      Escribe(field, QString::fromUtf8(c.typed));
      QTest::keyClick(field, Qt::Key_Tab);
      shown = field->text();
      if (c.name != nullptr) name = (f->*(c.name))->text();
      kept = f->focusWidget() == field;
      moved_on = !kept;
    });
    JORNELEDIT(p.page, false);
    EXPECT_EQ(shown, QString::fromUtf8(c.shown));
    EXPECT_EQ(name, QString::fromUtf8(c.name_shown));
    if (c.notice != nullptr) {
      EXPECT_EQ(r.texts(), QStringList{QString::fromUtf8(c.notice)});
      EXPECT_TRUE(kept);
    } else {
      EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join('|').toStdString();
      EXPECT_TRUE(moved_on);
    }
  }
  EXPECT_EQ(Registros("Jornel.dat"), kEntradas);
}

// What the number and time fields store, and how an edit shows them again.
TEST(JornelEdit, NumberAndTimeAreStoredAndShownAgain) {
  struct Case {
    const char* numero;
    const char* hora;
    const char* numero_stored;
    const char* hora_stored;
    const char* numero_shown;  // when the entry is edited
    const char* hora_shown;
  };
  const Case cases[] = {
      {"1.234", "9", "1234", "0900", "1.234", "09:00"},
      {"1234", "9:5", "1234", "0905", "1.234", "09:05"},
      {"0", "", "0", "", "0", ""},
      {"abc", "1730", "0", "1730", "0", "17:30"},
      {"25", "0", "25", "0000", "25", "00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.numero);
    Diario d(kHoy);
    auto p = d.Abre();
    Respuestas r;
    {
      EnEditor e([&](TFrmJornelEdit* f) {
        Escribe(f->oFecha, "20/3/24");
        Escribe(f->oHora, QString::fromUtf8(c.hora));
        Escribe(f->oNumero, QString::fromUtf8(c.numero));
        Pulsa(f->oBtnAceptar);
      });
      JORNELEDIT(p.page, false);
      EXPECT_FALSE(e.visto.stayed_open);
    }
    const uint32_t nuevo = kEntradas + 1;
    EXPECT_EQ(Campo("Jornel.dat", nuevo, "NUMERO"), c.numero_stored);
    EXPECT_EQ(Campo("Jornel.dat", nuevo, "HORA"), c.hora_stored);
    ASSERT_EQ(Actual(p.page), nuevo);
    QString numero, hora;
    EnEditor e([&](TFrmJornelEdit* f) {
      numero = f->oNumero->text();
      hora = f->oHora->text();
    });
    JORNELEDIT(p.page, true);
    EXPECT_EQ(numero, QString::fromUtf8(c.numero_shown));
    EXPECT_EQ(hora, QString::fromUtf8(c.hora_shown));
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join('|').toStdString();
  }
}

// A value the field's check refuses stops Aceptar, however it is pressed: one notice,
// the focus back in the field, nothing written.
TEST(JornelEdit, ARefusedFieldStopsAceptar) {
  struct Campo_ {
    QLineEdit* TFrmJornelEdit::*field;
    const char* typed;
    const char* notice;
  };
  using F = TFrmJornelEdit;
  const Campo_ campos[] = {
      {&F::oFecha, "31/02/24", "Fecha incorrecta"},
      {&F::oHora, "25", "Hora incorrecta"},
      {&F::oEvento, "XX", "Código de evento inexistente"},
      {&F::oTrabajo, "ZZ", "Código de trabajo inexistente"},
      {&F::oNumero, "10000", "Número incorrecto"},
      {&F::oTecnico, "9", "Código de técnico inexistente"},
  };
  struct Way {
    const char* name;
    std::function<void(TFrmJornelEdit*)> press;
  };
  const Way ways[] = {
      {"click", [](TFrmJornelEdit* f) { Pulsa(f->oBtnAceptar); }},
      {"Alt+A",
       [](TFrmJornelEdit* f) {
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
         EXPECT_TRUE(QTest::qWaitFor([f] { return !f->oBtnAceptar->isDown(); }));
         QTest::qWait(50);
       }},
  };
  Diario d(kHoy);
  auto p = d.Abre();
  for (const Campo_& c : campos) {
    for (const Way& w : ways) {
      SCOPED_TRACE(std::string(c.typed) + " " + w.name);
      Respuestas r;
      QLineEdit* field = nullptr;
      EnEditor e([&](TFrmJornelEdit* f) {
        field = f->*(c.field);
        if (field != f->oFecha) Escribe(f->oFecha, "5/3/24");
        Escribe(field, QString::fromUtf8(c.typed));
        w.press(f);
      });
      JORNELEDIT(p.page, false);
      EXPECT_EQ(r.texts(), QStringList{QString::fromUtf8(c.notice)});
      EXPECT_TRUE(e.visto.stayed_open);
      EXPECT_EQ(e.visto.focus, field);
    }
  }
  EXPECT_EQ(Registros("Jornel.dat"), kEntradas);
}

// Aceptar with the date still empty asks for it (the check of the date itself does
// not run on the way to Aceptar: the button's own words say it).
TEST(JornelEdit, AcceptingWithoutADate) {
  Diario d(kHoy);
  auto p = d.Abre();
  Respuestas r;
  QWidget* fecha = nullptr;
  EnEditor e([&fecha](TFrmJornelEdit* f) {
    fecha = f->oFecha;
    Pulsa(f->oBtnAceptar);
  });
  JORNELEDIT(p.page, false);
  EXPECT_EQ(r.texts(), QStringList{QString::fromUtf8("Ha de indicar la fecha de la anotación")});
  EXPECT_TRUE(e.visto.stayed_open);
  EXPECT_EQ(e.visto.focus, fecha);
  EXPECT_EQ(Registros("Jornel.dat"), kEntradas);
}

// Cancelling, however it is done, writes nothing: no record for an addition, the
// record as it was for an edit.
TEST(JornelEdit, CancelLeavesNothing) {
  struct Way {
    const char* name;
    std::function<void(TFrmJornelEdit*)> cancel;
  };
  const Way ways[] = {
      {"click", [](TFrmJornelEdit* f) { Pulsa(f->oBtnCancelar); }},
      {"Escape", [](TFrmJornelEdit*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
      {"Alt+C",
       [](TFrmJornelEdit* f) {
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
         EXPECT_TRUE(QTest::qWaitFor([f] { return !f->isVisible(); }));
       }},
  };
  for (const Way& w : ways) {
    for (bool editar : {false, true}) {
      SCOPED_TRACE(std::string(w.name) + (editar ? " edit" : " add"));
      Diario d(kHoy);
      auto p = d.Abre();
      const Campos before = CamposDe(kJueves7);
      Respuestas r;
      EnEditor e([&](TFrmJornelEdit* f) {
        Escribe(f->oFecha, "12/3/24");
        Escribe(f->oHora, "1130");
        Escribe(f->oEvento, "CR");  // the field is left with a click on Cancelar
        w.cancel(f);
      });
      JORNELEDIT(p.page, editar);
      EXPECT_FALSE(e.visto.stayed_open);
      EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join('|').toStdString();
      EXPECT_EQ(Registros("Jornel.dat"), kEntradas);
      EXPECT_EQ(CamposDe(kJueves7), before);
      EXPECT_EQ(Actual(p.page), kJueves7);
    }
  }
}

// Editing shows the entry with the names of its codes, writes only what changed, and
// leaves the day view on the entry, showing the change.
TEST(JornelEdit, EditShowsTheEntryAndWritesWhatChanged) {
  Diario d(kHoy);
  auto p = d.Abre();
  Respuestas r;
  struct Shown {
    uint32_t recno;
    QStringList fields;
  };
  const Shown shown[] = {
      {kLunes4Evento,
       {"04/03/24", "08:30", "10", "03", "0", "01", "Cancelado", "Reunión técnica",
        "Control lechero", "Luis Pérez Sanz"}},
      {kJueves7,
       {"07/03/24", "09:00", "AB", "01", "1.234", "01", "Pendiente",
        "Hermanos Alonso Benito S.C.", "Inseminación", "Luis Pérez Sanz"}},
      // An unknown technician shows no name, and stays as it is.
      {kFeria12,
       {"12/03/24", "10:00", "AB", "03", "0", "ZZ", "Realizado", "Hermanos Alonso Benito S.C.",
        "Control lechero", ""}},
  };
  for (const Shown& s : shown) {
    SCOPED_TRACE(s.recno);
    Ve(p.page, s.recno);
    Campos before = CamposDe(s.recno);
    QStringList fields;
    EnEditor e([&](TFrmJornelEdit* f) {
      EXPECT_FALSE(f->lAlta);
      fields = QStringList{f->oFecha->text(),     f->oHora->text(),        f->oEvento->text(),
                           f->oTrabajo->text(),   f->oNumero->text(),      f->oTecnico->text(),
                           f->oEstado->currentText(), f->oEventoTxt->text(), f->oTrabajoTxt->text(),
                           f->oTecnicoTxt->text()};
      Escribe(f->oHora, "1545");
      Pulsa(f->oBtnAceptar);
    });
    JORNELEDIT(p.page, true);
    EXPECT_EQ(fields, s.fields);
    EXPECT_FALSE(e.visto.stayed_open);
    before["HORA"] = "1545";
    EXPECT_EQ(CamposDe(s.recno), before);
    EXPECT_EQ(Registros("Jornel.dat"), kEntradas);
    EXPECT_EQ(Actual(p.page), s.recno);
    p->oBrowse->Rows();
    const int row = p->oBrowse->CurrentRow();
    ASSERT_GE(row, 0);
    EXPECT_EQ(p->oBrowse->CellInfo(row, TFrmJornel::kColHora).text, QStringLiteral("15:45"));
  }
  EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join('|').toStdString();
}

// P, R, C or T in the state list picks that state and moves on to Aceptar.
TEST(JornelEdit, StateListKeys) {
  struct Case {
    uint32_t recno;
    char key;
    const char* item;
    const char* stored;
  };
  const Case cases[] = {
      {kJueves7, 'r', "Realizado", "R"},  {kJueves7, 'C', "Cancelado", "C"},
      {kJueves7, 't', "Traspasado", "T"}, {kViernes1, 'p', "Pendiente", ""},
  };
  Diario d(kHoy);
  auto p = d.Abre();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Ve(p.page, c.recno);
    QString item;
    bool on_aceptar = false;
    EnEditor e([&](TFrmJornelEdit* f) {
      Pulsa(f->oTecnico);
      QTest::keyClick(f->oTecnico, Qt::Key_Tab);
      ASSERT_EQ(QApplication::focusWidget(), f->oEstado);
      QTest::keyClick(f->oEstado, c.key);
      item = f->oEstado->currentText();
      on_aceptar = QApplication::focusWidget() == f->oBtnAceptar;
      Pulsa(f->oBtnAceptar);
    });
    JORNELEDIT(p.page, true);
    EXPECT_EQ(item, QString::fromUtf8(c.item));
    EXPECT_TRUE(on_aceptar);
    EXPECT_EQ(Campo("Jornel.dat", c.recno, "ESTADO"), c.stored);
  }
}

// Enter moves from field to field (the program's rule); on Aceptar it accepts.
TEST(JornelEdit, TypingAWholeEntryWithEnter) {
  Diario d(kHoy);
  auto p = d.Abre();
  Respuestas r;
  INSTALLENTERKEYRULE();
  EnEditor e([](TFrmJornelEdit* f) {
    for (const char* typed : {"5/3", "9", "cr", "1", "12", "2"}) {
      QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(typed));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    EXPECT_EQ(QApplication::focusWidget(), f->oEstado);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f->oBtnAceptar);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  });
  JORNELEDIT(p.page, false);
  REMOVEENTERKEYRULE();
  EXPECT_FALSE(e.visto.stayed_open);
  EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join('|').toStdString();
  EXPECT_EQ(CamposDe(kEntradas + 1),
            Nuevo({{"FECHA", "20240305"}, {"HORA", "0900"}, {"EVENTO", "CR"}, {"TRABAJO", "01"},
                   {"NUMERO", "12"}, {"CONTROLA", "02"}}));
}

// Edit and copy need a current entry; without one (past the end of the list, or an
// entry another seat deleted meanwhile) the dialog is not shown.
TEST(JornelEdit, NothingToEditOrCopy) {
  {
    Diario d(QDate(2024, 3, 30));  // after the last entry: the list stands past its end
    auto p = d.Abre();
    ASSERT_EQ(Actual(p.page), 0u);
    EnEditor e([](TFrmJornelEdit*) {});
    JORNELEDIT(p.page, true);
    JORNELEDIT(p.page, false, true);
    EXPECT_EQ(e.visto.opened, 0);
    JORNELEDIT(p.page, false);
    EXPECT_EQ(e.visto.opened, 1);
  }
  {
    Diario d(kHoy);
    auto p = d.Abre();
    ASSERT_EQ(Actual(p.page), kJueves7);
    xb::DataSource src;
    xb::Dataset other(&src);
    other.table = "Jornel.dat";
    other.on_open = [](xb::Dataset& ds) { return ds.AddIndex("Jornel.ind"); };
    ASSERT_TRUE(other.Open());
    other.GoTo(kJueves7);
    ASSERT_TRUE(other.Delete());
    EXPECT_TRUE(Borrado("Jornel.dat", kJueves7));
    EnEditor e([](TFrmJornelEdit*) {});
    JORNELEDIT(p.page, true);
    EXPECT_EQ(e.visto.opened, 0);
    Ve(p.page, kJueves7);
    JORNELEDIT(p.page, false, true);
    EXPECT_EQ(e.visto.opened, 0);
    EXPECT_EQ(Registros("Jornel.dat"), kEntradas);
    // The day view no longer shows the entry.
    EXPECT_NE(Actual(p.page), kJueves7);
  }
}

// A new entry that the day view's partial view hides is written all the same, but
// the list stays where it was instead of showing a row from outside its days.
TEST(JornelEdit, AnAdditionThePartialViewHides) {
  Diario d(kHoy);
  auto p = d.Abre();
  p->MuestraParcial("H");
  const std::vector<uint32_t> list = Lista(p.page);
  ASSERT_EQ(list, (std::vector<uint32_t>{kJueves7, kJueves7SinGranja}));
  Ve(p.page, kJueves7SinGranja);
  Respuestas r;
  EnEditor e([](TFrmJornelEdit* f) {
    Escribe(f->oFecha, "9/3/24");
    Pulsa(f->oBtnAceptar);
  });
  JORNELEDIT(p.page, false);
  EXPECT_FALSE(e.visto.stayed_open);
  EXPECT_EQ(CamposDe(kEntradas + 1), Nuevo({{"FECHA", "20240309"}}));
  EXPECT_EQ(Actual(p.page), kJueves7SinGranja);
  EXPECT_EQ(Lista(p.page), list);
  EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join('|').toStdString();
}

}  // namespace
