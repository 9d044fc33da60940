/*
 * Builds the catalogue tables in a temporary working folder and gives tests ways to read them
 * back, write as another user and answer dialogs. `Escribe` creates each table straight through
 * the table engine, appends the rows, marks deletions and then builds the index from `FILEDAT`'s
 * tag list, so the tags cover every row. `Datos` switches the current directory so the windows'
 * relative paths find these files, and switches it back on destruction. `Mensajes` sets the
 * process-wide `TQkMsg` show hook: a newer instance replaces an older one's hook, and either
 * destructor clears it.
 */
#include "catalogo_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "data/file_dat.h"
#include "dataset/data_source.h"
#include "dataset/dataset.h"
#include "engine/cdx_file.h"
#include "engine/dbf_table.h"
#include "engine/field_codec.h"
#include "lib/qk_msg.h"
#include "qt/text_codec.h"

namespace ctest {

namespace {

xb::Value Dato(const xb::FieldDef& f, const QString& c) {
  switch (f.type) {
    case 'D': {
      int32_t jdn = 0;
      if (!c.isEmpty()) {
        EXPECT_TRUE(xb::ParseDtos(c.toStdString(), &jdn)) << c.toStdString();
      }
      return xb::Value::Date(jdn);
    }
    case 'N': return xb::Value::Num(c.toDouble());
    case 'L': return xb::Value::Logical(c == QLatin1String("T"));
    default: return xb::Value::Char(xb::qt::ToAnsi(c));
  }
}

void Escribe(const std::string& alias, std::vector<xb::FieldDef> defs,
             const std::vector<QStringList>& rows, const std::vector<uint32_t>& deleted) {
  const TFileDat dat = FILEDAT(alias);
  xb::LayoutFields(&defs);
  // Old files are removed so `Create` starts from nothing and no stale index stays behind.
  std::filesystem::remove(dat.cFileDat);
  std::filesystem::remove(dat.cFileInd);
  ASSERT_TRUE(xb::DbfTable::Create(dat.cFileDat, defs).ok()) << alias;
  std::unique_ptr<xb::DbfTable> t;
  ASSERT_TRUE(xb::DbfTable::Open(dat.cFileDat, xb::OpenMode::kExclusive, false, &t).ok());
  for (const QStringList& row : rows) {
    // Each row starts blank, so missing trailing values stay blank and values past the last field
    // are ignored.
    std::string rec = t->BlankRecord();
    for (int i = 0; i < row.size() && i < static_cast<int>(defs.size()); ++i) {
      const xb::FieldDef& f = t->fields()[static_cast<size_t>(i)];
      std::string bytes;
      ASSERT_TRUE(xb::EncodeField(f, Dato(f, row[i]), &bytes).ok()) << f.name;
      rec.replace(f.offset, f.width, bytes);
    }
    uint32_t recno = 0;
    ASSERT_TRUE(t->Append(rec, &recno).ok());
  }
  // Numbers count rows from 1 in the order they were appended. `{3}` in the VET table is its third
  // row.
  for (uint32_t r : deleted) ASSERT_TRUE(t->SetDeleted(r, true).ok());
  std::vector<xb::TagSpec> tags;
  for (const TIndiceDef& d : dat.aIndices) tags.push_back({d.cNombre, d.cExpresion});
  ASSERT_TRUE(xb::CdxFile::Create(dat.cFileInd, t.get(), tags).ok()) << alias;
}

std::vector<xb::FieldDef> Defs(const std::vector<Campo>& fields) {
  std::vector<xb::FieldDef> defs;
  for (const Campo& c : fields) {
    defs.push_back({c.name, c.type, static_cast<uint16_t>(c.width), static_cast<uint8_t>(c.decimals)});
  }
  return defs;
}

struct Lector {
  // Opens the table alone and read-only, with no index.
  xb::DataSource src;
  xb::Dataset ds{&src};
  explicit Lector(const std::string& alias) {
    ds.table = FILEDAT(alias).cFileDat;
    ds.read_only = true;
    EXPECT_TRUE(ds.Open()) << alias;
  }
};

// Twenty-one fields. `fila` below pads each row to this count.
const std::vector<Campo> kGranja = {
    {"SIGLA", 'C', 2},      {"GANADERO", 'C', 40},   {"CIF", 'C', 10},
    {"ALTA", 'D', 8},       {"DIRECCION", 'C', 40},  {"POBLACION", 'C', 30},
    {"CPROVINCIA", 'C', 2}, {"CPOSTAL", 'C', 5},     {"PROVINCIA", 'C', 20},
    {"TELEFONO", 'C', 12},  {"NOMPOSTAL", 'C', 40},  {"DIRPOSTAL1", 'C', 40},
    {"DIRPOSTAL2", 'C', 40}, {"POBPOSTAL", 'C', 30}, {"CODPOSTAL", 'C', 5},
    {"PROVPOSTAL", 'C', 20}, {"EXPLOTAC", 'C', 40},  {"NUMEXPLOT", 'N', 6},
    {"CODEXPLOT", 'C', 14}, {"CONTROLADO", 'C', 2},  {"CHURRA", 'L', 1}};

}  // namespace

void EscribeTabla(const std::string& alias, const std::vector<Campo>& fields,
                  const std::vector<QStringList>& rows, const std::vector<uint32_t>& deleted) {
  Escribe(alias, Defs(fields), rows, deleted);
}

void TablaVacia(const std::string& alias) { Escribe(alias, ESTRUCTURA(alias), {}, {}); }

Datos::Datos(bool tables) : previous_(std::filesystem::current_path()) {
  // The previous directory is saved in the initializer before this change, so the destructor can
  // restore it. `tables` false stops here, leaving the folder empty.
  std::filesystem::current_path(dir_.path());
  if (!tables) return;
  EscribeTabla("GANADERIA", kGranja,
               {{"", "Sin sigla"},
                {"AB", "Juan Pérez Gómez", "12345678Z", "20200115", "Camino Real 3", "Medina",
                 "47", "47400", "Valladolid", "983 111 222", "Juan Pérez", "Apartado 12",
                 "Correos", "Medina del Campo", "47400", "Valladolid", "El Soto", "123",
                 "ES470860000123", "01", "T"},
                {"A", "Ana Lucía Núñez", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
                 "", "", "", "99"},
                {"CR", "Cristina Rodríguez", "", "20210201", "", "", "", "", "", "", "", "", "",
                 "", "", "", "", "", "", "02"}});
  std::vector<Campo> baja = kGranja;
  // GanBaja is the same layout plus BAJA and NUCLEO. `fila` sets ALTA at index 3 and adds these
  // two values as the 22nd and 23rd.
  baja.push_back({"BAJA", 'D', 8});
  baja.push_back({"NUCLEO", 'C', 20});
  auto fila = [](const char* sigla, const char* nombre, const char* alta, const char* fin) {
    QStringList r{QString::fromUtf8(sigla), QString::fromUtf8(nombre)};
    while (r.size() < 21) r << QString();
    r[3] = QString::fromLatin1(alta);
    r << QString::fromLatin1(fin) << QStringLiteral("Núcleo Norte");
    return r;
  };
  EscribeTabla("GANBAJA", baja,
               {fila("PA", "Pedro Antón Gallego", "20010301", "20051231"),
                fila("PB", "Pablo Ibáñez", "19990101", "20000101"),
                fila("PA", "Viuda de Ruiz", "20060101", "")});
  EscribeTabla("VET",
               {{"CODIGO", 'C', 2}, {"NOMBRE", 'C', 35}, {"CIF", 'C', 9}, {"DIRECCION", 'C', 30},
                {"POBLACION", 'C', 30}, {"CPOSTAL", 'C', 5}, {"PROVINCIA", 'C', 20},
                {"TELEFONO", 'C', 9}},
               {{"01", "Luis Pérez Sanz", "11111111H", "Calle Mayor 1", "Zamora", "49001",
                 "Zamora", "980111111"},
                {"02", "Ana Gómez Ruiz", "22222222J", "Plaza España 2", "León", "24001", "León",
                 "987222222"},
                {"04", "Baja Antigua"}},
               {3});
  // Owned tables take their real layout from `ESTRUCTURA`, with no rows deleted.
  auto propia = [](const std::string& alias, const std::vector<QStringList>& rows) {
    Escribe(alias, ESTRUCTURA(alias), rows, {});
  };
  propia("TRABAJO", {{"01", "Inseminación"}, {"02", "Ecografía"}, {"03", "Control lechero"}});
  propia("EVENTO", {{"10", "Reunión técnica"}, {"11", "Feria de ganado"}});
  propia("FIESTA", {{"20240101", "Año Nuevo", "S"},
                    {"20241012", "Fiesta Nacional", "S"},
                    {"20240515", "San Isidro", ""}});
}

Datos::~Datos() { std::filesystem::current_path(previous_); }

QString Valor(const std::string& alias, uint32_t recno, const std::string& field) {
  Lector l(alias);
  l.ds.GoTo(recno);
  const xb::Value v = l.ds.FieldGet(field);
  // Non-text fields use their display form. Text keeps leading blanks and loses only trailing
  // ones.
  if (v.type != xb::Type::kChar) return QString::fromStdString(v.ToDisplay()).trimmed();
  QString c = xb::qt::FromAnsi(v.str);
  while (c.endsWith(QLatin1Char(' '))) c.chop(1);
  return c;
}

bool Borrado(const std::string& alias, uint32_t recno) {
  std::unique_ptr<xb::DbfTable> t;
  // Reads the raw record, whose first byte is '*' when it is deleted. An empty read counts as not
  // deleted.
  EXPECT_TRUE(xb::DbfTable::Open(FILEDAT(alias).cFileDat, xb::OpenMode::kShared, true, &t).ok());
  std::string rec;
  EXPECT_TRUE(t->ReadRecord(recno, &rec).ok());
  return !rec.empty() && rec[0] == '*';
}

uint32_t Registros(const std::string& alias) {
  Lector l(alias);
  return l.ds.RecCount();
}

void EscribeAjeno(const std::string& alias, uint32_t recno, const std::string& field,
                  const QString& text) {
  xb::DataSource src;
  xb::Dataset ds(&src);
  ds.table = FILEDAT(alias).cFileDat;
  const std::string index = FILEDAT(alias).cFileInd;
  // Opens with the table's index, so the write maintains the index as another seat's would.
  ds.on_open = [index](xb::Dataset& d) { return d.AddIndex(index); };
  ASSERT_TRUE(ds.Open());
  ds.GoTo(recno);
  ds.Edit();
  ds.FieldPut(field, xb::Value::Char(xb::qt::ToAnsi(text)));
  ASSERT_TRUE(ds.Update());
}

Mensajes::Mensajes(const QString& button) : button_(button) {
  TQkMsg::SetShowHook([this](TQkMsg* msg) {
    texts_ << msg->oTexto->text();
    // Clicks the first button unless one carries `button_` as its caption. A dialog still visible
    // after the click is closed with `done(-1)`, so the code that showed it carries on.
    QPushButton* target = msg->Botones().isEmpty() ? nullptr : msg->Botones().first();
    for (QPushButton* b : msg->Botones()) {
      if (b->text() == button_) target = b;
    }
    if (target != nullptr) target->click();
    if (msg->isVisible()) msg->done(-1);
  });
}

Mensajes::~Mensajes() { TQkMsg::SetShowHook({}); }

void Pega(QLineEdit* oCampo, const QString& cTexto) {
  Pulsa(oCampo);
  // Selecting first makes `insert` replace the whole text.
  oCampo->selectAll();
  oCampo->insert(cTexto);
}

void Cerrada(QWidget* oWindow) {
  QPointer<QWidget> o(oWindow);
  EXPECT_TRUE(QTest::qWaitFor([&o] {
    // Windows that delete themselves go through `deleteLater`, which only runs once
    // deferred-delete events are sent. The `QPointer` turns null when the widget is destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return o.isNull();
  }));
}

void Tecla(QWidget* oWindow, int nKey, Qt::KeyboardModifiers nMods) {
  Activa(oWindow);
  QWidget* oFoco = QApplication::focusWidget();
  // Falls back to the window itself when no widget has the focus.
  QTest::keyClick(oFoco != nullptr ? oFoco : oWindow, static_cast<Qt::Key>(nKey), nMods);
}

}  // namespace ctest
