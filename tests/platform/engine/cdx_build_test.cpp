// Building index files from tables, keeping them up to date record by record, and
// rebuilding them; the checker must find every built or maintained file clean.
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "cdx_test_util.h"
#include "engine/cdx_file.h"
#include "engine/tools.h"
#include "temp_dir.h"

namespace xb {
namespace {

std::vector<std::string> Check(DbfTable* table, CdxFile* index) {
  std::vector<std::string> problems;
  Status s = CheckIndex(table, index, &problems);
  EXPECT_TRUE(s.ok()) << s.ToString();
  return problems;
}

// A diary-like table: date, time, event code, free text, amount.
std::unique_ptr<DbfTable> MakeDiary(const std::string& path, int records, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::vector<Value>> rows;
  for (int i = 0; i < records; ++i) {
    char hora[8], evento[8];
    std::snprintf(hora, sizeof hora, "%02d%02d", static_cast<int>(rng() % 24), static_cast<int>(rng() % 60));
    std::snprintf(evento, sizeof evento, "E%02d", static_cast<int>(rng() % 40));
    rows.push_back({Value::Date(JdnFromYmd(2020 + static_cast<int>(rng() % 5), 1 + static_cast<int>(rng() % 12),
                                           1 + static_cast<int>(rng() % 28))),
                    Value::Char(hora), Value::Char(evento),
                    Value::Char(rng() % 5 == 0 ? "" : "note " + std::to_string(rng() % 1000)),
                    Value::Num(static_cast<double>(static_cast<int>(rng() % 20000) - 10000) / 100)});
  }
  return cdxtest::MakeTable(path,
                            {cdxtest::Field("FECHA", 'D', 8), cdxtest::Field("HORA", 'C', 4),
                             cdxtest::Field("EVENTO", 'C', 3), cdxtest::Field("TEXTO", 'C', 30),
                             cdxtest::Field("IMPORTE", 'N', 9, 2)},
                            rows);
}

const std::vector<TagSpec> kDiaryTags = {
    {"Fecha", "Dtos(Fecha)+Hora+Evento"},
    {"Controlador", "EVENTO+DTOS(FECHA)"},
    {"IMPORTE", "IMPORTE"},
    {"DIA", "FECHA"},
    {"TEXTO", "UPPER(TEXTO)"},
};

TEST(CdxBuildTest, BuiltTagsMatchTheirRecords) {
  jtest::TempDir dir;
  auto table = MakeDiary(dir.File("diary.dbf"), 6000, 11);
  ASSERT_TRUE(table);
  Status s = CdxFile::Create(dir.File("diary.ind"), table.get(), kDiaryTags);
  ASSERT_TRUE(s.ok()) << s.ToString();
  std::unique_ptr<CdxFile> index;
  s = CdxFile::Open(dir.File("diary.ind"), OpenMode::kShared, true, &table->fields(), &index);
  ASSERT_TRUE(s.ok()) << s.ToString();
  // Creation order, names upper case and cut to 10, expressions as given.
  ASSERT_EQ(index->tag_count(), 5);
  const char* names[] = {"FECHA", "CONTROLADO", "IMPORTE", "DIA", "TEXTO"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(index->tag(i)->name(), names[i]);
    EXPECT_EQ(index->tag(i)->expression(), kDiaryTags[i].expression);
  }
  EXPECT_EQ(index->FindTag("controlador"), index->tag(1));
  EXPECT_EQ(index->FindTag("Controlad"), nullptr);
  EXPECT_EQ(index->tag(0)->key_length(), 15);
  EXPECT_EQ(index->tag(0)->kind(), KeyKind::kChar);
  EXPECT_EQ(index->tag(2)->kind(), KeyKind::kBinary);
  EXPECT_EQ(index->tag(3)->kind(), KeyKind::kBinary);
  for (int i = 0; i < index->tag_count(); ++i) {
    SCOPED_TRACE(index->tag(i)->name());
    EXPECT_EQ(cdxtest::WalkForward(index->tag(i)), cdxtest::ExpectedEntries(table.get(), index->tag(i)));
  }
  EXPECT_EQ(Check(table.get(), index.get()), std::vector<std::string>());
  EXPECT_EQ(cdxtest::LostPages(dir.File("diary.ind")), 0);
}

// The tag directory is a tree like any other: no tags, one leaf, or several levels.
TEST(CdxBuildTest, AnyNumberOfTags) {
  jtest::TempDir dir;
  auto table = MakeDiary(dir.File("diary.dbf"), 50, 2);
  for (int count : {0, 1, 45, 120}) {
    SCOPED_TRACE(std::to_string(count) + " tags");
    std::vector<TagSpec> specs;
    for (int i = 0; i < count; ++i) {
      // Names that sort in another order than they were created in.
      specs.push_back({"T" + std::to_string((i * 37) % 1000), i % 2 ? "EVENTO" : "FECHA"});
    }
    const std::string path = dir.File("tags" + std::to_string(count) + ".ind");
    Status s = CdxFile::Create(path, table.get(), specs);
    ASSERT_TRUE(s.ok()) << s.ToString();
    std::unique_ptr<CdxFile> index;
    s = CdxFile::Open(path, OpenMode::kExclusive, false, &table->fields(), &index);
    ASSERT_TRUE(s.ok()) << s.ToString();
    ASSERT_EQ(index->tag_count(), count);
    for (int i = 0; i < count; ++i) {
      ASSERT_EQ(index->tag(i)->name(), specs[i].name);
      ASSERT_EQ(index->FindTag(specs[i].name), index->tag(i));
    }
    EXPECT_EQ(Check(table.get(), index.get()), std::vector<std::string>());
    if (count > 0) {
      ASSERT_TRUE(index->Reindex(table.get()).ok());
      EXPECT_EQ(index->tag(count - 1)->name(), specs[count - 1].name);
      EXPECT_EQ(Check(table.get(), index.get()), std::vector<std::string>());
    }
    // Looked at once the exclusive open is gone: on Windows it keeps every other out.
    index.reset();
    EXPECT_EQ(cdxtest::LostPages(path), 0);
  }
}

TEST(CdxBuildTest, BadDefinitionsWriteNothing) {
  jtest::TempDir dir;
  auto table = cdxtest::MakeTable(dir.File("t.dbf"),
                                  {cdxtest::Field("NAME", 'C', 10), cdxtest::Field("WIDE", 'C', 250),
                                   cdxtest::Field("OK", 'L', 1)},
                                  {{Value::Char("x")}});
  struct Case {
    const char* what;
    std::vector<TagSpec> tags;
  };
  const Case cases[] = {
      {"unknown field", {{"A", "NAME"}, {"B", "NOSUCH"}}},
      {"unknown function", {{"A", "FROB(NAME)"}}},
      {"syntax", {{"A", "NAME+"}}},
      {"key longer than 240", {{"A", "WIDE"}}},
      {"logical key", {{"A", "OK"}}},
      {"same name twice", {{"Controlador1", "NAME"}, {"CONTROLADOR2", "NAME"}}},
      {"name with a blank", {{"MY TAG", "NAME"}}},
      {"empty name", {{"", "NAME"}}},
      {"empty expression", {{"A", ""}}},
      {"expression too long", {{"A", std::string(600, 'X')}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.File(std::string("x") + std::to_string(&c - cases) + ".ind");
    Status s = CdxFile::Create(path, table.get(), c.tags);
    EXPECT_EQ(s.code(), Status::Code::kInvalidArgument) << s.ToString();
    EXPECT_FALSE(std::ifstream(path).good()) << "file written";
  }
}

TEST(CdxBuildTest, RecordUpdatesKeepEveryTagInStep) {
  jtest::TempDir dir;
  auto table = MakeDiary(dir.File("diary.dbf"), 500, 5);
  ASSERT_TRUE(CdxFile::Create(dir.File("diary.ind"), table.get(), kDiaryTags).ok());
  std::unique_ptr<CdxFile> index;
  ASSERT_TRUE(CdxFile::Open(dir.File("diary.ind"), OpenMode::kExclusive, false, &table->fields(), &index).ok());
  auto more = MakeDiary(dir.File("more.dbf"), 3000, 6);
  std::mt19937 rng(9);
  std::string rec, old;
  for (uint32_t i = 1; i <= 3000; ++i) {
    ASSERT_TRUE(more->ReadRecord(i, &rec).ok());
    ASSERT_TRUE(index->BeginUpdate().ok());
    if (i % 3 != 0) {
      uint32_t recno = 0;
      ASSERT_TRUE(table->Append(rec, &recno).ok());
      Status s = index->UpdateRecordKeys(recno, "", rec);
      ASSERT_TRUE(s.ok()) << s.ToString();
    } else {
      // Changes an existing record: some fields or none.
      const uint32_t recno = 1 + rng() % table->record_count();
      ASSERT_TRUE(table->ReadRecord(recno, &old).ok());
      std::string changed = old;
      const FieldDef& f = table->fields()[rng() % table->fields().size()];
      changed.replace(f.offset, f.width, rec.substr(f.offset, f.width));
      if (i % 7 == 0) changed[0] = '*';  // deleted records keep their keys
      ASSERT_TRUE(table->WriteRecord(recno, changed).ok());
      Status s = index->UpdateRecordKeys(recno, old, changed);
      ASSERT_TRUE(s.ok()) << s.ToString();
    }
    ASSERT_TRUE(index->EndUpdate().ok());
  }
  EXPECT_EQ(Check(table.get(), index.get()), std::vector<std::string>());
  for (int i = 0; i < index->tag_count(); ++i) {
    EXPECT_EQ(cdxtest::WalkForward(index->tag(i)), cdxtest::ExpectedEntries(table.get(), index->tag(i)))
        << index->tag(i)->name();
  }
  // Outside an update, changes are refused.
  EXPECT_EQ(index->UpdateRecordKeys(1, "", rec).code(), Status::Code::kInvalidArgument);
  EXPECT_EQ(index->tag(0)->Insert(std::string(15, 'x'), 1).code(), Status::Code::kInvalidArgument);
}

TEST(CdxBuildTest, CheckerFindsWrongEntriesAndReindexRepairsThem) {
  jtest::TempDir dir;
  auto table = MakeDiary(dir.File("diary.dbf"), 800, 3);
  ASSERT_TRUE(CdxFile::Create(dir.File("diary.ind"), table.get(), kDiaryTags).ok());
  std::unique_ptr<CdxFile> index;
  ASSERT_TRUE(CdxFile::Open(dir.File("diary.ind"), OpenMode::kExclusive, false, &table->fields(), &index).ok());
  CdxTag* fecha = index->tag(0);
  CdxTag* dia = index->tag(3);
  std::string rec;
  ASSERT_TRUE(table->ReadRecord(10, &rec).ok());
  ASSERT_TRUE(index->BeginUpdate().ok());
  ASSERT_TRUE(fecha->Remove(fecha->KeyForRecord(rec), 10).ok());           // missing
  ASSERT_TRUE(fecha->Insert(std::string(15, 'Z'), 10).ok());                // wrong key
  ASSERT_TRUE(dia->Insert(dia->KeyForRecord(rec), 9999).ok());              // beyond the table
  ASSERT_TRUE(index->EndUpdate().ok());
  auto problems = Check(table.get(), index.get());
  EXPECT_EQ(problems.size(), 2u);
  std::string all;
  for (const auto& p : problems) all += p + "\n";
  EXPECT_NE(all.find("record 10"), std::string::npos) << all;
  EXPECT_NE(all.find("9999"), std::string::npos) << all;

  // Rebuilt in place: the same tag objects stay usable and the file is clean.
  TagCursor cursor(fecha);
  ASSERT_TRUE(cursor.Last().ok());
  Status s = index->Reindex(table.get());
  ASSERT_TRUE(s.ok()) << s.ToString();
  EXPECT_EQ(index->tag(0), fecha);
  EXPECT_EQ(Check(table.get(), index.get()), std::vector<std::string>());
  ASSERT_TRUE(cursor.Next().ok());
  EXPECT_TRUE(cursor.eof());
  EXPECT_EQ(cdxtest::WalkForward(fecha), cdxtest::ExpectedEntries(table.get(), fecha));

  // A shared open may not rebuild (and may open only once the exclusive one is closed).
  index.reset();
  EXPECT_EQ(cdxtest::LostPages(dir.File("diary.ind")), 0);
  std::unique_ptr<CdxFile> shared;
  ASSERT_TRUE(CdxFile::Open(dir.File("diary.ind"), OpenMode::kShared, false, &table->fields(), &shared).ok());
  EXPECT_FALSE(shared->Reindex(table.get()).ok());
}

// A table large enough to be read by several threads and sorted in several key ranges,
// its record count no multiple of anything the builder reads by: every tag must come
// out in the evaluator's order, whether its keys are copied from the records or
// evaluated, short or longer than 16 bytes, with dates that DTOS gives back unchanged
// and dates it does not, runs of equal keys across range boundaries, deleted records;
// UNIQUE and FOR tags keep the first record of each key and the records chosen.
TEST(CdxBuildTest, LargeTablesGiveTheEvaluatorsOrder) {
  jtest::TempDir dir;
  const std::vector<FieldDef> fields = {cdxtest::Field("FECHA", 'D', 8), cdxtest::Field("HORA", 'C', 4),
                                        cdxtest::Field("EVENTO", 'C', 3), cdxtest::Field("TEXTO", 'C', 30),
                                        cdxtest::Field("IMPORTE", 'N', 9, 2)};
  const std::string path = dir.File("big.dbf");
  ASSERT_TRUE(DbfTable::Create(path, fields).ok());
  std::unique_ptr<DbfTable> table;
  ASSERT_TRUE(DbfTable::Open(path, OpenMode::kExclusive, false, &table).ok());
  // Dates the evaluator has to read (blank, impossible, before the year 1000, leap days).
  const char* odd_dates[] = {"        ", "20230229", "20240229", "21000229", "20000229", "20231131",
                             "09991231", "10000101", "99991231", "2023 1 1", "00000000", "20231300"};
  constexpr uint32_t kRecords = 50001;
  std::mt19937 rng(21);
  std::string recs;
  for (uint32_t i = 0; i < kRecords; ++i) {
    std::string rec = table->BlankRecord();
    if (i % 7 == 3) rec[0] = '*';
    // Mostly in date order, as a diary is, some anywhere.
    const int32_t day = JdnFromYmd(1995, 1, 1) + static_cast<int32_t>(rng() % 5 == 0 ? rng() % 20000 : i / 5);
    std::string fecha = i % 97 == 0 ? odd_dates[(i / 97) % std::size(odd_dates)] : Dtos(day);
    char hora[8], evento[8], importe[16];
    const unsigned h = rng() % 24, m = rng() % 60;
    std::snprintf(hora, sizeof hora, "%02u%02u", h, m);
    std::snprintf(evento, sizeof evento, "E%02u", static_cast<unsigned>(rng() % 40));
    std::snprintf(importe, sizeof importe, "%9.2f", (static_cast<int>(rng() % 20000) - 10000) / 100.0);
    // Few texts: long runs of equal keys.
    std::string texto = "texto " + std::to_string(rng() % 6);
    texto.resize(30, ' ');
    rec.replace(1, 8, fecha);
    rec.replace(9, 4, hora);
    rec.replace(13, 3, evento);
    rec.replace(16, 30, texto);
    rec.replace(46, 9, importe);
    recs += rec;
  }
  uint32_t first = 0;
  ASSERT_TRUE(table->AppendRecords(recs, &first).ok());
  const std::vector<TagSpec> tags = {
      {"FECHA", "Dtos(Fecha)+Hora+Evento"}, {"EVENTO", "EVENTO + DTOS(FECHA)"}, {"LARGO", "TEXTO+Evento"},
      {"IMPORTE", "IMPORTE"},               {"MAYUS", "UPPER(TEXTO)"},        {"HORA", "hora"}};
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<std::pair<uint64_t, uint64_t>> told;
  bool other_thread = false;
  const ProgressFn progress = [&](uint64_t done, uint64_t total) {
    other_thread = other_thread || std::this_thread::get_id() != caller;
    told.emplace_back(done, total);
  };
  Status s = CdxFile::Create(dir.File("big.ind"), table.get(), tags, progress);
  ASSERT_TRUE(s.ok()) << s.ToString();
  EXPECT_FALSE(other_thread) << "progress told on another thread";
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.back(), std::make_pair(uint64_t{kRecords}, uint64_t{kRecords}));
  EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));

