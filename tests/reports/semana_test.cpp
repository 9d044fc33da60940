// The technician's week sheet and the calendar export on the small diary of the diary
// tests (March 2024): the days of the week with the technician's pending visits, the
// farm's address and telephone from the catalogue and the notes; the calendar file
// read by an independent reader (Python's icalendar), its times in the zone's own
// offsets either side of a change of time, and UIDs that a second export repeats; the
// escaping and folding of its lines; the dialog.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "data/notes_store.h"
#include "dataset/data_source.h"
#include "dataset/dataset.h"
#include "diary/frm_jornel.h"
#include "diary_fixture.h"
#include "gestures.h"
#include "lib/frm_guarda_como.h"
#include "lib/qk_printer.h"
#include "lib/qk_prn.h"
#include "lib/show_hook.h"
#include "diary/frm_notas.h"
#include "python.h"
#include "report_log.h"
#include "reports/frm_inf_semana.h"
#include "reports/inf_comun.h"
#include "reports/jornel_ical.h"
#include "screens.h"

namespace {

using namespace dtest;
using rtest::Fila;

void Nota(uint32_t recno, uint32_t number, const QString& text) { dtest::DaNota(recno, number, NOTAAGUARDAR(text)); }

// Adds an entry to the diary: date, time (HHMM or blanks), farm, job, technician.
uint32_t Entrada(const QDate& day, const char* hora, const char* evento, const char* trabajo, const char* tecnico) {
  xb::DataSource src;
  xb::Dataset ds(&src);
  ds.table = "Jornel.dat";
  ds.on_open = [](xb::Dataset& d) { return d.AddIndex("Jornel.ind"); };
  EXPECT_TRUE(ds.Open());
  ds.AddNew();
  ds.FieldPut("FECHA", xb::Value::Date(xb::JdnFromYmd(day.year(), day.month(), day.day())));
  ds.FieldPut("HORA", xb::Value::Char(hora));
  ds.FieldPut("EVENTO", xb::Value::Char(evento));
  ds.FieldPut("TRABAJO", xb::Value::Char(trabajo));
  ds.FieldPut("CONTROLA", xb::Value::Char(tecnico));
  EXPECT_TRUE(ds.Update());
  return ds.RecNo();
}

void MueveEntrada(uint32_t recno, const QDate& day, const char* hora) {
  xb::DataSource src;
  xb::Dataset ds(&src);
  ds.table = "Jornel.dat";
  ds.on_open = [](xb::Dataset& d) { return d.AddIndex("Jornel.ind"); };
  ASSERT_TRUE(ds.Open());
  ds.GoTo(recno);
  ds.Edit();
  ds.FieldPut("FECHA", xb::Value::Date(xb::JdnFromYmd(day.year(), day.month(), day.day())));
  ds.FieldPut("HORA", xb::Value::Char(hora));
  ASSERT_TRUE(ds.Update());
}

TInfSalida Semana(const QString& tecnico, const QDate& dia) {
  TInfTablas t;
  EXPECT_TRUE(t.Abre());
  QString codigo = tecnico, nombre;
  COMPRUEBATECNICO(t, &codigo, &nombre);
  return INFSEMANA(t, codigo, nombre, dia, QString::fromUtf8("Hoja semanal del técnico"));
}

// The rows after the column titles, each as its texts joined by " | ".
QStringList Filas(const rtest::Pagina& p) {
  QStringList out;
  bool after = false;
  for (const Fila& f : p.filas) {
    if (after) out << f.Textos().join(QStringLiteral(" | "));
    if (!f.textos.empty() && f.textos.front().texto == QLatin1String("Hora")) after = true;
  }
  return out;
}

QString Dia(int day) { return TFrmJornel::FechaLarga(QDate(2024, 3, day)); }

TEST(InfSemana, DaysVisitsFarmDetailsAndNotes) {
  Diario d(QDate(2024, 3, 6));
  rtest::GanaderiasConDireccion();
  Nota(kJueves7, 1, QString::fromUtf8("Llevar catéter\nAvisar al ganadero"));
  rtest::Registro r;
  // Any day of the week gives the week from Monday to Sunday.
  const TInfSalida s = Semana("1", QDate(2024, 3, 10));
  ASSERT_EQ(s.nResultado, TInfResultado::kImpreso) << s.cMensaje.toStdString();
  EXPECT_EQ(r.orientacion, 1);
  const auto pages = r.paginas();
  ASSERT_EQ(pages.size(), 1u);
  const QString heading = pages[0].lineas.join('\n');
  EXPECT_TRUE(heading.contains(QString::fromUtf8("Hoja semanal del técnico"))) << heading.toStdString();
  EXPECT_TRUE(heading.contains(QString::fromUtf8("Técnico: 01  Luis Pérez Sanz")));
  EXPECT_TRUE(heading.contains(QStringLiteral("Semana del lunes 04/03/24 al domingo 10/03/24")));
  const QString sin = QStringLiteral("Sin visitas pendientes");
  // The cancelled event of Monday and the done entry of Thursday are not there.
  const QStringList expected = {
      Dia(4), sin, Dia(5), sin, Dia(6), sin, Dia(7),
      QString::fromUtf8("09:00 | AB  Hermanos Alonso Benito S.C. | Inseminación | 980 55 12 34"),
      QStringLiteral("Camino de la Vega, 3, Villalpando"),
      QString::fromUtf8("Llevar catéter"),
      QStringLiteral("Avisar al ganadero"),
      Dia(8),
      QString::fromUtf8("09:00 | BG  Ganados Blanco García S.L. | Inseminación | 980 60 11 22"),
      QString::fromUtf8("Ctra. de Toro km 4; nave 2, Fuentesaúco"),
      Dia(9), sin, Dia(10), sin,
  };
  EXPECT_EQ(Filas(pages[0]).join('\n').toStdString(), expected.join('\n').toStdString());
}

TEST(InfSemana, AWeekWithoutPendingVisits) {
  Diario d(QDate(2024, 3, 6));
  rtest::Registro r;
  // Technician 02 has only a moved entry that week; nobody is 07.
  for (const char* tecnico : {"02", "07"}) {
    const TInfSalida s = Semana(tecnico, QDate(2024, 3, 4));
    EXPECT_EQ(s.nResultado, TInfResultado::kSinDatos) << tecnico;
    EXPECT_EQ(s.cMensaje, kSinDatos);
  }
  EXPECT_TRUE(r.paginas().empty());
  EXPECT_EQ(PRNORIENTACION(), 1);
}

// A busy week runs onto a second page; a day's heading is never the last row of a
// page, and the second page has the heading and the column titles again.
TEST(InfSemana, ABusyWeekOnTwoPages) {
  Diario d(QDate(2024, 3, 6));
  for (int day = 4; day <= 10; ++day) {
    for (int h = 8; h < 16; ++h) Entrada(QDate(2024, 3, day), QString::asprintf("%02d00", h).toLatin1().constData(), "CR", "02", "01");
  }
  rtest::Registro r;
  ASSERT_EQ(Semana("01", QDate(2024, 3, 6)).nResultado, TInfResultado::kImpreso);
  const auto pages = r.paginas();
  ASSERT_EQ(pages.size(), 2u);
  for (const auto& p : pages) {
    const QStringList rows = Filas(p);
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_FALSE(rows.last().endsWith(QStringLiteral(" de Marzo de 2024"))) << rows.last().toStdString();
  }
  EXPECT_TRUE(pages[1].lineas.join('\n').contains(QStringLiteral("Semana del lunes 04/03/24")));
}

// --------------------------------------------------------------------- calendar

TEST(ICal, EscapingAndFolding) {
  const struct {
    const char* text;
    const char* escaped;
  } cases[] = {
      {"a,b;c\\d", "a\\,b\\;c\\\\d"},
      {"uno\r\ndos\nTres\rcuatro", "uno\\ndos\\nTres\\ncuatro"},
      {"sin nada", "sin nada"},
  };
  for (const auto& c : cases) EXPECT_EQ(ICALESCAPA(QString::fromUtf8(c.text)), QString::fromUtf8(c.escaped)) << c.text;

  // A long line of two-octet characters: no physical line over 75 octets, none cut
  // inside a character, and unfolding gives the line back.
  QString line = QStringLiteral("DESCRIPTION:");
  for (int i = 0; i < 60; ++i) line += QString::fromUtf8("ñá ");
  const QByteArray folded = ICALLINEA(line);
  ASSERT_TRUE(folded.endsWith("\r\n"));
  const QList<QByteArray> physical = folded.chopped(2).split('\n');
  ASSERT_GT(physical.size(), 2);
  QByteArray unfolded;
  for (int i = 0; i < physical.size(); ++i) {
    QByteArray p = physical[i];
    if (i + 1 < physical.size()) {
      ASSERT_TRUE(p.endsWith('\r'));
      p.chop(1);
    }
    EXPECT_LE(p.size(), 75) << i;
    if (i > 0) {
      ASSERT_TRUE(p.startsWith(' '));
      p.remove(0, 1);
    }
    EXPECT_FALSE(QString::fromUtf8(p).contains(QChar::ReplacementCharacter)) << i;
    unfolded += p;
  }
  EXPECT_EQ(QString::fromUtf8(unfolded), line);
  EXPECT_EQ(ICALLINEA(QStringLiteral("BEGIN:VEVENT")), QByteArray("BEGIN:VEVENT\r\n"));
}

// What the reader makes of a calendar: one JSON object per event, and the zone's
// changes of time.
const char* const kLector = R"PY(
import sys, json, icalendar
cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())
out = {'events': [], 'changes': []}
def text(v):
    v = v.to_ical()
    return v.decode() if isinstance(v, bytes) else v
