// Jornel seats and classic xBase writers (classic_seat.h) on one diary at once, each a
// process of its own: whatever the mix, every acknowledged write stays with its last
// value, nothing unacknowledged shows, no entry is in the table twice and the index
// checks clean; and neither kind opens the diary alone while the other has it.
#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "classic_seat.h"
#include "dataset/dataset.h"
#include "diary_fixture.h"
#include "engine/tools.h"
#include "port/file.h"
#include "port/path.h"
#include "seat.h"
#include "temp_dir.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

void Touch(const std::string& path) { std::ofstream(path) << "x"; }

bool WaitFor(const std::string& path, std::chrono::milliseconds limit = 30s) {
  const auto end = Clock::now() + limit;
  while (!xb::port::Exists(path)) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

std::string In(const std::string& dir, const std::string& name) {
  return dir + jtest::TempDir::kSeparator + name;
}

// ---------------------------------------------------------------- entries and ledgers

// What one entry of a seat holds: EVENTO is the seat's code, NUMERO the entry's serial.
struct Entry {
  bool alive = false;
  std::string fecha = "20260101", hora = "0900", estado = "P";
  bool operator==(const Entry& o) const {
    return alive == o.alive && (!alive || (fecha == o.fecha && hora == o.hora && estado == o.estado));
  }
};

std::string EntryText(const Entry& e) {
  return std::string(e.alive ? "1 " : "0 ") + e.fecha + " " + e.hora + " " + e.estado;
}

bool ParseEntry(std::istream& in, Entry* e) {
  int alive = 0;
  in >> alive >> e->fecha >> e->hora >> e->estado;
  e->alive = alive != 0;
  return static_cast<bool>(in);
}

// A seat's account of its entries once it stops: the last acknowledged state of each,
// and for one whose last write failed (a lock that stayed taken) the state that write
// meant, which the record may hold as well.
struct Account {
  Entry acked;
  bool in_doubt = false;
  Entry meant;
};
using Ledger = std::map<uint32_t, Account>;

bool WriteLedger(const std::string& path, const Ledger& ledger) {
  std::ofstream out(path + ".tmp");
  for (const auto& [serial, a] : ledger) {
    out << serial << ' ' << EntryText(a.acked) << ' ' << (a.in_doubt ? 1 : 0) << ' '
        << EntryText(a.meant) << '\n';
  }
  out.close();
  return out.good() && xb::port::RenameFile(path + ".tmp", path).ok();
}

bool ReadLedger(const std::string& path, Ledger* ledger) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    uint32_t serial = 0;
    int doubt = 0;
    Account a;
    l >> serial;
    if (!ParseEntry(l, &a.acked) || !(l >> doubt) || !ParseEntry(l, &a.meant)) return false;
    a.in_doubt = doubt != 0;
    (*ledger)[serial] = a;
  }
  return true;
}

// ---------------------------------------------------------------- the writers

enum class Outcome { kDone, kFailed, kGone };

// One kind of seat's way of writing its entries.
class Writer {
 public:
  virtual ~Writer() = default;
  virtual Outcome Append(uint32_t serial, const Entry& e, uint32_t* recno) = 0;
  // e.alive false: deletes the entry.
  virtual Outcome Change(uint32_t recno, uint32_t serial, const Entry& e) = 0;
  virtual std::string LastError() = 0;
};

class JornelWriter : public Writer {
 public:
  JornelWriter(const std::string& dir, const std::string& code) : code_(code) {
    ok_ = jtest::OpenDiary(&ds_, dir);
  }
  bool ok() const { return ok_; }
  std::string OpenError() { return ds_.last_status().ToString(); }

  Outcome Append(uint32_t serial, const Entry& e, uint32_t* recno) override {
    ds_.AddNew();
    Put(e);
    ds_.FieldPut("EVENTO", xb::Value::Char(code_));
    ds_.FieldPut("NUMERO", xb::Value::Num(serial));
    if (!ds_.Update()) return Outcome::kFailed;
    *recno = ds_.RecNo();
    return Outcome::kDone;
  }

