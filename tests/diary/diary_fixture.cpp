/*
 * Builds the diary test setting: in a temporary directory with a fixed "today", writes the diary
 * and catalogue tables with their index files, then opens the day view over them. Diario changes
 * the working directory, the test date and the insemination flag, and its destructor puts all
 * three back. Escribe encodes each row by field type and indexes the table with the tags of its
 * declaration. The remaining helpers read fields back, act as a second seat or a child process,
 * attach notes, and answer message boxes through a show hook that lasts as long as its Respuestas
 * object.
 */
#include "diary_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVariant>

#include "data/file_dat.h"
#include "data/notes_store.h"
#include "dataset/data_source.h"
#include "dataset/dataset.h"
#include "diary/frm_jornel.h"
#include "engine/cdx_file.h"
#include "engine/dbf_table.h"
#include "lib/app_data.h"
#include "lib/date_input.h"
#include "lib/qk_msg.h"
#include "qt/browse.h"
#include "qt/text_codec.h"

namespace dtest {

namespace {

// Offsets stay 0 until Layout assigns them.
xb::FieldDef C(const char* name, int width) { return {name, 'C', static_cast<uint16_t>(width), 0}; }
xb::FieldDef D(const char* name) { return {name, 'D', 8, 0}; }

// Takes a copy so the field lists written inline can be laid out and returned at once.
std::vector<xb::FieldDef> Layout(std::vector<xb::FieldDef> f) {
  xb::LayoutFields(&f);
  return f;
}

}  // namespace

// Rows are matched to fields by position and must have one value per field; the index file is
// built only after every row is appended, so its tags cover the finished table.
void Escribe(const std::string& alias, const std::vector<xb::FieldDef>& fields,
             const std::vector<Fila>& rows) {
  const TFileDat dat = FILEDAT(alias);
  ASSERT_TRUE(xb::DbfTable::Create(dat.cFileDat, fields).ok()) << alias;
  std::unique_ptr<xb::DbfTable> table;
  ASSERT_TRUE(xb::DbfTable::Open(dat.cFileDat, xb::OpenMode::kExclusive, false, &table).ok());
  for (const Fila& row : rows) {
    ASSERT_EQ(row.size(), table->fields().size()) << alias;
    std::string rec = table->BlankRecord();
    for (size_t i = 0; i < row.size(); ++i) {
      const xb::FieldDef& f = table->fields()[i];
      xb::Value v;
      if (f.type == 'D') {
        const QDate d = row[i].toDate();
        // An invalid or null QDate is stored as day number 0.
        v = xb::Value::Date(d.isValid() ? xb::JdnFromYmd(d.year(), d.month(), d.day()) : 0);
      } else if (f.type == 'N') {
        v = xb::Value::Num(row[i].toDouble());
      } else if (row[i].typeId() == QMetaType::QByteArray) {
        v = xb::Value::Char(row[i].toByteArray().toStdString());
      } else {
        v = xb::Value::Char(xb::qt::ToAnsi(row[i].toString()));
      }
      std::string bytes;
      ASSERT_TRUE(xb::EncodeField(f, v, &bytes).ok()) << alias << " " << f.name;
      // The encoded bytes replace exactly the field's width at its offset in the blank record.
      rec.replace(f.offset, f.width, bytes);
    }
    uint32_t recno = 0;
    ASSERT_TRUE(table->Append(rec, &recno).ok());
  }
  std::vector<xb::TagSpec> tags;
  for (const TIndiceDef& d : dat.aIndices) tags.push_back({d.cNombre, d.cExpresion});
  ASSERT_TRUE(xb::CdxFile::Create(dat.cFileInd, table.get(), tags).ok()) << alias;
}

namespace {

// A day of March 2024, the month the diary rows cover.
QDate M(int day) { return QDate(2024, 3, day); }

// The eleven entries become records 1 to 11 in this order; the NOTAS value of the 7 March entry is
// passed as a QByteArray so it is written raw, and code "ZZ" matches no catalogue row written
// here.
void EscribeDiario() {
  const QByteArray nota("\0\0\0\1", 4);
  const QString b = QStringLiteral(" ");
  // FECHA HORA EVENTO TRABAJO CONTROLA ESTADO PROTOCOLO ESPONJAS ENVIADO NUMERO
  // TIPOINSEM CONFIRMADO NOTAS
  Escribe("JORNEL", ESTRUCTURA("JORNEL"),
          {
              {M(1), "0900", "AB", "01", "01", "R", "S", b, b, 10, b, b, b},
              {M(2), "1000", "BG", "02", "02", b, b, b, b, 0, b, b, b},
              {M(4), "0830", "10", "03", "01", "C", b, b, b, 0, b, b, b},
              {M(4), "1200", "CR", "01", "02", "T", b, b, b, 0, b, b, b},
              {M(7), "0900", "AB", "01", "01", b, b, b, b, 1234, "C", b, nota},
              {M(7), "1100", b, "02", "01", "R", b, b, b, 0, "C", b, b},
              {M(8), "0900", "BG", "01", "01", b, b, b, b, 0, b, b, b},
              {M(11), "0900", "CR", "02", "02", b, b, "S", "S", 0, b, "C", b},
              {M(12), "1000", "AB", "03", "ZZ", "R", b, b, b, 0, b, b, b},
              {M(17), "0900", "ZZ", "01", "01", b, b, b, b, 0, b, b, b},
              {M(18), "0900", "BG", "01", "02", b, b, b, b, 0, b, b, b},
          });
}

// The first three tables are laid out here; the others take their declared structure.
void EscribeCatalogos() {
  Escribe("GANADERIA",
          Layout({C("SIGLA", 2), C("GANADERO", 40), D("ALTA"), C("CONTROLADO", 2)}),
          {
              {"AB", "Hermanos Alonso Benito S.C.", QDate(1995, 3, 14), "01"},
              {"BG", "Ganados Blanco García S.L.", QDate(1998, 9, 1), "02"},
              {"CR", "Cristina Rodríguez Fernández", QDate(2003, 1, 20), "09"},
          });
  Escribe("GANBAJA",
          Layout({C("SIGLA", 2), C("GANADERO", 40), D("ALTA"), D("BAJA"), C("CONTROLADO", 2)}),
          {{"PA", "Pedro Antón Gallego", QDate(1996, 2, 12), QDate(2011, 6, 30), "01"}});
  Escribe("VET", Layout({C("CODIGO", 2), C("NOMBRE", 35)}),
          {{"01", "Luis Pérez Sanz"}, {"02", "Ana Gómez Ruiz"}});
  Escribe("TRABAJO", ESTRUCTURA("TRABAJO"),
          {{"01", "Inseminación"}, {"02", "Ecografías"}, {"03", "Control lechero"}});
  Escribe("EVENTO", ESTRUCTURA("EVENTO"), {{"10", "Reunión técnica"}});
  Escribe("FIESTA", ESTRUCTURA("FIESTA"),
          {{M(8), "   Fiesta local   ", "S"}, {M(12), "Feria de ganado", " "}});
  // The notes store is created empty and closed again, so DaNota can open it later.
  auto notas = REDDBTCREA("Notas.dat", "Notas.ind");
  ASSERT_NE(notas, nullptr);
  REDDBTCIERRA(notas.get());
}

}  // namespace

// The current directory and flag are saved before being changed; with tables false the directory
// is left empty.
Diario::Diario(const QDate& hoy, bool insemina, bool tables)
    : previous_(std::filesystem::current_path()), insemina_before_(AppData().lInsemina) {
  std::filesystem::current_path(dir_.path());
  SetFechaHoyParaPruebas(hoy);
  AppData().lInsemina = insemina;
  if (tables) {
    EscribeDiario();
    EscribeCatalogos();
  }
}

// A null QDate clears the test date before the flag and the directory are restored.
Diario::~Diario() {
  SetFechaHoyParaPruebas(QDate());
  AppData().lInsemina = insemina_before_;
  std::filesystem::current_path(previous_);
}

// The page is attached to the stack through New; processEvents lets the show and any pending work
// run before the page is returned.
Diario::Pagina Diario::Abre(int width, int height) const {
  Pagina p;
  p.pages = std::make_unique<QStackedWidget>();
  p.page = new TFrmJornel;
  p.page->New(p.pages.get());
  p.pages->resize(width, height);
  p.pages->show();
  QApplication::processEvents();
  return p;
}

namespace {

// src is declared before ds, so it exists when ds is built with its address; an open failure is
// reported without stopping the test.
struct Lector {
  xb::DataSource src;
  xb::Dataset ds{&src};
  explicit Lector(const std::string& table) {
    ds.table = table;
    EXPECT_TRUE(ds.Open()) << table;
  }
};

// Strips trailing blanks only; leading blanks stay.
std::string SinBlancos(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

// Text values come back without trailing blanks; every other type in its display form.
std::string Campo(const std::string& table, uint32_t recno, const std::string& field) {
  Lector l(table);
  l.ds.GoTo(recno);
  const xb::Value v = l.ds.FieldGet(field);
  return v.type == xb::Type::kChar ? SinBlancos(v.str) : v.ToDisplay();
}

// Reads the raw record and checks the deletion flag in byte 0; an empty record counts as not
// deleted.
bool Borrado(const std::string& table, uint32_t recno) {
  std::unique_ptr<xb::DbfTable> t;
  EXPECT_TRUE(xb::DbfTable::Open(table, xb::OpenMode::kShared, true, &t).ok());
  std::string rec;
  EXPECT_TRUE(t->ReadRecord(recno, &rec).ok());
  return !rec.empty() && rec[0] == '*';
}

uint32_t Registros(const std::string& table) {
  Lector l(table);
  return l.ds.RecCount();
}

// Runs in a child process: args[0] is the directory, args[1] the decimal record number to show.
// The platform is set before QApplication is built, because it is chosen then.
Asiento::Asiento(const std::vector<std::string>& args) {
  std::filesystem::current_path(args.at(0));
  qputenv("QT_QPA_PLATFORM", "offscreen");
  app_ = std::make_unique<QApplication>(argc_, argv_);
  pages_ = std::make_unique<QStackedWidget>();
  page = new TFrmJornel;
  page->New(pages_.get());
  pages_->show();
  Ve(page, static_cast<uint32_t>(std::stoul(args.at(1))));
}

// The widgets go before the QApplication they need.
Asiento::~Asiento() {
  pages_.reset();
  app_.reset();
}

// Each time the dataset opens it attaches the diary index, so changes made here also update that
// index.
OtroPuesto::OtroPuesto()
    : src(std::make_unique<xb::DataSource>()), ds(std::make_unique<xb::Dataset>(src.get())) {
  ds->table = "jornel.dat";
  ds->on_open = [](xb::Dataset& d) { return d.AddIndex("Jornel.ind"); };
  EXPECT_TRUE(ds->Open());
}

OtroPuesto::~OtroPuesto() { ds.reset(); }

// Returns the new record's number; fields not set stay blank.
uint32_t OtroPuesto::Alta(const QDate& dia, const char* hora, const char* evento,
                          const char* tecnico, const char* estado, int numero,
                          const char* trabajo) {
  ds->AddNew();
  ds->FieldPut("FECHA", xb::Value::Date(xb::JdnFromYmd(dia.year(), dia.month(), dia.day())));
  ds->FieldPut("HORA", xb::Value::Char(hora));
  ds->FieldPut("EVENTO", xb::Value::Char(evento));
  ds->FieldPut("TRABAJO", xb::Value::Char(trabajo));
  ds->FieldPut("CONTROLA", xb::Value::Char(tecnico));
  ds->FieldPut("ESTADO", xb::Value::Char(estado));
  ds->FieldPut("NUMERO", xb::Value::Num(numero));
  EXPECT_TRUE(ds->Update());
  return ds->RecNo();
}

void OtroPuesto::Cambia(uint32_t recno, const char* campo, const char* valor) {
  ds->GoTo(recno);
  ds->Edit();
  ds->FieldPut(campo, xb::Value::Char(valor));
  EXPECT_TRUE(ds->Update());
}

void OtroPuesto::Borra(uint32_t recno) {
  ds->GoTo(recno);
  EXPECT_TRUE(ds->Delete());
}

// The note is stored under VALTOSTR(number), Graba must hand back that same key, and the key is
// then written into the entry's NOTAS field.
void DaNota(uint32_t recno, uint32_t number, const std::string& stored) {
  auto dbt = TDbt::Abre("Notas.dat", "Notas.ind");
  const std::string key = VALTOSTR(number);
  ASSERT_EQ(dbt->Graba(key, stored), key);
  Lector l("Jornel.dat");
  l.ds.GoTo(recno);
  l.ds.Edit();
  l.ds.FieldPut("NOTAS", xb::Value::Char(key));
  ASSERT_TRUE(l.ds.Update());
}

// Walks the diary in the page's current order and restores the cursor, so the view is left where
// it was.
std::vector<uint32_t> Lista(TFrmJornel* page) {
  xb::Dataset* ds = page->oDbfJornel.get();
  const xb::Dataset::State st = ds->SaveState();
  std::vector<uint32_t> out;
  for (ds->GoTop(); !ds->Eof(); ds->Skip(1)) out.push_back(ds->RecNo());
  ds->RestoreState(st);
  return out;
}

// Returns 0 when the diary is closed or at its end.
uint32_t Actual(TFrmJornel* page) {
  xb::Dataset* ds = page->oDbfJornel.get();
  return ds->active() && !ds->Eof() ? ds->RecNo() : 0;
}

void Ve(TFrmJornel* page, uint32_t recno) {
  page->oDbfJornel->GoTo(recno);
  page->oBrowse->Sync();
}

// Records each message's text and focused button, then clicks the button whose text matches, or
// else the first one; a message still visible afterwards is closed with -1 so the caller never
// waits.
Respuestas::Respuestas(const QString& button) : button_(button) {
  TQkMsg::SetShowHook([this](TQkMsg* msg) {
    texts_ << msg->oTexto->text();
    auto* focus = qobject_cast<QPushButton*>(msg->focusWidget());
    focused_ << (focus != nullptr ? focus->text() : QString());
    QPushButton* target = msg->Botones().isEmpty() ? nullptr : msg->Botones().first();
    for (QPushButton* b : msg->Botones()) {
      if (b->text() == button_) target = b;
    }
    if (target != nullptr) target->click();
    if (msg->isVisible()) msg->done(-1);
  });
}

Respuestas::~Respuestas() { TQkMsg::SetShowHook({}); }

}  // namespace dtest