for e in cal.walk('VEVENT'):
    start = e.decoded('DTSTART')
    ev = {'uid': str(e['UID']), 'start': start.isoformat(), 'summary': str(e.get('SUMMARY', '')),
          'location': str(e.get('LOCATION', '')), 'description': str(e.get('DESCRIPTION', '')),
          'contact': str(e.get('CONTACT', '')), 'tzid': e['DTSTART'].params.get('TZID', '')}
    if 'DURATION' in e: ev['duration'] = str(e.decoded('DURATION'))
    if 'DTEND' in e: ev['end'] = e.decoded('DTEND').isoformat()
    out['events'].append(ev)
for z in cal.walk('VTIMEZONE'):
    for c in z.subcomponents:
        out['changes'].append('%s %s %s %s' % (c.name, c.decoded('DTSTART').isoformat(),
                              text(c['TZOFFSETFROM']), text(c['TZOFFSETTO'])))
print(json.dumps(out, ensure_ascii=False))
)PY";

QJsonObject Lee(const QString& file) {
  const jtest::PythonSalida s = jtest::Python(QString::fromLatin1(kLector), {file});
  EXPECT_EQ(s.status, 0) << s.err.toStdString();
  return QJsonDocument::fromJson(s.out.toUtf8()).object();
}

TEST(ICal, ReadByAnIndependentReader) {
  const QString falta = jtest::PythonFalta({"icalendar"});
  if (!falta.isEmpty()) GTEST_SKIP() << falta.toStdString();
  Diario d(QDate(2024, 3, 6));
  rtest::GanaderiasConDireccion();
  Nota(kJueves7, 1, QString::fromUtf8("Llevar catéter, 40 esponjas; avisar\nal ganadero"));
  // After the change to summer time, and a visit without a time.
  const uint32_t verano = Entrada(QDate(2024, 3, 31), "1030", "BG", "02", "01");
  const uint32_t sinHora = Entrada(QDate(2024, 3, 20), "    ", "CR", "03", "01");
  QTemporaryDir tmp;
  const QString file = tmp.filePath("luis.ics");
  const QTimeZone madrid("Europe/Madrid");
  ASSERT_TRUE(madrid.isValid());
  TInfTablas t;
  ASSERT_TRUE(t.Abre());
  const TInfSalida s = EXPORTAICAL(t, "01", QDate(2024, 3, 1), QDate(2024, 3, 31), file, madrid);
  ASSERT_EQ(s.nResultado, TInfResultado::kImpreso) << s.cMensaje.toStdString();
  EXPECT_EQ(s.nPaginas, 5);

  QFile raw(file);
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  const QByteArray bytes = raw.readAll();
  EXPECT_TRUE(bytes.startsWith("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"));
  EXPECT_EQ(bytes.count("\r\n"), bytes.count("\n")) << "every line ends in CR LF";

  const QJsonObject cal = Lee(file);
  QStringList got;
  for (const QJsonValue& v : cal["events"].toArray()) {
    const QJsonObject e = v.toObject();
    got << QStringList{e["uid"].toString(), e["start"].toString(), e["tzid"].toString(),
                       e["duration"].toString() + e["end"].toString(), e["summary"].toString(),
                       e["location"].toString(), e["contact"].toString(), e["description"].toString()}
               .join(QStringLiteral(" | "));
  }
  const QStringList expected = {
      QString::fromUtf8("entrada-5@jornel | 2024-03-07T09:00:00+01:00 | Europe/Madrid | 1:00:00 | "
                        "Inseminación - Hermanos Alonso Benito S.C. | Camino de la Vega, 3, Villalpando | "
                        "Hermanos Alonso Benito S.C., tel. 980 55 12 34 | Llevar catéter, 40 esponjas; avisar\nal ganadero"),
      QString::fromUtf8("entrada-7@jornel | 2024-03-08T09:00:00+01:00 | Europe/Madrid | 1:00:00 | "
                        "Inseminación - Ganados Blanco García S.L. | Ctra. de Toro km 4; nave 2, Fuentesaúco | "
                        "Ganados Blanco García S.L., tel. 980 60 11 22 | "),
      QString::fromUtf8("entrada-10@jornel | 2024-03-17T09:00:00+01:00 | Europe/Madrid | 1:00:00 | "
                        "Inseminación - ZZ |  |  | "),
      QString::fromUtf8("entrada-%1@jornel | 2024-03-20 |  | 2024-03-21 | Control lechero - Cristina Rodríguez "
                        "Fernández | Plaza Mayor 1, Benavente | Cristina Rodríguez Fernández | ").arg(sinHora),
      QString::fromUtf8("entrada-%1@jornel | 2024-03-31T10:30:00+02:00 | Europe/Madrid | 1:00:00 | "
                        "Ecografías - Ganados Blanco García S.L. | Ctra. de Toro km 4; nave 2, Fuentesaúco | "
                        "Ganados Blanco García S.L., tel. 980 60 11 22 | ").arg(verano),
  };
  EXPECT_EQ(got.join('\n').toStdString(), expected.join('\n').toStdString());
  // The zone's rules are in the file: the change to summer time of that year.
  const QStringList changes = [&] {
    QStringList l;
    for (const QJsonValue& v : cal["changes"].toArray()) l << v.toString();
    return l;
  }();
  EXPECT_TRUE(changes.contains("DAYLIGHT 2024-03-31T02:00:00 +0100 +0200")) << changes.join('\n').toStdString();

  // A second export of the same period, after an entry moved to another day and time:
  // the same UIDs, so a calendar updates its events instead of doubling them.
  MueveEntrada(kFestivo8, QDate(2024, 3, 9), "1200");
  const QString again = tmp.filePath("otra.ics");
  TInfTablas t2;
  ASSERT_TRUE(t2.Abre());
  ASSERT_EQ(EXPORTAICAL(t2, "01", QDate(2024, 3, 1), QDate(2024, 3, 31), again, madrid).nResultado,
            TInfResultado::kImpreso);
  QStringList uids, uids2, starts2;
  for (const QJsonValue& v : cal["events"].toArray()) uids << v.toObject()["uid"].toString();
  for (const QJsonValue& v : Lee(again)["events"].toArray()) {
    uids2 << v.toObject()["uid"].toString();
    starts2 << v.toObject()["start"].toString();
  }
  EXPECT_EQ(uids2, uids);
  EXPECT_EQ(starts2.value(1), "2024-03-09T12:00:00+01:00");
}

