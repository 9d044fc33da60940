// The pending-work report and the general reports on the small diary of the diary
// tests (March 2024): rows, columns and their x positions, headings, notes under their
// entries with the column titles repeated when a note runs onto the next page, the
// totals of insemination mode, the empty result, the orientation of the printer in
// every case, the seven layouts, and both reports as PDF files read back as text.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "data/notes_store.h"
#include "dataset/data_source.h"
#include "dataset/dataset.h"
#include "diary/frm_notas.h"
#include "damage.h"
#include "diary_fixture.h"
#include "edit_driver.h"
#include "gestures.h"
#include "lib/qk_msg.h"
#include "lib/qk_printer.h"
#include "lib/qk_prn.h"
#include "report_log.h"
#include "reports/frm_inf_general.h"
#include "reports/frm_inf_pte.h"
#include "reports/frm_inf_semana.h"
#include "qt/text_codec.h"
#include "reports/inf_comun.h"
#include "screens.h"

namespace {

using namespace dtest;
using rtest::Fila;
using rtest::Pagina;

// A note for an entry with the editor's line breaks.
void DaNota(uint32_t recno, uint32_t number, const QString& text) { dtest::DaNota(recno, number, NOTAAGUARDAR(text)); }

// The rows after the column titles of a page (the titles row is the one that starts
// with "Fecha").
std::vector<Fila> Datos(const Pagina& p, Fila* titulos = nullptr) {
  std::vector<Fila> out;
  bool after = false;
  for (const Fila& f : p.filas) {
    if (after) out.push_back(f);
    if (!after && !f.textos.empty() && f.textos.front().texto == QLatin1String("Fecha")) {
      after = true;
      if (titulos != nullptr) *titulos = f;
    }
  }
  return out;
}

QStringList Cabecera(const Pagina& p) {
  QStringList out;
  for (const Fila& f : p.filas) {
    if (!f.textos.empty() && f.textos.front().texto == QLatin1String("Fecha")) break;
    out << f.Textos().join(QStringLiteral(" | "));
  }
  return out;
}

TInfSalida Pendientes(const QDate& hasta) {
  TInfTablas t;
  EXPECT_TRUE(t.Abre());
  return INFPTE(t, hasta, QStringLiteral("Informe anotaciones pendientes"));
}

TInfSalida General(TInfGeneralFiltro f) {
  TInfTablas t;
  EXPECT_TRUE(t.Abre());
  EXPECT_EQ(COMPRUEBATRABAJO(t, &f.cTrabajo, &f.cTrabajoTxt), "");
  EXPECT_EQ(COMPRUEBATECNICO(t, &f.cTecnico, &f.cTecnicoTxt), "");
  EXPECT_EQ(COMPRUEBAEVENTO(t, f.cEvento, &f.cEventoTxt), "");
  return INFGENERAL(t, f, QStringLiteral("Informe general"));
}

TInfGeneralFiltro Marzo(int desde = 1, int hasta = 18) {
  TInfGeneralFiltro f;
  f.dDesde = QDate(2024, 3, desde);
  f.dHasta = QDate(2024, 3, hasta);
  return f;
}

TEST(InfPte, RowsColumnsHeadingAndNotes) {
  Diario d(QDate(2024, 3, 6));
  DaNota(kJueves7, 1, QString::fromUtf8("Llevar catéter\nAvisar al ganadero\nTercera línea"));
  rtest::Registro r;
  const TInfSalida s = Pendientes(QDate(2024, 3, 12));
  EXPECT_EQ(s.nResultado, TInfResultado::kImpreso);
  EXPECT_EQ(r.orientacion, 2);
  EXPECT_EQ(PRNORIENTACION(), 1);
  const auto pages = r.paginas();
  ASSERT_EQ(pages.size(), 1u);
  const QStringList cab = Cabecera(pages[0]);
  ASSERT_EQ(cab.size(), 3);
  EXPECT_TRUE(cab[0].startsWith("Informe anotaciones pendientes")) << cab[0].toStdString();
  EXPECT_EQ(cab[1], QString::fromUtf8("Trabajos pendientes hasta el día: 12/03/24"));
  EXPECT_TRUE(cab.join('\n').contains("Velmo | Página: 1")) << cab.join('\n').toStdString();
  Fila titulos;
  const std::vector<Fila> rows = Datos(pages[0], &titulos);
  EXPECT_EQ(titulos.Celdas(), (QStringList{"220:Fecha", "410:Hora", "540:Evento", "1270:Trabajo",
                                           QString::fromUtf8("2000>Número"), QString::fromUtf8("2170:Técnico")}));
  EXPECT_TRUE(titulos.textos.front().bold);
  QStringList got;
  for (const Fila& f : rows) got << f.Celdas().join(" | ");
  const QStringList expected = {
      QString::fromUtf8("220:07/03/24 | 410:09:00 | 540:AB  Hermanos Alonso Benito S.C. | 1270:01  Inseminación | "
                        "2000>1.234 | 2170:Luis Pérez Sanz"),
      QString::fromUtf8("540:Llevar catéter"),
      QString::fromUtf8("540:Avisar al ganadero"),
      QString::fromUtf8("540:Tercera línea"),
      QString::fromUtf8("220:08/03/24 | 410:09:00 | 540:BG  Ganados Blanco García S.L. | 1270:01  Inseminación | "
                        "2170:Luis Pérez Sanz"),
      QString::fromUtf8("220:11/03/24 | 410:09:00 | 540:CR  Cristina Rodríguez Fernández | 1270:02  Ecografías | "
                        "2170:Ana Gómez Ruiz"),
  };
  EXPECT_EQ(got, expected);
  EXPECT_FALSE(rows.front().textos.front().bold);
  // Notes print in the text font, not bold.
  EXPECT_FALSE(rows[1].textos.front().bold);
}

// Reading starts at today: past pending entries never print; states other than
// pending and entries without event and job neither.
TEST(InfPte, OnlyPendingEntriesFromToday) {
  Diario d(QDate(2024, 3, 8));
  rtest::Registro r;
  EXPECT_EQ(Pendientes(QDate(2024, 3, 31)).nResultado, TInfResultado::kImpreso);
  QStringList dates;
  for (const Fila& f : Datos(r.paginas().at(0))) dates << f.textos.front().texto;
  EXPECT_EQ(dates, (QStringList{"08/03/24", "11/03/24", "17/03/24", "18/03/24"}));
}

TEST(InfPte, NothingToPrintAndADayBeforeToday) {
  Diario d(QDate(2024, 3, 6));
  rtest::Registro r;
  for (const QDate& hasta : {QDate(2024, 3, 5), QDate()}) {
    const TInfSalida s = Pendientes(hasta);
    EXPECT_EQ(s.nResultado, TInfResultado::kSinDatos);
    EXPECT_EQ(s.cMensaje, "No existen datos con las condiciones indicadas");
    EXPECT_EQ(r.orientacion, 2);
    EXPECT_EQ(PRNORIENTACION(), 1);
    EXPECT_TRUE(r.paginas().empty());
    EXPECT_TRUE(r.log.contains("aborta"));
  }
}

// A note that runs over the page: the next page has the heading, the column titles in
// the report's main layout, then the rest of the note.
TEST(InfPte, APageThatStartsInsideANoteRepeatsTheColumnTitles) {
  Diario d(QDate(2024, 3, 6));
  QStringList lines;
  for (int i = 1; i <= 70; ++i) lines << QString::fromUtf8("línea %1 de la nota").arg(i);
  DaNota(kFestivo8, 2, lines.join('\n'));
  rtest::Registro r;
  EXPECT_EQ(Pendientes(QDate(2024, 3, 12)).nResultado, TInfResultado::kImpreso);
  const auto pages = r.paginas();
  ASSERT_EQ(pages.size(), 2u);
  Fila titulos;
  const std::vector<Fila> second = Datos(pages[1], &titulos);
  EXPECT_EQ(titulos.Celdas().first(), "220:Fecha");
  EXPECT_EQ(titulos.Celdas().last(), QString::fromUtf8("2170:Técnico"));
  EXPECT_TRUE(Cabecera(pages[1]).join('\n').contains(QString::fromUtf8("Página: 2")));
  ASSERT_FALSE(second.empty());
  // The note goes on where it stopped, in its own column.
  const std::vector<Fila> first = Datos(pages[0]);
  const QString last_first = first.back().Celdas().join(" | ");
  const int n = last_first.section(' ', 1, 1).toInt();
  EXPECT_EQ(second.front().Celdas(), QStringList{QString::fromUtf8("540:línea %1 de la nota").arg(n + 1)});
  // The entry after the note follows it.
  EXPECT_EQ(second.back().textos.front().texto, "11/03/24");
}

TEST(InfGeneral, AllStatesInLandscapeWithTheTotal) {
  Diario d(QDate(2024, 3, 6), true);
  DaNota(kViernes1, 3, QStringLiteral("Nota del uno"));
  rtest::Registro r;
  TInfGeneralFiltro f = Marzo();
  f.lInsemina = true;
  EXPECT_EQ(General(f).nResultado, TInfResultado::kImpreso);
  EXPECT_EQ(r.orientacion, 2);
  EXPECT_EQ(PRNORIENTACION(), 1);
  const auto pages = r.paginas();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(Cabecera(pages[0]).at(1), QString::fromUtf8("Trabajos desde el día: 01/03/24 hasta el día: 18/03/24"));
  Fila titulos;
  const std::vector<Fila> rows = Datos(pages[0], &titulos);
  EXPECT_EQ(titulos.Celdas(), (QStringList{"220:Fecha", "400:Hora", "520:Estado", "740:Evento", "1400:Trabajo",
                                           QString::fromUtf8("2060>Número"), QString::fromUtf8("2230:Técnico")}));
  ASSERT_EQ(rows.size(), 13u);  // 11 entries, a note, the total
  EXPECT_EQ(rows[0].Celdas().join(" | "),
            QString::fromUtf8("220:01/03/24 | 400:09:00 | 520:Realizado | 740:AB  Hermanos Alonso Benito S.C. | "
                              "1400:01  Inseminación | 2060>10 | 2230:Luis Pérez Sanz"));
  // The note's column starts where the report's third column does.
  EXPECT_EQ(rows[1].Celdas(), QStringList{"520:Nota del uno"});
  EXPECT_EQ(rows[2].Celdas().mid(0, 3), (QStringList{"220:02/03/24", "400:10:00", "520:Pendiente"}));
  EXPECT_EQ(rows.back().Celdas(), (QStringList{"520:Total", "2060>1.244"}));
  EXPECT_TRUE(rows.back().textos.front().bold);
}

struct Variante {
  const char* name;
  const char *evento, *trabajo, *tecnico;
  int estado;
  bool notas;
  int orientacion;
  std::vector<QString> first_row;  // cells
  int entries;
  QStringList heading;  // after the first heading line
};

// The layouts by the codes given: their columns, x positions, filters and headings;
// portrait for all but the one without codes.
TEST(InfGeneral, TheSevenLayouts) {
  const QString job01 = QString::fromUtf8("Con trabajo 01  Inseminación").leftJustified(54);
  const QString tech01 = QString::fromUtf8("Con técnico 01  Luis Pérez Sanz").leftJustified(54);
  const Variante cases[] = {
      {"InfDefecto one state", "", "", "", 2, true, 2,
       {"220:01/03/24", "410:09:00", "540:AB  Hermanos Alonso Benito S.C.", QString::fromUtf8("1270:01  Inseminación"),
        "2000>10", QString::fromUtf8("2170:Luis Pérez Sanz")},
       3, {"Con estado: Realizado"}},
      {"InfFiltroTrabajo", "", "1", "", 5, true, 1,
       // 56 mm hold 28 characters of the recording canvas: the words that fit.
       {"150:01/03/24", "330:09:00", "450:Realizado", "670:AB  Hermanos Alonso Benito", "1260>10",
        QString::fromUtf8("1430:Luis Pérez Sanz")},
       6, {job01}},
      {"InfFiltroEvento", "AB", "", "", 5, true, 1,
       {"150:01/03/24", "330:09:00", "450:Realizado", QString::fromUtf8("670:01  Inseminación"), "1260>10",
        QString::fromUtf8("1430:Luis Pérez Sanz")},
       3, {"Con evento: AB  Hermanos Alonso Benito S.C."}},
      {"InfFiltroTecnico", "", "", "2", 1, true, 1,
       {"150:02/03/24", "340:10:00", QString::fromUtf8("470:BG  Ganados Blanco García S.L."),
        QString::fromUtf8("1160:02  Ecografías")},
       3, {QString::fromUtf8("Con técnico 02  Ana Gómez Ruiz").leftJustified(54), "Con estado: Pendiente"}},
      {"InfFiltroTrabajoTecnico", "", "01", "01", 5, true, 1,
       {"250:01/03/24", "430:09:00", "550:Realizado", "770:AB  Hermanos Alonso Benito S.C.", "1850>10"},
       4, {job01, tech01}},
      {"InfFiltroEventoTrabajo", "BG", "01", "", 5, true, 1,
       {"250:08/03/24", "430:09:00", "550:Pendiente", QString::fromUtf8("940:Luis Pérez Sanz")},
       2, {"Con evento: BG  Ganados Blanco García S.L.", job01}},
      {"InfFiltroEventoTecnico", "AB", "", "01", 5, false, 1,
       {"250:01/03/24", "430:09:00", "550:Realizado", QString::fromUtf8("770:01  Inseminación"), "1850>10"},
       2, {"Con evento: AB  Hermanos Alonso Benito S.C.", tech01}},
  };
  Diario d(QDate(2024, 3, 6));
  DaNota(kJueves7, 1, QStringLiteral("una nota"));
  for (const Variante& c : cases) {
    SCOPED_TRACE(c.name);
    rtest::Registro r;
    TInfGeneralFiltro f = Marzo();
    f.cEvento = QString::fromLatin1(c.evento);
    f.cTrabajo = QString::fromLatin1(c.trabajo);
    f.cTecnico = QString::fromLatin1(c.tecnico);
    f.nEstado = c.estado;
    f.lNotas = c.notas;
    ASSERT_EQ(General(f).nResultado, TInfResultado::kImpreso);
    EXPECT_EQ(r.orientacion, c.orientacion);
    const auto pages = r.paginas();
    ASSERT_EQ(pages.size(), 1u);
    const std::vector<Fila> rows = Datos(pages[0]);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().Celdas(), QStringList(c.first_row.begin(), c.first_row.end()));
    int entries = 0;
    bool note = false;
    for (const Fila& row : rows) {
      if (row.textos.front().texto.startsWith("una nota")) note = true;
      if (row.textos.front().texto.contains('/')) ++entries;
    }
    EXPECT_EQ(entries, c.entries);
    // Entry 5 (AB, job 01, technician 01, pending) has the note.
    const bool has5 = std::string(c.evento) != "BG" && std::string(c.tecnico) != "2" && c.estado != 2;
    EXPECT_EQ(note, c.notas && has5);
    EXPECT_EQ(Cabecera(pages[0]).mid(2, c.heading.size()), c.heading);
  }
}