  std::unique_ptr<CdxFile> index;
  s = CdxFile::Open(dir.File("big.ind"), OpenMode::kExclusive, false, &table->fields(), &index);
  ASSERT_TRUE(s.ok()) << s.ToString();
  for (int i = 0; i < index->tag_count(); ++i) {
    SCOPED_TRACE(index->tag(i)->name());
    EXPECT_EQ(cdxtest::WalkForward(index->tag(i)), cdxtest::ExpectedEntries(table.get(), index->tag(i)));
  }
  EXPECT_EQ(Check(table.get(), index.get()), std::vector<std::string>());

  // Rebuilt in place: the same bytes but for the change counter. The bytes are read
  // with the exclusive open let go, since on Windows it keeps every other open out.
  index.reset();
  EXPECT_EQ(cdxtest::LostPages(dir.File("big.ind")), 0);
  std::string built = cdxtest::ReadAll(dir.File("big.ind"));
  s = CdxFile::Open(dir.File("big.ind"), OpenMode::kExclusive, false, &table->fields(), &index);
  ASSERT_TRUE(s.ok()) << s.ToString();
  s = index->Reindex(table.get());
  ASSERT_TRUE(s.ok()) << s.ToString();
  index.reset();
  std::string rebuilt = cdxtest::ReadAll(dir.File("big.ind"));
  ASSERT_EQ(built.size(), rebuilt.size());
  EXPECT_NE(built.substr(8, 4), rebuilt.substr(8, 4));
  built.replace(8, 4, rebuilt.substr(8, 4));
  EXPECT_TRUE(built == rebuilt) << "the rebuilt file differs from the built one";

