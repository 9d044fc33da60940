/*
 * Builds an iCalendar file from diary entries and writes it to disk. EXPORTAICAL collects a
 * technician's pending entries by having ICALCITA read the tables' current record at each
 * callback. ICALENDARIO then writes the calendar header, a VTIMEZONE covering the years of the
 * valid dates, and one VEVENT per valid entry. Every content line passes through Propiedad into
 * ICALLINEA, which folds it and ends it in CR LF; free text is first escaped by ICALESCAPA. The
 * file goes through QSaveFile, so an earlier file stays in place unless the whole write commits.
 */
#include "reports/jornel_ical.h"

#include <QSaveFile>

#include "data/code_text.h"
#include "diary/jornel_text.h"
#include "lib/app_data.h"

namespace {

// The limit excludes the CR LF; a continuation's leading blank counts against it.
constexpr int kMaxOctetos = 75;

QString Fecha(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }

QString FechaHora(const QDateTime& d) { return d.toString(QStringLiteral("yyyyMMdd'T'HHmmss")); }

// Whole minutes only, seconds dropped: 3600 gives "+0100", -12600 gives n = 210 and "-0330", 0
// gives "+0000".
QString Desfase(int nSegundos) {
  const QChar cSigno = nSegundos < 0 ? QLatin1Char('-') : QLatin1Char('+');
  const int n = std::abs(nSegundos) / 60;
  return cSigno + QStringLiteral("%1%2").arg(n / 60, 2, 10, QLatin1Char('0')).arg(n % 60, 2, 10, QLatin1Char('0'));
}

// "0930" as a time; invalid for a blank or unreadable one.
QTime Hora(const QString& cHora) {
  const QString c = cHora.trimmed();
  // "2500" passes both toInt calls but QTime(25, 0) is invalid; "9:30" fails on "9:". Either way
  // the entry becomes a whole-day event.
  if (c.size() != 4) return {};
  bool lH = false, lM = false;
  const int h = c.left(2).toInt(&lH), m = c.mid(2).toInt(&lM);
  return lH && lM ? QTime(h, m) : QTime();
}

// Values are written as given; only Texto escapes, so dates, offsets and identifiers must not
// contain characters that need it.
void Propiedad(QByteArray* o, const QString& cNombre, const QString& cValor) {
  *o += ICALLINEA(cNombre + QLatin1Char(':') + cValor);
}

// A blank value leaves the property out rather than writing it empty.
void Texto(QByteArray* o, const char* cNombre, const QString& cValor) {
  if (!cValor.trimmed().isEmpty()) Propiedad(o, QString::fromLatin1(cNombre), ICALESCAPA(cValor));
}

// The zone's offsets over the years of the events: the change in force when the first
// year begins and every change until the last one ends. A zone without changes gets
// its one offset.
QByteArray ZonaHoraria(const QTimeZone& z, int nDesde, int nHasta) {
  QByteArray o;
  Propiedad(&o, QStringLiteral("BEGIN"), QStringLiteral("VTIMEZONE"));
  Propiedad(&o, QStringLiteral("TZID"), QString::fromUtf8(z.id()));
  // Events in two consecutive years span from the first one's 1 January to the 1 January after the
  // second, in UTC.
  const QDateTime dInicio(QDate(nDesde, 1, 1), QTime(0, 0), Qt::UTC);
  const QDateTime dFin(QDate(nHasta + 1, 1, 1), QTime(0, 0), Qt::UTC);
  QTimeZone::OffsetDataList aCambios;
  if (z.hasTransitions()) {
    // The change already in force at the start, so the earliest events fall under a described
    // observance; invalid when the zone has no earlier change.
    const QTimeZone::OffsetData oAntes = z.previousTransition(dInicio);
    if (oAntes.atUtc.isValid()) aCambios << oAntes;
    aCambios << z.transitions(dInicio, dFin);
  }
  // A fixed-offset zone, or one with no data, gets a single STANDARD block from 1970 whose from
  // and to offsets are the same.
  if (aCambios.isEmpty()) {
    const int n = z.offsetFromUtc(dInicio);
    Propiedad(&o, QStringLiteral("BEGIN"), QStringLiteral("STANDARD"));
    Propiedad(&o, QStringLiteral("DTSTART"), QStringLiteral("19700101T000000"));
    Propiedad(&o, QStringLiteral("TZOFFSETFROM"), Desfase(n));
    Propiedad(&o, QStringLiteral("TZOFFSETTO"), Desfase(n));
    const QString cNombre = z.abbreviation(dInicio);
    if (!cNombre.isEmpty()) Propiedad(&o, QStringLiteral("TZNAME"), ICALESCAPA(cNombre));
    Propiedad(&o, QStringLiteral("END"), QStringLiteral("STANDARD"));
  }
  for (const QTimeZone::OffsetData& c : aCambios) {
    // The change's moment as the clocks read it just before it.
    const QTimeZone::OffsetData oPrevia = z.previousTransition(c.atUtc);
    const int nDe = oPrevia.atUtc.isValid() ? oPrevia.offsetFromUtc : c.offsetFromUtc;
    // Any daylight saving part makes it DAYLIGHT.
    const QString cTipo = c.daylightTimeOffset != 0 ? QStringLiteral("DAYLIGHT") : QStringLiteral("STANDARD");
    Propiedad(&o, QStringLiteral("BEGIN"), cTipo);
    // A change at 01:00 UTC, coming from +0100, is written as 02:00 local.
    Propiedad(&o, QStringLiteral("DTSTART"), FechaHora(c.atUtc.toUTC().addSecs(nDe)));
    Propiedad(&o, QStringLiteral("TZOFFSETFROM"), Desfase(nDe));
    Propiedad(&o, QStringLiteral("TZOFFSETTO"), Desfase(c.offsetFromUtc));
    if (!c.abbreviation.isEmpty()) Propiedad(&o, QStringLiteral("TZNAME"), ICALESCAPA(c.abbreviation));
    Propiedad(&o, QStringLiteral("END"), cTipo);
  }
  Propiedad(&o, QStringLiteral("END"), QStringLiteral("VTIMEZONE"));
  return o;
}

}  // namespace