  Outcome Change(uint32_t recno, uint32_t serial, const Entry& e) override {
    ds_.GoTo(recno);
    if (ds_.RecNo() != recno || ds_.Deleted() || jtest::Str(&ds_, "EVENTO") != code_ ||
        static_cast<uint32_t>(ds_.FieldGet("NUMERO").num) != serial) {
      return Outcome::kGone;
    }
    if (!e.alive) return ds_.Delete() ? Outcome::kDone : Outcome::kFailed;
    ds_.Edit();
    Put(e);
    return ds_.Update() ? Outcome::kDone : Outcome::kFailed;
  }

  std::string LastError() override { return ds_.last_status().ToString(); }

 private:
  void Put(const Entry& e) {
    ds_.FieldPut("FECHA", xb::Value::Date(xb::JdnFromYmd(std::stoi(e.fecha.substr(0, 4)),
                                                          std::stoi(e.fecha.substr(4, 2)),
                                                          std::stoi(e.fecha.substr(6, 2)))));
    ds_.FieldPut("HORA", xb::Value::Char(e.hora));
    ds_.FieldPut("ESTADO", xb::Value::Char(e.estado));
  }
  std::string code_;
  xb::DataSource src_;
  xb::Dataset ds_{&src_};
  bool ok_ = false;
};

class ClassicWriter : public Writer {
 public:
  ClassicWriter(const std::string& dir, const std::string& code, unsigned seed)
      : code_(code), rng_(seed) {
    status_ = classic::ClassicSeat::Open(In(dir, "Jornel.dat"), In(dir, "Jornel.ind"),
                                         classic::Share::kShared, &seat_);
  }
  bool ok() const { return status_.ok(); }

  Outcome Append(uint32_t serial, const Entry& e, uint32_t* recno) override {
    const std::string rec = Record(serial, e);
    // Now and then into a deleted record, found by reading the table from the start.
    if (std::uniform_int_distribution<>(0, 2)(rng_) == 0) {
      status_ = seat_->ReuseDeleted(rec, 1, recno);
      if (status_.ok()) return Outcome::kDone;
      if (!status_.IsNotFound()) return Outcome::kFailed;
    }
    status_ = seat_->Append(rec, recno);
    return status_.ok() ? Outcome::kDone : Outcome::kFailed;
  }

  Outcome Change(uint32_t recno, uint32_t serial, const Entry& e) override {
    const std::string mine = Record(serial, Entry{true});
    const auto still_mine = [&](const std::string& now) {
      return now[0] == ' ' && Field(now, "EVENTO") == Field(mine, "EVENTO") &&
             Field(now, "NUMERO") == Field(mine, "NUMERO");
    };
    status_ = e.alive ? seat_->Write(recno, Record(serial, e), still_mine)
                      : seat_->Delete(recno, still_mine);
    if (status_.IsNotFound()) return Outcome::kGone;
    return status_.ok() ? Outcome::kDone : Outcome::kFailed;
  }

  std::string LastError() override { return status_.ToString(); }

 private:
  std::string Field(const std::string& rec, const char* name) { return seat_->Get(rec, name); }
  // The record's bytes, put together by hand as such a program does.
  std::string Record(uint32_t serial, const Entry& e) {
    std::string rec = seat_->BlankRecord();
    seat_->Put(&rec, "FECHA", e.fecha);
    seat_->Put(&rec, "HORA", e.hora);
    seat_->Put(&rec, "EVENTO", code_);
    seat_->Put(&rec, "CONTROLA", "01");
    seat_->Put(&rec, "ESTADO", e.estado);
    seat_->Put(&rec, "NUMERO", std::to_string(serial));
    return rec;
  }
  std::string code_;
  std::mt19937 rng_;
  std::unique_ptr<classic::ClassicSeat> seat_;
  xb::Status status_;
};

