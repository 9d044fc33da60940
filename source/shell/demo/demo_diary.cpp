/*
 * Generates the holiday table and the diary entries for a given day. A seeded generator, started
 * from the day's Julian day number, makes every random choice, so the same day always produces the
 * same diary. Holidays come from fixed dates plus Good Friday, which is derived from DEMOPASCUA.
 * Years chooses which years the diary window touches, and both the holiday table and the
 * working-day test use it. DEMOJORNEL walks the window day by day, skipping weekends and holidays,
 * and gives each entry a state and counts that depend on its distance from the day. It then adds a
 * holiday entry and three notes.
 */
#include <QSet>

#include <cstdint>

#include "data/file_dat.h"
#include "shell/demo/demo_content.h"

namespace {

QString U(const char* cText) { return QString::fromUtf8(cText); }

// A small fixed generator, so that a given day always gives the same diary.
class Azar {
 public:
  explicit Azar(uint32_t nSemilla) : n(nSemilla) {}
  // Returns 0 .. nHasta - 1, and nHasta must be positive because it is the divisor. Each call
  // consumes a step, so adding, removing or reordering a draw changes every later one and with it
  // the whole diary for that day.
  int operator()(int nHasta) {  // 0 .. nHasta - 1
    // Unsigned overflow wraps, keeping the state modulo 2^32.
    n = n * 1664525u + 1013904223u;
    // The lowest bits of this kind of generator repeat with short periods, so eight are dropped
    // before the modulo.
    return static_cast<int>((n >> 8) % static_cast<uint32_t>(nHasta));
  }