// An event, a job and a technician together: the event-and-technician layout, limited
// to the job as its heading says.
TEST(InfGeneral, EventJobAndTechnicianAreAllApplied) {
  Diario d(QDate(2024, 3, 6));
  EXPECT_STREQ(VARIANTEGENERAL(true, true, true).cNombre, "InfFiltroEventoTecnico");
  rtest::Registro r;
  TInfGeneralFiltro f = Marzo();
  f.cEvento = "AB";
  f.cTecnico = "01";
  f.cTrabajo = "03";  // AB's entries with technician 01 are all of job 01
  const TInfSalida s = General(f);
  EXPECT_EQ(s.nResultado, TInfResultado::kSinDatos);
  f.cTrabajo = "01";
  EXPECT_EQ(General(f).nResultado, TInfResultado::kImpreso);
  EXPECT_EQ(Datos(r.paginas().at(0)).size(), 2u);
}

TEST(InfGeneral, HeadingsTotalsAndTheEmptyResult) {
  Diario d(QDate(2024, 3, 6));
  rtest::Registro r;
  // One day: a single heading line; outside insemination mode no total.
  EXPECT_EQ(General(Marzo(7, 7)).nResultado, TInfResultado::kImpreso);
  const auto pages = r.paginas();
  EXPECT_EQ(Cabecera(pages.at(0)).at(1), QString::fromUtf8("Trabajos del día: 07/03/24"));
  const std::vector<Fila> rows = Datos(pages.at(0));
  EXPECT_EQ(rows.size(), 2u);
  for (const Fila& f : rows) EXPECT_NE(f.textos.front().texto, "Total");
  // Nothing in the span: the message, no pages, portrait again.
  const TInfSalida s = General(Marzo(13, 16));
  EXPECT_EQ(s.nResultado, TInfResultado::kSinDatos);
  EXPECT_EQ(s.cMensaje, "No existen datos con las condiciones indicadas");
  EXPECT_EQ(r.orientacion, 2);
  EXPECT_EQ(PRNORIENTACION(), 1);
  EXPECT_TRUE(r.paginas().empty());
}