QString ICALESCAPA(const QString& cTexto) {
  QString o;
  o.reserve(cTexto.size());
  for (qsizetype i = 0; i < cTexto.size(); ++i) {
    const QChar c = cTexto[i];
    if (c == QLatin1Char('\\') || c == QLatin1Char(';') || c == QLatin1Char(',')) {
      o += QLatin1Char('\\');
      o += c;
    } else if (c == QLatin1Char('\r')) {
      o += QStringLiteral("\\n");
      if (i + 1 < cTexto.size() && cTexto[i + 1] == QLatin1Char('\n')) ++i;
    } else if (c == QLatin1Char('\n')) {
      o += QStringLiteral("\\n");
    } else if (c.unicode() < 0x20 && c != QLatin1Char('\t')) {
      // Other control characters are not allowed in a TEXT value.
      o += QLatin1Char(' ');
    } else {
      o += c;
    }
  }
  return o;
}

QByteArray ICALLINEA(const QString& cLinea) {
  const QByteArray u = cLinea.toUtf8();
  QByteArray o;
  qsizetype nDesde = 0;
  int nMax = kMaxOctetos;  // continuation lines give one octet to their leading blank
  // The first segment may hold 75 octets, each later one 74 after its leading blank.
  while (u.size() - nDesde > nMax) {
    qsizetype nCorte = nDesde + nMax;
    // Never inside a character: back to the first octet of the one being cut.
    while (nCorte > nDesde && (static_cast<unsigned char>(u[nCorte]) & 0xC0) == 0x80) --nCorte;
    o += u.mid(nDesde, nCorte - nDesde);
    o += "\r\n ";
    nDesde = nCorte;
    nMax = kMaxOctetos - 1;
  }
  o += u.mid(nDesde);
  o += "\r\n";
  return o;
}

QByteArray ICALENDARIO(const std::vector<TICalCita>& aCitas, const QTimeZone& oZona,
                       const QDateTime& dSello, const QString& cNombre) {
  QByteArray o;
  Propiedad(&o, QStringLiteral("BEGIN"), QStringLiteral("VCALENDAR"));
  Propiedad(&o, QStringLiteral("VERSION"), QStringLiteral("2.0"));
  Propiedad(&o, QStringLiteral("PRODID"), QStringLiteral("-//Jornel//Jornel ") + AppData().cVersion +
                                              QStringLiteral("//ES"));
  Propiedad(&o, QStringLiteral("CALSCALE"), QStringLiteral("GREGORIAN"));
  Propiedad(&o, QStringLiteral("METHOD"), QStringLiteral("PUBLISH"));
  Texto(&o, "X-WR-CALNAME", cNombre);
  const QString cZona = QString::fromUtf8(oZona.id());
  Propiedad(&o, QStringLiteral("X-WR-TIMEZONE"), cZona);
  // nDesde stays 0 when no date is valid, and then no VTIMEZONE is written; invalid dates are
  // skipped here and below alike.
  int nDesde = 0, nHasta = 0;
  for (const TICalCita& c : aCitas) {
    if (!c.dFecha.isValid()) continue;
    nDesde = nDesde == 0 ? c.dFecha.year() : qMin(nDesde, c.dFecha.year());
    nHasta = qMax(nHasta, c.dFecha.year());
  }
  if (nDesde != 0) o += ZonaHoraria(oZona, nDesde, nHasta);
  // A single DTSTAMP, in UTC with "Z", is shared by every event.
  const QString cSello = FechaHora(dSello.toUTC()) + QLatin1Char('Z');
  for (const TICalCita& c : aCitas) {
    if (!c.dFecha.isValid()) continue;
    Propiedad(&o, QStringLiteral("BEGIN"), QStringLiteral("VEVENT"));
    Propiedad(&o, QStringLiteral("UID"), QStringLiteral("entrada-%1@jornel").arg(c.nRecno));
    Propiedad(&o, QStringLiteral("DTSTAMP"), cSello);
    const QTime tHora = Hora(c.cHora);
    if (tHora.isValid()) {
      // The TZID names the zone described above; without a readable time the event covers the day,
      // and DTEND is the next day because it is exclusive.
      Propiedad(&o, QStringLiteral("DTSTART;TZID=") + cZona, FechaHora(QDateTime(c.dFecha, tHora)));
      Propiedad(&o, QStringLiteral("DURATION"), QStringLiteral("PT1H"));
    } else {
      Propiedad(&o, QStringLiteral("DTSTART;VALUE=DATE"), Fecha(c.dFecha));
      Propiedad(&o, QStringLiteral("DTEND;VALUE=DATE"), Fecha(c.dFecha.addDays(1)));
    }
    Texto(&o, "SUMMARY", c.cResumen);
    Texto(&o, "LOCATION", c.cLugar);
    Texto(&o, "CONTACT", c.cContacto);
    Texto(&o, "DESCRIPTION", c.cNota);
    Propiedad(&o, QStringLiteral("END"), QStringLiteral("VEVENT"));
  }
  Propiedad(&o, QStringLiteral("END"), QStringLiteral("VCALENDAR"));
  return o;
}

