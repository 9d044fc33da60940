// Random inserts and removes against a std::set, with keys long enough that a few
// thousand entries make deep trees, so that splits, separator updates, merges, freed
// pages and root changes all happen many times.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "cdx_test_util.h"
#include "engine/cdx_file.h"
#include "engine/tools.h"
#include "temp_dir.h"

namespace xb {
namespace {

using Oracle = std::set<cdxtest::Entry>;

std::vector<cdxtest::Entry> AsVector(const Oracle& o) { return {o.begin(), o.end()}; }

void ExpectClean(CdxFile* index) {
  std::vector<std::string> problems;
  Status s = CheckIndex(nullptr, index, &problems);
  ASSERT_TRUE(s.ok()) << s.ToString();
  EXPECT_TRUE(problems.empty()) << problems.size() << " problems, first: " << problems.front();
}

struct RandomCase {
  const char* what;
  uint16_t key_length;
  size_t cache_pages;
  OpenMode mode;
  int operations;
  uint32_t max_recno;  // large numbers widen leaf entries
  unsigned seed;
};

class CdxRandomTest : public ::testing::TestWithParam<RandomCase> {};

// Keys from a small alphabet with shared prefixes, duplicates and trailing blanks,
// so that compression counts take every value.
std::string RandomKey(std::mt19937& rng, uint16_t len) {
  static const char kAlphabet[] = "AAB C";
  std::string k;
  const size_t n = std::uniform_int_distribution<size_t>(0, len)(rng);
  for (size_t i = 0; i < n; ++i) k += kAlphabet[rng() % 5];
  k.resize(len, ' ');
  return k;
}

TEST_P(CdxRandomTest, MatchesAnOracle) {
  const RandomCase& c = GetParam();
  jtest::TempDir dir;
  auto table = cdxtest::MakeTable(dir.File("r.dbf"), {cdxtest::Field("NAME", 'C', c.key_length)}, {});
  ASSERT_TRUE(table);
  ASSERT_TRUE(CdxFile::Create(dir.File("r.ind"), table.get(), {{"K", "NAME"}}).ok());
  std::unique_ptr<CdxFile> index;
  ASSERT_TRUE(CdxFile::Open(dir.File("r.ind"), c.mode, false, &table->fields(), &index).ok());
  index->set_cache_pages(c.cache_pages);
  CdxTag* tag = index->tag(0);
  ASSERT_EQ(tag->key_length(), c.key_length);

  std::mt19937 rng(c.seed);
  Oracle oracle;
  auto random_recno = [&] { return std::uniform_int_distribution<uint32_t>(1, c.max_recno)(rng); };
  // Some present entry, near a random key.
  auto pick = [&]() {
    auto it = oracle.lower_bound({RandomKey(rng, c.key_length), random_recno()});
    return it == oracle.end() ? *oracle.begin() : *it;
  };
  // An exclusive open keeps every other open out on Windows, the test's own look at the
  // file's bytes included: the index is let go for the look and opened again as it was.
  auto lost_pages = [&] {
    index.reset();
    const long lost = cdxtest::LostPages(dir.File("r.ind"));
    EXPECT_TRUE(CdxFile::Open(dir.File("r.ind"), c.mode, false, &table->fields(), &index).ok());
    index->set_cache_pages(c.cache_pages);
    tag = index->tag(0);
    return lost;
  };
  auto run = [&](int ops, int remove_percent) {
    ASSERT_TRUE(index->BeginUpdate().ok());
    for (int i = 0; i < ops; ++i) {
      if (!oracle.empty() && static_cast<int>(rng() % 100) < remove_percent) {
        const cdxtest::Entry e = pick();
        Status s = tag->Remove(e.first, e.second);
        ASSERT_TRUE(s.ok()) << s.ToString();
        oracle.erase(e);
        // Removing it again finds nothing.
        if (i % 17 == 0) {
          ASSERT_TRUE(tag->Remove(e.first, e.second).IsNotFound());
        }
      } else {
        // Sometimes a key already present under another record (duplicates).
        cdxtest::Entry e = !oracle.empty() && rng() % 4 == 0
                               ? cdxtest::Entry(pick().first, random_recno())
                               : cdxtest::Entry(RandomKey(rng, c.key_length), random_recno());
        Status s = tag->Insert(e.first, e.second);
        if (oracle.count(e) != 0) {
          ASSERT_EQ(s.code(), Status::Code::kInvalidArgument) << s.ToString();
        } else {
          ASSERT_TRUE(s.ok()) << s.ToString();
          oracle.insert(e);
        }
      }
    }
    ASSERT_TRUE(index->EndUpdate().ok());
  };

  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("growing, round " + std::to_string(round));
    run(c.operations / 4, 25);
    ASSERT_EQ(cdxtest::WalkForward(tag), AsVector(oracle));
    ExpectClean(index.get());
    EXPECT_EQ(lost_pages(), 0);
  }
  {
    SCOPED_TRACE("shrinking");
    run(c.operations, 90);
    ASSERT_EQ(cdxtest::WalkBackward(tag), AsVector(oracle));
    ExpectClean(index.get());
    EXPECT_EQ(lost_pages(), 0);
  }
  {
    SCOPED_TRACE("growing again on freed pages");
    run(c.operations / 2, 20);
    ExpectClean(index.get());
    EXPECT_EQ(lost_pages(), 0);
  }

  index.reset();
  ASSERT_TRUE(CdxFile::Open(dir.File("r.ind"), c.mode, true, &table->fields(), &index).ok());
  tag = index->tag(0);
  EXPECT_EQ(cdxtest::WalkForward(tag), AsVector(oracle));
  EXPECT_EQ(cdxtest::WalkBackward(tag), AsVector(oracle));
  ExpectClean(index.get());

  // Emptied completely, the tag is a single empty root again.
  index.reset();
  ASSERT_TRUE(CdxFile::Open(dir.File("r.ind"), c.mode, false, &table->fields(), &index).ok());
  tag = index->tag(0);
  ASSERT_TRUE(index->BeginUpdate().ok());
  for (const auto& e : oracle) ASSERT_TRUE(tag->Remove(e.first, e.second).ok());
  ASSERT_TRUE(index->EndUpdate().ok());
  oracle.clear();
  EXPECT_TRUE(cdxtest::WalkForward(tag).empty());
  ExpectClean(index.get());
}

INSTANTIATE_TEST_SUITE_P(
    Trees, CdxRandomTest,
    ::testing::Values(
        // 3 entries per interior node: many levels from a few thousand keys.
        RandomCase{"long keys, tiny cache", 160, 6, OpenMode::kExclusive, 4000, 5000, 1},
        RandomCase{"long keys, shared", 120, 64, OpenMode::kShared, 3000, 5000, 2},
        RandomCase{"short keys, wide record numbers", 6, 16, OpenMode::kExclusive, 12000, 20000000, 3},
        RandomCase{"medium keys", 40, 4096, OpenMode::kShared, 6000, 3000, 4}),
    [](const ::testing::TestParamInfo<RandomCase>& info) {
      return "Case" + std::to_string(info.index);
    });

}  // namespace
}  // namespace xb