// The field checks the dialog and jornel-report share.
TEST(InfGeneral, FieldChecks) {
  Diario d(QDate(2024, 3, 6));
  TInfTablas t;
  ASSERT_TRUE(t.Abre());
  QString name;
  struct Case {
    const char* kind;
    const char* typed;
    const char* message;
    const char* code;
    const char* name;
  };
  const Case cases[] = {
      {"evento", "AB", "", "AB", "Hermanos Alonso Benito S.C."},
      {"evento", "PA", "", "PA", "Pedro Antón Gallego"},
      {"evento", "10", "", "10", "Reunión técnica"},
      {"evento", "QQ", "Código de evento inexistente", "QQ", ""},
      {"trabajo", "2", "", "02", "Ecografías"},
      {"trabajo", "7", "Código de trabajo inexistente", "07", ""},
      {"tecnico", "1", "", "01", "Luis Pérez Sanz"},
      {"tecnico", "99", "Código de técnico inexistente", "99", ""},
      {"fecha", "5/3/24", "", "05/03/24", ""},
      {"fecha", "31/02/24", "Fecha incorrecta", "31/02/24", ""},
      {"fecha", "", "Ha de indicar la fecha de anotación", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.typed);
    QString code = QString::fromUtf8(c.typed);
    QString message;
    const std::string kind = c.kind;
    if (kind == "evento") {
      message = COMPRUEBAEVENTO(t, code, &name);
    } else if (kind == "trabajo") {
      message = COMPRUEBATRABAJO(t, &code, &name);
    } else if (kind == "tecnico") {
      message = COMPRUEBATECNICO(t, &code, &name);
    } else {
      name.clear();
      message = COMPRUEBAFECHA(&code);
    }
    EXPECT_EQ(message, QString::fromUtf8(c.message));
    EXPECT_EQ(code, QString::fromUtf8(c.code));
    EXPECT_EQ(name, QString::fromUtf8(c.name));
  }
}

