// Repeated visits: the days on which an entry repeats (every N days, weeks or months,
// the same day of the month or the same weekday of the month, until a day or a number
// of times), with a non-working holiday or a Sunday moved to the next working day or
// skipped.
#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <vector>

enum class TRepiteUnidad {
  kDias,
  kSemanas,
  kMeses,          // the same day of the month (the 31st is the month's last day)
  kMesesDiaSemana  // the same weekday of the month: "el segundo martes"
};

enum class TRepiteFestivo {
  kSiguiente,  // to the next working day (neither Sunday nor a non-working holiday)
  kSalta       // that time is left out
};

struct TRepeticion {
  QDate dInicio;  // the entry's own day: the first repetition comes one step later
  int nCada = 1;
  TRepiteUnidad nUnidad = TRepiteUnidad::kSemanas;
  QDate dHasta;    // valid: repetitions up to this day (on or before it)
  int nVeces = 0;  // otherwise: this many repetitions
  TRepiteFestivo nFestivo = TRepiteFestivo::kSiguiente;
};

struct TRepiteFecha {
  QDate dPrevista;  // the day the rule gives
  QDate dFecha;     // the day the entry gets (moved off a Sunday or a holiday)
};

// The most repetitions one command writes.
inline constexpr int kMaxRepeticiones = 366;

// The days of the repetitions, in order; bFestivo tells a non-working holiday. The
// count (nVeces) and the end day are the rule's: a time left out on a holiday still
// counts. At most kMaxRepeticiones.
std::vector<TRepiteFecha> REPITEFECHAS(const TRepeticion& oRepeticion,
                                       const std::function<bool(const QDate&)>& bFestivo);

// "el segundo martes", "el último viernes": the weekday of the month of the day.
QString REPITEDIASEMANA(const QDate& dFecha);
