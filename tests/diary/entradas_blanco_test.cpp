// "Crear entradas en blanco": its layout, the days that get a blank entry (through the
// day view's dataset, its partial view and filter included), the checks of its two
// dates, and an addition another seat's lock refuses.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "data/file_dat.h"
#include "dataset/lock_policy.h"
#include "dataset/reduse.h"
#include "diary/frm_jornel.h"
#include "diary/her_entradas_blanco.h"
#include "diary_fixture.h"
#include "edit_driver.h"
#include "engine/cdx_file.h"
#include "engine/dbf_table.h"
#include "engine/lock_offsets.h"
#include "lib/data_messages.h"
#include "port/file.h"
#include "qt/browse.h"
#include "seat.h"

namespace {

using namespace dtest;
namespace fs = std::filesystem;

// The diary table without a single entry.
void VaciaDiario() {
  // The old index goes with the table, so a new one is built from the catalogue's tags over the
  // freshly created, recordless table; the day view then opens a matching pair with zero records.
  const TFileDat dat = FILEDAT("JORNEL");
  fs::remove(dat.cFileDat);
  fs::remove(dat.cFileInd);
  ASSERT_TRUE(xb::DbfTable::Create(dat.cFileDat, ESTRUCTURA("JORNEL")).ok());
  std::unique_ptr<xb::DbfTable> table;
  // The table is opened only to hand it to the index builder; the pointer releases it when the
  // function returns, before the page opens the files.
  ASSERT_TRUE(xb::DbfTable::Open(dat.cFileDat, xb::OpenMode::kExclusive, false, &table).ok());
  std::vector<xb::TagSpec> tags;
  for (const TIndiceDef& d : dat.aIndices) tags.push_back({d.cNombre, d.cExpresion});
  ASSERT_TRUE(xb::CdxFile::Create(dat.cFileInd, table.get(), tags).ok());
}

// Types the two dates and presses Aceptar.
std::function<void(TMnuHerEntradasEnBlanco*)> Rango(const char* desde, const char* hasta) {
  // The lambda keeps the raw pointers, so the two strings must outlive the dialog; every caller
  // passes literals.
  return [desde, hasta](TMnuHerEntradasEnBlanco* f) {
    Escribe(f->oFechaIni, QString::fromUtf8(desde));
    Escribe(f->oFechaFin, QString::fromUtf8(hasta));
    Pulsa(f->oBtnAceptar);
  };
}

// The days of March 2024 that got a new entry (records past `before`), each checked
// to be blank but for its date.
std::multiset<int> DiasNuevos(uint32_t before) {
  // Every record past `before` is one the dialog appended, because additions only grow the record
  // count.
  std::multiset<int> out;
  const uint32_t now = Registros("Jornel.dat");
  for (uint32_t r = before + 1; r <= now; ++r) {
    const auto campos = CamposDe(r);
    // FECHA is stored as YYYYMMDD, so the check takes the first six characters for the month and
    // characters 6-7 for the day: "20240305" gives 5.
    const std::string fecha = campos.at("FECHA");
    EXPECT_EQ(fecha.substr(0, 6), "202403") << r;
    auto blank = campos;
    blank.erase("FECHA");
    // Apart from the date, a blank entry reads empty in every field except NUMERO, which is stored
    // as "0".
    for (const auto& [k, v] : blank) EXPECT_EQ(v, k == "NUMERO" ? "0" : "") << r << " " << k;
    // A multiset, so a day that got two entries appears twice and fails the comparison with the
    // expected days.
    out.insert(std::stoi(fecha.substr(6, 2)));
  }
  return out;
}

// The days from `from` to `to`, both included, minus those in `except`: Dias(1, 31, {7}) gives 30
// days.
std::multiset<int> Dias(int from, int to, std::initializer_list<int> except = {}) {
  std::multiset<int> out;
  for (int d = from; d <= to; ++d) {
    if (std::find(except.begin(), except.end(), d) == except.end()) out.insert(d);
  }
  return out;
}

TEST(EntradasBlanco, Layout) {
  Diario d;
  auto p = d.Abre();
  TMnuHerEntradasEnBlanco f(p.pages.get(), p.page);
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Crear entradas en blanco"));
  EXPECT_EQ(f.size(), QSize(500, 300));
  EXPECT_EQ(f.oPanel->geometry(), QRect(15, 15, 470, 230));
  EXPECT_NE(f.oPanel->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(f.oLabel1->text(), QStringLiteral("Desde la fecha:"));
  EXPECT_EQ(f.oLabel2->text(), QStringLiteral("Hasta la fecha:"));
  EXPECT_EQ(f.oFechaIni->geometry(), QRect(120, 15, 80, 20));
  EXPECT_EQ(f.oFechaFin->geometry(), QRect(120, 45, 80, 20));
  EXPECT_TRUE(f.oFechaIni->text().isEmpty());
  EXPECT_TRUE(f.oFechaFin->text().isEmpty());
  EXPECT_FALSE(f.oLabel1->geometry().intersects(f.oFechaIni->geometry()));
  EXPECT_FALSE(f.oLabel2->geometry().intersects(f.oFechaFin->geometry()));
  EXPECT_EQ(f.oBtnAceptar->text(), QStringLiteral("&Aceptar"));
  EXPECT_EQ(f.oBtnAceptar->geometry(), QRect(315, 260, 80, 25));
  EXPECT_EQ(f.oBtnCancelar->text(), QStringLiteral("&Cancelar"));
  EXPECT_EQ(f.oBtnCancelar->geometry(), QRect(405, 260, 80, 25));
}

// Which days get an entry: every day of the range that the day view, as it stands,
// shows without one; weekends too. The day view stays where it was.
TEST(EntradasBlanco, DaysWithoutEntriesGetOne) {
  struct Case {
    const char* name;
    bool empty;
    QDate hoy;
    const char* view;  // MuestraParcial, or "F" for the done-work filter
    const char* desde;
    const char* hasta;
    std::multiset<int> expected;
  };
  // With the fixture, 1, 2, 4 and 7 March already have entries, so 1-7 March leaves 3, 5 and 6. In
  // the partial view of today (7 March), every other day of the month looks empty, so 30 days get
  // one.
  const Case cases[] = {
      {"a week of an empty diary, weekend included", true, QDate(2024, 3, 6), "", "1/3/24",
       "7/3/24", Dias(1, 7)},
      {"days that have entries get none (2 March has one at 10:00)", false, QDate(2024, 3, 6), "",
       "01/03/24", "07/03/24", {3, 5, 6}},
      {"a range of one day", false, QDate(2024, 3, 6), "", "6/3/24", "6/3/24", {6}},
      {"the short forms", false, QDate(2024, 3, 6), "", "5/3", "060324", {5, 6}},
      {"today's partial view: the whole month but today", false, QDate(2024, 3, 7), "H", "1/3/24",
       "31/3/24", Dias(1, 31, {7})},
      {"the done-work filter hides the only entry of 1 March", false, QDate(2024, 3, 6), "F",
       "1/3/24", "2/3/24", {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Diario d(c.hoy);
    if (c.empty) VaciaDiario();
    auto p = d.Abre();
    // "F" is not a partial view, so it is checked before the generic MuestraParcial branch.
    if (std::string(c.view) == "F") {
      p->SetFiltro();
    } else if (c.view[0] != '\0') {
      p->MuestraParcial(c.view);
    }
    // The dataset's state is taken before the dialog runs so that cursor, filter and bounds can be
    // compared afterwards.
    const xb::Dataset::State state = p->oDbfJornel->SaveState();
    const std::vector<uint32_t> list = Lista(p.page);
    // The file's record count, not the list, is the base for DiasNuevos, since the filter or
    // partial view hides records from the list.
    const uint32_t before = Registros("Jornel.dat");
    // Any message dialog would be answered and recorded here; an empty record means no notice was
    // shown.
    Respuestas r;
    EnBlanco e(Rango(c.desde, c.hasta));
    MNUHERENTRADASENBLANCO(p.pages.get(), p.page);
    EXPECT_EQ(e.visto.opened, 1);
    EXPECT_FALSE(e.visto.stayed_open);
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join('|').toStdString();
    EXPECT_EQ(DiasNuevos(before), c.expected);
    // The day view as it was: the same cursor, order, filter and bounds.
    const xb::Dataset::State after = p->oDbfJornel->SaveState();
    EXPECT_EQ(after.eof, state.eof);
    // The record number is compared only when the cursor was on a record; past the end it carries
    // no meaning.
    if (!state.eof) {
      EXPECT_EQ(after.recno, state.recno);
    }
    EXPECT_EQ(after.filter, state.filter);
    EXPECT_EQ(after.scoped, state.scoped);
    EXPECT_EQ(after.scope_top, state.scope_top);
    // Only in the partial view of today do the new entries, all on other days, stay out of the
    // list, so only there must the list be unchanged.
    if (c.view[0] == 'H') {
      EXPECT_EQ(Lista(p.page), list);
    }
  }
}

TEST(EntradasBlanco, TheEndBeforeTheStartOnAcceptMakesNone) {
  Diario d;
  auto p = d.Abre();
  Respuestas r;
  // The start is changed after the end was accepted.
  EnBlanco e([](TMnuHerEntradasEnBlanco* f) {
    // The end is accepted against a start of 1 March, and only then is the start moved to 9 March,
    // past the end; Aceptar must still catch it.
    Escribe(f->oFechaIni, "1/3/24");
    Escribe(f->oFechaFin, "3/3/24");
    Escribe(f->oFechaIni, "9/3/24");
    Pulsa(f->oBtnAceptar);
  });
  MNUHERENTRADASENBLANCO(p.pages.get(), p.page);
  EXPECT_FALSE(e.visto.stayed_open);
  EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join('|').toStdString();
  // Nothing added: the count stays at the fixture's eleven records.
  EXPECT_EQ(Registros("Jornel.dat"), kEntradas);
}

TEST(EntradasBlanco, RunningTwiceAddsNothingTheSecondTime) {
  Diario d;
  // The diary starts empty, so the first run fills 1-10 March with ten entries and the second
  // finds an entry on each of those days.
  VaciaDiario();
  auto p = d.Abre();
  for (int vez = 0; vez < 2; ++vez) {
    EnBlanco e(Rango("1/3/24", "10/3/24"));
    MNUHERENTRADASENBLANCO(p.pages.get(), p.page);
    EXPECT_EQ(Registros("Jornel.dat"), 10u) << vez;
  }
  EXPECT_EQ(Lista(p.page).size(), 10u);
}

// The checks of the two dates on leaving them with Tab, and those of Aceptar: one
// notice, the focus where it is asked for, nothing made.
TEST(EntradasBlanco, Checks) {
  struct Case {
    const char* name;
    // Each gesture returns the field the focus has to end in once the notice is answered.
    std::function<QLineEdit*(TMnuHerEntradasEnBlanco*)> gesture;  // the field to end in
    const char* notice;
  };
  using F = TMnuHerEntradasEnBlanco;
  const Case cases[] = {
      {"a wrong start",
       [](F* f) {
         Escribe(f->oFechaIni, "31/02/24");
         QTest::keyClick(f->oFechaIni, Qt::Key_Tab);
         return f->oFechaIni;
       },
       "Fecha incorrecta"},
      {"an empty start",
       [](F* f) {
         // Tab straight out of the empty start field, with nothing typed.
         QTest::keyClick(f->oFechaIni, Qt::Key_Tab);
         return f->oFechaIni;
       },
       "Ha de indicar la fecha inicial de la anotación"},
      {"a wrong end",
       [](F* f) {
         Escribe(f->oFechaIni, "1/3/24");
         Escribe(f->oFechaFin, "32/3/24");
         QTest::keyClick(f->oFechaFin, Qt::Key_Tab);
         return f->oFechaFin;
       },
       "Fecha incorrecta"},
      {"an empty end",
       [](F* f) {
         Escribe(f->oFechaIni, "1/3/24");
         // The click puts the focus in the empty end field so that leaving it with Tab runs that
         // field's own check.
         Pulsa(f->oFechaFin);
         QTest::keyClick(f->oFechaFin, Qt::Key_Tab);
         return f->oFechaFin;
       },
       "Ha de indicar la fecha final de la anotación"},
      {"the end before the start",
       [](F* f) {
         Escribe(f->oFechaIni, "10/3/24");
         Escribe(f->oFechaFin, "5/3/24");
         QTest::keyClick(f->oFechaFin, Qt::Key_Tab);
         return f->oFechaFin;
       },
       "La fecha final no puede ser anterior a la inicial"},
      {"the end before the start, then Aceptar",
       [](F* f) {
         Escribe(f->oFechaIni, "10/3/24");
         Escribe(f->oFechaFin, "5/3/24");
         Pulsa(f->oBtnAceptar);
         return f->oFechaFin;
       },
       "La fecha final no puede ser anterior a la inicial"},
      {"Aceptar with an empty start",
       [](F* f) {
         Pulsa(f->oBtnAceptar);
         return f->oFechaIni;
       },
       "Ha de indicar desde que fecha se generan las entradas"},
      {"Aceptar with an empty end",
       [](F* f) {
         Escribe(f->oFechaIni, "1/3/24");
         Pulsa(f->oBtnAceptar);
         return f->oFechaFin;
       },
       "Ha de indicar hasta que fecha se generan las entradas"},
  };
  Diario d;
  auto p = d.Abre();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Respuestas r;
    // Set from inside the hook while the dialog is open, so it is captured by reference.
    QLineEdit* field = nullptr;
    EnBlanco e([&](TMnuHerEntradasEnBlanco* f) { field = c.gesture(f); });
    MNUHERENTRADASENBLANCO(p.pages.get(), p.page);
    // Exactly one notice, with exactly that text.
    EXPECT_EQ(r.texts(), QStringList{QString::fromUtf8(c.notice)});
    // A failed check keeps the dialog open; the driver cancels it afterwards.
    EXPECT_TRUE(e.visto.stayed_open);
    EXPECT_EQ(e.visto.focus, field);
  }
  // Cancelar asks nothing, whatever the fields hold.
  Respuestas r;
  // The start holds an impossible date, yet Cancelar must close the dialog with no notice and no
  // records.
  EnBlanco e([](TMnuHerEntradasEnBlanco* f) {
    Escribe(f->oFechaIni, "31/02/24");
    Pulsa(f->oBtnCancelar);
  });
  MNUHERENTRADASENBLANCO(p.pages.get(), p.page);
  EXPECT_FALSE(e.visto.stayed_open);
  EXPECT_TRUE(r.texts().isEmpty());
  EXPECT_EQ(Registros("Jornel.dat"), kEntradas);
}

// Another seat: holds the table's header lock (appends wait for it) until told.
JTEST_SEAT(bloquea_altas) {
  // Each failure has its own exit code (2 no folder, 3 open, 4 lock, 5 never released), so the
  // test's WaitSeat can tell them apart from the 0 of a clean release.
  if (args.empty()) return 2;
  fs::current_path(args[0]);
  std::unique_ptr<xb::DbfTable> table;
  if (!xb::DbfTable::Open("Jornel.dat", xb::OpenMode::kShared, false, &table).ok()) return 3;
  if (!table->file()->TryLock(xb::locks::kHeaderLock, 1, xb::port::LockKind::kExclusive).ok()) {
    return 4;
  }
  // The marker is written only after the lock is held, so the test never starts the dialog before
  // the lock exists.
  std::ofstream("bloqueado").put('x');
  // Waits at most 600 × 50 ms, 30 seconds, for the test's release marker.
  for (int i = 0; i < 600 && !fs::exists("suelta"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return fs::exists("suelta") ? 0 : 5;
}

// An addition refused by a lock held past the time-out is reported and that day goes
// without; the next day is tried all the same.
TEST(EntradasBlanco, AnAdditionTheLockRefusesIsReportedAndSkipped) {
  Diario d;
  auto p = d.Abre();
  // Each append gives up after 300 ms, trying every 100 ms, far short of the seat's 30 seconds, so
  // every addition in the range is refused.
  p->oCdxDataSource1.lock_policy.timeout = std::chrono::milliseconds(300);
  p->oCdxDataSource1.lock_policy.interval = std::chrono::milliseconds(100);
  // The data layer's messages are installed for this test and cleared again once the seat has
  // finished.
  INSTALLDATAMESSAGES();
  const pid_t pid = jtest::StartSeat("bloquea_altas", {d.path()});
  ASSERT_GT(pid, 0);
  // Same 30-second bound as the seat's own wait, so a seat that never locks cannot hang the test.
  for (int i = 0; i < 600 && !fs::exists(fs::path(d.path()) / "bloqueado"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The cursor before the dialog, to check it comes back to the same record after both failed
  // additions.
  const uint32_t recno = Actual(p.page);
  Respuestas r;
  EnBlanco e(Rango("5/3/24", "6/3/24"));
  MNUHERENTRADASENBLANCO(p.pages.get(), p.page);
  // Released only after the dialog has closed, so both additions met the lock.
  std::ofstream(fs::path(d.path()) / "suelta").put('x');
  EXPECT_EQ(jtest::WaitSeat(pid), 0);
  xb::SetDataReporter({});
  xb::SetReduseQuestion({});

  EXPECT_FALSE(e.visto.stayed_open);
  // 5 and 6 March have no entries in the fixture, so both days were tried and each refusal gave
  // one notice.
  ASSERT_EQ(r.texts().size(), 2) << r.texts().join('|').toStdString();
  for (const QString& t : r.texts()) {
    EXPECT_TRUE(t.contains(QString::fromUtf8("No se ha podido añadir el registro"))) << t.toStdString();
  }
  // Neither refused day left a record behind, and the list and cursor are unchanged.
  EXPECT_EQ(Registros("Jornel.dat"), kEntradas);
  EXPECT_EQ(Actual(p.page), recno);
  EXPECT_EQ(Lista(p.page).size(), static_cast<size_t>(kEntradas));
}

}  // namespace
