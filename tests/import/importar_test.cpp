// The import against association files written in code page 850: what the local
// tables hold afterwards, the previous generation kept, and every way a step stops,
// with the tables of the steps before it replaced and the others untouched.
#include <gtest/gtest.h>

#include <QString>
#include <filesystem>
#include <fstream>
#include <functional>

#include "../data/data_test_util.h"
#include "data/file_dat.h"
#include "engine/dbf_table.h"
#include "import/frm_her_importar.h"
#include "import/importar.h"
#include "import/recupera.h"
#include "import_fixture.h"

namespace fs = std::filesystem;
using itest::ImportDir;
using itest::Sources;

namespace {

QString U(const char* c) { return QString::fromUtf8(c); }

// Runs the dialog's import; the messages it showed, and the notices.
struct Outcome {
  bool ok = false;
  QStringList messages;
  QStringList notices;
};

Outcome Importa() {
  dtest::DialogRecorder dialogs;
  dtest::NoticeRecorder notices;
  TFrmHerImportar form(nullptr, nullptr, {});
  Outcome r;
  r.ok = form.Importar();
  r.messages = dialogs.texts();
  r.notices = notices.texts();
  return r;
}

void Overwrite(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Makes the file system refuse the operations whose description contains all of the
// words, for the object's life.
class Refuse {
 public:
  explicit Refuse(std::vector<std::vector<std::string>> rules) {
    SETIMPORTARFSHOOK([rules](const std::string& op) {
      for (const auto& words : rules) {
        bool all = true;
        for (const std::string& w : words) all = all && op.find(w) != std::string::npos;
        if (all) return xb::Status::IoError("refused by the test: " + op);
      }
      return xb::Status::Ok();
    });
  }
  ~Refuse() { SETIMPORTARFSHOOK({}); }
};

}  // namespace

TEST(Importar, CopiesTheThreeTablesFromCodePage850) {
  ImportDir dir;
  const Outcome r = Importa();
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.messages.isEmpty()) << r.messages.join('|').toStdString();
  dir.ExpectReplaced(3);
  for (size_t step = 0; step < 3; ++step) {
    const TPasoImportar& p = PASOSIMPORTAR()[step];
    EXPECT_EQ(dtest::Bytes(p.cSeg), dir.before[step]) << p.cSeg;
    EXPECT_FALSE(fs::exists(p.cTmp)) << p.cTmp;
  }
  // The index files were built anew, with a notice per tag.
  ASSERT_EQ(r.notices.size(), 3);
  EXPECT_EQ(r.notices[0], U("Creando índice fichero Ganaderías por Sigla"));
  EXPECT_EQ(r.notices[1], U("Creando índice fichero Ganaderías de baja por Sigla"));
  EXPECT_TRUE(r.notices[2].startsWith(U("Creando índice fichero ")));
  EXPECT_TRUE(r.notices[2].endsWith(U(" por Codigo")));
  EXPECT_EQ(dtest::IndexTags("ganaderi.ind"), std::vector<std::string>{"SIGLA=Sigla"});
}

TEST(Importar, TheSegFileHoldsThePreviousGeneration) {
  ImportDir dir;
  ASSERT_TRUE(Importa().ok);
  const std::string first = dtest::Bytes("ganaderi.dat");
  itest::WriteRows(dir.Velmo() + "ganaderi.dbf", itest::FarmLayout(false),
                   {{{"SIGLA", "XY"}, {"GANADERO", "Nueva"}}});
  ASSERT_TRUE(Importa().ok);
  EXPECT_EQ(dtest::Bytes("ganaderi.seg"), first);
  const dtest::Table t = dtest::ReadTable("ganaderi.dat");
  ASSERT_EQ(t.records.size(), 1u);
  EXPECT_EQ(t.Get(0, "GANADERO"), "Nueva");
  EXPECT_TRUE(dtest::IndexProblems("ganaderi.dat", "ganaderi.ind").empty());
}

struct FailureCase {
  const char* name;
  std::function<void(const ImportDir&)> setup;
  // "{velmo}" stands for the folder of the sources, "{datos}" for the data directory.
  const char* message;
  size_t replaced;  // steps done before the one that stops
  size_t absent = SIZE_MAX;
};

QString Expected(const char* message, const ImportDir& dir) {
  return U(message)
      .replace(U("{velmo}"), QString::fromStdString(dir.Velmo()))
      .replace(U("{dir}"), QString::fromStdString(dir.path()))
      .replace(U("{datos}"), QString::fromStdString(fs::current_path().string()));
}

// An import cut short between its renames: the previous copy and no table.
void CutShort(const char* local, const char* seg) {
  fs::rename(local, seg);
}