// The dialogs: the general one with a job typed as 5 completed, a wrong event kept in
// its field, the state and notes lists by their letters, Aceptar printing; the
// pending one printing on Enter in its date.
TEST(InfDialogs, GeneralAndPendingFromTheirFields) {
  Diario d(QDate(2024, 3, 6));
  rtest::Registro r;
  Respuestas answers;
  QString trabajo, trabajo_txt, estado, notas;
  TFrmInfGeneral::SetShowHook([&](TFrmInfGeneral* f) {
    Activa(f);
    EXPECT_EQ(f->oFechaIni->text(), "05/02/24");
    EXPECT_EQ(f->oFechaFin->text(), "06/03/24");
    EXPECT_EQ(f->oEstado->currentText(), " (Todos)");
    Escribe(f->oFechaIni, "1/3");
    Escribe(f->oFechaFin, "18/03/24");
    Escribe(f->oEvento, "qq");
    QTest::keyClick(f->oEvento, Qt::Key_Tab);
    Escribe(f->oEvento, "");
    Escribe(f->oTrabajo, "1");
    QTest::keyClick(f->oTrabajo, Qt::Key_Tab);
    trabajo = f->oTrabajo->text();
    trabajo_txt = f->oTrabajoTxt->text();
    f->oEstado->setFocus();
    QTest::keyClick(f->oEstado, Qt::Key_P);
    QTest::keyClick(f->oNotas, Qt::Key_N);
    estado = f->oEstado->currentText();
    notas = f->oNotas->currentText();
    Pulsa(f->oAceptar);
    f->reject();
  });
  MNUINFGENERAL(nullptr);
  TFrmInfGeneral::SetShowHook({});
  EXPECT_EQ(answers.texts(), QStringList{QString::fromUtf8("Código de evento inexistente")});
  EXPECT_EQ(trabajo, "01");
  EXPECT_EQ(trabajo_txt, QString::fromUtf8("Inseminación"));
  EXPECT_EQ(estado, "Pendiente");
  EXPECT_EQ(notas, "No");
  ASSERT_EQ(r.creados, 1);
  EXPECT_EQ(r.orientacion, 1);
  const QStringList cab = Cabecera(r.paginas().at(0));
  EXPECT_EQ(cab.at(1), QString::fromUtf8("Trabajos desde el día: 01/03/24 hasta el día: 18/03/24"));
  EXPECT_EQ(cab.at(3), "Con estado: Pendiente");

  TFrmInfPte::SetShowHook([&](TFrmInfPte* f) {
    Activa(f);
    EXPECT_EQ(f->oDia->text(), "05/04/24");
    Escribe(f->oDia, "12/03/24");
    QTest::keyClick(f->oDia, Qt::Key_Return);
    f->reject();
  });
  MNUINFPTE(nullptr);
  TFrmInfPte::SetShowHook({});
  EXPECT_EQ(r.creados, 2);
  EXPECT_EQ(r.orientacion, 2);
  EXPECT_EQ(Datos(r.paginas().at(0)).size(), 3u);
  EXPECT_EQ(PRNORIENTACION(), 1);
}