// The day's work of one seat for `seconds`: new entries, entries moved to other days
// and hours (their keys change), states changed (no key moves), entries deleted. It
// keeps its ledger as it goes and writes it to DIR/CODE.ledger at the end. Exit code:
// 0, or 1 when it found one of its entries gone or taken by another seat.
int Work(Writer* w, const std::string& dir, const std::string& code, double seconds, unsigned seed) {
  std::mt19937 rng(seed);
  auto rand = [&](int lo, int hi) { return std::uniform_int_distribution<>(lo, hi)(rng); };
  auto random_day = [&] {
    char b[16];
    std::snprintf(b, sizeof b, "2026%02d%02d", rand(1, 12), rand(1, 28));
    return std::string(b);
  };
  auto random_hour = [&] {
    char b[8];
    std::snprintf(b, sizeof b, "%02d%02d", rand(7, 19), rand(0, 59));
    return std::string(b);
  };
  struct Mine {
    uint32_t serial, recno;
  };
  std::vector<Mine> mine;
  Ledger ledger;
  uint32_t next_serial = 1;
  int gone = 0, failed = 0, writes = 0;
  if (!WaitFor(In(dir, "go"))) return 3;
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end && next_serial < 9999) {
    const int pick = rand(0, 99);
    if (mine.empty() || pick < 35) {
      const uint32_t serial = next_serial++;
      Entry e{true, random_day(), random_hour(), "P"};
      uint32_t recno = 0;
      Account& a = ledger[serial];
      if (w->Append(serial, e, &recno) != Outcome::kDone) {
        ++failed;
        a.in_doubt = true;
        a.meant = e;
        std::fprintf(stderr, "seat %s: append %u failed: %s\n", code.c_str(), serial, w->LastError().c_str());
        continue;
      }
      a.acked = e;
      mine.push_back({serial, recno});
      ++writes;
      continue;
    }
    const size_t i = static_cast<size_t>(rand(0, static_cast<int>(mine.size()) - 1));
    const Mine m = mine[i];
    Account& a = ledger[m.serial];
    Entry e = a.acked;
    if (pick < 60) {
      e.fecha = random_day();
      e.hora = random_hour();
    } else if (pick < 85) {
      e.estado = std::string(1, "PRCA"[rand(0, 3)]);
    } else {
      e.alive = false;
    }
    const Outcome o = w->Change(m.recno, m.serial, e);
    if (o == Outcome::kDone) {
      a.acked = e;
      ++writes;
      if (!e.alive) mine.erase(mine.begin() + static_cast<long>(i));
      continue;
    }
    // Either way the seat stops touching the entry: its state is not known any more.
    mine.erase(mine.begin() + static_cast<long>(i));
    if (o == Outcome::kGone) {
      ++gone;
      std::fprintf(stderr, "seat %s: entry %u (record %u) is no longer there\n", code.c_str(),
                   m.serial, m.recno);
    } else {
      ++failed;
      a.in_doubt = true;
      a.meant = e;
      std::fprintf(stderr, "seat %s: write of entry %u failed: %s\n", code.c_str(), m.serial,
                   w->LastError().c_str());
    }
  }
  std::fprintf(stderr, "seat %s: %d writes, %d failed\n", code.c_str(), writes, failed);
  if (!WriteLedger(In(dir, code + ".ledger"), ledger)) return 4;
  return gone == 0 && writes > 0 ? 0 : 1;
}

// mix_jornel DIR CODE SECONDS SEED
JTEST_SEAT(mix_jornel) {
  JornelWriter w(args[0], args[1]);
  if (!w.ok()) {
    std::fprintf(stderr, "seat %s: %s\n", args[1].c_str(), w.OpenError().c_str());
    return 2;
  }
  return Work(&w, args[0], args[1], std::stod(args[2]), static_cast<unsigned>(std::stoul(args[3])));
}

// mix_classic DIR CODE SECONDS SEED
JTEST_SEAT(mix_classic) {
  const unsigned seed = static_cast<unsigned>(std::stoul(args[3]));
  ClassicWriter w(args[0], args[1], seed);
  if (!w.ok()) {
    std::fprintf(stderr, "seat %s: %s\n", args[1].c_str(), w.LastError().c_str());
    return 2;
  }
  return Work(&w, args[0], args[1], std::stod(args[2]), seed);
}

