// The day view's commands: going to a day, the partial views and the done-work
// filter, the state of an entry, deleting, the keys, the pop-up menu and rebuilding
// the indexes.
#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "data/frm_var_reindex.h"
#include "diary/frm_jornel.h"
#include "diary/frm_jornel_edit.h"
#include "diary/frm_notas.h"
#include "diary_fixture.h"
#include "lib/frm_lee_otra_fecha.h"
#include "lib/qk_msg.h"
#include "qt/browse.h"

namespace {

using namespace dtest;
using Lista_ = std::vector<uint32_t>;

const Lista_ kTodas = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// Every field of a record as stored, to tell that one command wrote one field only.
std::map<std::string, std::string> Registro(uint32_t recno) {
  // Campo reads each field from Jornel.dat, so the map holds what was written. Comparing two maps
  // whole catches a command that also touched a field other than its own.
  std::map<std::string, std::string> out;
  for (const char* f : {"FECHA", "HORA", "EVENTO", "TRABAJO", "CONTROLA", "ESTADO", "PROTOCOLO",
                        "ESPONJAS", "ENVIADO", "NUMERO", "TIPOINSEM", "CONFIRMADO", "NOTAS"}) {
    out[f] = Campo("Jornel.dat", recno, f);
  }
  return out;
}

// Each case opens a fresh diary dated on its day, so the cursor and bounds of one case never carry
// into the next.
TEST(JornelCommands, PartialViewsFollowTheWeekFromMondayToSunday) {
  struct Case {
    const char* name;
    QDate hoy;
    const char* mode;
    Lista_ expected;
  };
  // The week always runs Monday to Sunday around the given day. On Sunday 10 March "S" covers 4 to
  // 10 March and "P" 11 to 17. On Monday 11 March "semana" already covers 11 to 17, giving the
  // records that Sunday's "Próxima" gives. Only the first letter counts, in either case.
  const Case cases[] = {
      {"week on a Sunday: the Monday before to that Sunday", {2024, 3, 10}, "Semana",
       {3, 4, 5, 6, 7}},
      {"next week on a Sunday: from the next day", {2024, 3, 10}, "Próxima", {8, 9, 10}},
      {"week on a Wednesday", {2024, 3, 6}, "S", {3, 4, 5, 6, 7}},
      {"next week, any case", {2024, 3, 6}, "p", {8, 9, 10}},
      {"week on a Monday", {2024, 3, 11}, "semana", {8, 9, 10}},
      {"week on a Saturday", {2024, 3, 2}, "S", {1, 2}},
      {"today", {2024, 3, 7}, "Hoy", {5, 6}},
      {"today without entries", {2024, 3, 6}, "H", {}},
      {"everything", {2024, 3, 6}, "Todo", kTodas},
      {"another letter does nothing", {2024, 3, 6}, "X", kTodas},
      {"an empty mode does nothing", {2024, 3, 6}, "", kTodas},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Diario d(c.hoy);
    auto p = d.Abre();
    const uint32_t before = Actual(p.page);
    p->MuestraParcial(QString::fromUtf8(c.mode));
    EXPECT_EQ(Lista(p.page), c.expected);
    // Picks the mode the way the command does, by the first letter upper-cased, so "semana", "p"
    // and "Próxima" take the same branch as "S" and "P".
    const QString letter = QString::fromUtf8(c.mode).left(1).toUpper();
    if (letter == "H" || letter == "S" || letter == "P") {
      // Bounds put the cursor on the first entry within them.
      EXPECT_EQ(Actual(p.page), c.expected.empty() ? 0u : c.expected.front());
    } else {
      EXPECT_EQ(Actual(p.page), before);
    }
  }
}

// LimitesParcial is static and takes the day as an argument, so bounds can be checked for any date
// without opening the page.
TEST(JornelCommands, PartialViewBounds) {
  const QDate sunday(2024, 3, 10);
  struct Case {
    const char* mode;
    const char* from;
    const char* to;
  };
  // The lower bound is the first day as yyyymmdd followed by five blanks, and the upper bound is
  // the last day followed by "9999Z". "T" and any other letter give two empty strings. From Sunday
  // 10 March, "S" reaches back to Monday 4 March.
  const Case cases[] = {
      {"H", "20240310     ", "202403109999Z"},
      {"S", "20240304     ", "202403109999Z"},
      {"P", "20240311     ", "202403179999Z"},
      {"T", "", ""},
      {"Z", "", ""},
  };
  for (const Case& c : cases) {
    const TFrmJornel::TLimites l = TFrmJornel::LimitesParcial(c.mode, sunday);
    EXPECT_EQ(l.cDesde, c.from) << c.mode;
    EXPECT_EQ(l.cHasta, c.to) << c.mode;
  }
  // Across the end of a year.
  const TFrmJornel::TLimites l = TFrmJornel::LimitesParcial("P", QDate(2024, 12, 27));
  // Friday 27 December 2024: the next Monday is 30 December and its Sunday is 5 January 2025, so
  // the month and the year both roll over within the bounds.
  EXPECT_EQ(l.cDesde, "20241230     ");
  EXPECT_EQ(l.cHasta, "202501059999Z");
}

// "Todo" removes the bounds and leaves the cursor where it was.
TEST(JornelCommands, TodoKeepsTheCursor) {
  Diario d(QDate(2024, 3, 10));
  auto p = d.Abre();
  p->MuestraParcial("S");
  // Moves the cursor off the week's first entry, so the check after "T" shows the cursor was kept
  // rather than reset.
  Ve(p.page, kJueves7);
  p->MuestraParcial("T");
  EXPECT_EQ(Lista(p.page), kTodas);
  EXPECT_EQ(Actual(p.page), kJueves7);
  // The grid's current row must name the same record as the page's cursor after the view is
  // rebuilt.
  EXPECT_EQ(p->oBrowse->Rows().at(static_cast<size_t>(p->oBrowse->CurrentRow())).recno, kJueves7);
}

TEST(JornelCommands, DoneWorkFilterKeepsMovedEntries) {
  Diario d(QDate(2024, 3, 6));
  auto p = d.Abre();
  // SetFiltro toggles. This first call sets the filter expression and the later call clears it.
  p->SetFiltro();
  EXPECT_EQ(p->oDbfJornel->Filter(), "Estado$' T'");
  // Done (1, 6, 9) and cancelled (3) go; moved (4) stays.
  const Lista_ pendientes = {2, 4, 5, 7, 8, 10, 11};
  EXPECT_EQ(Lista(p.page), pendientes);
  // The cursor stood on a record the filter hid, so it moves to the first record still listed.
  EXPECT_EQ(Actual(p.page), kSabado2);  // the first remaining entry

  // Bounds and filter combine, in either order.
  p->MuestraParcial("S");
  // On 6 March the week bounds give records 3 to 7. With the filter still on, the done and
  // cancelled ones among them go, which leaves 4, 5 and 7.
  EXPECT_EQ(Lista(p.page), (Lista_{4, 5, 7}));
  p->SetFiltro();
  // The second call clears the filter but keeps the week bounds, so the week's five records come
  // back.
  EXPECT_EQ(p->oDbfJornel->Filter(), "");
  EXPECT_EQ(Lista(p.page), (Lista_{3, 4, 5, 6, 7}));
  p->MuestraParcial("T");
  EXPECT_EQ(Lista(p.page), kTodas);
}

// "Ir a otro día" answered by typing a date, and "Hoy".
TEST(JornelCommands, GoingToADay) {
  struct Case {
    const char* name;
    const char* typed;  // nullptr: the dialog is cancelled
    uint32_t expected;
    bool error;
  };
  // "4/3" is typed without a year and still finds its entry. A day without entries, or one past
  // the last entry, leaves the cursor on Monday 11 with one notice. A cancelled or empty answer
  // leaves it there without any notice.
  const Case cases[] = {
      {"a day with entries", "12/3/24", kFeria12, false},
      {"its first entry", "4/3", kLunes4Evento, false},
      {"a day without entries", "6/3/24", kLunes11, true},
      {"a day after the last entry", "25/03/24", kLunes11, true},
      {"cancelled", nullptr, kLunes11, false},
      {"empty", "", kLunes11, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Diario d(QDate(2024, 3, 11));
    auto p = d.Abre();
    ASSERT_EQ(Actual(p.page), kLunes11);
    // The hook answers the dialog in place of a user. It captures the case by reference and is
    // cleared right after IrADia, so later cases and tests get the real dialog.
    TFrmLeeOtraFecha::SetShowHook([&c](TFrmLeeOtraFecha* dlg) {
      if (c.typed == nullptr) return dlg->reject();
      dlg->oFecha->setText(c.typed);
      dlg->AceptarClick();
    });
    // Built before the command, so it collects every notice the command shows.
    Respuestas r;
    p->IrADia();
    TFrmLeeOtraFecha::SetShowHook({});
    EXPECT_EQ(Actual(p.page), c.expected);
    EXPECT_EQ(r.texts(), c.error ? QStringList{QString::fromUtf8("No existen entradas del día indicado")}
                                 : QStringList{});
    const int row = p->oBrowse->CurrentRow();
    ASSERT_GE(row, 0);
    EXPECT_EQ(p->oBrowse->Rows().at(static_cast<size_t>(row)).recno, c.expected);
  }
}

TEST(JornelCommands, HoyGoesToTodayOrSaysThereIsNothing) {
  {
    // Today, 7 March, has entries, so the header click jumps there from 18 March without any
    // notice.
    Diario d(QDate(2024, 3, 7));
    auto p = d.Abre();
    Ve(p.page, kLunes18);
    Respuestas r;
    // Clicking the date in the header does what "Hoy" does.
    QTest::mouseClick(p->oHoy, Qt::LeftButton);
    EXPECT_EQ(Actual(p.page), kJueves7);
    EXPECT_TRUE(r.texts().isEmpty());
  }
  {
    // On 6 March there are no entries, so "Hoy" keeps the cursor on 18 March and says so once.
    Diario d(QDate(2024, 3, 6));
    auto p = d.Abre();
    Ve(p.page, kLunes18);
    Respuestas r;
    p->HoyClick();
    EXPECT_EQ(Actual(p.page), kLunes18);
    EXPECT_EQ(r.texts(), QStringList{QString::fromUtf8("No existen entradas del día indicado")});
  }
}

// Each state command writes its one field and leaves the cursor on the entry.
TEST(JornelCommands, StateCommandsWriteOneField) {
  struct Case {
    const char* name;
    std::function<void(TFrmJornel*)> run;
    const char* field;
    const char* stored;  // trailing blanks removed
  };
  // SetTipoInsem(" ") shows as blank because the stored value is compared without trailing blanks.
  // SetEnvio(4) matches none of the three marks and leaves the whole record as it was. PROTOCOLO
  // starts blank on this entry, as the toggle test below shows.
  const Case cases[] = {
      {"done", [](TFrmJornel* p) { p->SetSituacion("R"); }, "ESTADO", "R"},
      {"cancelled", [](TFrmJornel* p) { p->SetSituacion("C"); }, "ESTADO", "C"},
      {"moved", [](TFrmJornel* p) { p->SetSituacion("T"); }, "ESTADO", "T"},
      {"milk", [](TFrmJornel* p) { p->SetTipoInsem(" "); }, "TIPOINSEM", ""},
      {"confirmed", [](TFrmJornel* p) { p->SetConfirmado("C"); }, "CONFIRMADO", "C"},
      {"protocol sent", [](TFrmJornel* p) { p->SetEnvio(1); }, "PROTOCOLO", "S"},
      {"sponges sent", [](TFrmJornel* p) { p->SetEnvio(2); }, "ESPONJAS", "S"},
      {"data sent", [](TFrmJornel* p) { p->SetEnvio(3); }, "ENVIADO", "S"},
      {"no such mark", [](TFrmJornel* p) { p->SetEnvio(4); }, "PROTOCOLO", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Diario d(QDate(2024, 3, 7), true);
    auto p = d.Abre();
    ASSERT_EQ(Actual(p.page), kJueves7);
    auto expected = Registro(kJueves7);
    // Only this one field may differ from the record as read before the command.
    expected[c.field] = c.stored;
    c.run(p.page);
    EXPECT_EQ(Registro(kJueves7), expected);
    EXPECT_EQ(Actual(p.page), kJueves7);
  }
}

TEST(JornelCommands, SetEnvioTogglesAndTheGridShowsIt) {
  Diario d(QDate(2024, 3, 7), true);
  auto p = d.Abre();
  // SetEnvio 1, 2 and 3 select PROTOCOLO, ESPONJAS and ENVIADO, and each mark has its own grid
  // column and image.
  const std::pair<int, const char*> marks[] = {{1, "PROTOCOLO"}, {2, "ESPONJAS"}, {3, "ENVIADO"}};
  const int images[] = {7, 5, 6};
  const int cols[] = {TFrmJornel::kColProtocolo, TFrmJornel::kColEsponjas, TFrmJornel::kColEnviado};
  for (int i = 0; i < 3; ++i) {
    const auto& [which, field] = marks[i];
    SCOPED_TRACE(field);
    // Three calls on a blank mark give "S", then blank, then "S" again: each call inverts what is
    // stored.
    for (const char* stored : {"S", "", "S"}) {
      p->SetEnvio(which);
      EXPECT_EQ(Campo("Jornel.dat", kJueves7, field), stored);
      const int row = p->oBrowse->CurrentRow();
      ASSERT_GE(row, 0);
      // The cell shows the mark's image while the field is set and image 0 once it is cleared, so
      // the grid is refreshed after every toggle.
      EXPECT_EQ(p->oBrowse->CellInfo(row, cols[i]).image, stored[0] ? images[i] : 0);
    }
  }
  // A mark stored as something other than "S" counts as set and is cleared.
  p->oDbfJornel->Edit();
  p->oDbfJornel->FieldPut("ENVIADO", xb::Value::Char("X"));
  ASSERT_TRUE(p->oDbfJornel->Update());
  p->SetEnvio(3);
  EXPECT_EQ(Campo("Jornel.dat", kJueves7, "ENVIADO"), "");
}

// A state command under the done-work filter hides the entry: the cursor goes to the
// nearest entry that is still shown. On an empty list nothing happens.
TEST(JornelCommands, StateCommandsUnderTheFilterAndOnAnEmptyList) {
  Diario d(QDate(2024, 3, 7));
  auto p = d.Abre();
  p->SetFiltro();
  Ve(p.page, kJueves7);
  // Marking the current entry done makes the filter hide it, so the cursor must leave it.
  p->SetSituacion("R");
  EXPECT_EQ(Campo("Jornel.dat", kJueves7, "ESTADO"), "R");
  const uint32_t now = Actual(p.page);
  EXPECT_NE(now, kJueves7);
  EXPECT_NE(now, 0u);
  // The entry reached is still shown under the filter, so it is either pending (blank) or the
  // moved entry ("T").
  EXPECT_EQ(Campo("Jornel.dat", now, "ESTADO"), now == kLunes4Traspasada ? "T" : "");

  p->MuestraParcial("H");  // today's only pending entry is done now: nothing left
  EXPECT_TRUE(Lista(p.page).empty());
  const auto before = Registro(kJueves7SinGranja);
  Respuestas r;
  // Every state command and the delete run on the empty list. None may write, ask or report
  // anything.
  p->SetSituacion(" ");
  p->SetEnvio(1);
  p->SetTipoInsem("C");
  p->SetConfirmado("C");
  p->MnuBaja();
  EXPECT_EQ(Registro(kJueves7SinGranja), before);
  // The earlier done mark is still there, so the commands on the empty list did not write to the
  // entry the cursor last stood on either.
  EXPECT_EQ(Registro(kJueves7)["ESTADO"], "R");
  EXPECT_TRUE(r.texts().isEmpty());
}

TEST(JornelCommands, DeleteRefusedUnlessPending) {
  // None of these three entries is pending, so each one must be refused.
  for (uint32_t recno : {kViernes1, kLunes4Evento, kLunes4Traspasada}) {
    SCOPED_TRACE(recno);
    Diario d;
    auto p = d.Abre();
    Ve(p.page, recno);
    const auto before = Registro(recno);
    // "&Si" would confirm any question and lead to the delete. The single refusal text shows that
    // no question was asked.
    Respuestas r(QStringLiteral("&Si"));
    p->MnuBaja();
    // No question: only the refusal.
    EXPECT_EQ(r.texts(), QStringList{"El estado de la cita no permite el borrado"});
    EXPECT_FALSE(Borrado("Jornel.dat", recno));
    EXPECT_EQ(Registro(recno), before);
    EXPECT_EQ(Actual(p.page), recno);
  }
}

TEST(JornelCommands, DeleteAnsweredNoChangesNothing) {
  Diario d(QDate(2024, 3, 7));
  auto p = d.Abre();
  const auto before = Registro(kJueves7);
  // The first pass presses "&No". The second closes the dialog with no answer, through the hook
  // set below.
  for (const char* answer : {"&No", ""}) {
    // "" presses nothing the dialog knows: it closes without an answer.
    Respuestas r(QString::fromUtf8(answer));
    if (answer[0] == '\0') {
      TQkMsg::SetShowHook([](TQkMsg* msg) { msg->reject(); });
    }
    p->MnuBaja();
    if (answer[0] != '\0') {
      EXPECT_EQ(r.texts(), QStringList{QString::fromUtf8("¿Borrar la anotación seleccionada?")});
      EXPECT_EQ(r.focused(), QStringList{"&No"});  // the default answer
    }
    EXPECT_FALSE(Borrado("Jornel.dat", kJueves7));
    EXPECT_EQ(Registro(kJueves7), before);
    // With either answer, the cursor stays on the entry asked about.
    EXPECT_EQ(Actual(p.page), kJueves7);
  }
}

// Deleting a pending entry frees its record for the next addition.
TEST(JornelCommands, DeleteConfirmedAndTheRecordIsReused) {
  Diario d(QDate(2024, 3, 7));
  auto p = d.Abre();
  // Counted before the delete, to show later that the addition did not grow the file.
  const uint32_t count = Registros("Jornel.dat");
  {
    Respuestas r(QStringLiteral("&Si"));
    // The Delete key of the grid runs the same command.
    QTest::keyClick(p->oBrowse, Qt::Key_Delete);
    EXPECT_EQ(r.texts().size(), 1);
  }
  EXPECT_TRUE(Borrado("Jornel.dat", kJueves7));
  // The cursor moves to the entry after the deleted one, and the list shrinks by one.
  EXPECT_EQ(Actual(p.page), kJueves7SinGranja);  // the next entry
  EXPECT_EQ(Lista(p.page).size(), kTodas.size() - 1);

  xb::Dataset& ds = *p->oDbfJornel;
  ds.AddNew();
  ds.FieldPut("FECHA", xb::Value::Date(xb::JdnFromYmd(2024, 3, 20)));
  ds.FieldPut("HORA", xb::Value::Char("1000"));
  ds.FieldPut("EVENTO", xb::Value::Char("CR"));
  ASSERT_TRUE(ds.Update());
  // The addition takes the deleted record's number, so the record count stays the same and the
  // record is no longer marked deleted.
  EXPECT_EQ(ds.RecNo(), kJueves7);
  EXPECT_EQ(Registros("Jornel.dat"), count);
  EXPECT_FALSE(Borrado("Jornel.dat", kJueves7));
  EXPECT_EQ(Campo("Jornel.dat", kJueves7, "EVENTO"), "CR");
}

// Deleting the last entry steps back to the one before.
TEST(JornelCommands, DeletingTheLastEntryStepsBack) {
  Diario d(QDate(2024, 3, 18));
  auto p = d.Abre();
  ASSERT_EQ(Actual(p.page), kLunes18);
  Respuestas r(QStringLiteral("&Si"));
  p->MnuBaja();
  EXPECT_TRUE(Borrado("Jornel.dat", kLunes18));
  // With no entry after it, the cursor falls back to the previous entry, and the grid keeps a
  // valid current row.
  EXPECT_EQ(Actual(p.page), kDomingo17);
  EXPECT_GE(p->oBrowse->CurrentRow(), 0);
}

TEST(JornelCommands, KeysOfTheGrid) {
  Diario d(QDate(2024, 3, 7));
  auto p = d.Abre();
  Respuestas r;
  const auto before = Registro(kJueves7);
  // The entry editor opens (and is cancelled) for Insert (add), Enter and a double
  // click (edit); F12 opens the notes editor.
  QStringList opened;
  // Each editor is cancelled, so the record must be unchanged at the end. lAlta tells an addition
  // from an edit.
  TFrmJornelEdit::SetShowHook([&opened](TFrmJornelEdit* f) {
    opened << (f->lAlta ? QStringLiteral("alta") : QStringLiteral("editar"));
    f->oBtnCancelar->click();
  });
  TFrmNotas::SetShowHook([&opened](TFrmNotas* f) {
    opened << QStringLiteral("notas");
    f->close();
  });
  for (Qt::Key key : {Qt::Key_Insert, Qt::Key_Return, Qt::Key_Enter, Qt::Key_F12}) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    // The page handles these keys itself, reports that it did, and none of them moves the cursor.
    EXPECT_TRUE(p->BrowseKeyDown(&e)) << key;
    EXPECT_EQ(Actual(p.page), kJueves7) << key;
  }
  for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_A}) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    // Returning false leaves these keys to the grid, which is why Down still moves the cursor
    // below.
    EXPECT_FALSE(p->BrowseKeyDown(&e)) << key;
  }
  // Aims at the middle of the first data row, just below the header.
  QTest::mouseDClick(p->oBrowse->viewport(), Qt::LeftButton, {},
                     QPoint(20, TBrowse::kHeaderHeight + p->oBrowse->RowHeight() / 2));
  TFrmJornelEdit::SetShowHook({});
  TFrmNotas::SetShowHook({});
  // Insert opens an addition, Return and Enter open an edit each, F12 opens the notes, and the
  // double click opens one more edit, in this order.
  EXPECT_EQ(opened, QStringList({"alta", "editar", "editar", "notas", "editar"}));
  EXPECT_TRUE(r.texts().isEmpty());
  EXPECT_EQ(Registro(kJueves7), before);
  // The grid's own keys still move it.
  QTest::keyClick(p->oBrowse, Qt::Key_Down);
  EXPECT_EQ(Actual(p.page), kJueves7SinGranja);
}

