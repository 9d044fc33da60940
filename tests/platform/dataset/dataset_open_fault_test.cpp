// Why an opening failed: the table itself or its index file, told apart so that the
// program can name the right file and offer the right mend. A failed opening writes
// nothing to either file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "dataset/data_source.h"
#include "dataset/dataset.h"
#include "diary_fixture.h"
#include "temp_dir.h"

namespace {

using Fault = xb::Dataset::Fault;

// Reads the whole file as raw bytes. A missing file gives an empty string.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncates first, so the file ends up holding exactly these bytes.
void Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Reads four bytes at `at` as a little-endian unsigned number, lowest byte first. For example,
// bytes 01 02 00 00 give 0x0201 = 513. The caller must keep at + 3 inside the string.
uint32_t U32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
  return v;
}

// Offset of the header of the tag whose key expression is `expression`.
size_t TagHeader(const std::string& cdx, const std::string& expression) {
  // Tag headers are looked for on 512-byte steps from offset 1024. A header matches when its
  // expression, with its NUL terminator, starts 512 bytes further on.
  for (size_t at = 1024; at + 1024 <= cdx.size(); at += 512) {
    if (cdx.compare(at + 512, expression.size() + 1, expression + '\0') == 0) return at;
  }
  ADD_FAILURE() << "no tag " << expression;
  return 0;
}

struct Case {
  const char* what;
  // Changes the table's and the index file's bytes.
  void (*damage)(std::string* dbf, std::string* cdx);
  Fault fault;
  const char* file;  // named as at fault
  // When set, the index of an empty diary replaces the real one before `damage` runs.
  bool index_of_empty_diary = false;  // the index made when the diary had no entry
};

const Case kCases[] = {
    {"sound files", [](std::string*, std::string*) {}, Fault::kNone, ""},
    {"index: wrong signature in the file header",
     [](std::string*, std::string* cdx) { (*cdx)[15] = 0; }, Fault::kIndexDamaged, "Jornel.ind"},
    {"index: not a compound index header",
     [](std::string*, std::string* cdx) { (*cdx)[14] = 0; }, Fault::kIndexDamaged, "Jornel.ind"},
    {"index: wrong signature in a tag header",
     [](std::string*, std::string* cdx) {
       (*cdx)[TagHeader(*cdx, "Evento+Dtos(Fecha)+Hora") + 15] = 7;
     },
     Fault::kIndexDamaged, "Jornel.ind"},
    {"index: root page overwritten",
     [](std::string*, std::string* cdx) {
       // The first four bytes of a tag header hold the file offset of that tag's root page.
       const size_t root = U32(*cdx, TagHeader(*cdx, "Dtos(Fecha)+Hora+Evento"));
       cdx->replace(root, 512, std::string(512, '\x5A'));
     },
     Fault::kIndexDamaged, "Jornel.ind"},
    {"index: root page without its root attribute",
     [](std::string*, std::string* cdx) {
       // Setting the root page's first byte to 2 clears its root attribute while keeping a leaf
       // mark.
       const size_t root = U32(*cdx, TagHeader(*cdx, "Controla+Dtos(Fecha)+Hora"));
       (*cdx)[root] = 2;  // a leaf, no longer the root
     },
     Fault::kIndexDamaged, "Jornel.ind"},
    {"index: cut to its headers",
     [](std::string*, std::string* cdx) { cdx->resize(1536); }, Fault::kIndexDamaged,
     "Jornel.ind"},
    {"index: a key that does not match its record",
     [](std::string* dbf, std::string*) {
       // Record 6 is the last in date order; the table now puts it first.
       const size_t header = U32(*dbf, 8) & 0xFFFF, length = U32(*dbf, 10) & 0xFFFF;
       // Masking keeps the low 16 bits, so the header length comes from bytes 8–9 and the record
       // length from bytes 10–11. Record 6 begins at header + 5 × length, and + 1 skips its
       // deletion flag, so the 8 bytes overwritten are its date.
       dbf->replace(header + 5 * length + 1, 8, "20261201");
     },
     Fault::kIndexDamaged, "Jornel.ind"},
    {"index: no entry for a table with records", [](std::string*, std::string*) {},
     Fault::kIndexDamaged, "Jornel.ind", true},
    {"table: cut short",
     [](std::string* dbf, std::string*) { dbf->resize(dbf->size() - 20); }, Fault::kTableDamaged,
     "jornel.dat"},
    {"table: header counts more records than the file holds",
     [](std::string* dbf, std::string*) { (*dbf)[4] = static_cast<char>((*dbf)[4] + 3); },
     Fault::kTableDamaged, "jornel.dat"},
    {"table: header length that leaves no field",
     [](std::string* dbf, std::string*) { (*dbf)[8] = 40, (*dbf)[9] = 0; }, Fault::kTableDamaged,
     "jornel.dat"},
};