// classic_open DIR shared|exclusive: holds the diary open the classic way until
// DIR/release exists (DIR/held once it does); 5 when the open is refused as in use.
JTEST_SEAT(classic_open) {
  std::unique_ptr<classic::ClassicSeat> seat;
  const xb::Status s = classic::ClassicSeat::Open(
      In(args[0], "Jornel.dat"), In(args[0], "Jornel.ind"),
      args[1] == "exclusive" ? classic::Share::kExclusive : classic::Share::kShared, &seat);
  if (s.IsInUse()) return 5;
  if (!s.ok()) return 2;
  Touch(In(args[0], "held"));
  return WaitFor(In(args[0], "release")) ? 0 : 3;
}

// ---------------------------------------------------------------- the check

// The base entries every mixed run starts from: live ones nobody touches, and deleted
// blank ones free for reuse.
constexpr int kBaseLive = 12;
constexpr int kBaseDeleted = 6;

void MakeMixDiary(const std::string& dir) {
  std::vector<jtest::DiaryRow> rows;
  for (int n = 1; n <= kBaseLive; ++n) {
    char fecha[16], hora[8];
    std::snprintf(fecha, sizeof fecha, "2026%02d%02d", n, 10 + n);
    std::snprintf(hora, sizeof hora, "%04d", 800 + n);
    rows.push_back({fecha, hora, "B0"});
    if (n % 2 == 0 && n / 2 <= kBaseDeleted) rows.push_back({"        ", "    ", "  ", " ", "  ", true});
  }
  jtest::MakeDiary(dir, rows);
}

// Everything found wrong in the diary against the seats' ledgers.
std::vector<std::string> CheckMix(const std::string& dir, const std::vector<std::string>& codes) {
  std::vector<std::string> faults;
  std::map<std::pair<std::string, uint32_t>, Entry> found;
  std::set<std::string> base;
  std::unique_ptr<xb::DbfTable> t;
  xb::Status s = xb::DbfTable::Open(In(dir, "Jornel.dat"), xb::OpenMode::kShared, true, &t);
  if (!s.ok()) return {s.ToString()};
  auto field = [&](const std::string& rec, const char* name) {
    const xb::FieldDef& f = t->fields()[static_cast<size_t>(t->FieldIndex(name))];
    return rec.substr(f.offset, f.width);
  };
  t->RefreshCount();
  std::string rec;
  for (uint32_t r = 1; r <= t->record_count(); ++r) {
    if (!t->ReadRecord(r, &rec).ok()) {
      faults.push_back("record " + std::to_string(r) + " cannot be read");
      continue;
    }
    if (rec[0] == '*') continue;
    const std::string code = field(rec, "EVENTO");
    if (code == "B0") {
      base.insert(field(rec, "FECHA") + field(rec, "HORA"));
      continue;
    }
    Entry e{true, field(rec, "FECHA"), field(rec, "HORA"), field(rec, "ESTADO")};
    const uint32_t serial = static_cast<uint32_t>(std::strtoul(field(rec, "NUMERO").c_str(), nullptr, 10));
    if (!found.emplace(std::make_pair(code, serial), e).second) {
      faults.push_back("entry " + code + "/" + std::to_string(serial) + " is in the table twice (again at record " +
                       std::to_string(r) + ")");
    }
  }
  if (base.size() != kBaseLive) {
    faults.push_back(std::to_string(kBaseLive - static_cast<int>(base.size())) +
                     " base entries were overwritten or lost");
  }
  size_t entries = 0;
  for (const std::string& code : codes) {
    Ledger ledger;
    if (!ReadLedger(In(dir, code + ".ledger"), &ledger)) {
      faults.push_back("seat " + code + " left no ledger");
      continue;
    }
    entries += ledger.size();
    for (const auto& [serial, a] : ledger) {
      auto it = found.find({code, serial});
      const Entry actual = it == found.end() ? Entry{} : it->second;
      if (it != found.end()) found.erase(it);
      if (actual == a.acked || (a.in_doubt && actual == a.meant)) continue;
      const std::string name = "entry " + code + "/" + std::to_string(serial);
      if (a.acked.alive) {
        faults.push_back(name + " does not hold its last acknowledged value " + EntryText(a.acked) +
                         " but " + (actual.alive ? EntryText(actual) : "nothing"));
      } else {
        faults.push_back(name + " holds " + EntryText(actual) + ", never acknowledged");
      }
    }
  }
  for (const auto& [key, e] : found) {
    faults.push_back("entry " + key.first + "/" + std::to_string(key.second) + " was never written: " +
                     EntryText(e));
  }
  if (entries == 0) faults.push_back("the seats wrote nothing");

  // The index as the maintenance tool checks it: every record once in every tag, under
  // the key its record calls for, and the pages sound.
  std::unique_ptr<xb::CdxFile> cdx;
  s = xb::CdxFile::Open(In(dir, "Jornel.ind"), xb::OpenMode::kShared, true, &t->fields(), &cdx);
  std::vector<std::string> problems;
  if (s.ok()) s = xb::CheckIndex(t.get(), cdx.get(), &problems);
  if (!s.ok()) faults.push_back("the index cannot be checked: " + s.ToString());
  for (const std::string& p : problems) faults.push_back("index: " + p);
  return faults;
}

