// Table maintenance at start-up: creating, upgrading and indexing the tables of the
// catalogue in a data directory of the test's own.
#include "data/make_files.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <algorithm>
#include <fstream>
#include <memory>

#include "data/file_dat.h"
#include "data/frm_make_files.h"
#include "data_test_util.h"
#include "engine/dbf_table.h"
#include "port/path.h"

namespace {

using dtest::Bytes;
using dtest::IndexProblems;
using dtest::IndexTags;
using dtest::MTime;

// What the progress window showed: "label: text" each time it repainted with a new
// text, and whether it was ever visible.
class WindowRecorder {
 public:
  WindowRecorder() {
    TFrmMakeFiles::SetRepaintHook([this](TFrmMakeFiles* f) {
      shown = shown || f->isVisible();
      if (f->oFile->text().isEmpty()) return;
      const std::string line = f->oFile->text().toStdString() + ": " +
                               f->oProceso->text().toStdString() +
                               (f->oOrdenado->isHidden() ? "" : " (ordenando)");
      if (lines.empty() || lines.back() != line) lines.push_back(line);
    });
  }
  ~WindowRecorder() { TFrmMakeFiles::SetRepaintHook({}); }
  std::vector<std::string> lines;
  bool shown = false;
};

const char* const kOwned[][2] = {
    {"JORNEL.DAT", "JORNEL.IND"},
    {"EVENTO.DAT", "EVENTO.IND"},
    {"FIESTAS.DAT", "FIESTAS.IND"},
    {"TRABAJO.DAT", "TRABAJO.IND"},
};

class MakeFiles : public ::testing::Test {
 protected:
  std::string F(const std::string& name) const { return dir_.File(name); }
  // The "/A" start: tables, then the missing index files.
  void StartWithA() {
    MAKEFILES();
    MAKEINDICES(false);
  }
  void WriteFarms() {
    dtest::WriteTable("Ganaderi.dat", {{"SIGLA", 'C', 2, 0}, {"GANADERO", 'C', 30, 0}},
                      {{"ZA", "Casa Zamora"}, {"AB", "Abad"}});
  }
  dtest::InTempDir dir_;
  dtest::DialogRecorder dialogs_;
};

TEST_F(MakeFiles, StartWithAOnAnEmptyDirectoryCreatesTheOwnedTablesAndTheNotesStore) {
  WindowRecorder window;
  StartWithA();
  EXPECT_TRUE(dialogs_.texts().isEmpty()) << dialogs_.texts().join("|").toStdString();
  EXPECT_TRUE(window.shown);
  // Farms, retired farms and technicians come with the first import.
  EXPECT_EQ(dtest::FileNames(dir_.dir().path()),
            (std::vector<std::string>{"EVENTO.DAT", "EVENTO.IND", "FIESTAS.DAT", "FIESTAS.IND",
                                      "HISTORIA.DAT", "HISTORIA.IND", "JORNEL.DAT", "JORNEL.IND", "Notas.dat",
                                      "Notas.ind", "REPITE.DAT", "REPITE.IND", "TRABAJO.DAT", "TRABAJO.IND"}));
  for (const auto& files : kOwned) {
    EXPECT_TRUE(IndexProblems(files[0], files[1]).empty()) << files[1];
  }
  // The layouts are the declared ones and the tags the catalogue's, as written.
  for (const char* alias : {"JORNEL", "EVENTO", "FIESTA", "TRABAJO"}) {
    const TFileDat d = FILEDAT(alias);
    const dtest::Table t = dtest::ReadTable(d.GetFileDat());
    ASSERT_EQ(t.fields.size(), d.aEstruct.size()) << alias;
    for (size_t i = 0; i < t.fields.size(); ++i) {
      EXPECT_EQ(t.fields[i].name, d.aEstruct[i].name);
      EXPECT_EQ(t.fields[i].type, d.aEstruct[i].type);
      EXPECT_EQ(t.fields[i].width, d.aEstruct[i].width);
    }
    std::vector<std::string> want;
    for (const TIndiceDef& tag : d.aIndices) {
      // Tag names are kept to ten characters: "Controlador" is stored as CONTROLADO.
      want.push_back(xb::port::UpperAscii(tag.cNombre).substr(0, 10) + "=" + tag.cExpresion);
    }
    EXPECT_EQ(IndexTags(d.GetFileInd()), want) << alias;
  }
  EXPECT_EQ(IndexTags("Notas.ind").size(), 1u);
  // What the window told: each table checked, created, then its orders.
  const std::vector<std::string> jornel(window.lines.begin(), window.lines.begin() + 5);
  EXPECT_EQ(jornel,
            (std::vector<std::string>{
                "Jornel: Comprobando", "Jornel: Creando fichero", "Jornel: Fecha (ordenando)",
                "Jornel: Controlador (ordenando)", "Jornel: Eventos (ordenando)"}));
}

TEST_F(MakeFiles, OlderDiaryIsUpgradedKeepingItsValuesAndItsBackup) {
  dtest::WriteTable("Jornel.dat", dtest::OldDiaryLayout(), dtest::OldDiaryRows());
  const std::string old = Bytes(F("Jornel.dat"));
  WindowRecorder window;
  MAKEFILES();
  ASSERT_TRUE(dialogs_.texts().isEmpty()) << dialogs_.texts().join("|").toStdString();

  // The table keeps the spelling it had; the backup takes the upper-case name.
  EXPECT_TRUE(std::filesystem::exists(F("Jornel.dat")));
  EXPECT_EQ(Bytes(F("JORNEL.BAK")), old);
  EXPECT_FALSE(xb::port::Exists("MakeFile.tmp"));
  const dtest::Table t = dtest::ReadTable("Jornel.dat");
  EXPECT_EQ(dtest::FieldNames(t),
            (std::vector<std::string>{"FECHA", "HORA", "EVENTO", "TRABAJO", "CONTROLA", "ESTADO",
                                      "PROTOCOLO", "ESPONJAS", "ENVIADO", "NUMERO", "TIPOINSEM",
                                      "OBSERVA", "CONFIRMADO", "NOTAS"}));
  EXPECT_EQ(t.fields[9].width, 4);  // NUMERO widened in place
  const auto rows = dtest::OldDiaryRows();
  ASSERT_EQ(t.records.size(), rows.size());
  const char* const names[] = {"FECHA",    "HORA",   "EVENTO",    "TRABAJO",
                               "CONTROLA", "ESTADO", "PROTOCOLO", "ESPONJAS",
                               "ENVIADO",  "NUMERO", "TIPOINSEM", "OBSERVA"};
  for (size_t r = 0; r < rows.size(); ++r) {
    std::vector<std::string> row = rows[r];
    const bool deleted = row[0] == "*";
    if (deleted) row.erase(row.begin());
    EXPECT_EQ(t.records[r][0], deleted ? '*' : ' ') << r;
    for (size_t i = 0; i < row.size(); ++i) {
      std::string want = row[i];
      if (std::string(names[i]) == "NUMERO") want = " " + want;  // one digit wider
      while (!want.empty() && want.back() == ' ') want.pop_back();
      EXPECT_EQ(t.Get(r, names[i]), want) << names[i] << " of record " << r + 1;
    }
    EXPECT_EQ(t.records[r].substr(t.fields[12].offset, 5), "     ") << r;  // new fields blank
  }
  EXPECT_TRUE(IndexProblems("Jornel.dat", "JORNEL.IND").empty());
  EXPECT_EQ(window.lines[0], "Jornel: Comprobando");
  EXPECT_EQ(window.lines[1], "Jornel: Actualizando el fichero");
  EXPECT_EQ(window.lines[2], "Jornel: Fecha (ordenando)");

  // An upgrade later replaces the backup: only the newest stays.
  ASSERT_TRUE(xb::port::RemoveFile("Jornel.dat").ok());
  dtest::WriteTable("Jornel.dat", dtest::OldDiaryLayout(), {rows[0]});
  const std::string second = Bytes(F("Jornel.dat"));
  MAKEFILES();
  EXPECT_EQ(Bytes(F("JORNEL.BAK")), second);
  EXPECT_EQ(dtest::ReadTable("Jornel.dat").records.size(), 1u);
  EXPECT_TRUE(dialogs_.texts().isEmpty());
}

TEST_F(MakeFiles, TablesThatMatchAreNeitherCopiedNorReindexed) {
  StartWithA();
  const dtest::Snapshot before = dtest::TakeSnapshot(dir_.dir().path());
  WindowRecorder window;
  MAKEFILES();
  EXPECT_TRUE(dtest::TakeSnapshot(dir_.dir().path()) == before);
  EXPECT_EQ(window.lines,
            (std::vector<std::string>{"Jornel: Comprobando", "Eventos: Comprobando",
                                      "Fiestas: Comprobando", "Trabajos: Comprobando",
                                      "Repeticiones: Comprobando", "Historial: Comprobando"}));
  EXPECT_TRUE(dialogs_.texts().isEmpty());
}

TEST_F(MakeFiles, MakeIndicesWithEveryIndexPresentOpensNoWindowAndWritesNothing) {
  StartWithA();
  WriteFarms();
  MAKEINDICES(false);  // the farms' index, missing until now, is built silently
  EXPECT_TRUE(IndexProblems("Ganaderi.dat", "GANADERI.IND").empty());
  const dtest::Snapshot before = dtest::TakeSnapshot(dir_.dir().path());
  WindowRecorder window;
  MAKEINDICES(false);
  EXPECT_TRUE(dtest::TakeSnapshot(dir_.dir().path()) == before);
  EXPECT_FALSE(window.shown);
  EXPECT_TRUE(dialogs_.texts().isEmpty());
}

TEST_F(MakeFiles, MakeIndicesBuildsOnlyTheMissingIndexFilesSilently) {
  StartWithA();
  ASSERT_TRUE(xb::port::RemoveFile("EVENTO.IND").ok());
  const auto jornel_time = MTime(F("JORNEL.IND"));
  WindowRecorder window;
  MAKEINDICES(false);
  EXPECT_FALSE(window.shown);
  EXPECT_TRUE(IndexProblems("EVENTO.DAT", "EVENTO.IND").empty());
  EXPECT_EQ(MTime(F("JORNEL.IND")), jornel_time);
  EXPECT_EQ(window.lines.back(), "Eventos: Codigo (ordenando)");
}

TEST_F(MakeFiles, MakeIndicesWithTheFlagRebuildsEveryIndexFileVisibly) {
  StartWithA();
  WriteFarms();
  // A damaged index file is replaced, not trusted.
  { std::ofstream("TRABAJO.IND", std::ios::trunc) << "roto"; }
  std::vector<std::pair<std::string, std::filesystem::file_time_type>> times;
  for (const auto& files : kOwned) times.emplace_back(files[1], MTime(F(files[1])));
  WindowRecorder window;
  MAKEINDICES(true);
  EXPECT_TRUE(window.shown);
  EXPECT_TRUE(dialogs_.texts().isEmpty()) << dialogs_.texts().join("|").toStdString();
  for (const auto& [index, time] : times) EXPECT_NE(MTime(F(index)), time) << index;
  for (const auto& files : kOwned) EXPECT_TRUE(IndexProblems(files[0], files[1]).empty());
  EXPECT_TRUE(IndexProblems("Ganaderi.dat", "GANADERI.IND").empty());
  // Retired farms and technicians do not exist yet: passed over without a word.
  EXPECT_FALSE(xb::port::Exists("GANBAJA.IND"));
  EXPECT_FALSE(xb::port::Exists("CONTROLA.IND"));
  EXPECT_NE(std::find(window.lines.begin(), window.lines.end(),
                      std::string("Ganader\xC3\xAD"
                                  "as: Sigla (ordenando)")),
            window.lines.end());
}

// Another open holding a table for itself stops the run at that table with
// "Error abriendo" and its label; the tables after it are left alone and the notes
// store is still created.
TEST(MakeFilesHeldTable, StopsTheRunButTheNotesStoreIsCreated) {
  struct Case {
    const char* name;
    bool make_files;  // MAKEFILES (with a table to upgrade) or MAKEINDICES(false)
  };
  for (const Case& c : {Case{"MAKEFILES", true}, Case{"MAKEINDICES", false}}) {
    SCOPED_TRACE(c.name);
    dtest::InTempDir dir;
    dtest::DialogRecorder dialogs;
    MAKEFILES();
    for (const char* file : {"FIESTAS.IND", "TRABAJO.IND", "Notas.dat", "Notas.ind"}) {
      ASSERT_TRUE(xb::port::RemoveFile(file).ok());
    }
    if (c.make_files) {
      // Tables after the failing one would be created, the failing one upgraded.
      ASSERT_TRUE(xb::port::RemoveFile("FIESTAS.DAT").ok());
      ASSERT_TRUE(xb::port::RemoveFile("TRABAJO.DAT").ok());
      ASSERT_TRUE(xb::port::RemoveFile("EVENTO.DAT").ok());
      dtest::WriteTable("EVENTO.DAT", {{"CODIGO", 'C', 2, 0}, {"NOMBRE", 'C', 30, 0}},
                        {{"01", "Vacaciones"}});
    } else {
      ASSERT_TRUE(xb::port::RemoveFile("JORNEL.IND").ok());
      ASSERT_TRUE(xb::port::RemoveFile("EVENTO.IND").ok());
    }
    const std::string evento = Bytes(dir.File("EVENTO.DAT"));
    std::unique_ptr<xb::DbfTable> held;
    ASSERT_TRUE(xb::DbfTable::Open("EVENTO.DAT", xb::OpenMode::kExclusive, false, &held).ok());

    if (c.make_files) {
      MAKEFILES();
    } else {
      MAKEINDICES(false);
    }
    EXPECT_EQ(dialogs.texts(), QStringList{"Error abriendo Eventos"});
    EXPECT_TRUE(IndexProblems("JORNEL.DAT", "JORNEL.IND").empty());  // before the failure
    EXPECT_EQ(Bytes(dir.File("EVENTO.DAT")), evento);
    EXPECT_FALSE(xb::port::Exists("EVENTO.BAK"));
    EXPECT_EQ(xb::port::Exists("EVENTO.IND"), c.make_files);  // untouched either way
    // After it: skipped.
    EXPECT_FALSE(xb::port::Exists("FIESTAS.IND"));
    EXPECT_FALSE(xb::port::Exists("TRABAJO.IND"));
    if (c.make_files) {
      EXPECT_FALSE(xb::port::Exists("FIESTAS.DAT"));
    }
    EXPECT_TRUE(xb::port::Exists("Notas.dat"));
    EXPECT_TRUE(xb::port::Exists("Notas.ind"));
  }
}

TEST_F(MakeFiles, AnUpgradeThatWouldCutAValueLeavesTheTableAsItWas) {
  // An event name longer than today's 40 characters.
  const std::string name(45, 'n');
  dtest::WriteTable("EVENTO.DAT", {{"CODIGO", 'C', 2, 0}, {"NOMBRE", 'C', 50, 0}},
                    {{"01", "corto"}, {"02", name}});
  const std::string before = Bytes(F("EVENTO.DAT"));
  MAKEFILES();
  ASSERT_EQ(dialogs_.texts().size(), 1);
  EXPECT_EQ(dialogs_.texts()[0],
            QString::fromUtf8("Error actualizando el fichero Eventos\n"
                              "El campo NOMBRE del registro 2 no cabe en su nuevo formato.\n"
                              "El fichero no se ha modificado."));
  EXPECT_EQ(Bytes(F("EVENTO.DAT")), before);
  EXPECT_FALSE(xb::port::Exists("EVENTO.BAK"));
  EXPECT_FALSE(xb::port::Exists("MakeFile.tmp"));
  EXPECT_FALSE(xb::port::Exists("FIESTAS.DAT"));  // the run stopped there
  EXPECT_TRUE(xb::port::Exists("Notas.dat"));
}

TEST_F(MakeFiles, OtherFormsAreClosedThroughTheShellsRoutine) {
  static bool kept_the_progress_window = false;
  static int calls = 0;
  SETCERRARALLFORM([](QWidget* keep) {
    kept_the_progress_window = qobject_cast<TFrmMakeFiles*>(keep) != nullptr;
    ++calls;
  });
  MAKEFILES();
  MAKEINDICES(false);
  SETCERRARALLFORM(nullptr);
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(kept_the_progress_window);
}

}  // namespace

// A damaged table met at start-up is named as damaged, not as "Error abriendo" (which
// reads as another seat holding it), and stays byte for byte as it was.
TEST_F(MakeFiles, ADamagedTableAtStartUpIsNamedAndLeftAlone) {
  StartWithA();
  ASSERT_TRUE(xb::port::RemoveFile("JORNEL.IND").ok());
  std::string jornel = Bytes(F("JORNEL.DAT"));
  jornel[4] = static_cast<char>(jornel[4] + 5);  // counts records the file does not hold
  {
    std::ofstream out(F("JORNEL.DAT"), std::ios::binary | std::ios::trunc);
    out.write(jornel.data(), static_cast<std::streamsize>(jornel.size()));
  }
  MAKEINDICES(false);
  EXPECT_EQ(dialogs_.texts(),
            QStringList{QString::fromUtf8("El fichero Jornel (Jornel.dat) está dañado y no se puede abrir.\n"
                                          "No se ha modificado: consérvelo tal como está y avise a "
                                          "quien mantiene el programa.")});
  EXPECT_EQ(Bytes(F("JORNEL.DAT")), jornel);
  EXPECT_FALSE(xb::port::Exists("JORNEL.IND"));
}
