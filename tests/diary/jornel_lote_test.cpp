// Several entries at once in the day view: the extended selection by mouse, keys and
// Ctrl+A, the commands that then act on every selected entry (each its own locked
// write), the entries another seat holds named at the end, and one question for a
// deletion of several.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "data/historial.h"
#include "dataset/dataset.h"
#include "diary/frm_jornel.h"
#include "diary_fixture.h"
#include "engine/dbf_table.h"
#include "lib/data_messages.h"
#include "lib/qk_msg.h"
#include "qt/browse.h"
#include "screens.h"
#include "seat.h"

namespace {

using namespace dtest;
namespace fs = std::filesystem;
using Lista_ = std::vector<uint32_t>;

const char* const kCampos[] = {"FECHA",     "HORA",    "EVENTO", "TRABAJO",  "CONTROLA",
                               "ESTADO",    "PROTOCOLO", "ESPONJAS", "ENVIADO", "NUMERO",
                               "TIPOINSEM", "CONFIRMADO", "NOTAS"};

std::map<std::string, std::string> Registro(uint32_t recno) {
  std::map<std::string, std::string> out;
  for (const char* f : kCampos) out[f] = Campo("Jornel.dat", recno, f);
  out["*"] = Borrado("Jornel.dat", recno) ? "borrado" : "";
  return out;
}

QPoint Fila(TFrmJornel* page, int row) {
  return {100, TBrowse::kHeaderHeight + row * page->oBrowse->RowHeight() + page->oBrowse->RowHeight() / 2};
}

void Click(TFrmJornel* page, int row, Qt::KeyboardModifiers mods = {}) {
  page->oBrowse->Rows();  // the rows the click lands on, as painted
  QTest::mouseClick(page->oBrowse->viewport(), Qt::LeftButton, mods, Fila(page, row));
}

// The right button on a row, and the pop-up menu it opens closed again.
void Derecho(TFrmJornel* page, int row) {
  page->oBrowse->Rows();
  QTest::mousePress(page->oBrowse->viewport(), Qt::RightButton, {}, Fila(page, row));
  QTest::mouseRelease(page->oBrowse->viewport(), Qt::RightButton, {}, Fila(page, row));
  page->oPopup->close();
}

void Tecla(TFrmJornel* page, Qt::Key key, Qt::KeyboardModifiers mods = {}) {
  QTest::keyClick(page->oBrowse, key, mods);
}

bool EsperaFichero(const fs::path& file) {
  for (int i = 0; i < 600; ++i) {
    if (fs::exists(file)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Another seat: holds records of the diary (args[1]...) locked until told to let go.
JTEST_SEAT(retiene_entrada) {
  if (args.size() < 2) return 2;
  fs::current_path(args[0]);
  std::unique_ptr<xb::DbfTable> table;
  if (!xb::DbfTable::Open("Jornel.dat", xb::OpenMode::kShared, false, &table).ok()) return 3;
  std::vector<uint32_t> recnos;
  for (size_t i = 1; i < args.size(); ++i) recnos.push_back(static_cast<uint32_t>(std::stoul(args[i])));
  for (uint32_t r : recnos) {
    if (!table->LockRecord(r).ok()) return 4;
  }
  std::ofstream("retenida").put('x');
  const bool told = EsperaFichero("suelta");
  for (uint32_t r : recnos) table->UnlockRecord(r);
  return told ? 0 : 5;
}

// Books n entries on a day, every few minutes from 07:00, and returns their records.
std::vector<uint32_t> Reserva(const QDate& dia, int n) {
  OtroPuesto otro;
  std::vector<uint32_t> out;
  for (int i = 0; i < n; ++i) {
    const std::string hora = QStringLiteral("%1%2")
                                 .arg(7 + i / 20, 2, 10, QLatin1Char('0'))
                                 .arg(i % 20 * 3, 2, 10, QLatin1Char('0'))
                                 .toStdString();
    out.push_back(otro.Alta(dia, hora.c_str(), i % 2 ? "AB" : "10", "01"));
  }
  return out;
}

// The fixture's list from the top: 1 2 3 4 5 6 7 8 9 10 11, the cursor on entry 1.
TEST(JornelLote, SelectingWithTheMouseAndTheKeys) {
  struct Case {
    const char* name;
    std::function<void(TFrmJornel*)> gesture;
    Lista_ expected;
    uint32_t cursor;
    const char* shot = nullptr;  // a picture of the grid, with JORNEL_SCREENS
  };
  const Case cases[] = {
      {"nothing done: the entry under the cursor", [](TFrmJornel*) {}, {1}, 1},
      {"a click selects its row alone", [](TFrmJornel* p) { Click(p, 3); }, {4}, 4},
      {"Ctrl+click adds rows to the cursor's",
       [](TFrmJornel* p) {
         Click(p, 1);
         Click(p, 4, Qt::ControlModifier);
         Click(p, 6, Qt::ControlModifier);
       },
       {2, 5, 7}, 7, "lote_seleccion_ctrl.png"},
      {"Ctrl+click on a selected row takes it out",
       [](TFrmJornel* p) {
         Click(p, 1);
         Click(p, 4, Qt::ControlModifier);
         Click(p, 1, Qt::ControlModifier);
       },
       {5}, 2},
      {"Shift+click: from the anchor down",
       [](TFrmJornel* p) {
         Click(p, 2);
         Click(p, 5, Qt::ShiftModifier);
       },
       {3, 4, 5, 6}, 6},
      {"Shift+click: from the anchor up, in the list's order",
       [](TFrmJornel* p) {
         Click(p, 5);
         Click(p, 2, Qt::ShiftModifier);
       },
       {3, 4, 5, 6}, 3},
      {"a plain click after a selection starts again",
       [](TFrmJornel* p) {
         Click(p, 1);
         Click(p, 4, Qt::ShiftModifier);
         Click(p, 8);
       },
       {9}, 9},
      {"Shift+Down stretches, Shift+Up shrinks",
       [](TFrmJornel* p) {
         Click(p, 2);
         for (int i = 0; i < 3; ++i) Tecla(p, Qt::Key_Down, Qt::ShiftModifier);
         Tecla(p, Qt::Key_Up, Qt::ShiftModifier);
       },
       {3, 4, 5}, 5, "lote_seleccion_shift.png"},
      {"Shift+Up above the anchor",
       [](TFrmJornel* p) {
         Click(p, 4);
         Tecla(p, Qt::Key_Up, Qt::ShiftModifier);
         Tecla(p, Qt::Key_Up, Qt::ShiftModifier);
       },
       {3, 4, 5}, 3},
      {"Shift+End to the last row on the screen",
       [](TFrmJornel* p) {
         Click(p, 8);
         Tecla(p, Qt::Key_End, Qt::ShiftModifier);
       },
       {9, 10, 11}, 11},
      {"a plain arrow leaves the selection",
       [](TFrmJornel* p) {
         Click(p, 2);
         Tecla(p, Qt::Key_Down, Qt::ShiftModifier);
         Tecla(p, Qt::Key_Down);
       },
       {5}, 5},
      {"the right button within the selection keeps it for the menu",
       [](TFrmJornel* p) {
         Click(p, 1);
         Click(p, 4, Qt::ShiftModifier);
         Derecho(p, 2);
       },
       {2, 3, 4, 5}, 3},
      {"the right button outside it takes its row alone",
       [](TFrmJornel* p) {
         Click(p, 1);
         Click(p, 4, Qt::ShiftModifier);
         Derecho(p, 8);
       },
       {9}, 9},
      {"Ctrl+A: the whole list", [](TFrmJornel* p) { Tecla(p, Qt::Key_A, Qt::ControlModifier); },
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 1},
      {"Ctrl+click after Ctrl+A takes one out",
       [](TFrmJornel* p) {
         Tecla(p, Qt::Key_A, Qt::ControlModifier);
         Click(p, 10, Qt::ControlModifier);
       },
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 11},
  };
  Diario d(QDate(2024, 3, 1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = d.Abre();
    ASSERT_EQ(Actual(p.page), 1u);
    c.gesture(p.page);
    EXPECT_EQ(p->Seleccion(), c.expected);
    EXPECT_EQ(Actual(p.page), c.cursor);
    // What the grid paints highlighted is what the commands act on.
    Lista_ painted;
    for (const TBrowseRow& r : p->oBrowse->Rows()) {
      if (r.cells.at(0).highlighted()) painted.push_back(r.recno);
    }
    EXPECT_EQ(painted, c.expected);
    if (c.shot != nullptr && !qEnvironmentVariableIsEmpty("JORNEL_SCREENS")) jtest::Shoot(p.pages.get(), c.shot);
  }
}

// The main case: 200 entries of one day set to "Realizada" at once while another seat
// (a process) holds one of them locked. 199 change, the one held is named, and no
// other entry or field moves.
TEST(JornelLote, TwoHundredDoneWhileAnotherSeatHoldsOne) {
  Diario d(QDate(2024, 3, 20));
  struct ConHistoria {
    ConHistoria() { HISTINSTALA(); }
    ~ConHistoria() {
      HISTDESINSTALA();
      HISTCIERRA();
    }
  } historia;
  const std::vector<uint32_t> dia = Reserva(QDate(2024, 3, 20), 200);
  const uint32_t retenida = dia[137];
  std::map<uint32_t, std::map<std::string, std::string>> antes;
  for (uint32_t r = 1; r <= Registros("Jornel.dat"); ++r) antes[r] = Registro(r);

  auto p = d.Abre(900, 520);
  INSTALLDATAMESSAGES();
  // Production waits 5 s for the held entries together; the test need not.
  p->oCdxDataSource1.lock_policy.timeout = std::chrono::milliseconds(1000);
  p->MuestraParcial("Hoy");
  ASSERT_EQ(Lista(p.page), dia);
  Click(p.page, 2);
  Tecla(p.page, Qt::Key_A, Qt::ControlModifier);
  ASSERT_EQ(p->Seleccion(), dia);
  if (!qEnvironmentVariableIsEmpty("JORNEL_SCREENS")) jtest::Shoot(p.pages.get(), "lote_seleccion.png");

  const pid_t pid = jtest::StartSeat("retiene_entrada", {d.path(), std::to_string(retenida)});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(EsperaFichero(fs::path(d.path()) / "retenida"));
  QStringList texts;
  TQkMsg::SetShowHook([&](TQkMsg* m) {
    texts << m->oTexto->text();
    if (!qEnvironmentVariableIsEmpty("JORNEL_SCREENS")) jtest::Shoot(m, "lote_mensaje.png");
    m->done(1);
  });
  p->SetSituacion("R");
  TQkMsg::SetShowHook({});
  std::ofstream(fs::path(d.path()) / "suelta").put('x');
  EXPECT_EQ(jtest::WaitSeat(pid), 0);
  xb::SetDataReporter({});

  ASSERT_EQ(texts.size(), 1) << texts.join('|').toStdString();
  const QString msg = texts.front();
  EXPECT_TRUE(msg.startsWith(QStringLiteral("1 de 200 entradas no se han podido cambiar:"))) << msg.toStdString();
  EXPECT_TRUE(msg.contains(QStringLiteral("20/03/24 13:51 AB"))) << msg.toStdString();
  EXPECT_TRUE(msg.contains(QStringLiteral("bloqueada"))) << msg.toStdString();

  for (const auto& [r, campos] : antes) {
    auto esperado = campos;
    const bool del_dia = std::find(dia.begin(), dia.end(), r) != dia.end();
    if (del_dia && r != retenida) esperado["ESTADO"] = "R";
    EXPECT_EQ(Registro(r), esperado) << "record " << r;
  }
  // The selection and the cursor are where they were.
  EXPECT_EQ(Actual(p.page), dia[2]);
  EXPECT_EQ(p->Seleccion(), dia);
  // Each entry changed has its own line on top of its addition; the one held, none.
  for (uint32_t r : {dia[0], dia[199], retenida}) {
    const std::vector<THistLinea> lineas = HISTENTRADA(r);
    ASSERT_FALSE(lineas.empty()) << r;
    if (r == retenida) {
      EXPECT_EQ(lineas.front().nClase, THistClase::kAlta);
    } else {
      EXPECT_EQ(lineas.front().cCampo, "ESTADO");
      EXPECT_EQ(lineas.front().cDespues, "R");
      EXPECT_EQ(lineas.size(), 2u);
    }
  }
}

// Three of forty held by another seat: they are waited for together, once, not each
// for the whole time-out in turn; the message counts and names all three.
TEST(JornelLote, SeveralHeldEntriesAreWaitedForTogether) {
  Diario d(QDate(2024, 3, 20));
  const std::vector<uint32_t> dia = Reserva(QDate(2024, 3, 20), 40);
  auto p = d.Abre();
  INSTALLDATAMESSAGES();
  p->oCdxDataSource1.lock_policy.timeout = std::chrono::milliseconds(2000);
  p->MuestraParcial("Hoy");
  Tecla(p.page, Qt::Key_A, Qt::ControlModifier);
  ASSERT_EQ(p->Seleccion().size(), 40u);
  const std::vector<uint32_t> retenidas = {dia[3], dia[17], dia[38]};
  std::vector<std::string> args = {d.path()};
  for (uint32_t r : retenidas) args.push_back(std::to_string(r));
  const pid_t pid = jtest::StartSeat("retiene_entrada", args);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(EsperaFichero(fs::path(d.path()) / "retenida"));
  Respuestas r;
  const auto t0 = std::chrono::steady_clock::now();
  p->SetSituacion("C");
  const auto took = std::chrono::steady_clock::now() - t0;
  std::ofstream(fs::path(d.path()) / "suelta").put('x');
  EXPECT_EQ(jtest::WaitSeat(pid), 0);
  xb::SetDataReporter({});
  // In turn the three would take 6 s at least.
  EXPECT_LT(took, std::chrono::milliseconds(5000));
  ASSERT_EQ(r.texts().size(), 1);
  EXPECT_TRUE(r.texts().front().startsWith(QStringLiteral("3 de 40 entradas no se han podido cambiar:")))
      << r.texts().front().toStdString();
  for (uint32_t e : dia) {
    const bool retenida = std::find(retenidas.begin(), retenidas.end(), e) != retenidas.end();
    EXPECT_EQ(Campo("Jornel.dat", e, "ESTADO"), retenida ? "" : "C") << e;
  }
  EXPECT_EQ(r.texts().front().count(QStringLiteral("bloqueada")), 3);
}

// The insemination marks and types on several: the mark follows what the cursor's
// entry toggles to, for all; the others take the value given.
TEST(JornelLote, MarksAndTypesOnSeveral) {
  Diario d(QDate(2024, 3, 1), true);
  auto p = d.Abre();
  // Entries 1 (Protocolo set), 2, 5: the cursor ends on 5, which lacks the mark.
  Click(p.page, 0);
  Click(p.page, 1, Qt::ControlModifier);
  Click(p.page, 4, Qt::ControlModifier);
  ASSERT_EQ(p->Seleccion(), (Lista_{1, 2, 5}));
  Respuestas r;
  p->SetEnvio(1);
  for (uint32_t e : {1u, 2u, 5u}) EXPECT_EQ(Campo("Jornel.dat", e, "PROTOCOLO"), "S") << e;
  p->SetEnvio(1);
  for (uint32_t e : {1u, 2u, 5u}) EXPECT_EQ(Campo("Jornel.dat", e, "PROTOCOLO"), "") << e;
  p->SetTipoInsem("C");
  p->SetConfirmado("C");
  for (uint32_t e : {1u, 2u, 5u}) {
    EXPECT_EQ(Campo("Jornel.dat", e, "TIPOINSEM"), "C") << e;
    EXPECT_EQ(Campo("Jornel.dat", e, "CONFIRMADO"), "C") << e;
  }
  EXPECT_EQ(Campo("Jornel.dat", 3, "CONFIRMADO"), "");

  // Ctrl+click took the cursor's entry out: what is left selected is acted on, not
  // the entry under the cursor.
  Click(p.page, 1);
  Click(p.page, 2, Qt::ControlModifier);
  Click(p.page, 2, Qt::ControlModifier);
  ASSERT_EQ(Actual(p.page), 3u);
  ASSERT_EQ(p->Seleccion(), (Lista_{2}));
  p->SetSituacion("T");
  EXPECT_EQ(Campo("Jornel.dat", 2, "ESTADO"), "T");
  EXPECT_EQ(Campo("Jornel.dat", 3, "ESTADO"), "C");
  EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join('|').toStdString();
}

// "&Baja" of several asks once, naming how many go; entries whose state forbids it
// are left and said so in the question, not again afterwards.
TEST(JornelLote, BajaOfSeveralAsksOnce) {
  struct Case {
    const char* name;
    Lista_ rows;  // screen rows selected with Ctrl+click
    const char* answer;
    QStringList texts;
    Lista_ deleted;
  };
  const Case cases[] = {
      {"three pending", {1, 6, 7}, "&Si", {QString::fromUtf8("¿Borrar las 3 anotaciones seleccionadas?")}, {2, 7, 8}},
      {"one done among them", {0, 1, 6}, "&Si",
       {QString::fromUtf8("¿Borrar las 2 anotaciones seleccionadas?\n(Otra no se borra: su estado no lo permite.)")},
       {2, 7}},
      {"answered no", {1, 6, 7}, "&No", {QString::fromUtf8("¿Borrar las 3 anotaciones seleccionadas?")}, {}},
      {"none may go", {0, 2}, "&Si", {QStringLiteral("El estado de las citas seleccionadas no permite el borrado")}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Diario d(QDate(2024, 3, 1));
    auto p = d.Abre();
    Click(p.page, static_cast<int>(c.rows[0]));
    for (size_t i = 1; i < c.rows.size(); ++i) Click(p.page, static_cast<int>(c.rows[i]), Qt::ControlModifier);
    Respuestas r(QString::fromUtf8(c.answer));
    p->MnuBaja();
    EXPECT_EQ(r.texts(), c.texts);
    for (uint32_t e = 1; e <= kEntradas; ++e) {
      const bool esperado = std::find(c.deleted.begin(), c.deleted.end(), e) != c.deleted.end();
      EXPECT_EQ(Borrado("Jornel.dat", e), esperado) << e;
    }
    EXPECT_NE(Actual(p.page), 0u);
  }
}

// The live view: an entry another seat deletes or that the filter now hides leaves
// the selection, and the commands do not reach it.
TEST(JornelLote, EntriesThatLeaveTheViewLeaveTheSelection) {
  Diario d(QDate(2024, 3, 1));
  auto p = d.Abre();
  Click(p.page, 1);
  Click(p.page, 4, Qt::ShiftModifier);
  ASSERT_EQ(p->Seleccion(), (Lista_{2, 3, 4, 5}));
  {
    OtroPuesto otro;
    otro.Borra(kLunes4Evento);
    // Reused at once by another entry, which the user never selected.
    otro.Alta(QDate(2024, 3, 30), "0900", "AB", "01");
  }
  ASSERT_TRUE(p->oBrowse->OutsideChanged());
  p->oBrowse->Refresh();
  EXPECT_EQ(p->Seleccion(), (Lista_{2, 4, 5}));
  p->SetFiltro();  // another list: the selection goes
  EXPECT_EQ(p->Seleccion().size(), 1u);
}

}  // namespace