std::string FirstFaults(const std::vector<std::string>& faults) {
  std::string out = std::to_string(faults.size()) + " faults:";
  for (size_t i = 0; i < faults.size() && i < 12; ++i) out += "\n  " + faults[i];
  return out;
}

// ---------------------------------------------------------------- the tests

// Two classic seats alone (the seat itself is sound: such programs keep each other's
// writes), then one Jornel seat and one classic seat, then two of each, for a few
// seconds each: appending (the classic ones reusing deleted records too), moving
// entries to other days, changing states, deleting, all at once on one small diary.
TEST(ClassicMix, JornelAndClassicSeatsWriteOneDiaryAtOnce) {
  struct Case {
    int jornel, classic;
    double seconds;
  };
  for (const Case& c : {Case{0, 2, 2}, Case{1, 1, 3}, Case{2, 2, 4}}) {
    SCOPED_TRACE(std::to_string(c.jornel) + " Jornel and " + std::to_string(c.classic) +
                 " classic seats");
    jtest::TempDir dir;
    MakeMixDiary(dir.path());
    std::vector<std::string> codes;
    std::vector<pid_t> seats;
    unsigned seed = static_cast<unsigned>(Clock::now().time_since_epoch().count());
    for (int k = 1; k <= std::max(c.jornel, c.classic); ++k) {
      for (const char* kind : {"J", "C"}) {
        if (k > (kind[0] == 'J' ? c.jornel : c.classic)) continue;
        const std::string code = kind + std::to_string(k);
        codes.push_back(code);
        seats.push_back(jtest::StartSeat(kind[0] == 'J' ? "mix_jornel" : "mix_classic",
                                         {dir.path(), code, std::to_string(c.seconds),
                                          std::to_string(++seed)}));
      }
    }
    SCOPED_TRACE("seats' seeds up to " + std::to_string(seed));
    Touch(dir.File("go"));
    for (size_t i = 0; i < seats.size(); ++i) {
      EXPECT_EQ(jtest::WaitSeat(seats[i]), 0) << "seat " << codes[i] << " found its entries disturbed";
    }
    const std::vector<std::string> faults = CheckMix(dir.path(), codes);
    EXPECT_TRUE(faults.empty()) << FirstFaults(faults);
  }
}