// Each case starts in a fresh folder with a fresh copy of the diary. The damaged bytes are written
// to disk before the open, so they are also the bytes the files must still hold afterwards.
TEST(DatasetOpenFault, TellsTheTableFromTheIndexAndWritesNothing) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    jtest::TempDir dir;
    jtest::MakeDiary(dir.path(), {{"20261210", "0900", "A1"},
                                  {"20261210", "    ", "B2", "R"},
                                  {"20261211", "1000", "A1", "T"},
                                  {"20261211", "1100", "C3", "C", "01", true},
                                  {"20261212", "0800", "B2"},
                                  {"20261214", "0930", "A1", "R"}});
    const std::string dbf_path = dir.File("Jornel.dat"), cdx_path = dir.File("Jornel.ind");
    std::string dbf = Read(dbf_path), cdx = Read(cdx_path);
    // The index of an empty diary is swapped in before `damage`. Its lambda then does nothing,
    // leaving an index with no entries beside a table with six records.
    if (c.index_of_empty_diary) {
      jtest::TempDir empty;
      jtest::MakeDiary(empty.path(), {});
      cdx = Read(empty.File("Jornel.ind"));
    }
    c.damage(&dbf, &cdx);
    Write(dbf_path, dbf);
    Write(cdx_path, cdx);

    xb::DataSource src;
    src.directory = dir.path();
    xb::Dataset ds(&src);
    ds.table = "jornel.dat";
    // The index name is passed here as "Jornel.ind", and fault_file must repeat it just as
    // written. The table is named in lower case, and so is its fault name.
    ds.on_open = [](xb::Dataset& d) { return d.AddIndex("Jornel.ind"); };
    const bool opened = ds.Open();
    EXPECT_EQ(opened, c.fault == Fault::kNone) << ds.last_status().ToString();
    EXPECT_EQ(ds.fault(), c.fault) << ds.last_status().ToString();
    EXPECT_EQ(ds.fault_file(), c.file);
    if (!opened) {
      // Every rejected open, whether for the table or the index, reports corruption in its status.
      EXPECT_TRUE(ds.last_status().IsCorruption()) << ds.last_status().ToString();
    }
    ds.Close();
    // Comparing after Close covers the sound case too, where the open succeeded.
    EXPECT_EQ(Read(dbf_path), dbf);
    EXPECT_EQ(Read(cdx_path), cdx);
  }
}

TEST(DatasetOpenFault, AMissingIndexIsToldApart) {
  jtest::TempDir dir;
  jtest::MakeDiary(dir.path(), {{"20261210", "0900", "A1"}});
  // With the index removed, the fault is kIndexMissing rather than damage, and it still names the
  // index file.
  std::filesystem::remove(dir.File("Jornel.ind"));
  xb::DataSource src;
  src.directory = dir.path();
  xb::Dataset ds(&src);
  ds.table = "jornel.dat";
  ds.on_open = [](xb::Dataset& d) { return d.AddIndex("Jornel.ind"); };
  EXPECT_FALSE(ds.Open());
  EXPECT_EQ(ds.fault(), Fault::kIndexMissing);
  EXPECT_EQ(ds.fault_file(), "Jornel.ind");
  // A table that is not there is no damage either.
  ds.table = "nada.dat";
  EXPECT_FALSE(ds.Open());
  EXPECT_EQ(ds.fault(), Fault::kOther);
}

}  // namespace