  // Tags other programs made UNIQUE or with a FOR condition are rebuilt as such: one
  // tag per file, its header (right after the directory's leaf) given the option.
  struct Filtered {
    const char* expression;
    const char* for_expression;
    bool unique;
  };
  const Filtered filtered[] = {{"EVENTO+HORA", "", true}, {"Dtos(Fecha)+Hora", "EVENTO = 'E01'", false}};
  for (const Filtered& f : filtered) {
    SCOPED_TRACE(f.expression);
    const std::string ind = dir.File(std::string(f.unique ? "unique" : "for") + ".ind");
    ASSERT_TRUE(CdxFile::Create(ind, table.get(), {{"T", f.expression}}).ok());
    std::string bytes = cdxtest::ReadAll(ind);
    const uint32_t at = cdx::kHeaderSize + cdx::kPageSize;
    cdx::IndexHeader h;
    std::string why;
    ASSERT_TRUE(cdx::ParseIndexHeader(reinterpret_cast<const uint8_t*>(bytes.data()) + at, &h, &why)) << why;
    ASSERT_EQ(h.expression, f.expression);
    h.for_expression = f.for_expression;
    if (f.unique) h.options |= cdx::kOptUnique;
    if (*f.for_expression != '\0') h.options |= cdx::kOptFor;
    cdx::EncodeIndexHeader(h, reinterpret_cast<uint8_t*>(bytes.data()) + at);
    cdxtest::WriteAll(ind, bytes);
    std::unique_ptr<CdxFile> other;
    s = CdxFile::Open(ind, OpenMode::kExclusive, false, &table->fields(), &other);
    ASSERT_TRUE(s.ok()) << s.ToString();
    s = other->Reindex(table.get());
    ASSERT_TRUE(s.ok()) << s.ToString();
    std::vector<cdxtest::Entry> expected;
    std::string rec;
    for (const cdxtest::Entry& e : cdxtest::ExpectedEntries(table.get(), other->tag(0))) {
      if (f.unique && !expected.empty() && expected.back().first == e.first) continue;
      ASSERT_TRUE(table->ReadRecord(e.second, &rec).ok());
      if (*f.for_expression != '\0' && rec.substr(13, 3) != "E01") continue;
      expected.push_back(e);
    }
    EXPECT_EQ(cdxtest::WalkForward(other->tag(0)), expected);
    EXPECT_EQ(Check(table.get(), other.get()), std::vector<std::string>());
  }
}

// Our own tags over copies of FoxPro tables give the key sequences FoxPro's files hold.
TEST(CdxBuildTest, RebuiltFoxProTagsEqualTheOriginals) {
  JTEST_REQUIRE_FOREIGN(foreign);
  jtest::TempDir dir;
  struct Case {
    const char* table;
    const char* index;
    std::vector<TagSpec> tags;
  };
  const Case cases[] = {
      {"TIPOVACU", "TIPOVACU", {{"CODIVACU", "CODIVACU"}, {"DESCVACU", "DESCVACU"}}},
      {"TIPODIAG", "TIPODIAG", {{"CODIDIAG", "CODIDIAG"}, {"DESCDIAG", "DESCDIAG"}}},
      {"RESULTAD", "RESULTAD", {{"MASCDIAG", "STR(CODIMASC)+DTOC(FECHRESU)+STR(CODIDIAG)+STR(CODITRAT)"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    const std::string dbf = dir.File(std::string(c.table) + ".DBF");
    ASSERT_TRUE(jtest::CopyFile(foreign + "/foxpro2dos-vetgh/" + c.table + ".DBF", dbf));
    std::unique_ptr<DbfTable> table;
    ASSERT_TRUE(DbfTable::Open(dbf, OpenMode::kExclusive, false, &table).ok());
    const std::string ours = dir.File(std::string(c.table) + ".ind");
    ASSERT_TRUE(CdxFile::Create(ours, table.get(), c.tags).ok());
    std::unique_ptr<CdxFile> mine, theirs;
    ASSERT_TRUE(CdxFile::Open(ours, OpenMode::kExclusive, true, &table->fields(), &mine).ok());
    ASSERT_TRUE(CdxFile::Open(foreign + "/foxpro2dos-vetgh/" + c.index + ".CDX", OpenMode::kShared, true,
                              &table->fields(), &theirs)
                    .ok());
    for (const TagSpec& tag : c.tags) {
      SCOPED_TRACE(tag.name);
      CdxTag* a = mine->FindTag(tag.name);
      CdxTag* b = theirs->FindTag(tag.name);
      ASSERT_TRUE(a && b);
      EXPECT_EQ(a->key_length(), b->key_length());
      EXPECT_EQ(cdxtest::WalkForward(a), cdxtest::WalkForward(b));
    }
    EXPECT_EQ(Check(table.get(), mine.get()), std::vector<std::string>());
  }
}

}  // namespace
}  // namespace xb