// What sends a report dialog on, from its date field.
using Gesto = std::function<void(QLineEdit*, QPushButton*)>;

// Opens a report dialog with `abre`, types into its date field and sends it on: the
// field's text afterwards, and whether the focus is still in it.
template <class TForm>
std::pair<QString, bool> EnFecha(QLineEdit* TForm::*campo, const std::function<void()>& abre, const QString& typed,
                                 const Gesto& g) {
  std::pair<QString, bool> after;
  jtest::EnDialogo<TForm> en([&](TForm* f) {
    QLineEdit* e = f->*campo;
    Escribe(e, typed);
    g(e, f->oAceptar);
    after = {e->text(), f->focusWidget() == e};
  });
  abre();
  return after;
}

// A date field of each report dialog, typed and then sent on by a click on "&Aceptar",
// by its access key or by Enter (the pending report prints on Enter in its field): the
// day is read as the field reads it ("15/4" is this year's, 2024 here), and a day
// that is no date is said at once, the focus left in the field and nothing printed.
TEST(InfDialogs, ADateIsCheckedWhicheverWayTheDialogIsSentOn) {
  Diario d(QDate(2024, 3, 6));
  struct Envio {
    const char* how;
    Gesto send;
  };
  const Envio envios[] = {
      {"click on Aceptar", [](QLineEdit*, QPushButton* b) { Pulsa(b); }},
      {"Alt+A",
       [](QLineEdit* e, QPushButton* b) {
         QTest::keyClick(e, Qt::Key_A, Qt::AltModifier);
         // An access key holds its button down a moment, then clicks it.
         EXPECT_TRUE(QTest::qWaitFor([b] { return !b->isDown(); }));
       }},
      {"Enter", [](QLineEdit* e, QPushButton*) { QTest::keyClick(e, Qt::Key_Return); }},
  };
  struct Dialogo {
    const char* name;
    bool enter_prints;
    // Opens the dialog and runs the gesture on its date field: the field's text after,
    // and whether the focus is still in it.
    std::function<std::pair<QString, bool>(const QString& typed, const Gesto&)> run;
  };
  const Dialogo dialogos[] = {
      {"pendientes", true,
       [](const QString& typed, const Gesto& g) {
         return EnFecha(&TFrmInfPte::oDia, [] { MNUINFPTE(nullptr); }, typed, g);
       }},
      {"general, hasta", false,
       [](const QString& typed, const Gesto& g) {
         return EnFecha(&TFrmInfGeneral::oFechaFin, [] { MNUINFGENERAL(nullptr); }, typed, g);
       }},
      {"semana", false,
       [](const QString& typed, const Gesto& g) {
         return EnFecha(&TFrmInfSemana::oDia, [] { MNUINFSEMANA(nullptr, QStringLiteral("01"), QDate(2024, 3, 6)); },
                        typed, g);
       }},
  };
  struct Fecha {
    const char* typed;
    const char* message;  // "" when it prints
    const char* after;
  };
  const Fecha fechas[] = {
      {"31/02/26", "Fecha incorrecta", "31/02/26"},
      {"15/4", "", "15/04/24"},
      {"", "Ha de indicar la fecha de anotación", ""},
  };
  for (const Dialogo& dlg : dialogos) {
    for (const Envio& e : envios) {
      if (std::string(e.how) == "Enter" && !dlg.enter_prints) continue;
      for (const Fecha& c : fechas) {
        SCOPED_TRACE(std::string(dlg.name) + ", " + e.how + ", \"" + c.typed + "\"");
        rtest::Registro r;
        Respuestas answers;
        const auto [after, focus_in_field] = dlg.run(QString::fromUtf8(c.typed), e.send);
        EXPECT_EQ(after.toStdString(), c.after);
        const QString message = QString::fromUtf8(c.message);
        if (message.isEmpty()) {
          EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join(" | ").toStdString();
          EXPECT_EQ(r.creados, 1);
        } else {
          EXPECT_EQ(answers.texts().join(" | ").toStdString(), c.message) << "said once, and nothing else";
          EXPECT_EQ(r.creados, 0);
          EXPECT_TRUE(focus_in_field);
        }
        if (std::string(dlg.name) == "pendientes" && message.isEmpty()) {
          const auto pages = r.paginas();
          EXPECT_EQ((pages.empty() ? QString() : Cabecera(pages.front()).value(1)).toStdString(),
                    "Trabajos pendientes hasta el día: 15/04/24");
        }
      }
    }
  }
}

