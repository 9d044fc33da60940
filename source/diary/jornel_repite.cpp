#include "diary/jornel_repite.h"

#include "lib/date_input.h"

namespace {

// Which of its weekdays in the month the day is: 1 to 4, or 5 for a fifth one, which
// only some months have: it stands for the last.
int Ordinal(const QDate& d) { return (d.day() - 1) / 7 + 1; }

QDate DiaSemanaDelMes(int nAnio, int nMes, int nDiaSemana, int nOrdinal) {
  const QDate dPrimero(nAnio, nMes, 1);
  if (nOrdinal >= 5) {
    const QDate dUltimo(nAnio, nMes, dPrimero.daysInMonth());
    return dUltimo.addDays(-((dUltimo.dayOfWeek() - nDiaSemana + 7) % 7));
  }
  const QDate dPrimera = dPrimero.addDays((nDiaSemana - dPrimero.dayOfWeek() + 7) % 7);
  return dPrimera.addDays(7 * (nOrdinal - 1));
}

QDate Prevista(const TRepeticion& r, int k) {
  const QDate& d = r.dInicio;
  switch (r.nUnidad) {
    case TRepiteUnidad::kDias:
      return d.addDays(static_cast<qint64>(k) * r.nCada);
    case TRepiteUnidad::kSemanas:
      return d.addDays(static_cast<qint64>(k) * r.nCada * 7);
    case TRepiteUnidad::kMeses:
      // From the first day each time: the 31st stays the 31st after a short month.
      return d.addMonths(k * r.nCada);
    case TRepiteUnidad::kMesesDiaSemana: {
      const QDate m = QDate(d.year(), d.month(), 1).addMonths(k * r.nCada);
      return DiaSemanaDelMes(m.year(), m.month(), d.dayOfWeek(), Ordinal(d));
    }
  }
  return {};
}

}  // namespace

std::vector<TRepiteFecha> REPITEFECHAS(const TRepeticion& r, const std::function<bool(const QDate&)>& bFestivo) {
  std::vector<TRepiteFecha> a;
  if (!r.dInicio.isValid() || r.nCada < 1 || (!r.dHasta.isValid() && r.nVeces < 1)) return a;
  auto bNoLaborable = [&](const QDate& d) { return d.dayOfWeek() == 7 || (bFestivo && bFestivo(d)); };
  for (int k = 1; k <= kMaxRepeticiones; ++k) {
    if (!r.dHasta.isValid() && k > r.nVeces) break;
    const QDate dPrevista = Prevista(r, k);
    if (!dPrevista.isValid() || (r.dHasta.isValid() && dPrevista > r.dHasta)) break;
    QDate d = dPrevista;
    if (bNoLaborable(d)) {
      if (r.nFestivo == TRepiteFestivo::kSalta) continue;
      // A year of holidays in a row would be a broken table: stop looking then.
      for (int n = 0; n < 366 && bNoLaborable(d); ++n) d = d.addDays(1);
    }
    a.push_back({dPrevista, d});
    if (static_cast<int>(a.size()) >= kMaxRepeticiones) break;
  }
  return a;
}

QString REPITEDIASEMANA(const QDate& d) {
  static const char* const aOrdinales[] = {"primer", "segundo", "tercer", "cuarto", "último"};
  return QStringLiteral("el %1 %2").arg(QString::fromUtf8(aOrdinales[Ordinal(d) - 1]), DIA(d).toLower());
}