 private:
  uint32_t n;
};

struct Fiesta {
  QDate dFecha;
  QString cNombre;
  bool lFestivo;
};

// Christmas Eve is listed but not a holiday, so work may still be booked on it.
std::vector<Fiesta> FiestasDe(int nYear) {
  // Good Friday falls two days before Easter Sunday.
  const QDate dViernesSanto = DEMOPASCUA(nYear).addDays(-2);
  return {
      {QDate(nYear, 1, 1), U("Año Nuevo"), true},
      {QDate(nYear, 1, 6), U("Epifanía del Señor"), true},
      {dViernesSanto, U("Viernes Santo"), true},
      {QDate(nYear, 5, 1), U("Fiesta del Trabajo"), true},
      {QDate(nYear, 8, 15), U("Asunción de la Virgen"), true},
      {QDate(nYear, 10, 12), U("Fiesta Nacional de España"), true},
      {QDate(nYear, 11, 1), U("Todos los Santos"), true},
      {QDate(nYear, 12, 6), U("Día de la Constitución Española"), true},
      {QDate(nYear, 12, 8), U("Inmaculada Concepción"), true},
      {QDate(nYear, 12, 24), U("Nochebuena"), false},
      {QDate(nYear, 12, 25), U("Natividad del Señor"), true},
  };
}

// The window runs from -28 to +21 days inclusive, 50 calendar days in all.
constexpr int kDiasAntes = 28;
constexpr int kDiasDespues = 21;

// The years the diary spans around the day.
std::vector<int> Years(const QDate& dHoy) {
  std::vector<int> a;
  // The window is under two months, so it touches at most two years, and because these dates
  // ascend, checking the last element is enough to skip duplicates; a day in early January gives
  // the previous year and then the current one.
  for (const QDate d : {dHoy.addDays(-kDiasAntes), dHoy, dHoy.addDays(kDiasDespues)}) {
    if (a.empty() || a.back() != d.year()) a.push_back(d.year());
  }
  return a;
}

QSet<QDate> Festivos(const QDate& dHoy) {
  QSet<QDate> a;
  for (int nYear : Years(dHoy)) {
    for (const Fiesta& f : FiestasDe(nYear)) {
      if (f.lFestivo) a.insert(f.dFecha);
    }
  }
  return a;
}

// Indexed by azar(12), so these two arrays must keep twelve entries each, aligned by farm.
const char* const kGranjas[] = {"AB", "BG", "CR", "DM", "EP", "FL",
                                "GS", "HV", "JC", "LR", "MT", "NO"};
// The technician in charge of each farm, in the same order.
const char* const kControladores[] = {"01", "02", "03", "01", "02", "04",
                                      "05", "01", "03", "04", "03", "05"};

// Jobs at a farm, by weight: insemination and milk recording are most of the work.
const char* const kTrabajos[] = {"01", "01", "01", "02", "02", "02", "03",
                                 "04", "05", "06", "07", "08"};

// Used by index 0 to 2 in the three Anota calls, with lines joined by CR LF.
const char* const kNotas[] = {
    "Llevar dos termos de nitrógeno líquido.\r\n"
    "Confirmar con el ganadero la hora el día anterior.",
    "El ganadero pide que se avise antes de llegar: la nave nueva está a la salida del "
    "pueblo, camino de la ermita.",
    "Revisar las muestras pendientes del último control.\r\n"
    "Dejar copia del informe de calificación.",
};

struct Entrada {
  QDate dFecha;
  QString cHora, cEvento, cTrabajo, cControla, cEstado;
  QString cProtocolo, cEsponjas, cEnviado;
  int nNumero = 0;
  QString cTipoInsem, cConfirmado;
  QString cNota;
};

// Three draws in ten give four spaces, a blank time, after a single draw; otherwise a half-hour
// slot formatted HHMM, so a second draw of 5 gives 8*60 + 150 = 630 minutes, which is "1030".
QString Hora(Azar& azar) {
  if (azar(10) < 3) return QStringLiteral("    ");
  const int nMinutos = 8 * 60 + azar(16) * 30;  // 08:00 .. 15:30
  return QStringLiteral("%1%2")
      .arg(nMinutos / 60, 2, 10, QLatin1Char('0'))
      .arg(nMinutos % 60, 2, 10, QLatin1Char('0'));
}

// The state of an entry of dFecha: done, cancelled or moved in the past (by turns, so
// that every diary has some of each); today, done in the morning and pending later;
// pending in the future.
QString Estado(int* nPasadas, const QDate& dFecha, const QDate& dHoy, const QString& cHora) {
  if (dFecha > dHoy) return QStringLiteral(" ");
  if (dFecha == dHoy) {
    // Times compare as text, which fixed-width HHMM keeps chronological; blank times count as
    // morning, so today's untimed entries are marked done.
    return cHora.trimmed().isEmpty() || cHora < QLatin1String("1200") ? QStringLiteral("R")
                                                                      : QStringLiteral(" ");
  }
  // The counter runs across the whole diary, moved copies included, so the pattern of past states
  // does not restart each day.
  const int n = (*nPasadas)++;
  // Checked in order, so where cycles meet, cancellation wins: n = 40 is 4 mod 9 and 7 mod 11, and
  // gives "C".
  if (n % 9 == 4) return QStringLiteral("C");
  if (n % 11 == 7) return QStringLiteral("T");
  if (n % 17 == 12) return QStringLiteral(" ");  // done but not yet marked
  return QStringLiteral("R");
}

void Marcas(Azar& azar, Entrada& e, const QDate& dHoy) {
  // Positive for future dates and negative for past ones, so in the tests below every past entry
  // gets the "near" flags.
  const qint64 nDias = dHoy.daysTo(e.dFecha);
  const bool lHecha = e.cEstado == QLatin1String("R");
  if (e.cTrabajo == QLatin1String("01")) {
    // 60 to 400 in steps of 5; the azar(3) draw below is taken whether or not the entry is done.
    e.nNumero = 60 + azar(69) * 5;  // sheep to inseminate
    e.cProtocolo = nDias <= 10 ? QStringLiteral("S") : QString();
    e.cEsponjas = nDias <= 5 ? QStringLiteral("S") : QString();
    e.cEnviado = lHecha ? QStringLiteral("S") : QString();
    e.cTipoInsem = azar(3) == 0 ? QStringLiteral("C") : QString();
    e.cConfirmado = lHecha || nDias <= 7 ? QStringLiteral("C") : QString();
  } else if (e.cTrabajo == QLatin1String("02")) {
    // 150 to 900 in steps of 10; the next two branches give 50 to 245 and 100 to 390. Other jobs
    // and events keep 0.
    e.nNumero = 150 + azar(76) * 10;  // ewes recorded
  } else if (e.cTrabajo == QLatin1String("04") || e.cTrabajo == QLatin1String("05")) {
    e.nNumero = 50 + azar(40) * 5;
  } else if (e.cTrabajo == QLatin1String("03")) {
    e.nNumero = 100 + azar(30) * 10;
  }
}

// Order must match the JORNEL layout field for field; the last value is a blank string because the
// note travels in aNotas and the writer fills the NOTAS field from the stored keys.
std::vector<QVariant> Fila(const Entrada& e) {
  return {e.dFecha,     e.cHora,      e.cEvento,   e.cTrabajo,    e.cControla,
          e.cEstado,    e.cProtocolo, e.cEsponjas, e.cEnviado,    e.nNumero,
          e.cTipoInsem, e.cConfirmado, QString()};
}

}  // namespace

// Pure integer arithmetic: the month comes from dividing by 31 and the day from the remainder plus
// one, which puts the result in March or April.
QDate DEMOPASCUA(int nYear) {
  // The anonymous Gregorian algorithm.
  const int a = nYear % 19, b = nYear / 100, c = nYear % 100;
  const int d = b / 4, e = b % 4, f = (b + 8) / 25, g = (b - f + 1) / 3;
  const int h = (19 * a + b - d - g + 15) % 30;
  const int i = c / 4, k = c % 4;
  const int l = (32 + 2 * e + 2 * i - h - k) % 7;
  const int m = (a + 11 * h + 22 * l) / 451;
  const int nMes = (h + l - 7 * m + 114) / 31;
  const int nDia = (h + l - 7 * m + 114) % 31 + 1;
  return QDate(nYear, nMes, nDia);
}