// A notes store that cannot be read: the dialog names it when it opens, and "Aceptar"
// names it again and prints nothing, rather than the entries without their notes.
TEST(InfDialogs, ADamagedNotesStorePrintsNothing) {
  Diario d(QDate(2024, 3, 6));
  DaNota(kJueves7, 1, QStringLiteral("nota de la entrada"));
  std::string bytes = jtest::FileBytes("Notas.ind");
  bytes[15] = 0;
  jtest::WriteFileBytes("Notas.ind", bytes);
  rtest::Registro r;
  Respuestas answers;
  TFrmInfPte::SetShowHook([&](TFrmInfPte* f) {
    Activa(f);
    Escribe(f->oDia, "12/03/24");
    QTest::keyClick(f->oDia, Qt::Key_Return);
    f->reject();
  });
  MNUINFPTE(nullptr);
  TFrmInfPte::SetShowHook({});
  EXPECT_EQ(r.creados, 0);
  ASSERT_EQ(answers.texts().size(), 2) << answers.texts().join(" | ").toStdString();
  for (const QString& text : answers.texts()) {
    EXPECT_TRUE(text.startsWith(QString::fromUtf8("El índice Notas.ind del fichero Notas está dañado.")))
        << text.toStdString();
  }
  EXPECT_EQ(jtest::FileBytes("Notas.ind"), bytes);
}