TEST(JornelCommands, PopupMenu) {
  Diario d(QDate(2024, 3, 7));
  auto p = d.Abre();
  struct Item {
    const char* caption;
    bool image;
    const char* hint;
    bool enabled;
  };
  const Item items[] = {
      {"&Realizada", true, "Anotación de la jornel realizada", true},
      {"&Cancelada", true, "Anotación de la jornel cancelada", true},
      {"&Traspasada", true, "Anotación de la jornel traspasada", true},
      {"&Pendiente", false, "Anotación de la jornel en situación pendiente", true},
      {nullptr, false, "", false},
      {"&Copiar", true, "Duplicar la entrada en la jornel", true},
      {"&Notas", true, "Anotaciones en formato de texto libre", true},
      {"&Historial de la entrada", false, "Quién ha cambiado la entrada, cuándo y qué", true},
      {nullptr, false, "", false},
      {"Exportar a ca&lendario...", false, "Grabar las citas pendientes del técnico como fichero de calendario", true},
      {"E&xportar a CSV...", false, "Grabar las anotaciones que se ven en un fichero para hoja de cálculo", true},
      {nullptr, false, "", false},
      {"&Repetir...", false, "Repetir la anotación cada cierto número de días, semanas o meses", true},
      {"Repetició&n", false, "Las anotaciones pendientes y sin cambios de la repetición de esta anotación", true},
  };
  // Fourteen actions, three of them separators. Any change to the menu must be mirrored in the
  // table above.
  const QList<QAction*> actions = p->oPopup->actions();
  ASSERT_EQ(actions.size(), static_cast<qsizetype>(std::size(items)));
  for (int i = 0; i < actions.size(); ++i) {
    if (items[i].caption == nullptr) {
      EXPECT_TRUE(actions[i]->isSeparator());
      continue;
    }
    EXPECT_EQ(actions[i]->text(), QString::fromUtf8(items[i].caption));
    EXPECT_EQ(!actions[i]->icon().isNull(), items[i].image) << items[i].caption;
    EXPECT_EQ(actions[i]->statusTip(), QString::fromUtf8(items[i].hint));
    EXPECT_EQ(actions[i]->isEnabled(), items[i].enabled) << items[i].caption;
  }

  // The right button makes the row under the pointer current; releasing it over a
  // data row opens the menu there, over the header it does not.
  QWidget* vp = p->oBrowse->viewport();
  const int h = p->oBrowse->RowHeight();
  // The middle of the third data row below the header. The right-button press alone makes that row
  // current.
  const QPoint row2(30, TBrowse::kHeaderHeight + 2 * h + h / 2);
  QTest::mousePress(vp, Qt::RightButton, {}, row2);
  EXPECT_EQ(Actual(p.page), kFestivo8);
  QTest::mouseRelease(vp, Qt::RightButton, {}, row2);
  EXPECT_TRUE(p->oPopup->isVisible());
  p->oPopup->close();
  const QPoint header(30, TBrowse::kHeaderHeight / 2);
  // A press over the header neither changes the current entry nor, on release, opens the menu.
  QTest::mousePress(vp, Qt::RightButton, {}, header);
  QTest::mouseRelease(vp, Qt::RightButton, {}, header);
  EXPECT_FALSE(p->oPopup->isVisible());
  EXPECT_EQ(Actual(p.page), kFestivo8);

  // "&Realizada" writes "R" to the entry the right button made current, and "&Pendiente" sets it
  // back to blank.
  actions[0]->trigger();
  EXPECT_EQ(Campo("Jornel.dat", kFestivo8, "ESTADO"), "R");
  actions[3]->trigger();
  EXPECT_EQ(Campo("Jornel.dat", kFestivo8, "ESTADO"), "");
}