TICalCita ICALCITA(TInfTablas& t) {
  TICalCita c;
  // The record number becomes the UID, so it must come from the same record the fields below are
  // read from.
  c.nRecno = t.oDbfJornel.RecNo();
  c.dFecha = JDNTODATE(t.Fecha());
  c.cHora = QString::fromStdString(t.Campo("HORA"));
  const TInfTablas::TFicha f = t.Ficha();
  const QString cTrabajo = TRABAJOTXT(QString::fromStdString(t.Campo("TRABAJO")), &t.oDbfTrabajo);
  QStringList aResumen;
  if (!cTrabajo.isEmpty()) aResumen << cTrabajo;
  // The farm's name is preferred; its code is used only when the name is blank, and the parts are
  // joined with " - ".
  if (!f.cNombre.isEmpty()) {
    aResumen << f.cNombre;
  } else if (!f.cCodigo.isEmpty()) {
    aResumen << f.cCodigo;
  }
  c.cResumen = aResumen.join(QStringLiteral(" - "));
  QStringList aLugar;
  for (const QString& s : {f.cDireccion, f.cPoblacion}) {
    if (!s.isEmpty()) aLugar << s;
  }
  c.cLugar = aLugar.join(QStringLiteral(", "));
  // Contact is filled only when the record reports a farm.
  if (f.lGanaderia) {
    c.cContacto = f.cTelefono.isEmpty() ? f.cNombre : f.cNombre + QStringLiteral(", tel. ") + f.cTelefono;
  }
  if (t.TieneNotas()) c.cNota = t.Notas();
  return c;
}

TInfSalida EXPORTAICAL(TInfTablas& t, const QString& cTecnico, const QDate& dDesde, const QDate& dHasta,
                       const QString& cFichero, const QTimeZone& oZona) {
  TInfSalida s;
  std::vector<TICalCita> aCitas;
  // Each callback copies the entry the tables are positioned on at that moment.
  t.PendientesTecnico(cTecnico, dDesde, dHasta, [&] { aCitas.push_back(ICALCITA(t)); });
  // Nothing is opened or created when there are no entries.
  if (aCitas.empty()) {
    s.nResultado = TInfResultado::kSinDatos;
    s.cMensaje = kSinDatos;
    return s;
  }
  QString cNombre = QStringLiteral("Jornel");
  const QString cTecnicoTxt = TECNICOTXT(cTecnico, &t.oDbfControlador);
  if (!cTecnicoTxt.isEmpty()) cNombre += QStringLiteral(" - ") + cTecnicoTxt;
  // An invalid zone falls back to UTC, so DTSTART always names a described zone.
  const QTimeZone oZonaValida = oZona.isValid() ? oZona : QTimeZone::utc();
  const QByteArray cDatos = ICALENDARIO(aCitas, oZonaValida, QDateTime::currentDateTimeUtc(), cNombre);
  QSaveFile f(cFichero);
  // A short write or a failed commit discards the temporary file and reports kError.
  if (!f.open(QIODevice::WriteOnly) || f.write(cDatos) != cDatos.size() || !f.commit()) {
    s.nResultado = TInfResultado::kError;
    s.cMensaje = QStringLiteral("No se ha podido escribir ") + cFichero;
    return s;
  }
  s.nResultado = TInfResultado::kImpreso;
  // nPaginas carries the number of events written, not pages.
  s.nPaginas = static_cast<int>(aCitas.size());
  return s;
}