TDemoTabla DEMOFIESTAS(const QDate& dHoy) {
  TDemoTabla t{"FIESTA", ESTRUCTURA("FIESTA"), {}, {}};
  for (int nYear : Years(dHoy)) {
    for (const Fiesta& f : FiestasDe(nYear)) {
      t.aFilas.push_back({f.dFecha, f.cNombre, f.lFestivo ? QStringLiteral("S") : QString()});
    }
  }
  return t;
}

TDemoTabla DEMOJORNEL(const QDate& dHoy) {
  Azar azar(static_cast<uint32_t>(dHoy.toJulianDay()));
  const QSet<QDate> aFestivos = Festivos(dHoy);
  // Monday to Friday, since dayOfWeek counts Monday as 1, and not a holiday; Christmas Eve still
  // counts as a working day.
  auto Laborable = [&](const QDate& d) { return d.dayOfWeek() <= 5 && !aFestivos.contains(d); };

  std::vector<Entrada> aEntradas;
  int nPasadas = 0;
  for (int nDia = -kDiasAntes; nDia <= kDiasDespues; ++nDia) {
    const QDate dFecha = dHoy.addDays(nDia);
    if (!Laborable(dFecha)) continue;
    // One to three entries, from two extra chances of 1 in 3 and 1 in 4. Both draws are taken even
    // for today, whose count is then forced to 3, so today's override does not shift the sequence.
    int nCuantas = 1 + (azar(3) == 0 ? 1 : 0) + (azar(4) == 0 ? 1 : 0);
    if (dFecha == dHoy) nCuantas = 3;
    for (int n = 0; n < nCuantas; ++n) {
      Entrada e;
      e.dFecha = dFecha;
      e.cHora = Hora(azar);
      if (azar(8) == 0) {
        // An event of the association rather than a visit to a farm.
        e.cEvento = QStringLiteral("%1").arg(1 + azar(3), 2, 10, QLatin1Char('0'));
        // The technician is drawn through kControladores, so "01" and "03" come up three times in
        // twelve and the others twice.
        e.cControla = QString::fromLatin1(kControladores[azar(12)]);
      } else {
        const int nGranja = azar(12);
        e.cEvento = QString::fromLatin1(kGranjas[nGranja]);
        e.cControla = QString::fromLatin1(kControladores[nGranja]);
        e.cTrabajo = QString::fromLatin1(kTrabajos[azar(12)]);
      }
      // State comes before Marcas, which reads cEstado.
      e.cEstado = Estado(&nPasadas, dFecha, dHoy, e.cHora);
      Marcas(azar, e, dHoy);
      aEntradas.push_back(e);

      if (e.cEstado == QLatin1String("T")) {
        // A moved visit reappears a few working days later.
        Entrada eNueva = e;
        // Two to five days later, then pushed to the next working day; the copy may fall beyond
        // the window's last day.
        QDate d = dFecha.addDays(2 + azar(4));
        while (!Laborable(d)) d = d.addDays(1);
        eNueva.dFecha = d;
        eNueva.cEstado = Estado(&nPasadas, d, dHoy, e.cHora);
        // A copy is never moved again: a second "T" becomes done.
        if (eNueva.cEstado == QLatin1String("T")) eNueva.cEstado = QStringLiteral("R");
        Marcas(azar, eNueva, dHoy);
        aEntradas.push_back(eNueva);
      }
    }
  }

  // A whole week of holidays for one technician, three weeks ahead.
  QDate dVacaciones = dHoy.addDays(14);
  while (dVacaciones.dayOfWeek() != 1) dVacaciones = dVacaciones.addDays(1);
  Entrada eVacaciones;
  eVacaciones.dFecha = dVacaciones;
  eVacaciones.cHora = QStringLiteral("    ");
  eVacaciones.cEvento = QStringLiteral("04");
  eVacaciones.cControla = QStringLiteral("03");
  eVacaciones.cEstado = QStringLiteral(" ");
  aEntradas.push_back(eVacaciones);

  // Notes on the first future insemination, the first visit of today and an old control.
  auto Anota = [&](auto bCumple, const char* cNota) {
    // Takes the first matching entry that has no note yet, in insertion order, which is by date
    // except that a moved copy follows its original. If nothing matches, no note is added, and a
    // note already given is never replaced.
    for (Entrada& e : aEntradas) {
      if (e.cNota.isEmpty() && bCumple(e)) {
        e.cNota = U(cNota);
        return;
      }
    }
  };
  Anota([&](const Entrada& e) { return e.dFecha > dHoy && e.cTrabajo == QLatin1String("01"); },
        kNotas[0]);
  Anota([&](const Entrada& e) { return e.dFecha >= dHoy && !e.cTrabajo.isEmpty(); }, kNotas[1]);
  Anota([&](const Entrada& e) { return e.dFecha < dHoy && e.cTrabajo == QLatin1String("02"); },
        kNotas[2]);

  // aNotas stays parallel to aFilas, one note, possibly empty, per row.
  TDemoTabla t{"JORNEL", ESTRUCTURA("JORNEL"), {}, {}};
  for (const Entrada& e : aEntradas) {
    t.aFilas.push_back(Fila(e));
    t.aNotas.push_back(e.cNota);
  }
  return t;
}
