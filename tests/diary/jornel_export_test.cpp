// The day view's list as a CSV file: the grid's columns and texts for the period and
// the filter the view has, read back by Python's csv module (UTF-8 with a byte-order
// mark, ";" between fields, quotes where a field needs them); the insemination
// columns; the cursor left where it was; the empty list and a file that cannot be
// written; the pop-up's command with its dialog.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "data/file_dat.h"
#include "diary/frm_jornel.h"
#include "diary/jornel_export.h"
#include "diary_fixture.h"
#include "lib/frm_guarda_como.h"
#include "lib/show_hook.h"
#include "python.h"

namespace {

using namespace dtest;

// The rows Python's csv module reads, each joined by " | ".
QStringList Lee(const QString& file) {
  const char* script = R"PY(
import sys, csv, json
with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:
    print(json.dumps(list(csv.reader(f, delimiter=';')), ensure_ascii=False))
)PY";
  const jtest::PythonSalida s = jtest::Python(QString::fromLatin1(script), {file});
  EXPECT_EQ(s.status, 0) << s.err.toStdString();
  QStringList rows;
  for (const QJsonValue& row : QJsonDocument::fromJson(s.out.toUtf8()).array()) {
    QStringList cells;
    for (const QJsonValue& c : row.toArray()) cells << c.toString();
    rows << cells.join(QStringLiteral(" | "));
  }
  return rows;
}

// A job whose name needs quotes in a CSV file.
void TrabajoConComillas() {
  Escribe("TRABAJO", ESTRUCTURA("TRABAJO"),
          {{"01", QString::fromUtf8("Inseminación; \"IA\"")}, {"02", "Ecografías"}, {"03", "Control lechero"}});
}

TEST(JornelCsv, ThePeriodAndFilterOfTheView) {
  const QString falta = jtest::PythonFalta({"csv", "json"});
  if (!falta.isEmpty()) GTEST_SKIP() << falta.toStdString();
  Diario d(QDate(2024, 3, 6));
  TrabajoConComillas();
  auto p = d.Abre();
  p->MuestraParcial("S");
  p->SetFiltro();
  Ve(p.page, kJueves7);
  QTemporaryDir tmp;
  const QString file = tmp.filePath("semana.csv");
  QString error;
  EXPECT_EQ(JORNELCSV(p.page, file, &error), 3) << error.toStdString();
  EXPECT_EQ(Actual(p.page), kJueves7);

  QFile raw(file);
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  const QByteArray bytes = raw.readAll();
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF" "Fecha;Hora;Notas;Estado;Evento;Trabajo;"));
  EXPECT_TRUE(bytes.contains(QString::fromUtf8(";\"01  Inseminación; \"\"IA\"\"\";").toUtf8())) << bytes.toStdString();
  EXPECT_TRUE(bytes.endsWith("\r\n"));

  const QStringList expected = {
      QString::fromUtf8("Fecha | Hora | Notas | Estado | Evento | Trabajo | Número | Técnico"),
      QString::fromUtf8("04/03/24 | 12:00 |  | Traspasado | CR  Cristina Rodríguez Fernández | "
                        "01  Inseminación; \"IA\" |  | 02  Ana Gómez Ruiz"),
      QString::fromUtf8("07/03/24 | 09:00 | S | Pendiente | AB  Hermanos Alonso Benito S.C. | "
                        "01  Inseminación; \"IA\" | 1.234 | 01  Luis Pérez Sanz"),
      QString::fromUtf8("08/03/24 | 09:00 |  | Pendiente | BG  Ganados Blanco García S.L. | "
                        "01  Inseminación; \"IA\" |  | 01  Luis Pérez Sanz"),
  };
  EXPECT_EQ(Lee(file).join('\n').toStdString(), expected.join('\n').toStdString());
}

TEST(JornelCsv, InseminationColumnsMarksAndTheEmptyList) {
  const QString falta = jtest::PythonFalta({"csv", "json"});
  if (!falta.isEmpty()) GTEST_SKIP() << falta.toStdString();
  Diario d(QDate(2024, 3, 11), true);
  auto p = d.Abre();
  p->MuestraParcial("H");
  QTemporaryDir tmp;
  const QString file = tmp.filePath("hoy.csv");
  QString error;
  ASSERT_EQ(JORNELCSV(p.page, file, &error), 1);
  EXPECT_EQ(Lee(file), (QStringList{
                           QString::fromUtf8("Fecha | Hora | Notas | Estado | Tipo | Evento | Trabajo | Número | "
                                             "Protocolo enviado | Esponjas mandadas | Datos enviados | "
                                             "Confirmado | Técnico"),
                           QString::fromUtf8("11/03/24 | 09:00 |  | Pendiente | L | CR  Cristina Rodríguez Fernández | "
                                             "02  Ecografías |  |  | S | S | S | 02  Ana Gómez Ruiz"),
                       }));

  // Nothing in the view: no file; a folder that does not exist: told why.
  const TFrmJornel::TLimites empty = TFrmJornel::LimitesPeriodo(QDate(2024, 3, 13), QDate(2024, 3, 16));
  p->oDbfJornel->SetScope(empty.cDesde, empty.cHasta);
  const QString none = tmp.filePath("nada.csv");
  EXPECT_EQ(JORNELCSV(p.page, none, &error), 0);
  EXPECT_FALSE(QFile::exists(none));
  p->MuestraParcial("T");
  const QString bad = tmp.filePath("no/existe.csv");
  EXPECT_EQ(JORNELCSV(p.page, bad, &error), -1);
  EXPECT_EQ(error, QStringLiteral("No se ha podido escribir ") + bad);
}

TEST(JornelCsv, ThePopupCommand) {
  Diario d(QDate(2024, 3, 6));
  auto p = d.Abre();
  p->MuestraParcial("S");
  QTemporaryDir tmp;
  const QString file = tmp.filePath("elegido.csv");
  QString proposed;
  TShowHook<TFrmGuardaComo>::Set([&](TFrmGuardaComo* f) {
    proposed = f->selectedFiles().value(0).section('/', -1);
    f->selectFile(file);
    QMetaObject::invokeMethod(f, "accept");
  });
  Respuestas answers;
  MNUEXPORTACSV(p.page);
  TShowHook<TFrmGuardaComo>::Set({});
  EXPECT_EQ(proposed, "Jornel-20240306.csv");
  EXPECT_TRUE(QFile::exists(file));
  ASSERT_EQ(answers.texts().size(), 1);
  EXPECT_TRUE(answers.texts()[0].startsWith(QString::fromUtf8("Exportadas 5 anotaciones a"))) << answers.texts()[0].toStdString();

  // Without the shell's calendar the pop-up does not offer it; with it, the entry's
  // technician and day are proposed.
  EXPECT_FALSE(HAYEXPORTACALENDARIO());
  QString tecnico;
  QDate dia;
  SETEXPORTACALENDARIO([&](QWidget*, const QString& t, const QDate& day) {
    tecnico = t;
    dia = day;
  });
  p->MuestraParcial("T");
  Ve(p.page, kLunes11);
  MNUEXPORTACALENDARIO(p.page);
  SETEXPORTACALENDARIO({});
  EXPECT_EQ(tecnico, "02");
  EXPECT_EQ(dia, QDate(2024, 3, 11));
}

}  // namespace
