// jornel-report end to end on the small diary: both reports written as PDF files
// (read back with pdftotext), the checks of its options with the dialogs' messages
// and exit status 2, and the empty result with status 1 and no file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>

#include "dataset/data_source.h"
#include "dataset/dataset.h"
#include "data/notes_store.h"
#include "diary_fixture.h"
#include "report_run.h"
#include "report_log.h"

namespace {

using namespace dtest;

using rtest::Salida;

// Passes the options unchanged, with the report's name among them.
Salida Ejecuta(const std::string& dir, const QStringList& args) {
  return rtest::EJECUTAINFORME(dir, args);
}

// Runs pdftotext with -layout, writing to standard output ("-"), and waits up to 20 seconds. Only
// standard output is read.
QString Texto(const QString& pdf) {
  QProcess p;
  p.start("pdftotext", {"-layout", pdf, "-"});
  p.waitForFinished(20000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Two pending entries after the real today: the tool runs on the system clock.
void PendientesDeManana() {
  // Uses its own dataset, opened with the index, and adds entries one and two days after the
  // system date. Reports that run on the system clock then have pending entries whatever day the
  // test runs.
  xb::DataSource src;
  xb::Dataset ds(&src);
  ds.table = "Jornel.dat";
  ds.on_open = [](xb::Dataset& d) { return d.AddIndex("Jornel.ind"); };
  ASSERT_TRUE(ds.Open());
  const QDate today = QDate::currentDate();
  for (int i = 1; i <= 2; ++i) {
    const QDate day = today.addDays(i);
    ds.AddNew();
    ds.FieldPut("FECHA", xb::Value::Date(xb::JdnFromYmd(day.year(), day.month(), day.day())));
    ds.FieldPut("HORA", xb::Value::Char("1000"));
    ds.FieldPut("EVENTO", xb::Value::Char(i == 1 ? "AB" : "CR"));
    ds.FieldPut("TRABAJO", xb::Value::Char("02"));
    ds.FieldPut("CONTROLA", xb::Value::Char("01"));
    ASSERT_TRUE(ds.Update());
  }
}

TEST(JornelReport, BothReportsToPdf) {
  Diario d(QDate(2024, 3, 6));
  PendientesDeManana();
  // Five days after today takes in both entries added above, so the report has data.
  const QString hasta = QDate::currentDate().addDays(5).toString("dd/MM/yy");
  Salida s = Ejecuta(d.path(), {"pendientes", "--hasta", hasta, "--pdf", "pendientes.pdf"});
  ASSERT_EQ(s.status, 0) << s.err.toStdString();
  EXPECT_TRUE(s.err.isEmpty()) << s.err.toStdString();
  EXPECT_TRUE(s.out.contains("1 página")) << s.out.toStdString();
  const QString pte = Texto(QString::fromStdString(d.File("pendientes.pdf")));
  EXPECT_TRUE(pte.contains("Trabajos pendientes hasta el día: " + hasta)) << pte.toStdString();
  EXPECT_TRUE(pte.contains("Hermanos Alonso Benito S.C.")) << pte.toStdString();
  EXPECT_TRUE(pte.contains("Cristina Rodríguez Fernández")) << pte.toStdString();
  EXPECT_FALSE(pte.contains("07/03/24")) << pte.toStdString();

  // A general report over the fixture's span with all states and no notes. The heading must show
  // the span, and the work line must match the regex, where blanks may widen.
  s = Ejecuta(d.path(), {"general", "--desde", "1/3/24", "--hasta", "18/03/24", "--trabajo", "1", "--estado",
                         "todos", "--notas", "no", "--insemina", "--pdf", "general.pdf"});
  ASSERT_EQ(s.status, 0) << s.err.toStdString();
  const QString gen = Texto(QString::fromStdString(d.File("general.pdf")));
  EXPECT_TRUE(gen.contains("Trabajos desde el día: 01/03/24 hasta el día: 18/03/24")) << gen.toStdString();
  EXPECT_TRUE(gen.contains(QRegularExpression("Con trabajo 01 +Inseminación"))) << gen.toStdString();
  EXPECT_TRUE(gen.contains("Total")) << gen.toStdString();
  EXPECT_TRUE(gen.contains("1.244")) << gen.toStdString();
  EXPECT_FALSE(gen.contains("Ecografías")) << gen.toStdString();
}

// A damaged file is named; the report cannot ask, so it says how to mend it, and writes
// nothing. The notes store counts too: a report must not print entries as if their
// notes were gone.
TEST(JornelReport, ADamagedFileIsNamed) {
  // firma writes a zero at offset 15 of a file's bytes.
  const auto firma = [](QByteArray* b) { (*b)[15] = 0; };
  struct Caso {
    const char* file;
    std::function<void(QByteArray*)> damage;
    const char* message;
  };
  const Caso casos[] = {
      {"Jornel.ind", firma,
       "El índice Jornel.ind del fichero Jornel está dañado.\n"
       "Sin él no se pueden consultar ni modificar los datos del fichero.\n"
       "Regenérelo arrancando el programa con /I."},
      {"Notas.ind", firma,
       "El índice Notas.ind del fichero Notas está dañado.\n"
       "Sin él no se pueden consultar ni modificar los datos del fichero.\n"
       "Regenérelo con \"Regenerar indices\" del menú Varios, o abriendo las notas de una "
       "entrada."},
      {"Notas.dat", [](QByteArray* b) { b->chop(10); },
       "El fichero Notas (Notas.dat) está dañado y no se puede abrir."},
  };
  // Each case starts from a new diary so one case's damage does not reach the next. A note is
  // added first so the notes files have content. The run must end with status 3 and the message,
  // write no PDF, and leave the damaged bytes untouched.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.file);
    Diario d(QDate(2024, 3, 6));
    DaNota(kJueves7, 1, "nota de la entrada");
    QFile file(QString::fromStdString(d.File(c.file)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    c.damage(&bytes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    const Salida s = Ejecuta(d.path(), {"pendientes", "--hasta", "1/1/30", "--pdf", "x.pdf"});
    EXPECT_EQ(s.status, 3);
    EXPECT_TRUE(s.err.startsWith(QString::fromUtf8(c.message))) << s.err.toStdString();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(d.File("x.pdf"))));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
  }
}

// Help asked for, alone or after a report's name: the usage on standard output, and
// success.
TEST(JornelReport, HelpPrintsTheUsage) {
  Diario d(QDate(2024, 3, 6));
  // Each form must print the usage to standard output with status 0 and nothing on standard error.
  for (const QStringList& args : {QStringList{"--help"}, QStringList{"-h"}, QStringList{"general", "--help"}}) {
    SCOPED_TRACE(args.join(' ').toStdString());
    const Salida s = Ejecuta(d.path(), args);
    EXPECT_EQ(s.status, 0) << s.err.toStdString();
    EXPECT_TRUE(s.out.startsWith("Uso: jornel-report pendientes --hasta DD/MM/AA --pdf FICHERO\n"))
        << s.out.toStdString();
    EXPECT_TRUE(s.out.contains("jornel-report csv --desde")) << s.out.toStdString();
    EXPECT_EQ(s.err, "");
  }
}

// Option errors give status 2 and an empty result gives status 1. In every case the message starts
// standard error with a line break after it, and no x.pdf is left behind.
TEST(JornelReport, BadOptionsAndTheEmptyResult) {
  Diario d(QDate(2024, 3, 6));
  struct Case {
    QStringList args;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {{"general", "--desde", "32/13/24", "--hasta", "18/03/24", "--pdf", "x.pdf"}, 2, "Fecha incorrecta"},
      {{"general", "--hasta", "18/03/24", "--pdf", "x.pdf"}, 2, "Ha de indicar la fecha de anotación"},
      {{"general", "--desde", "18/03/24", "--hasta", "1/3/24", "--pdf", "x.pdf"}, 2,
       "La fecha final no puede ser anterior a la inicial"},
      {{"general", "--desde", "1/3/24", "--hasta", "18/3/24", "--trabajo", "7", "--pdf", "x.pdf"}, 2,
       "Código de trabajo inexistente"},
      {{"general", "--desde", "1/3/24", "--hasta", "18/3/24", "--evento", "QQ", "--pdf", "x.pdf"}, 2,
       "Código de evento inexistente"},
      {{"general", "--desde", "1/3/24", "--hasta", "18/3/24", "--tecnico", "9", "--pdf", "x.pdf"}, 2,
       "Código de técnico inexistente"},
      {{"general", "--desde", "1/3/24", "--hasta", "18/3/24", "--estado", "X", "--pdf", "x.pdf"}, 2,
       "Estado incorrecto: X"},
      {{"general", "--desde", "1/3/24", "--hasta", "18/3/24", "--color", "--pdf", "x.pdf"}, 2,
       "Opción desconocida: --color"},
      {{"pendientes", "--hasta", "18/3/24"}, 2, "Falta --pdf FICHERO"},
      {{"semanal", "--pdf", "x.pdf"}, 2, "Informe desconocido: semanal"},
      {{"pendientes", "--hasta", "1/1/20", "--pdf", "x.pdf"}, 1, "No existen datos con las condiciones indicadas"},
      {{"general", "--desde", "13/3/24", "--hasta", "16/3/24", "--pdf", "x.pdf"}, 1,
       "No existen datos con las condiciones indicadas"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const Salida s = Ejecuta(d.path(), c.args);
    EXPECT_EQ(s.status, c.status) << s.err.toStdString();
    EXPECT_TRUE(s.err.startsWith(QString::fromUtf8(c.message) + "\n")) << s.err.toStdString();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(d.File("x.pdf"))));
  }
  // Outside a data directory: the diary cannot be opened.
  const Salida s = Ejecuta(QDir::tempPath().toStdString(), {"pendientes", "--hasta", "1/1/30", "--pdf", "x.pdf"});
  EXPECT_EQ(s.status, 3);
  EXPECT_TRUE(s.err.startsWith("Error abriendo")) << s.err.toStdString();
}

// The week sheet, the calendar and the CSV list from the command line: what each file
// holds, read back (pdftotext; the calendar's lines; the CSV's rows), and a second
// calendar export with the same UIDs.
TEST(JornelReport, WeekSheetCalendarAndCsv) {
  Diario d(QDate(2024, 3, 6));
  // The note is stored as raw bytes with a CRLF inside, and its two parts must show as separate
  // lines on the week sheet.
  rtest::GanaderiasConDireccion();
  DaNota(kJueves7, 1, std::string("Llevar cat\xE9ter\r\nAvisar al ganadero"));
  Salida s = Ejecuta(d.path(), {"semana", "--tecnico", "1", "--dia", "6/3/24", "--pdf", "semana.pdf"});
  ASSERT_EQ(s.status, 0) << s.err.toStdString();
  EXPECT_TRUE(s.out.contains(QString::fromUtf8("semana.pdf: 1 página"))) << s.out.toStdString();
  const QString semana = Texto(QString::fromStdString(d.File("semana.pdf")));
  for (const char* expected :
       {"Hoja semanal del técnico", "Técnico: 01 Luis Pérez Sanz", "Semana del lunes 04/03/24 al domingo 10/03/24",
        "Lunes, 4 de Marzo de 2024", "Domingo, 10 de Marzo de 2024", "Jueves, 7 de Marzo de 2024",
        "AB Hermanos Alonso Benito S.C.", "Camino de la Vega, 3, Villalpando", "980 55 12 34", "Llevar catéter",
        "Avisar al ganadero", "Ctra. de Toro km 4; nave 2, Fuentesaúco", "Sin visitas pendientes"}) {
    // pdftotext keeps the two blanks between a code and its name as one or more.
    const QString re = QRegularExpression::escape(QString::fromUtf8(expected)).replace("\\ ", " +");
    EXPECT_TRUE(semana.contains(QRegularExpression(re))) << expected << "\n" << semana.toStdString();
  }
  // The day headings and the entry must come in this order, so the entry sits under its own day.
  EXPECT_TRUE(semana.indexOf("Lunes, 4") < semana.indexOf("Jueves, 7") &&
              semana.indexOf("Jueves, 7") < semana.indexOf("Hermanos Alonso") &&
              semana.indexOf("Hermanos Alonso") < semana.indexOf("Viernes, 8"))
      << semana.toStdString();

  // Collects the UID lines of an .ics file, trimmed so a trailing \r does not count.
  auto uids = [&](const char* file) {
    QFile f(QString::fromStdString(d.File(file)));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file;
    QStringList out;
    for (const QByteArray& line : f.readAll().split('\n')) {
      if (line.startsWith("UID:")) out << QString::fromUtf8(line.trimmed());
    }
    return out;
  };
  // Two exports to different files must give the same UIDs, which come from entry numbers
  // (entrada-5, entrada-7, entrada-10), not from the run.
  s = Ejecuta(d.path(), {"ical", "--tecnico", "01", "--desde", "1/3/24", "--hasta", "31/3/24", "--ics", "uno.ics"});
  ASSERT_EQ(s.status, 0) << s.err.toStdString();
  EXPECT_TRUE(s.out.contains("uno.ics: 3 citas")) << s.out.toStdString();
  s = Ejecuta(d.path(), {"ical", "--tecnico", "01", "--desde", "1/3/24", "--hasta", "31/3/24", "--ics", "dos.ics"});
  ASSERT_EQ(s.status, 0) << s.err.toStdString();
  EXPECT_EQ(uids("uno.ics"), (QStringList{"UID:entrada-5@jornel", "UID:entrada-7@jornel", "UID:entrada-10@jornel"}));
  EXPECT_EQ(uids("dos.ics"), uids("uno.ics"));

  s = Ejecuta(d.path(), {"csv", "--desde", "4/3/24", "--hasta", "8/3/24", "--csv", "lista.csv"});
  ASSERT_EQ(s.status, 0) << s.err.toStdString();
  EXPECT_TRUE(s.out.contains(QString::fromUtf8("lista.csv: 5 anotaciones"))) << s.out.toStdString();
  QFile csv(QString::fromStdString(d.File("lista.csv")));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  // Splitting on CRLF and skipping empty parts ignores the final line break, so the 5 entries give
  // 6 rows with the header. The first row starts with the byte-order mark.
  const QStringList rows = QString::fromUtf8(csv.readAll()).split("\r\n", Qt::SkipEmptyParts);
  ASSERT_EQ(rows.size(), 6);
  EXPECT_EQ(rows[0], QString::fromUtf8("\xEF\xBB\xBF" "Fecha;Hora;Notas;Estado;Evento;Trabajo;Número;Técnico"));
  EXPECT_EQ(rows[1], QString::fromUtf8("04/03/24;08:30;;Cancelado;10  Reunión técnica;03  Control lechero;;01  Luis Pérez Sanz"));
}

// Each case names the output file that must not exist afterwards. A path in a directory that does
// not exist gives status 3.
TEST(JornelReport, NewCommandsOptionsPathsAndTheEmptyResult) {
  Diario d(QDate(2024, 3, 6));
  struct Case {
    QStringList args;
    int status;
    const char* message;
    const char* file;
  };
  const Case cases[] = {
      {{"semana", "--dia", "6/3/24", "--pdf", "x.pdf"}, 2, "Falta --tecnico NN", "x.pdf"},
      {{"semana", "--tecnico", "7", "--dia", "6/3/24", "--pdf", "x.pdf"}, 2, "Código de técnico inexistente", "x.pdf"},
      {{"semana", "--tecnico", "01", "--dia", "32/3/24", "--pdf", "x.pdf"}, 2, "Fecha incorrecta", "x.pdf"},
      {{"semana", "--tecnico", "02", "--dia", "6/3/24", "--pdf", "x.pdf"}, 1,
       "No existen datos con las condiciones indicadas", "x.pdf"},
      {{"semana", "--tecnico", "01", "--dia", "6/3/24", "--pdf", "no/hay/x.pdf"}, 3,
       "No se puede escribir el fichero PDF \"no/hay/x.pdf\".", "no/hay/x.pdf"},
      {{"ical", "--tecnico", "01", "--desde", "10/3/24", "--hasta", "1/3/24", "--ics", "x.ics"}, 2,
       "La fecha final no puede ser anterior a la inicial", "x.ics"},
      {{"ical", "--desde", "1/3/24", "--hasta", "10/3/24", "--ics", "x.ics"}, 2, "Falta --tecnico NN", "x.ics"},
      {{"ical", "--tecnico", "02", "--desde", "3/3/24", "--hasta", "10/3/24", "--ics", "x.ics"}, 1,
       "No existen datos con las condiciones indicadas", "x.ics"},
      {{"ical", "--tecnico", "01", "--desde", "1/3/24", "--hasta", "10/3/24", "--ics", "no/hay/x.ics"}, 3,
       "No se ha podido escribir no/hay/x.ics", "no/hay/x.ics"},
      {{"ical", "--tecnico", "01", "--desde", "1/3/24", "--hasta", "10/3/24", "--pdf", "x.ics"}, 2,
       "Opción desconocida: --pdf", "x.ics"},
      {{"csv", "--desde", "1/3/24", "--hasta", "10/3/24"}, 2, "Falta --csv FICHERO", "x.csv"},
      {{"csv", "--desde", "13/3/24", "--hasta", "16/3/24", "--csv", "x.csv"}, 1,
       "No existen datos con las condiciones indicadas", "x.csv"},
      {{"csv", "--desde", "1/3/24", "--hasta", "10/3/24", "--csv", "no/hay/x.csv"}, 3,
       "No se ha podido escribir no/hay/x.csv", "no/hay/x.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const Salida s = Ejecuta(d.path(), c.args);
    EXPECT_EQ(s.status, c.status) << s.err.toStdString();
    EXPECT_TRUE(s.err.startsWith(QString::fromUtf8(c.message) + "\n")) << s.err.toStdString();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(d.File(c.file))));
  }
}

}  // namespace

