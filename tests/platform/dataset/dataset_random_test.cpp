// 100,000 random appends, key-changing updates, deletions and reuses through a
// dataset, checked against a plain model of the table and by the integrity check,
// before and after closing and reopening.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <tuple>

#include "diary_fixture.h"
#include "engine/tools.h"
#include "temp_dir.h"

namespace {

// Entry is the model of one record. Key() joins date, time and event in the order the FECHA tag
// sorts them.
struct Entry {
  std::string fecha, hora, evento;
  bool deleted = false;
  std::string Key() const { return fecha + hora + evento; }
};

// Turns n from 0 to 59 into a letter A–F and a digit, so 37 becomes "D7".
std::string Two(int n) { return std::string(1, static_cast<char>('A' + n / 10)) + char('0' + n % 10); }

void ExpectClean(xb::Dataset& ds) {
  for (auto& idx : ds.indexes()) {
    std::vector<std::string> problems;
    ASSERT_TRUE(xb::CheckIndex(ds.dbf(), idx.get(), &problems).ok());
    // The message after << is built only when the assertion fails, so front() is reached only when
    // problems is not empty.
    ASSERT_TRUE(problems.empty()) << problems.size() << " problems, first: " << problems.front();
  }
}

// Expected pairs are sorted by key and then by record number, so equal keys must come out in
// record order. Deleted model entries are left out, just as the dataset hides them.
void ExpectOrderMatchesModel(xb::Dataset& ds, const std::map<uint32_t, Entry>& model) {
  std::vector<std::pair<std::string, uint32_t>> expected;
  for (const auto& [recno, e] : model) {
    if (!e.deleted) expected.emplace_back(e.Key(), recno);
  }
  std::sort(expected.begin(), expected.end());
  std::vector<std::pair<std::string, uint32_t>> seen;
  for (ds.GoTop(); !ds.Eof(); ds.Skip()) {
    // The stored date is read straight from its eight bytes after the deletion flag, as the same
    // YYYYMMDD text the model keeps.
    const std::string fecha = ds.RecordBytes().substr(1, 8);
    seen.emplace_back(fecha + jtest::Str(&ds, "HORA") + jtest::Str(&ds, "EVENTO"), ds.RecNo());
  }
  ASSERT_EQ(seen.size(), expected.size());
  EXPECT_TRUE(seen == expected);
}

TEST(DatasetRandom, HundredThousandOperationsKeepTableAndIndexesConsistent) {
  jtest::TempDir dir;
  jtest::MakeDiary(dir.path(), {});
  xb::DataSource src;
  std::map<uint32_t, Entry> model;
  // A fixed seed makes every run draw the same sequence of operations.
  std::mt19937 rng(20261213);
  auto random_entry = [&] {
    Entry e;
    // The month runs from 10 to 12 and the day from 10 to 28, so both always have two digits.
    e.fecha = "2026" + std::to_string(10 + rng() % 3) + std::to_string(10 + rng() % 19);
    // About one entry in ten gets a blank time. The rest get 1000–2299, always four digits.
    e.hora = rng() % 10 == 0 ? "    " : std::to_string(1000 + rng() % 1300);
    e.evento = Two(static_cast<int>(rng() % 60));
    return e;
  };
  auto put = [](xb::Dataset& ds, const Entry& e) {
    int y, m, d;
    y = std::stoi(e.fecha.substr(0, 4));
    m = std::stoi(e.fecha.substr(4, 2));
    d = std::stoi(e.fecha.substr(6, 2));
    ds.FieldPut("FECHA", xb::Value::Date(xb::JdnFromYmd(y, m, d)));
    ds.FieldPut("HORA", xb::Value::Char(e.hora));
    ds.FieldPut("EVENTO", xb::Value::Char(e.evento));
    // CONTROLA is the event rotated by one, so "D7" becomes "7D".
    ds.FieldPut("CONTROLA", xb::Value::Char(e.evento.substr(1) + e.evento.substr(0, 1)));
  };
  {
    xb::Dataset ds(&src);
    ASSERT_TRUE(jtest::OpenDiary(&ds, dir.path()));
    size_t live = 0;
    for (int op = 0; op < 100000; ++op) {
      const unsigned kind = rng() % 10;
      // 40% of operations are appends, and there is always an append while no record is live.
      if (kind < 4 || live == 0) {
        Entry e = random_entry();
        ds.AddNew();
        put(ds, e);
        ASSERT_TRUE(ds.Update()) << "op " << op << ": " << ds.last_status().ToString();
        // A record number already in the model can only be a deleted record being reused.
        const bool reused = model.count(ds.RecNo()) != 0;
        if (reused) {
          ASSERT_TRUE(model[ds.RecNo()].deleted) << "op " << op << " overwrote a live record";
        }
        model[ds.RecNo()] = e;
        ++live;
      } else {
        // Pick a live record by seeking a random key.
        Entry probe = random_entry();
        // The soft seek lands on a live record, because deleted ones are hidden. Past the last key
        // it falls back to the top, which is live since live > 0.
        ds.Seek(probe.fecha, true);
        if (ds.Eof()) ds.GoTop();
        const uint32_t recno = ds.RecNo();
        ASSERT_FALSE(model[recno].deleted);
        if (kind < 8) {
          Entry e = random_entry();
          ds.Edit();
          put(ds, e);
          ASSERT_TRUE(ds.Update()) << "op " << op;
          model[recno] = e;
        } else {
          ASSERT_TRUE(ds.Delete()) << "op " << op;
          // The key fields of a deleted model entry are never compared. Only the deleted flag
          // counts.
          model[recno] = Entry{"        ", "    ", "  ", true};
          --live;
        }
      }
    }
    ExpectOrderMatchesModel(ds, model);
    ExpectClean(ds);
  }
  xb::Dataset again(&src);
  ASSERT_TRUE(jtest::OpenDiary(&again, dir.path()));
  // The model keeps every record number ever used, deleted ones too, so its size matches RecCount
  // after reopening.
  EXPECT_EQ(again.RecCount(), model.size());
  ExpectOrderMatchesModel(again, model);
  ExpectClean(again);
}

}  // namespace