// "Regenerar indices": the seven tables in their order, then the notes; the page
// stays where it was.
TEST(JornelCommands, ReindexarRebuildsTheSevenTablesInOrder) {
  Diario d(QDate(2024, 3, 7));
  auto p = d.Abre();
  Ve(p.page, kFeria12);
  QStringList shown;
  // Runs on each repaint of the progress form. A name is recorded only when the caption changes,
  // so repeated repaints of one table add it once.
  TFrmVarReindex::SetRepaintHook([&shown](TFrmVarReindex* f) {
    if (shown.isEmpty() || shown.last() != f->oFile->text()) shown << f->oFile->text();
  });
  Respuestas r;
  p->Reindexar();
  TFrmVarReindex::SetRepaintHook({});
  EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join('|').toStdString();
  // Eight captions: the seven tables in this order, then the notes.
  EXPECT_EQ(shown, (QStringList{"Jornel", "Eventos", "Fiestas", QString::fromUtf8("Ganaderías"),
                                QString::fromUtf8("Ganaderías de baja"), "Trabajos",
                                QString::fromUtf8("Técnicos"), "Notas"}));
  // After the rebuild the table is open again, and the cursor and the grid row are back on the
  // entry they were on.
  EXPECT_TRUE(p->oDbfJornel->active());
  EXPECT_EQ(Actual(p.page), kFeria12);
  EXPECT_EQ(p->oBrowse->Rows().at(static_cast<size_t>(p->oBrowse->CurrentRow())).recno, kFeria12);
  // The hooks survive the reopening.
  EXPECT_EQ(BrowseFieldText(*p->oDbfJornel, "TRABAJO"), "03  Control lechero");
}

}  // namespace
