// The week the planning board shows, read from the fixture's diary: rows, columns,
// cells in time order, holidays, the day view's conflict marks, the row without a
// technician, codes the catalogue lacks, and the done-work filter.
#include "diary/plan_semana.h"

#include <gtest/gtest.h>

#include "diary/jornel_text.h"
#include "diary_fixture.h"

namespace {

using namespace dtest;

std::vector<uint32_t> Recnos(const std::vector<TPlanCita>& a) {
  std::vector<uint32_t> v;
  for (const TPlanCita& c : a) v.push_back(c.nRecno);
  return v;
}

struct Semana {
  TPlanTablas t;
  TPlanSemana s;
  Semana(const QDate& dia, bool filtro) {
    EXPECT_TRUE(t.Abre()) << t.cError.toStdString();
    s = t.Lee(dia, filtro);
  }
  std::vector<uint32_t> Celda(const char* tecnico, const QDate& dia) const {
    const int f = s.Fila(QString::fromLatin1(tecnico));
    EXPECT_GE(f, 0) << "no row for '" << tecnico << "'";
    return Recnos(s.Celda(f, s.Dia(dia)));
  }
};

const QDate kLun(2024, 3, 4), kMar(2024, 3, 5), kMie(2024, 3, 6), kJue(2024, 3, 7), kVie(2024, 3, 8),
    kDom(2024, 3, 10);

TEST(PlanSemana, TheFixtureWeekCellByCell) {
  Diario d(QDate(2024, 3, 6));
  OtroPuesto otro;
  const uint32_t sinTecnico = otro.Alta(kMar, "1000", "BG", "  ");
  const uint32_t doble1 = otro.Alta(kMar, "0900", "AB", "01");
  const uint32_t doble2 = otro.Alta(kMar, "0900", "CR", "01", " ", 0, "03");
  const uint32_t tarde = otro.Alta(kMar, "1600", "CR", "01");
  const uint32_t primera = otro.Alta(kMar, "0800", "BG", "01");
  const uint32_t desconocido = otro.Alta(kMie, "1000", "BG", "ZZ");
  const uint32_t otraSemana = otro.Alta(QDate(2024, 3, 11), "0800", "BG", "01");

  Semana w(kMie, true);
  const TPlanSemana& s = w.s;
  EXPECT_EQ(s.dLunes, kLun);
  // Monday to Saturday: nothing falls on Sunday.
  ASSERT_EQ(s.aDias.size(), 6u);
  EXPECT_EQ(s.aDias.front().dFecha, kLun);
  EXPECT_EQ(s.aDias.back().dFecha, QDate(2024, 3, 9));
  // Friday 8 is a non-working holiday, named without its blanks.
  EXPECT_TRUE(s.aDias[4].lFestivo);
  EXPECT_EQ(s.aDias[4].cFiesta, "Fiesta local");
  EXPECT_FALSE(s.aDias[1].lFestivo);

  // The catalogue's technicians, then the code it lacks, then the entries without one.
  ASSERT_EQ(s.aFilas.size(), 4u);
  EXPECT_EQ(s.aFilas[0].cTecnico, "01");
  EXPECT_EQ(s.aFilas[0].cNombre, QString::fromUtf8("Luis Pérez Sanz"));
  EXPECT_EQ(s.aFilas[1].cTecnico, "02");
  EXPECT_EQ(s.aFilas[2].cTecnico, "ZZ");
  EXPECT_EQ(s.aFilas[2].cNombre, "");
  EXPECT_EQ(s.aFilas[3].cTecnico, "");
  EXPECT_EQ(s.aFilas[3].cNombre, QString::fromUtf8("Sin técnico"));

  // Cells in time order; the cancelled 08:30 of Monday and the done 11:00 of Thursday
  // are hidden by the filter, the moved entry stays as in the day view.
  EXPECT_EQ(w.Celda("01", kLun), std::vector<uint32_t>{});
  EXPECT_EQ(w.Celda("02", kLun), std::vector<uint32_t>{kLunes4Traspasada});
  EXPECT_EQ(w.Celda("01", kMar), (std::vector<uint32_t>{primera, doble1, doble2, tarde}));
  EXPECT_EQ(w.Celda("01", kJue), std::vector<uint32_t>{kJueves7});
  EXPECT_EQ(w.Celda("01", kVie), std::vector<uint32_t>{kFestivo8});
  EXPECT_EQ(w.Celda("ZZ", kMie), std::vector<uint32_t>{desconocido});
  EXPECT_EQ(w.Celda("", kMar), std::vector<uint32_t>{sinTecnico});
  EXPECT_EQ(s.nCitas, 9);

  // The text of an entry: time, farm code and name, job name.
  const TPlanCita& jueves = s.Celda(0, s.Dia(kJue)).front();
  EXPECT_EQ(jueves.cTexto, QString::fromUtf8("09:00 AB Hermanos Alonso Benito S.C., Inseminación"));
  EXPECT_EQ(jueves.cConflicto, "");
  // The day view's rules: a double booking, a holiday.
  const auto& martes = s.Celda(0, s.Dia(kMar));
  EXPECT_EQ(martes[0].cConflicto, "");
  EXPECT_TRUE(martes[1].cConflicto.contains(QString::fromUtf8("El técnico Luis Pérez Sanz tiene otra cita pendiente el 05/03/24 a las 09:00: CR")))
      << martes[1].cConflicto.toStdString();
  EXPECT_TRUE(martes[2].cConflicto.contains("09:00: AB")) << martes[2].cConflicto.toStdString();
  EXPECT_EQ(martes[3].cConflicto, "");
  EXPECT_EQ(s.Celda(0, s.Dia(kVie)).front().cConflicto, QString::fromUtf8("Día festivo: Fiesta local"));

  // Only the week was read.
  for (const auto& [recno, bytes] : s.aLeidos) {
    EXPECT_NE(recno, otraSemana);
    EXPECT_NE(recno, kViernes1);
  }
}

TEST(PlanSemana, WithoutTheFilterDoneAndCancelledEntriesShow) {
  Diario d(QDate(2024, 3, 6));
  Semana w(kMie, false);
  EXPECT_EQ(w.Celda("01", kLun), std::vector<uint32_t>{kLunes4Evento});
  EXPECT_EQ(w.Celda("01", kJue), (std::vector<uint32_t>{kJueves7, kJueves7SinGranja}));
  EXPECT_EQ(w.s.Celda(0, w.s.Dia(kJue)).back().cEstado, 'R');
  // A done entry needs no second look, on a holiday or not.
  EXPECT_EQ(w.s.Celda(0, w.s.Dia(kJue)).back().cConflicto, "");
}

TEST(PlanSemana, SundayShowsOnlyWhenAnEntryFallsOnIt) {
  Diario d(QDate(2024, 3, 6));
  // Week of the 11th: Sunday 17 holds an entry of an unknown farm code.
  Semana conDomingo(QDate(2024, 3, 13), true);
  ASSERT_EQ(conDomingo.s.aDias.size(), 7u);
  EXPECT_EQ(conDomingo.s.aDias.back().dFecha, QDate(2024, 3, 17));
  EXPECT_EQ(conDomingo.Celda("01", QDate(2024, 3, 17)), std::vector<uint32_t>{kDomingo17});
  // A done entry on Sunday does not bring the column while the filter hides it.
  OtroPuesto otro;
  otro.Alta(kDom, "1000", "AB", "02", "R");
  EXPECT_EQ(Semana(kMie, true).s.aDias.size(), 6u);
  EXPECT_EQ(Semana(kMie, false).s.aDias.size(), 7u);
}

TEST(PlanSemana, AnotherSeatsChangesMakeTheWeekStale) {
  Diario d(QDate(2024, 3, 6));
  TPlanTablas t;
  ASSERT_TRUE(t.Abre());
  TPlanSemana s = t.Lee(kMie, true);
  EXPECT_FALSE(t.Caducado(s));
  OtroPuesto otro;
  // A state: no index counter moves, the record's bytes do.
  otro.Cambia(kJueves7, "ESTADO", "R");
  EXPECT_TRUE(t.Caducado(s));
  s = t.Lee(kMie, true);
  EXPECT_FALSE(t.Caducado(s));
  // An entry added in another week moves the counters all the same.
  otro.Alta(QDate(2024, 4, 1), "1000", "AB", "02");
  EXPECT_TRUE(t.Caducado(s));
}

TEST(PlanSemana, TitleAndDayHeadings) {
  Diario d(QDate(2024, 3, 6));
  Semana w(kMie, true);
  EXPECT_EQ(PLANTITULO(w.s), QString::fromUtf8("Semana del lunes 04/03/24 al sábado 09/03/24"));
  EXPECT_EQ(PLANDIA(kLun), "Lun 04/03");
}

}  // namespace