// ---------------------------------------------------------------- PDF files

// The reports' documents go to the PDF file *pdf names when the engine is made.
void AlPdf(const QString* pdf) {
  TInfDestino dest;
  dest.bCrea = [pdf] {
    auto prn = std::make_unique<TQkPrn>();
    prn->lVentanas = false;
    prn->cPdf = *pdf;
    return prn;
  };
  SETINFDESTINO(dest);
}

QString PdfTexto(const QString& file, int page = 0) {
  QProcess p;
  QStringList args{"-layout"};
  if (page > 0) args << "-f" << QString::number(page) << "-l" << QString::number(page);
  p.start("pdftotext", args << file << "-");
  if (!p.waitForFinished(20000)) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

bool HayPdftotext() {
  QProcess p;
  p.start("pdftotext", {"-v"});
  return p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit;
}

// Printed to a PDF file by the engine's real canvas and read back: the texts and
// the column titles on the page a long note runs onto.
TEST(InfPdf, BothReportsReadBack) {
  if (!HayPdftotext()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  Diario d(QDate(2024, 3, 6), true);
  QStringList lines;
  for (int i = 1; i <= 60; ++i) lines << QString::fromUtf8("Revisión número %1 del rebaño").arg(i);
  DaNota(kFestivo8, 2, lines.join('\n'));
  QTemporaryDir tmp;
  QString pdf;
  AlPdf(&pdf);
  pdf = tmp.filePath("pendientes.pdf");
  const TInfSalida s = Pendientes(QDate(2024, 3, 12));
  ASSERT_EQ(s.nResultado, TInfResultado::kImpreso) << s.cMensaje.toStdString();
  EXPECT_GE(s.nPaginas, 2);
  const QString text = PdfTexto(pdf);
  for (const char* expected : {"Informe anotaciones pendientes", "Trabajos pendientes hasta el día: 12/03/24",
                               "Hermanos Alonso Benito S.C.", "Cristina Rodríguez Fernández", "1.234",
                               "Revisión número 60 del rebaño", "Página: 1", "Página: 2", "Velmo"}) {
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
  }
  const QString second = PdfTexto(pdf, 2);
  EXPECT_TRUE(second.contains(QRegularExpression(QString::fromUtf8("Fecha +Hora +Evento +Trabajo +Número +Técnico"))))
      << second.toStdString();

  pdf = tmp.filePath("general.pdf");
  TInfGeneralFiltro f = Marzo();
  f.lInsemina = true;
  f.lNotas = false;
  ASSERT_EQ(General(f).nResultado, TInfResultado::kImpreso);
  const QString general = PdfTexto(pdf);
  for (const char* expected : {"Informe general", "Realizado", "Traspasado", "Reunión técnica", "Total", "1.244"}) {
    EXPECT_TRUE(general.contains(QString::fromUtf8(expected))) << expected << "\n" << general.toStdString();
  }
  EXPECT_FALSE(general.contains(QString::fromUtf8("Revisión número")));
  SETINFDESTINO({});
}

// Pictures to look at: both dialogs, and both reports (a note running onto the next
// page, the total of insemination mode) as PDF files.
TEST(Screenshots, ReportsAndTheirDialogs) {
  JTEST_REQUIRE_SCREENS();
  Diario d(QDate(2024, 3, 6), true);
  DaNota(kJueves7, 1, QString::fromUtf8("Llevar catéter y 40 esponjas.\nAvisar al ganadero la víspera."));
  QStringList lines;
  for (int i = 1; i <= 45; ++i) {
    lines << QString::fromUtf8("Revisión %1: ovejas de la paridera de otoño, comprobar el lote y la "
                               "identificación electrónica antes de la inseminación del día siguiente").arg(i);
  }
  DaNota(kFestivo8, 2, lines.join('\n'));
  QString pdf;
  AlPdf(&pdf);
  pdf = jtest::ScreenFile("informe_pendientes.pdf");
  EXPECT_EQ(Pendientes(QDate(2024, 3, 31)).nResultado, TInfResultado::kImpreso);
  pdf = jtest::ScreenFile("informe_general.pdf");
  TInfGeneralFiltro f = Marzo();
  f.lInsemina = true;
  EXPECT_EQ(General(f).nResultado, TInfResultado::kImpreso);
  pdf = jtest::ScreenFile("informe_general_tecnico.pdf");
  f.cTecnico = "01";
  EXPECT_EQ(General(f).nResultado, TInfResultado::kImpreso);
  SETINFDESTINO({});

  TFrmInfGeneral::SetShowHook([](TFrmInfGeneral* f) {
    Activa(f);
    Escribe(f->oTrabajo, "1");
    QTest::keyClick(f->oTrabajo, Qt::Key_Tab);
    jtest::Shoot(f, "informe_general_dialogo.png");
    f->reject();
  });
  MNUINFGENERAL(nullptr);
  TFrmInfGeneral::SetShowHook({});
  TFrmInfPte::SetShowHook([](TFrmInfPte* f) {
    Activa(f);
    jtest::Shoot(f, "informe_pendientes_dialogo.png");
    // A day that is no date, then a click on "&Aceptar": the notice over the dialog.
    f->oDia->setFocus();
    f->oDia->clear();
    QTest::keyClicks(f->oDia, "31/02/26");
    TQkMsg::SetShowHook([](TQkMsg* msg) {
      jtest::Shoot(msg, "informe_pendientes_fecha_incorrecta.png");
      msg->oBtn1->click();
    });
    Pulsa(f->oAceptar);
    TQkMsg::SetShowHook({});
    f->reject();
  });
  MNUINFPTE(nullptr);
  TFrmInfPte::SetShowHook({});
}

}  // namespace