// Exclusive use is seen both ways: neither kind opens the diary alone while the other
// has it open, nor opens it at all while the other has it alone; two shared opens of
// either kind go together.
TEST(ClassicMix, ExclusiveUseIsSeenBothWays) {
  struct Case {
    bool holder_classic;
    const char* held;
    bool opener_classic;
    bool exclusive;
    bool opens;
  };
  const Case cases[] = {
      {true, "shared", false, true, false},   {true, "shared", false, false, true},
      {true, "exclusive", false, false, false}, {false, "shared", true, true, false},
      {false, "shared", true, false, true},   {false, "exclusive", true, false, false},
  };
  jtest::TempDir dir;
  MakeMixDiary(dir.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.holder_classic ? "classic" : "Jornel") + " seat holds it " + c.held +
                 ", " + (c.opener_classic ? "classic" : "Jornel") + " open " +
                 (c.exclusive ? "exclusive" : "shared"));
    xb::port::RemoveFile(dir.File("held"));
    xb::port::RemoveFile(dir.File("release"));
    // hold_open is the Jornel seat of dataset_seats_test.cpp (the same program).
    const pid_t holder = jtest::StartSeat(c.holder_classic ? "classic_open" : "hold_open", {dir.path(), c.held});
    ASSERT_TRUE(WaitFor(dir.File("held")));
    bool opened = false;
    xb::Status status;
    if (c.opener_classic) {
      std::unique_ptr<classic::ClassicSeat> seat;
      status = classic::ClassicSeat::Open(dir.File("Jornel.dat"), dir.File("Jornel.ind"),
                                          c.exclusive ? classic::Share::kExclusive : classic::Share::kShared,
                                          &seat);
      opened = status.ok();
    } else {
      xb::DataSource src;
      xb::Dataset ds(&src);
      ds.mode = c.exclusive ? xb::OpenMode::kExclusive : xb::OpenMode::kShared;
      opened = jtest::OpenDiary(&ds, dir.path());
      status = ds.last_status();
    }
    EXPECT_EQ(opened, c.opens) << status.ToString();
    if (!c.opens) {
      EXPECT_TRUE(status.IsInUse()) << status.ToString();
    }
    Touch(dir.File("release"));
    EXPECT_EQ(jtest::WaitSeat(holder), 0);
  }
}

#ifndef _WIN32

// classic_pause DIR STEP: appends an entry the classic way, stopping at STEP (see
// ClassicSeat::on_step) until DIR/release exists; DIR/held once it stopped there.
JTEST_SEAT(classic_pause) {
  std::unique_ptr<classic::ClassicSeat> seat;
  if (!classic::ClassicSeat::Open(In(args[0], "Jornel.dat"), In(args[0], "Jornel.ind"),
                                  classic::Share::kShared, &seat)
           .ok()) {
    return 2;
  }
  const std::string stop = args[1];
  seat->on_step = [&](const char* step) {
    if (stop != step) return;
    Touch(In(args[0], "held"));
    WaitFor(In(args[0], "release"));
  };
  if (stop == "table") {
    if (!seat->LockTable().ok()) return 1;
    seat->on_step("table");
    return 0;
  }
  std::string rec = seat->BlankRecord();
  seat->Put(&rec, "FECHA", "20270315");
  uint32_t recno = 0;
  return seat->Append(rec, &recno).ok() && recno == kBaseLive + kBaseDeleted + 1 ? 0 : 1;
}

// Who holds a lock on [offset, offset + length) of the file, as another process sees
// it: 'W' exclusively, 'R' shared, '-' nobody.
char LockSeen(const std::string& path, uint64_t offset, uint64_t length = 1) {
  const int fd = open(xb::port::ResolveCase(path).c_str(), O_RDWR);
  if (fd < 0) return '?';
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  const int rc = fcntl(fd, F_OFD_GETLK, &fl);
  close(fd);
  if (rc != 0) return '?';
  return fl.l_type == F_UNLCK ? '-' : fl.l_type == F_WRLCK ? 'W' : 'R';
}

// The index's change counter (file header bytes 8-11, big-endian), read from the file.
uint32_t Counter(const std::string& index) {
  std::ifstream in(xb::port::ResolveCase(index), std::ios::binary);
  unsigned char b[12] = {};
  in.read(reinterpret_cast<char*>(b), 12);
  return (uint32_t{b[8]} << 24) | (uint32_t{b[9]} << 16) | (uint32_t{b[10]} << 8) | b[11];
}