// The planning board of a week: one landscape page, the technicians' rows, the days'
// heading with the holiday, the entries; wrong and empty weeks as the other commands.
TEST(JornelReport, PlanningBoardToPdf) {
  Diario d(QDate(2024, 3, 6));
  // The board takes one day and covers that day's week.
  Salida s = Ejecuta(d.path(), {"planificacion", "--dia", "6/3/24", "--pdf", "plan.pdf"});
  ASSERT_EQ(s.status, 0) << s.err.toStdString();
  EXPECT_EQ(s.out.trimmed(), QString::fromUtf8("plan.pdf: 1 página"));
  const QString pdf = QString::fromStdString(d.File("plan.pdf"));
  const QString texto = Texto(pdf);
  for (const char* c : {"Planificación semanal", "Semana del lunes 04/03/24 al sábado 09/03/24", "Técnico",
                        "Lun 04/03", "Vie 08/03", "Sáb 09/03", "Fiesta local", "Luis Pérez Sanz",
                        "Ana Gómez Ruiz", "Sin técnico", "09:00 AB Hermanos", "! 09:00 BG Ganados"}) {
    EXPECT_TRUE(texto.contains(QString::fromUtf8(c))) << c << "\n" << texto.toStdString();
  }
  // Done and cancelled entries are left out, as the board opens.
  EXPECT_FALSE(texto.contains("08:30 10")) << texto.toStdString();
  // The board runs from Monday to Saturday, as its heading says, so there is no Sunday column.
  EXPECT_FALSE(texto.contains("Dom 10/03"));
  // pdfinfo reports the page size, and a width greater than the height means landscape.
  QProcess info;
  info.start("pdfinfo", {pdf});
  info.waitForFinished(20000);
  const QRegularExpression tam("Page size:\\s+([0-9.]+) x ([0-9.]+)");
  const auto m = tam.match(QString::fromUtf8(info.readAllStandardOutput()));
  ASSERT_TRUE(m.hasMatch());
  EXPECT_GT(m.captured(1).toDouble(), m.captured(2).toDouble()) << "not landscape";

  // A day that its month does not have is rejected with status 2. A week with no entries gives
  // status 1 and writes no file.
  s = Ejecuta(d.path(), {"planificacion", "--dia", "31/02/24", "--pdf", "mal.pdf"});
  EXPECT_EQ(s.status, 2);
  EXPECT_EQ(s.err.trimmed(), "Fecha incorrecta");
  s = Ejecuta(d.path(), {"planificacion", "--dia", "1/1/25", "--pdf", "vacia.pdf"});
  EXPECT_EQ(s.status, 1);
  EXPECT_EQ(s.err.trimmed(), "No existen datos con las condiciones indicadas");
  EXPECT_FALSE(QFile::exists(QString::fromStdString(d.File("vacia.pdf"))));
}
