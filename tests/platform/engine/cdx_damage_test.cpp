// Damaged copies of a FoxPro index: every fault must come back as a Corruption naming
// the file (and the page, for damaged nodes), never as a crash, an endless loop or a
// silently wrong walk.
#include <gtest/gtest.h>

#include <filesystem>

#include "cdx_test_util.h"
#include "engine/cdx_file.h"
#include "engine/cdx_page.h"
#include "engine/tools.h"
#include "temp_dir.h"

namespace xb {
namespace {

// Walks every tag both ways and seeks in it; returns the first failure.
Status Exercise(CdxFile* index) {
  // Each tag is walked forward to the end, then backward from its last entry, then sought and
  // moved by fraction; the first non-ok status from any step ends the whole exercise and is
  // returned, so the caller can require a Corruption whichever step met the damage.
  for (int i = 0; i < index->tag_count(); ++i) {
    TagCursor c(index->tag(i));
    // The condition also holds when a step failed, so a failing status reaches the return inside
    // the body instead of ending the loop as if the walk had simply run out.
    for (Status s = c.First(); !s.ok() || c.valid(); s = c.Next()) {
      if (!s.ok()) return s;
    }
    for (Status s = c.Last(); !s.ok() || (c.valid() && !c.bof()); s = c.Prev()) {
      if (!s.ok()) return s;
    }
    // The prefixes run from the empty one to high bytes, so seeks land at the start, in the middle
    // and past the end of the key range.
    for (const char* prefix : {"", "A", "M", "\x7F", "\xC0\x80"}) {
      bool found = false;
      XB_RETURN_IF_ERROR(c.Seek(prefix, &found));
    }
    for (double p : {0.0, 0.3, 0.99}) XB_RETURN_IF_ERROR(c.GoRelative(p));
  }
  return Status::Ok();
}

// One overwrite of the copied file: the hex text is turned into raw bytes by cdxtest::Unhex and
// laid over the same number of bytes at offset, so the file keeps its length.
struct Patch {
  uint32_t offset;
  std::string bytes;  // hex
};

// One damaged copy: every patch is applied in order, then the optional truncation.
struct DamageCase {
  const char* what;
  std::vector<Patch> patches;
  uint64_t truncate_to;  // 0: keep the size
  bool names_page;       // the message names a page offset
};

TEST(CdxDamageTest, DamagedCopiesReportCorruption) {
  JTEST_REQUIRE_FOREIGN(foreign);
  // TIPODIAG.CDX: tag CODIDIAG (header 0x600, interior root 0xA00, first leaf 0xE00
  // whose right sibling is 0x3200), tag DESCDIAG (header 0x1200, root 0x1600).
  const DamageCase cases[] = {
      {"leaf attribute", {{0xE00, "99 00"}}, 0, true},
      {"leaf key count beyond the page", {{0xE02, "ff 00"}}, 0, true},
      {"interior key count beyond the page", {{0xA02, "c8 00"}}, 0, true},
      {"root offset not on a page boundary", {{0x600, "10 0a 00 00"}}, 0, false},
      {"root offset beyond the file", {{0x600, "00 00 10 00"}}, 0, false},
      {"child offset beyond the file", {{0xA00 + 12 + 8 + 4, "00 10 00 00"}}, 0, true},
      {"child pointing back to the root", {{0xA00 + 12 + 8 + 4, "00 00 0a 00"}}, 0, true},
      {"right sibling pointing at itself", {{0xE08, "00 0e 00 00"}}, 0, true},
      {"right sibling off a page boundary", {{0xE08, "01 0e 00 00"}}, 0, true},
      {"entry width disagrees with the bit counts", {{0xE17, "04"}}, 0, true},
      {"record-number bits disagree with the mask", {{0xE14, "0f"}}, 0, true},
      {"free-space field off by one", {{0xE0C, "dc 00"}}, 0, true},
      {"first entry compressed against nothing", {{0xE18, "ff ff 1f"}}, 0, true},
      {"tag directory key count", {{0x402, "ff 7f"}}, 0, true},
      {"expression lengths beyond the pool", {{0x7FE, "ff ff"}}, 0, false},
      {"truncated inside a page", {}, 5000, false},
      {"truncated before a tag header", {}, 0x1000, false},
      {"truncated inside a tree", {}, 0x2000, true},
  };
  // Each case starts from a fresh copy in its own directory, so the damage of one case never
  // carries into the next.
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.what);
    jtest::TempDir dir;
    const std::string path = dir.File("TIPODIAG.CDX");
    ASSERT_TRUE(jtest::CopyFile(foreign + "/foxpro2dos-vetgh/TIPODIAG.CDX", path));
    std::string bytes = cdxtest::ReadAll(path);
    for (const Patch& p : c.patches) {
      const std::string b = cdxtest::Unhex(p.bytes);
      bytes.replace(p.offset, b.size(), b);
    }
    // Truncation comes after the patches, so a case may do both.
    if (c.truncate_to != 0) bytes.resize(c.truncate_to);
    cdxtest::WriteAll(path, bytes);
    std::unique_ptr<DbfTable> table;
    // The table comes from the untouched sample; only the index is damaged, and its fields are
    // handed to the open so the tag expressions can be compiled.
    ASSERT_TRUE(DbfTable::Open(foreign + "/foxpro2dos-vetgh/TIPODIAG.DBF", OpenMode::kShared, true, &table).ok());