const FailureCase kFailures[] = {
    {"farm source missing", [](const ImportDir& d) { fs::remove(d.Velmo() + "ganaderi.dbf"); },
     "No se encuentra el fichero de ganaderías en Velmo\nCarpeta de Velmo: {velmo}", 0},
    {"retired-farm source missing",
     [](const ImportDir& d) { fs::remove(d.Velmo() + "GanBaja.dat"); },
     "No se encuentra el fichero de ganaderías de baja en Velmo\nCarpeta de Velmo: {velmo}", 1},
    {"technician source missing",
     [](const ImportDir& d) { fs::remove(d.Velmo() + "Controla.dbf"); },
     "No se encuentra el fichero de controladores en Velmo\nCarpeta de Velmo: {velmo}", 2},
    {"folder without its separator",
     [](const ImportDir& d) { d.WriteIni(d.File("velmo")); },
     "No se encuentra el fichero de ganaderías en Velmo\nCarpeta de Velmo: {dir}/velmo\n"
     "PathVelmo en jornel.ini debe terminar en /",
     0},
    {"folder as the system writes it, without its separator",
     [](const ImportDir& d) { d.WriteIni(".\\VELMO"); },
     "No se encuentra el fichero de ganaderías en Velmo\nCarpeta de Velmo: .\\VELMO\n"
     "PathVelmo en jornel.ini debe terminar en \\",
     0},
    {"local farms missing after an import cut short",
     [](const ImportDir&) { CutShort("ganaderi.dat", "ganaderi.seg"); },
     "No se encuentra la base de datos de ganaderías", 0, 0},
    {"local technicians missing after an import cut short",
     [](const ImportDir&) { CutShort("Controla.dat", "Controla.seg"); },
     "No se encuentra la base de datos de técnicos", 2, 2},
    {"farm source cut short",
     [](const ImportDir& d) {
       const std::string f = d.Velmo() + "ganaderi.dbf";
       fs::resize_file(f, fs::file_size(f) - 40);
     },
     "No se puede abrir la base de datos de ganaderos en Velmo\nCarpeta de Velmo: {velmo}", 0},
    {"retired-farm source with a wrong header",
     [](const ImportDir& d) { Overwrite(d.Velmo() + "GanBaja.dat", "Esto no es una tabla\r\n"); },
     "No se puede abrir la base de datos de ganaderos de baja en Velmo\nCarpeta de Velmo: {velmo}",
     1},
    {"retired-farm source without BAJA",
     [](const ImportDir& d) {
       itest::WriteRows(d.Velmo() + "GanBaja.dat", itest::FarmLayout(false), {{{"SIGLA", "EF"}}});
     },
     "No se puede abrir la base de datos de ganaderos de baja en Velmo\nCarpeta de Velmo: {velmo}",
     1},
    {"technician source without NOMBRE",
     [](const ImportDir& d) {
       itest::WriteRows(d.Velmo() + "Controla.dbf", {{"CODIGO", 'C', 2, 0}, {"CIF", 'C', 9, 0}},
                        {{{"CODIGO", "07"}}});
     },
     "No se puede abrir la base de datos de controladores en Velmo\nCarpeta de Velmo: {velmo}", 2},
    {"empty folder: the retired-farm source is the local table itself",
     [](const ImportDir& d) {
       fs::copy_file(d.Velmo() + "ganaderi.dbf", "ganaderi.dbf");
       fs::copy_file(d.Velmo() + "Controla.dbf", "Controla.dbf");
       d.WriteIni("");
     },
     "No se puede abrir la base de datos de ganaderos de baja en Velmo\n"
     "Carpeta de Velmo: la carpeta de datos, {datos} (PathVelmo en jornel.ini está vacío)",
     1},
    {"a directory in the way of the temporary table",
     [](const ImportDir&) { fs::create_directories("Controla.tmp/x"); },
     "No se puede crear el fichero Controla.tmp", 2},
    {"a directory in the way of the previous copy",
     [](const ImportDir&) { fs::create_directories("GanBaja.seg/x"); },
     "No se puede renombrar el fichero GanBaja.dat como GanBaja.seg", 1},
};

TEST(Importar, EachFailureStopsWithItsMessage) {
  for (const FailureCase& c : kFailures) {
    SCOPED_TRACE(c.name);
    ImportDir dir;
    c.setup(dir);
    const Outcome r = Importa();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, QStringList{Expected(c.message, dir)});
    dir.ExpectReplaced(c.replaced, c.absent);
    for (const TPasoImportar& p : PASOSIMPORTAR()) {
      if (fs::is_regular_file(p.cTmp)) ADD_FAILURE() << p.cTmp << " left behind";
    }
  }
}

// A new office: "/A" made the diary's own tables, and the farms, the retired farms and
// the technicians come with the first import. Each missing table is made with the fields
// the program reads, held while its copy is made and then replaced like any other.
TEST(Importar, ANewOfficeGetsTheTablesItNeverHad) {
  const std::vector<std::vector<size_t>> missing = {{0, 1, 2}, {2}, {1}};
  for (const std::vector<size_t>& steps : missing) {
    SCOPED_TRACE(testing::PrintToString(steps));
    ImportDir dir;
    for (size_t step : steps) {
      fs::remove(Sources()[step].local);
      fs::remove(Sources()[step].index);
    }
    const Outcome r = Importa();
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.messages.isEmpty()) << r.messages.join('|').toStdString();
    dir.ExpectReplaced(3);
    for (size_t step : steps) {
      const TPasoImportar& p = PASOSIMPORTAR()[step];
      const dtest::Table seg = dtest::ReadTable(p.cSeg);
      EXPECT_TRUE(seg.records.empty()) << p.cSeg;
      EXPECT_EQ(dtest::FieldNames(seg).size(), ESTRUCTURAVELMO(p.cArea).size()) << p.cSeg;
    }
  }
}