TEST(ICal, NothingPendingAndAFileThatCannotBeWritten) {
  Diario d(QDate(2024, 3, 6));
  TInfTablas t;
  ASSERT_TRUE(t.Abre());
  QTemporaryDir tmp;
  const QString file = tmp.filePath("vacio.ics");
  TInfSalida s = EXPORTAICAL(t, "02", QDate(2024, 3, 3), QDate(2024, 3, 10), file);
  EXPECT_EQ(s.nResultado, TInfResultado::kSinDatos);
  EXPECT_FALSE(QFile::exists(file));
  const QString bad = tmp.filePath("no/existe/luis.ics");
  s = EXPORTAICAL(t, "01", QDate(2024, 3, 1), QDate(2024, 3, 31), bad);
  EXPECT_EQ(s.nResultado, TInfResultado::kError);
  EXPECT_EQ(s.cMensaje, QStringLiteral("No se ha podido escribir ") + bad);
}

// --------------------------------------------------------------------- dialog

TEST(InfSemanaDialog, FieldsWeekAndBothButtons) {
  Diario d(QDate(2024, 3, 6));
  rtest::GanaderiasConDireccion();
  QTemporaryDir tmp;
  const QString ics = tmp.filePath("semana.ics");
  Respuestas answers;
  rtest::Registro r;
  QStringList saw;
  TShowHook<TFrmGuardaComo>::Set([&](TFrmGuardaComo* f) {
    saw << f->windowTitle() + ": " + f->selectedFiles().value(0).section('/', -1);
    f->selectFile(ics);
    QMetaObject::invokeMethod(f, "accept");
  });
  TFrmInfSemana::SetShowHook([&](TFrmInfSemana* f) {
    jtest::Activa(f);
    EXPECT_EQ(f->oDia->text(), "06/03/24");
    EXPECT_EQ(f->oSemanaTxt->text(), "Del 04/03/24 al 10/03/24");
    EXPECT_EQ(f->oDesde->text(), "04/03/24");
    EXPECT_EQ(f->oHasta->text(), "10/03/24");
    // Aceptar without a technician: told, nothing printed.
    jtest::Pulsa(f->oAceptar);
    EXPECT_EQ(r.creados, 0);
    jtest::Escribe(f->oTecnico, "9");
    QTest::keyClick(f->oTecnico, Qt::Key_Tab);
    EXPECT_EQ(f->oTecnico->text(), "09");
    jtest::Escribe(f->oTecnico, "1");
    QTest::keyClick(f->oTecnico, Qt::Key_Tab);
    EXPECT_EQ(f->oTecnicoTxt->text(), QString::fromUtf8("Luis Pérez Sanz"));
    // Another week: the calendar's span follows it.
    jtest::Escribe(f->oDia, "14/3");
    QTest::keyClick(f->oDia, Qt::Key_Tab);
    EXPECT_EQ(f->oSemanaTxt->text(), "Del 11/03/24 al 17/03/24");
    EXPECT_EQ(f->oDesde->text(), "11/03/24");
    EXPECT_EQ(f->oHasta->text(), "17/03/24");
    jtest::Pulsa(f->oAceptar);
    EXPECT_EQ(f->oUltima.nResultado, TInfResultado::kImpreso);
    EXPECT_EQ(r.creados, 1);
    jtest::Pulsa(f->oCalendario);
    EXPECT_EQ(f->oUltima.nResultado, TInfResultado::kImpreso);
    EXPECT_EQ(f->oUltima.nPaginas, 1);  // Sunday 17th; the 12th is done
    f->reject();
  });
  MNUINFSEMANA(nullptr);
  TFrmInfSemana::SetShowHook({});
  TShowHook<TFrmGuardaComo>::Set({});
  EXPECT_EQ(saw, QStringList{"Grabar el calendario: Jornel-01-20240311.ics"});
  EXPECT_TRUE(QFile::exists(ics));
  EXPECT_EQ(answers.texts().value(0), QString::fromUtf8("Ha de indicar el técnico"));
  EXPECT_EQ(answers.texts().value(1), QString::fromUtf8("Código de técnico inexistente"));
  EXPECT_TRUE(answers.texts().value(2).startsWith("Calendario grabado con 1 cita en")) << answers.texts().join('|').toStdString();
}