    for (OpenMode mode : {OpenMode::kShared, OpenMode::kExclusive}) {
      std::unique_ptr<CdxFile> index;
      Status s = CdxFile::Open(path, mode, false, &table->fields(), &index);
      // Some damage passes the open and shows only when the damaged page is read, so the tags are
      // exercised, and the checker must either fail with a Corruption or list at least one
      // problem.
      if (s.ok()) {
        s = Exercise(index.get());
        std::vector<std::string> problems;
        Status check = CheckIndex(table.get(), index.get(), &problems);
        EXPECT_TRUE(check.ok() || check.IsCorruption()) << check.ToString();
        EXPECT_FALSE(check.ok() && problems.empty()) << "the checker saw nothing";
      }
      // Whether the failure came from the open or from the walk, it must be a Corruption; an ok
      // status here means the damage went unnoticed.
      ASSERT_TRUE(s.IsCorruption()) << s.ToString();
      EXPECT_NE(s.message().find("TIPODIAG.CDX"), std::string::npos) << s.message();
      if (c.names_page) {
        EXPECT_NE(s.message().find("page 0x"), std::string::npos) << s.message();
      }
    }
    // Nothing was written while reading the damaged file.
    EXPECT_EQ(cdxtest::ReadAll(path), bytes);
  }
}

// A stored expression naming an unknown field or function fails an open given the fields, without
// touching the file, but an open without fields still lists the tag.
TEST(CdxDamageTest, UnknownNamesInStoredExpressionsFailTheOpen) {
  JTEST_REQUIRE_FOREIGN(foreign);
  jtest::TempDir dir;
  const std::string path = dir.File("TIPODIAG.CDX");
  ASSERT_TRUE(jtest::CopyFile(foreign + "/foxpro2dos-vetgh/TIPODIAG.CDX", path));
  std::unique_ptr<DbfTable> table;
  ASSERT_TRUE(DbfTable::Open(foreign + "/foxpro2dos-vetgh/TIPODIAG.DBF", OpenMode::kShared, true, &table).ok());
  struct Case {
    const char* what;
    const char* expression;  // 8 characters, replacing "CODIDIAG"
  };
  const Case cases[] = {{"unknown field", "CODIDIAX"}, {"unknown function", "FROB(X) "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the original bytes, so the second case does not also carry the first
    // case's change.
    std::string bytes = cdxtest::ReadAll(foreign + "/foxpro2dos-vetgh/TIPODIAG.CDX");
    // Exactly 8 bytes are replaced at 0x800, the place of the stored "CODIDIAG", so lengths and
    // offsets elsewhere stay right and only the name is wrong.
    bytes.replace(0x800, 8, c.expression);
    cdxtest::WriteAll(path, bytes);
    std::unique_ptr<CdxFile> index;
    Status s = CdxFile::Open(path, OpenMode::kExclusive, false, &table->fields(), &index);
    EXPECT_EQ(s.code(), Status::Code::kInvalidArgument) << s.ToString();
    EXPECT_EQ(cdxtest::ReadAll(path), bytes);
    // Tools that only list tags still open it.
    s = CdxFile::Open(path, OpenMode::kExclusive, true, nullptr, &index);
    ASSERT_TRUE(s.ok()) << s.ToString();
    // The damaged expression is read back as stored.
    EXPECT_EQ(index->tag(0)->expression().substr(0, 8), c.expression);
  }
}

}  // namespace
}  // namespace xb
