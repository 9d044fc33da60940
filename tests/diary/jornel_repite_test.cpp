// The days of a repetition: every N days, weeks or months (same day, same weekday of
// the month), until a day or a number of times, Sundays and non-working holidays moved
// to the next working day or left out.
#include "diary/jornel_repite.h"

#include <gtest/gtest.h>

#include <set>

namespace {

QDate D(int d, int m, int y = 2024) { return QDate(y, m, d); }

struct Caso {
  const char* nombre;
  TRepeticion r;
  std::vector<QDate> fechas;
  std::vector<QDate> previstas;  // empty: the same as fechas
};

TEST(JornelRepite, TableOfCases) {
  using U = TRepiteUnidad;
  using F = TRepiteFestivo;
  const Caso casos[] = {
      {"every 4 weeks x 6", {D(5, 3), 4, U::kSemanas, {}, 6, F::kSiguiente},
       {D(2, 4), D(30, 4), D(28, 5), D(25, 6), D(23, 7), D(20, 8)}},
      {"monthly on the 31st through February", {D(31, 1), 1, U::kMeses, {}, 4, F::kSiguiente},
       {D(29, 2), D(1, 4), D(30, 4), D(31, 5)},
       // 31/03/24 is a Sunday: moved to Monday 1 April.
       {D(29, 2), D(31, 3), D(30, 4), D(31, 5)}},
      {"monthly on the 31st skipping the Sunday", {D(31, 1), 1, U::kMeses, {}, 4, F::kSalta},
       {D(29, 2), D(30, 4), D(31, 5)}},
      {"the second Tuesday", {D(12, 3), 1, U::kMesesDiaSemana, {}, 4, F::kSiguiente},
       {D(9, 4), D(14, 5), D(11, 6), D(9, 7)}},
      {"the last Friday (a fifth one)", {D(29, 3), 1, U::kMesesDiaSemana, {}, 3, F::kSiguiente},
       {D(26, 4), D(31, 5), D(28, 6)}},
      {"a holiday moved", {D(1, 3), 1, U::kSemanas, {}, 2, F::kSiguiente}, {D(9, 3), D(15, 3)},
       {D(8, 3), D(15, 3)}},
      {"a holiday skipped", {D(1, 3), 1, U::kSemanas, {}, 2, F::kSalta}, {D(15, 3)}},
      {"a holiday, then Sunday: to Monday", {D(15, 3), 1, U::kDias, {}, 1, F::kSiguiente}, {D(18, 3)},
       {D(16, 3)}},
      {"until a day that is no repetition day", {D(4, 3), 10, U::kDias, D(30, 3), 0, F::kSiguiente},
       {D(14, 3), D(25, 3)}, {D(14, 3), D(24, 3)}},
      {"until the very day of one", {D(4, 3), 1, U::kSemanas, D(18, 3), 0, F::kSiguiente}, {D(11, 3), D(18, 3)}},
      {"every 2 months", {D(15, 11, 2024), 2, U::kMeses, {}, 2, F::kSiguiente},
       {D(15, 1, 2025), D(15, 3, 2025)}},
      {"nothing: an end before the first", {D(4, 3), 1, U::kSemanas, D(10, 3), 0, F::kSiguiente}, {}},
      {"nothing: zero times", {D(4, 3), 1, U::kSemanas, {}, 0, F::kSiguiente}, {}},
      {"nothing: every 0", {D(4, 3), 0, U::kSemanas, {}, 3, F::kSiguiente}, {}},
  };
  // Non-working holidays: Friday 08/03, Saturday 16/03 and Sunday 17/03.
  const std::set<QDate> festivos{D(8, 3), D(16, 3), D(17, 3)};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const auto a = REPITEFECHAS(c.r, [&](const QDate& d) { return festivos.count(d) > 0; });
    std::vector<QDate> fechas, previstas;
    for (const TRepiteFecha& f : a) {
      fechas.push_back(f.dFecha);
      previstas.push_back(f.dPrevista);
    }
    EXPECT_EQ(fechas, c.fechas);
    EXPECT_EQ(previstas, c.previstas.empty() ? c.fechas : c.previstas);
  }
}

TEST(JornelRepite, ABoundedNumberOfRepetitions) {
  TRepeticion r{D(1, 1), 1, TRepiteUnidad::kDias, D(1, 1, 2030), 0, TRepiteFestivo::kSiguiente};
  EXPECT_EQ(REPITEFECHAS(r, {}).size(), static_cast<size_t>(kMaxRepeticiones));
  // Every day a holiday: moving gives up instead of looking for ever.
  r.dHasta = {};
  r.nVeces = 2;
  const auto a = REPITEFECHAS(r, [](const QDate&) { return true; });
  EXPECT_EQ(a.size(), 2u);
}

TEST(JornelRepite, WeekdayOfTheMonthInWords) {
  EXPECT_EQ(REPITEDIASEMANA(D(12, 3)), "el segundo martes");
  EXPECT_EQ(REPITEDIASEMANA(D(1, 3)), "el primer viernes");
  EXPECT_EQ(REPITEDIASEMANA(D(29, 3)), QString::fromUtf8("el último viernes"));
}

}  // namespace