// Pictures to look at: the dialog as the day view's menu opens it, and the week sheet
// as a PDF file.
TEST(Screenshots, WeekSheetAndItsDialog) {
  JTEST_REQUIRE_SCREENS();
  Diario d(QDate(2024, 3, 6));
  rtest::GanaderiasConDireccion();
  Nota(kJueves7, 1, QString::fromUtf8("Llevar catéter y 40 esponjas.\nAvisar al ganadero la víspera."));
  Entrada(QDate(2024, 3, 5), "1100", "CR", "03", "01");
  Entrada(QDate(2024, 3, 5), "1630", "BG", "02", "01");
  const QString pdf = jtest::ScreenFile("hoja_semanal.pdf");
  TInfDestino dest;
  dest.bCrea = [pdf] {
    auto prn = std::make_unique<TQkPrn>();
    prn->lVentanas = false;
    prn->cPdf = pdf;
    return prn;
  };
  SETINFDESTINO(dest);
  EXPECT_EQ(Semana("01", QDate(2024, 3, 6)).nResultado, TInfResultado::kImpreso);
  SETINFDESTINO({});
  TFrmInfSemana::SetShowHook([](TFrmInfSemana* f) {
    f->activateWindow();
    jtest::Shoot(f, "hoja_semanal_dialogo.png");
    f->reject();
  });
  MNUINFSEMANA(nullptr, "01", QDate(2024, 3, 7));
  TFrmInfSemana::SetShowHook({});
}

}  // namespace
