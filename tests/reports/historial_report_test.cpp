// `jornel-report historial`: the history's lines of a span as CSV, read back by
// Python's csv module (an independent reader of the quoting and the byte-order mark).
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include "data/historial.h"
#include "data/historial_tabla.h"
#include "dataset/data_source.h"
#include "dataset/dataset.h"
#include "diary_fixture.h"
#include "report_run.h"
#include "python.h"

namespace {

using namespace dtest;

using rtest::Salida;

// Puts the report's name first, so callers pass only the options.
Salida Informe(const std::string& dir, const QStringList& args) {
  return rtest::EJECUTAINFORME(dir, QStringList{"historial"} + args);
}

// The script reads the file as utf-8-sig, which drops a leading byte-order mark, and splits rows
// on ';' with newline='' as the csv module requires. It prints the rows as JSON with letters left
// unescaped.
const char* const kLector = R"PY(
import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:
    print(json.dumps(list(csv.reader(f, delimiter=';')), ensure_ascii=False))
)PY";

// A nonzero status from Python is reported, but parsing goes on, so unreadable output gives no
// rows and the size check fails instead.
std::vector<QStringList> LeeCsv(const QString& file) {
  const jtest::PythonSalida s = jtest::Python(QString::fromLatin1(kLector), {file});
  EXPECT_EQ(s.status, 0) << s.err.toStdString();
  std::vector<QStringList> rows;
  for (const QJsonValue& r : QJsonDocument::fromJson(s.out.toUtf8()).array()) {
    QStringList row;
    for (const QJsonValue& c : r.toArray()) row << c.toString();
    rows.push_back(row);
  }
  return rows;
}

// Writes through a diary dataset of this process, the history installed, on 6/3/24.
class Escrituras {
 public:
  // The user, the fixed time and the installed history are all set before the dataset opens, so
  // every write below is recorded with them. The destructor closes the dataset before the history
  // is uninstalled.
  Escrituras() {
    HISTUSUARIO("ana; \"oficina\"");
    HISTFIJAAHORA(xb::JdnFromYmd(2024, 3, 6), "101500");
    HISTINSTALA();
    ds_.table = "Jornel.dat";
    ds_.on_open = [](xb::Dataset& d) { return d.AddIndex("Jornel.ind"); };
    EXPECT_TRUE(ds_.Open());
  }
  ~Escrituras() {
    ds_.Close();
    HISTDESINSTALA();
    HISTFIJAAHORA(0, "");
    HISTCIERRA();
  }
  // Each call is one edit of one field, so it gives one history line.
  void Cambia(uint32_t n, const char* campo, const char* valor) {
    ds_.GoTo(n);
    ds_.Edit();
    ds_.FieldPut(campo, xb::Value::Char(valor));
    EXPECT_TRUE(ds_.Update());
  }
  void Borra(uint32_t n) {
    ds_.GoTo(n);
    EXPECT_TRUE(ds_.Delete());
  }

 private:
  xb::DataSource src_;
  xb::Dataset ds_{&src_};
};

// The user holds ';' and quotes, so the CSV must quote that field and double its quotes; Python
// reading it back checks both.
TEST(HistorialReport, TheLinesOfASpanReadBackByPython) {
  const QString falta = jtest::PythonFalta();
  if (!falta.isEmpty()) GTEST_SKIP() << falta.toStdString();
  Diario d(QDate(2024, 3, 6));
  {
    Escrituras e;
    e.Cambia(kLunes18, "ESTADO", "R");
    e.Cambia(kSabado2, "EVENTO", "AB");
    e.Cambia(kSabado2, "CONTROLA", "01");
    e.Borra(kLunes11);
  }
  // The three changes and the deletion give 4 lines. The file then has 5 rows, counting the
  // header.
  Salida s = Informe(d.path(), {"--desde", "6/3/24", "--hasta", "6/3/24", "--csv", "h.csv"});
  ASSERT_EQ(s.status, 0) << s.err.toStdString();
  EXPECT_TRUE(s.out.contains(QString::fromUtf8("h.csv: 4 líneas"))) << s.out.toStdString();
  const std::vector<QStringList> rows = LeeCsv(QString::fromStdString(d.File("h.csv")));
  const QString u = QString::fromUtf8("ana; \"oficina\"");
  const std::vector<QStringList> expected = {
      {"Fecha", "Hora", "Usuario", "Entrada", "Vida", "Cambio", "Columna", "Antes", QString::fromUtf8("Después"),
       "Confirmado"},
      {"06/03/24", "10:15:00", u, "11", "0", "Cambio", "Estado", "Pendiente", "Realizado", "S"},
      {"06/03/24", "10:15:00", u, "2", "0", "Cambio", "Evento", QString::fromUtf8("BG  Ganados Blanco García S.L."),
       "AB  Hermanos Alonso Benito S.C.", "S"},
      {"06/03/24", "10:15:00", u, "2", "0", "Cambio", QString::fromUtf8("Técnico"),
       QString::fromUtf8("02  Ana Gómez Ruiz"), QString::fromUtf8("01  Luis Pérez Sanz"), "S"},
      {"06/03/24", "10:15:00", u, "8", "0", "Baja", "",
       QString::fromUtf8("Fecha: 11/03/24; Hora: 09:00; Estado: Pendiente; Evento: CR  "),
       "", "S"},
  };
  ASSERT_EQ(rows.size(), expected.size());
  // Every row but the last is compared whole. The deletion's before value lists all the entry's
  // values, so it is checked by its start and by a middle part.
  for (size_t i = 0; i + 1 < expected.size(); ++i) EXPECT_EQ(rows[i], expected[i]) << i;
  // The deleted entry: every value it had, in the grid's order and words.
  const QStringList& baja = rows.back();
  ASSERT_EQ(baja.size(), 10);
  EXPECT_EQ(baja.mid(0, 7), expected.back().mid(0, 7));
  EXPECT_TRUE(baja[7].startsWith(QString::fromUtf8("Fecha: 11/03/24; Hora: 09:00; Estado: Pendiente; Evento: CR")))
      << baja[7].toStdString();
  EXPECT_TRUE(baja[7].contains(QString::fromUtf8("Esponjas mandadas: S; Datos enviados: S; Confirmado: S")))
      << baja[7].toStdString();
  EXPECT_EQ(baja[8], "");

  // One entry only; nothing in the span; a wrong entry number.
  s = Informe(d.path(), {"--desde", "1/3/24", "--hasta", "31/3/24", "--entrada", "2", "--csv", "e.csv"});
  ASSERT_EQ(s.status, 0) << s.err.toStdString();
  EXPECT_EQ(LeeCsv(QString::fromStdString(d.File("e.csv"))).size(), 3u);
  s = Informe(d.path(), {"--desde", "7/3/24", "--hasta", "31/3/24", "--csv", "n.csv"});
  EXPECT_EQ(s.status, 1);
  EXPECT_TRUE(s.err.contains("No existen datos con las condiciones indicadas")) << s.err.toStdString();
  EXPECT_FALSE(QFile::exists(QString::fromStdString(d.File("n.csv"))));
  s = Informe(d.path(), {"--desde", "1/3/24", "--hasta", "31/3/24", "--entrada", "x", "--csv", "n.csv"});
  EXPECT_EQ(s.status, 2);
  EXPECT_TRUE(s.err.contains("Entrada incorrecta: x")) << s.err.toStdString();
}

}  // namespace