// The classic seat itself, seen from outside while it writes: its share mode, and the
// bytes it locks at each step of an append where the observed driver locks them; the
// file grows by the record alone (no end mark) and the index counter by one.
TEST(ClassicSeat, LocksWhereTheClassicDriverLocks) {
  jtest::TempDir dir;
  MakeMixDiary(dir.path());
  const uint32_t before = kBaseLive + kBaseDeleted;
  uint32_t hlen = 0, rlen = 0, counter = 0;
  {
    std::unique_ptr<xb::DbfTable> t;
    ASSERT_TRUE(xb::DbfTable::Open(dir.File("Jornel.dat"), xb::OpenMode::kShared, true, &t).ok());
    hlen = t->header().header_length;
    rlen = t->record_length();
    ASSERT_EQ(t->record_count(), before);
    counter = Counter(dir.File("Jornel.ind"));
  }
  const uint64_t append = 0x40000000, record = append + hlen + uint64_t{before} * rlen;
  struct Probe {
    const char* step;
    char append_lock, record_lock, index_lock;
  };
  for (const Probe& p : {Probe{"append", 'W', 'W', '-'}, Probe{"record", '-', 'W', '-'},
                         Probe{"index", '-', 'W', 'W'}}) {
    SCOPED_TRACE(p.step);
    jtest::TempDir d;
    MakeMixDiary(d.path());
    const pid_t seat = jtest::StartSeat("classic_pause", {d.path(), p.step});
    ASSERT_TRUE(WaitFor(d.File("held")));
    EXPECT_EQ(LockSeen(d.File("Jornel.dat"), append), p.append_lock);
    EXPECT_EQ(LockSeen(d.File("Jornel.dat"), record), p.record_lock);
    EXPECT_EQ(LockSeen(d.File("Jornel.dat"), record - rlen), '-') << "the last record before it";
    EXPECT_EQ(LockSeen(d.File("Jornel.ind"), 0x7FFFFFFE), p.index_lock);
    // The open is shared: nobody may have the files alone meanwhile.
    for (const char* name : {"Jornel.dat", "Jornel.ind"}) {
      const int fd = open(xb::port::ResolveCase(d.File(name)).c_str(), O_RDONLY);
      ASSERT_GE(fd, 0);
      EXPECT_NE(flock(fd, LOCK_EX | LOCK_NB), 0) << name;
      EXPECT_EQ(flock(fd, LOCK_SH | LOCK_NB), 0) << name;
      close(fd);
    }
    // The blank record and the count are there already, with no end mark after them.
    std::ifstream in(xb::port::ResolveCase(d.File("Jornel.dat")), std::ios::binary | std::ios::ate);
    EXPECT_EQ(static_cast<uint64_t>(in.tellg()), hlen + uint64_t{before + 1} * rlen);
    unsigned char count[4];
    in.seekg(4);
    in.read(reinterpret_cast<char*>(count), 4);
    EXPECT_EQ(count[0] | (count[1] << 8), static_cast<int>(before + 1));
    in.close();
    Touch(d.File("release"));
    ASSERT_EQ(jtest::WaitSeat(seat), 0);

    std::unique_ptr<xb::DbfTable> t;
    ASSERT_TRUE(xb::DbfTable::Open(d.File("Jornel.dat"), xb::OpenMode::kShared, true, &t).ok());
    EXPECT_EQ(Counter(d.File("Jornel.ind")), counter + 1) << "one step per change";
    std::unique_ptr<xb::CdxFile> cdx;
    ASSERT_TRUE(xb::CdxFile::Open(d.File("Jornel.ind"), xb::OpenMode::kShared, true, &t->fields(), &cdx).ok());
    std::vector<std::string> problems;
    ASSERT_TRUE(xb::CheckIndex(t.get(), cdx.get(), &problems).ok());
    EXPECT_TRUE(problems.empty()) << problems.front();
  }

  // The whole table: every record's byte and nothing of the append lock.
  const pid_t seat = jtest::StartSeat("classic_pause", {dir.path(), "table"});
  ASSERT_TRUE(WaitFor(dir.File("held")));
  EXPECT_EQ(LockSeen(dir.File("Jornel.dat"), 0x40000000), '-');
  EXPECT_EQ(LockSeen(dir.File("Jornel.dat"), 0x40000001), 'W');
  EXPECT_EQ(LockSeen(dir.File("Jornel.dat"), record), 'W');
  EXPECT_EQ(LockSeen(dir.File("Jornel.dat"), 0x7FFFFFFD), 'W');
  EXPECT_EQ(LockSeen(dir.File("Jornel.dat"), 0x7FFFFFFE), '-');
  Touch(dir.File("release"));
  EXPECT_EQ(jtest::WaitSeat(seat), 0);
}

#endif

}  // namespace
