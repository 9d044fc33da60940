// Two seats with the entry editor open on one entry: no lock is held while they type,
// the later accept wins field by field, and a record another seat holds locked past
// the time-out is reported and leaves the entry as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "dataset/data_source.h"
#include "dataset/dataset.h"
#include "dataset/lock_policy.h"
#include "dataset/reduse.h"
#include "diary/frm_jornel.h"
#include "diary/frm_jornel_edit.h"
#include "diary_fixture.h"
#include "edit_driver.h"
#include "engine/dbf_table.h"
#include "lib/data_messages.h"
#include "seat.h"

namespace {

using namespace dtest;
namespace fs = std::filesystem;

bool EsperaFichero(const fs::path& file) {
  for (int i = 0; i < 600; ++i) {
    if (fs::exists(file)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Another seat: opens the day view in the folder given, edits the entry given with
// the real editor (technician 02, job 02, time 11:00) and accepts.
JTEST_SEAT(edita_entrada) {
  if (args.size() < 2) return 2;
  Asiento asiento(args);
  TFrmJornel* page = asiento.page;
  Respuestas r;  // a notice would say something went wrong: answered, not waited for
  bool typed = false;
  EnEditor e([&typed](TFrmJornelEdit* f) {
    Escribe(f->oTecnico, "02");
    Escribe(f->oTrabajo, "2");
    Escribe(f->oHora, "11");
    Pulsa(f->oBtnAceptar);
    typed = !f->isVisible();
  });
  JORNELEDIT(page, true);
  return typed && e.visto.opened == 1 && r.texts().isEmpty() ? 0 : 1;
}

// Another seat: holds the record locked until told to let it go.
JTEST_SEAT(bloquea_registro) {
  if (args.size() < 2) return 2;
  fs::current_path(args[0]);
  std::unique_ptr<xb::DbfTable> table;
  if (!xb::DbfTable::Open("Jornel.dat", xb::OpenMode::kShared, false, &table).ok()) return 3;
  const uint32_t recno = static_cast<uint32_t>(std::stoul(args[1]));
  if (!table->LockRecord(recno).ok()) return 4;
  std::ofstream("bloqueado").put('x');
  const bool told = EsperaFichero("suelta");
  table->UnlockRecord(recno);
  return told ? 0 : 5;
}

TEST(JornelEditSeats, TheLaterAcceptWinsFieldByField) {
  Diario d(QDate(2024, 3, 7));
  auto p = d.Abre();
  ASSERT_EQ(Actual(p.page), kJueves7);
  std::map<std::string, std::string> expected = CamposDe(kJueves7);
  Respuestas r;
  int seat = -1;
  EnEditor e([&](TFrmJornelEdit* f) {
    // This seat has read the entry and types; the other one edits it and accepts
    // meanwhile.
    Escribe(f->oNumero, "55");
    Escribe(f->oHora, "1030");
    const pid_t pid = jtest::StartSeat("edita_entrada", {d.path(), std::to_string(kJueves7)});
    ASSERT_GT(pid, 0);
    seat = jtest::WaitSeat(pid);
    Pulsa(f->oBtnAceptar);
  });
  JORNELEDIT(p.page, true);
  EXPECT_EQ(seat, 0);
  EXPECT_FALSE(e.visto.stayed_open);
  EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join('|').toStdString();
  // The other seat's job and technician stay; both changed the time: this seat's wins.
  expected["CONTROLA"] = "02";
  expected["TRABAJO"] = "02";
  expected["NUMERO"] = "55";
  expected["HORA"] = "1030";
  EXPECT_EQ(CamposDe(kJueves7), expected);
  EXPECT_EQ(Actual(p.page), kJueves7);
}

TEST(JornelEditSeats, ARecordLockedPastTheTimeOutIsReportedAndNothingWritten) {
  Diario d(QDate(2024, 3, 7));
  auto p = d.Abre();
  ASSERT_EQ(Actual(p.page), kJueves7);
  // Production insists 5 s; the test need not wait that long.
  ASSERT_EQ(p->oCdxDataSource1.lock_policy.timeout, std::chrono::milliseconds(5000));
  p->oCdxDataSource1.lock_policy.timeout = std::chrono::milliseconds(400);
  p->oCdxDataSource1.lock_policy.interval = std::chrono::milliseconds(100);
  INSTALLDATAMESSAGES();
  const auto before = CamposDe(kJueves7);
  Respuestas r;
  pid_t pid = -1;
  EnEditor e([&](TFrmJornelEdit* f) {
    Escribe(f->oHora, "1030");
    pid = jtest::StartSeat("bloquea_registro", {d.path(), std::to_string(kJueves7)});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(EsperaFichero(fs::path(d.path()) / "bloqueado"));
    Pulsa(f->oBtnAceptar);
  });
  JORNELEDIT(p.page, true);
  std::ofstream(fs::path(d.path()) / "suelta").put('x');
  if (pid > 0) {
    EXPECT_EQ(jtest::WaitSeat(pid), 0);
  }
  xb::SetDataReporter({});
  xb::SetReduseQuestion({});

  EXPECT_FALSE(e.visto.stayed_open);
  ASSERT_EQ(r.texts().size(), 1);
  EXPECT_TRUE(r.texts().front().contains(QString::fromUtf8("bloqueado por otro usuario")))
      << r.texts().front().toStdString();
  EXPECT_EQ(CamposDe(kJueves7), before);
  EXPECT_EQ(Actual(p.page), kJueves7);
}

// An entry another seat deletes while this one edits it: the change is refused and
// reported, not written into the freed record (which the next addition takes).
TEST(JornelEditSeats, AnEntryDeletedMeanwhileIsNotWritten) {
  Diario d(QDate(2024, 3, 7));
  auto p = d.Abre();
  INSTALLDATAMESSAGES();
  Respuestas r;
  EnEditor e([&](TFrmJornelEdit* f) {
    Escribe(f->oHora, "1030");
    xb::DataSource src;
    xb::Dataset other(&src);
    other.table = "Jornel.dat";
    other.on_open = [](xb::Dataset& ds) { return ds.AddIndex("Jornel.ind"); };
    ASSERT_TRUE(other.Open());
    other.GoTo(kJueves7);
    ASSERT_TRUE(other.Delete());
    Pulsa(f->oBtnAceptar);
  });
  JORNELEDIT(p.page, true);
  xb::SetDataReporter({});
  xb::SetReduseQuestion({});
  EXPECT_FALSE(e.visto.stayed_open);
  ASSERT_EQ(r.texts().size(), 1);
  EXPECT_TRUE(r.texts().front().contains(QString::fromUtf8("ya no es el actual")))
      << r.texts().front().toStdString();
  EXPECT_TRUE(Borrado("Jornel.dat", kJueves7));
  EXPECT_EQ(Campo("Jornel.dat", kJueves7, "HORA"), "");
  EXPECT_NE(Actual(p.page), kJueves7);
}

}  // namespace
