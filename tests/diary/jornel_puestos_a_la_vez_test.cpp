// Two seats writing one diary at the same time, each booking entries of its own
// technician and marking done the other's as they appear. windows-test.sh runs the
// same seat once as a Linux process and once as a Windows one (under Wine) on one
// folder; here both are processes of this system.
#include <gtest/gtest.h>

#include <QDate>
#include <QThread>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>

#include "dataset/dataset.h"
#include "diary_fixture.h"
#include "engine/value.h"
#include "seat.h"

using dtest::Diario;
using dtest::OtroPuesto;

namespace {

// The first day of the seats' entries: far from every fixture's and demo's dates.
const QDate kPrimerDia(2031, 1, 6);

struct Vistas {
  std::set<int> propias_hechas;  // own entries the other seat marked done
  std::set<int> ajenas;          // the other seat's entries, by number
  std::vector<uint32_t> ajenas_pendientes;
};

Vistas Mira(OtroPuesto& o, const std::string& propio, const std::string& ajeno) {
  Vistas v;
  xb::Dataset& ds = *o.ds;
  ds.Refresh();
  const int32_t desde = xb::JdnFromYmd(kPrimerDia.year(), kPrimerDia.month(), kPrimerDia.day());
  for (ds.GoTop(); !ds.Eof(); ds.Skip(1)) {
    if (ds.Deleted() || ds.FieldGet("FECHA").jdn < desde) continue;
    const std::string tecnico = ds.FieldGet("CONTROLA").str;
    const int numero = static_cast<int>(ds.FieldGet("NUMERO").num);
    const bool hecha = ds.FieldGet("ESTADO").str == "R";
    if (tecnico == propio && hecha) v.propias_hechas.insert(numero);
    if (tecnico == ajeno) {
      v.ajenas.insert(numero);
      if (!hecha) v.ajenas_pendientes.push_back(ds.RecNo());
    }
  }
  return v;
}

}  // namespace

// puesto_a_la_vez FOLDER OWN OTHER N: books N entries of technician OWN (one a day from
// kPrimerDia, "Número" 1..N), marks done every entry of technician OTHER it finds, and
// ends when it has seen the other's N entries and the other has marked its own N done
// (exit 0), or after two minutes (exit 3).
JTEST_SEAT(puesto_a_la_vez) {
  if (args.size() != 4) return 2;
  std::filesystem::current_path(args[0]);
  const std::string propio = args[1];
  const std::string ajeno = args[2];
  const int n = std::stoi(args[3]);
  OtroPuesto o;
  if (::testing::Test::HasFailure()) return 4;
  const auto fin = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  int altas = 0;
  while (std::chrono::steady_clock::now() < fin) {
    if (altas < n) {
      ++altas;
      o.Alta(kPrimerDia.addDays(altas - 1), "0900", "AA", propio.c_str(), " ", altas);
    }
    const Vistas v = Mira(o, propio, ajeno);
    for (uint32_t recno : v.ajenas_pendientes) o.Cambia(recno, "ESTADO", "R");
    if (::testing::Test::HasFailure()) return 4;
    if (altas == n && static_cast<int>(v.ajenas.size()) == n &&
        static_cast<int>(v.propias_hechas.size()) == n && v.ajenas_pendientes.empty()) {
      return 0;
    }
    QThread::msleep(20);
  }
  return 3;
}

TEST(JornelPuestosALaVez, EachSeatSeesAndChangesTheOthersEntries) {
  Diario d;
  const pid_t a = jtest::StartSeat("puesto_a_la_vez", {d.path(), "91", "92", "25"});
  const pid_t b = jtest::StartSeat("puesto_a_la_vez", {d.path(), "92", "91", "25"});
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  EXPECT_EQ(jtest::WaitSeat(a), 0);
  EXPECT_EQ(jtest::WaitSeat(b), 0);
  OtroPuesto o;
  const Vistas v = Mira(o, "91", "92");
  EXPECT_EQ(v.propias_hechas.size(), 25u);
  EXPECT_EQ(v.ajenas.size(), 25u);
  EXPECT_TRUE(v.ajenas_pendientes.empty());
}