// A new office whose import stops at the retired farms: the table made for them stays,
// empty and with its index, for the windows to read.
TEST(Importar, ANewOfficeKeepsTheTableMadeForAStepThatStopped) {
  ImportDir dir;
  for (const itest::SourceTable& t : Sources()) {
    fs::remove(t.local);
    fs::remove(t.index);
  }
  itest::WriteRows(dir.Velmo() + "GanBaja.dat", itest::FarmLayout(false), {{{"SIGLA", "EF"}}});
  const Outcome r = Importa();
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.messages,
            QStringList{Expected("No se puede abrir la base de datos de ganaderos de baja en "
                                 "Velmo\nCarpeta de Velmo: {velmo}",
                                 dir)});
  EXPECT_EQ(dtest::ReadTable("ganaderi.dat").records.size(), 2u);
  const dtest::Table baja = dtest::ReadTable("GanBaja.dat");
  EXPECT_TRUE(baja.records.empty());
  std::vector<std::string> layout;
  for (const xb::FieldDef& f : ESTRUCTURAVELMO("GANBAJA")) layout.push_back(f.name);
  EXPECT_EQ(dtest::FieldNames(baja), layout);
  EXPECT_TRUE(dtest::IndexProblems("GanBaja.dat", "GanBaja.ind").empty());
  EXPECT_FALSE(fs::exists("Controla.dat"));
}

// The file system refusing a step's delete or rename: the local table stays whole.
TEST(Importar, ARefusedDeleteOrRenameLeavesTheLocalTableWhole) {
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> refuse;
    const char* message;
    size_t replaced;
  } cases[] = {
      {"the farms' index file", {{"remove", "ganaderi.ind"}},
       "No se puede borrar el fichero ganaderi.ind", 0},
      {"the farms to their previous copy", {{"rename", "ganaderi.dat ", "ganaderi.seg"}},
       "No se puede renombrar el fichero ganaderi.dat como ganaderi.seg", 0},
      {"the new farms into place", {{"rename", "Ganaderi.tmp"}},
       "No se puede renombrar el fichero Ganaderi.tmp como ganaderi.dat\n"
       "Se conserva la base de datos de ganaderías anterior",
       0},
      {"the new technicians into place", {{"rename", "Controla.tmp"}},
       "No se puede renombrar el fichero Controla.tmp como Controla.dat\n"
       "Se conserva la base de datos de técnicos anterior",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportDir dir;
    Outcome r;
    {
      Refuse refuse(c.refuse);
      r = Importa();
    }
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, QStringList{U(c.message)});
    dir.ExpectReplaced(c.replaced);
  }
}

// When the previous table cannot be put back either, the next start finishes the step.
TEST(Importar, ATableThatCannotBePutBackIsRecoveredAtTheNextStart) {
  ImportDir dir;
  Outcome r;
  {
    Refuse refuse({{"rename", "Controla.tmp"}, {"rename", "Controla.seg Controla.dat"}});
    r = Importa();
  }
  EXPECT_EQ(r.messages,
            QStringList{U("No se puede renombrar el fichero Controla.tmp como Controla.dat\n"
                          "La base de datos de técnicos se recuperará al iniciar de nuevo el "
                          "programa")});
  EXPECT_FALSE(fs::exists("Controla.dat"));
  EXPECT_TRUE(RECUPERAIMPORTACION().empty());
  EXPECT_FALSE(fs::exists("Controla.tmp"));
  EXPECT_FALSE(fs::exists("Controla.ind"));
  itest::WriteIndex("Controla.dat", "Controla.ind");
  dir.ExpectReplaced(3);
}

// Another seat holds a local table open: that step stops with its "in use" notice.
TEST(Importar, ATableAnotherSeatHoldsStopsItsStepAsInUse) {
  const char* messages[] = {"La base de datos de ganaderías se encuentra en uso",
                            "La base de datos de ganaderías de baja se encuentra en uso",
                            "La base de datos de técnicos se encuentra en uso"};
  for (size_t step = 0; step < 3; ++step) {
    SCOPED_TRACE(Sources()[step].local);
    ImportDir dir;
    Outcome r;
    {
      itest::HeldBySeat seat(dir.path(), Sources()[step].local, false);
      ASSERT_TRUE(seat.ready());
      r = Importa();
    }
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, QStringList{U(messages[step])});
    dir.ExpectReplaced(step);
  }
}

// The folder as the configuration of the system writes it: backslashes, any case.
TEST(Importar, TheFolderIsWrittenWithBackslashesInAnyCase) {
  ImportDir dir;
  dir.WriteIni(".\\VELMO\\");
  const Outcome r = Importa();
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.messages.isEmpty()) << r.messages.join('|').toStdString();
  dir.ExpectReplaced(3);
}
