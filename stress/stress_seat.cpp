// One seat: a mix of the writes and reads a day of work makes, as fast as it can, on
// its own entries (EVENTO = its code, NUMERO = a serial), logging each write before it
// asks for it and once the engine has answered.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <map>
#include <random>

#include "data/historial.h"
#include "data/notes_store.h"
#include "dataset/dataset.h"
#include "engine/value.h"
#include "stress.h"

namespace stress {

namespace {

using Clock = std::chrono::steady_clock;

// What the seat knows of one of its entries: the serial it put in NUMERO, the record number
// `Update` gave it, the fields as last written (what `OnMine` expects to read back) and, for a
// deleted entry, the history line `HISTRECUPERA` restores from. A `deletion` of 0 means no line is
// known.
struct Mine {
  uint32_t serial = 0;
  uint32_t recno = 0;
  RecordState st;
  uint32_t deletion = 0;  // once deleted: the history's line of the deletion
};

// Expects eight digits, year then month then day. For example "20271105" gives `JdnFromYmd(2027,
// 11, 5)`. `std::stoi` throws on text that is not digits.
xb::Value DateValue(const std::string& yyyymmdd) {
  return xb::Value::Date(xb::JdnFromYmd(std::stoi(yyyymmdd.substr(0, 4)),
                                        std::stoi(yyyymmdd.substr(4, 2)),
                                        std::stoi(yyyymmdd.substr(6, 2))));
}

class Seat : public SeatBase {
 public:
  explicit Seat(const SeatOptions& o) : SeatBase(o), next_serial_(o.first_serial) {}

  // Returns 0 when no problem was met and 1 otherwise. The log must open first because every write
  // logs its intent before it is asked for. The loop ends at the time limit or after 10 problems.
  int Run() {
    if (!OpenLog()) return Problem("cannot write the log " + o_.log_path);
    // Each lock wait is kept in microseconds for the stats file, and a wait that gave up also
    // counts as a timeout.
    xb::SetLockWaitObserver([this](std::chrono::nanoseconds waited, bool gave_up) {
      waits_us_.push_back(std::chrono::duration_cast<std::chrono::microseconds>(waited).count());
      if (gave_up) ++timeouts_;
    });
    src_.directory = o_.dir;
    // Every write of the seat leaves its history lines, as the program's do.
    HISTUSUARIO(o_.code);
    HISTINSTALA();
    ds_.table = "Jornel.dat";
    // Runs at every open of the diary. The tags that `ReadThroughTags` seeks ("Fecha",
    // "Controlador", "Evento") come from this index.
    ds_.on_open = [](xb::Dataset& d) { return d.AddIndex("Jornel.ind"); };
    if (!ds_.Open()) return Problem("cannot open the diary: " + ds_.last_status().ToString());
    notes_ = TDbt::Abre(o_.dir + "/Notas.dat", o_.dir + "/Notas.ind");
    if (notes_->lError) return Problem("cannot open the notes");
    repaired_ = ds_.indexes()[0]->records_repaired();

    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(o_.seconds);
    // With `pick` from 0 to 99: append 25%, status 15%, mark 15%, date 15%, note 10%, delete 8%,
    // recover 2%, reads 10%. While `mine_` is empty, only `Append` runs, because every other step
    // except recover picks an index into `mine_`.
    while (Clock::now() < end && problems_ < 10) {
      const int pick = std::uniform_int_distribution<>(0, 99)(rng_);
      if (mine_.empty() || pick < 25) {
        Append();
      } else if (pick < 40) {
        // `Rand(0, 3)` picks one of the four letters P, R, C, A and never the literal's
        // terminating NUL.
        Change("estado", [&](RecordState& s) { s.estado = std::string(1, "PRCA"[Rand(0, 3)]); });
      } else if (pick < 55) {
        // Toggles between "S" and a blank.
        Change("mark", [&](RecordState& s) { s.confirmado = s.confirmado == "S" ? " " : "S"; });
      } else if (pick < 70) {
        Change("fecha", [&](RecordState& s) {
          s.fecha = RandomDate();
          s.hora = RandomHour();
        });
      } else if (pick < 80) {
        Note();
      } else if (pick < 88) {
        Delete();
      } else if (pick < 90) {
        Recover();
      } else {
        ReadThroughTags();
      }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Sums the first index of both the diary and the notes, so the stats cover both files.
    repaired_ = ds_.indexes()[0]->records_repaired() + notes_->oDataSet.indexes()[0]->records_repaired();
    const uint64_t journals = ds_.indexes()[0]->journals_replayed() +
                              notes_->oDataSet.indexes()[0]->journals_replayed();
    // Writes one "name value" pair per line, then "waits" followed by every recorded wait on the
    // same line.
    std::ofstream stats(o_.stats_path);
    stats << "writes " << writes_ << "\nreads " << reads_ << "\nfailures " << failures_
          << "\ntimeouts " << timeouts_ << "\nrepaired " << repaired_ << "\njournals " << journals
          << "\nseconds " << seconds
          << "\nwaits";
    for (long long w : waits_us_) stats << ' ' << w;
    stats << "\n";
    return problems_ == 0 ? 0 : 1;
  }

 private:
  // The fields the seat writes, from the current record's bytes.
  bool ReadMine(const Mine& m, RecordState* st) {
    // `GoTo` past the end leaves `Eof` set or another record current, so both cases count as "not
    // there".
    ds_.GoTo(m.recno);
    if (ds_.Eof() || ds_.RecNo() != m.recno) return false;
    const std::string& rec = ds_.RecordBytes();
    auto slice = [&](const char* name) {
      const xb::FieldDef& f = ds_.dbf()->fields()[static_cast<size_t>(ds_.FieldPos(name))];
      return rec.substr(f.offset, f.width);
    };
    // A record that another seat reused after this seat's deletion carries another EVENTO or
    // NUMERO, so it reads as not this seat's.
    if (slice("EVENTO") != o_.code ||
        std::strtoul(slice("NUMERO").c_str(), nullptr, 10) != m.serial) {
      return false;
    }
    // The slices are the raw fixed-width bytes, padding included. The note's version and length
    // are not stored in the record, so they are copied from `m` and always compare equal.
    st->alive = rec[0] != '*';
    st->fecha = slice("FECHA");
    st->hora = slice("HORA");
    st->estado = slice("ESTADO");
    st->confirmado = slice("CONFIRMADO");
    st->notas = slice("NOTAS");
    st->note_version = m.st.note_version;
    st->note_length = m.st.note_length;
    return true;
  }

  // Only this seat writes its entries: what it finds must be what it last wrote.
  bool OnMine(const Mine& m) {
    RecordState st;
    if (!ReadMine(m, &st)) {
      Problem("entry " + std::to_string(m.serial) + " (record " + std::to_string(m.recno) +
              ") is no longer there");
      return false;
    }
    if (!(st == m.st)) {
      Problem("entry " + std::to_string(m.serial) + " does not hold what this seat wrote");
      return false;
    }
    return true;
  }

  // After a refused write: what the record now holds is what this seat knows of it.
  void Failed(Mine* m) {
    ++failures_;
    Log(LogFail(m->serial, ds_.last_status().ToString()));
    RecordState st;
    if (ReadMine(*m, &st) && st.alive) {
      Log(LogIntent(m->serial, "seen", st));
      Log(LogAck(m->serial, m->recno, st.notas));
      m->st = st;
    }
  }

  // Fills only the fields the seat owns. The caller must call `AddNew` or `Edit` before this and
  // `Update` after it.
  void Put(const RecordState& s) {
    ds_.FieldPut("FECHA", DateValue(s.fecha));
    ds_.FieldPut("HORA", xb::Value::Char(s.hora));
    ds_.FieldPut("ESTADO", xb::Value::Char(s.estado));
    ds_.FieldPut("CONFIRMADO", xb::Value::Char(s.confirmado));
    ds_.FieldPut("NOTAS", xb::Value::Char(s.notas));
  }

  void Append() {
    Mine m;
    // The serial is taken before the write, so a refused append still uses it up and serials never
    // repeat within a run.
    m.serial = next_serial_++;
    m.st.alive = true;
    m.st.fecha = RandomDate();
    m.st.hora = RandomHour();
    m.st.estado = "P";
    Log(LogIntent(m.serial, "append", m.st));
    ds_.AddNew();
    Put(m.st);
    ds_.FieldPut("EVENTO", xb::Value::Char(o_.code));
    // CONTROLA is the code with its first character replaced by '0'. For example, code "37" gives
    // "07". The code must not be empty, since `substr(1)` would throw.
    ds_.FieldPut("CONTROLA", xb::Value::Char("0" + o_.code.substr(1)));
    ds_.FieldPut("NUMERO", xb::Value::Num(m.serial));
    if (!ds_.Update()) {
      ++failures_;
      Log(LogFail(m.serial, ds_.last_status().ToString()));
      return;
    }
    m.recno = ds_.RecNo();
    Log(LogAck(m.serial, m.recno, m.st.notas));
    ++writes_;
    mine_.push_back(m);
  }

  template <class F>
  void Change(const char* op, F change) {
    // `OnMine` both checks the entry and positions the dataset on it, so `Edit` below edits this
    // entry's record.
    Mine& m = mine_[static_cast<size_t>(Rand(0, static_cast<int>(mine_.size()) - 1))];
    if (!OnMine(m)) return;
    RecordState st = m.st;
    // The change is applied to a copy. `m.st` only takes it after `Update` succeeds.
    change(st);
    Log(LogIntent(m.serial, op, st));
    ds_.Edit();
    Put(st);
    if (!ds_.Update()) return Failed(&m);
    Log(LogAck(m.serial, m.recno, st.notas));
    ++writes_;
    m.st = st;
  }

  void Note() {
    Mine& m = mine_[static_cast<size_t>(Rand(0, static_cast<int>(mine_.size()) - 1))];
    if (!OnMine(m)) return;
    RecordState st = m.st;
    // The version counter grows on every attempt, including refused ones, so no two note texts of
    // this seat share a version.
    st.note_version = ++note_version_;
    st.note_length = Rand(20, 1400);
    // The note's text changes first (under the entry's old key when it has one).
    Log(LogIntent(m.serial, "note", st));
    // `Graba` gets the entry's current key (blank before its first note) and returns the key the
    // note is stored under. A non-empty `cError` means it refused.
    const std::string key = notes_->Graba(st.notas, NoteText(m.serial, st.note_version, st.note_length));
    if (!notes_->cError.empty()) {
      ++failures_;
      Log(LogFail(m.serial, notes_->cError));
      return;
    }
    // Only a new key needs the diary record written. A note rewritten under its old key touches
    // the diary not at all.
    if (key != st.notas) {
      st.notas = key;
      Log(LogIntent(m.serial, "note", st));
      ds_.GoTo(m.recno);
      ds_.Edit();
      ds_.FieldPut("NOTAS", xb::Value::Char(key));
      if (!ds_.Update()) return Failed(&m);
    }
    Log(LogAck(m.serial, m.recno, st.notas));
    ++writes_;
    m.st = st;
  }

  void Delete() {
    const size_t i = static_cast<size_t>(Rand(0, static_cast<int>(mine_.size()) - 1));
    // A copy is taken because the element is erased from `mine_` below, while the search still
    // needs its serial and record number.
    Mine m = mine_[i];
    if (!OnMine(m)) return;
    // A blank state is logged as the intent: what the entry holds once deleted.
    RecordState st;
    Log(LogIntent(m.serial, "delete", st));
    if (!ds_.Delete()) return Failed(&mine_[i]);
    Log(LogAck(m.serial, m.recno, st.notas));
    ++writes_;
    mine_.erase(mine_.begin() + static_cast<long>(i));
    // The note stays: the history names it, and the entry may come back with it.
    // Its deletion's line: the last done one of this seat that holds this serial (another
    // seat may have taken the record again since).
    const std::vector<THistLinea> lines = HISTLINEAS(0, 99999999, m.recno, o_.dir);
    const xb::FieldDef& numero = ds_.dbf()->fields()[static_cast<size_t>(ds_.FieldPos("NUMERO"))];
    // Scans from the newest line back and stops at the first match. The before-image `cAntes`
    // holds the record's bytes, so NUMERO is sliced at the table's own offset and width.
    for (auto it = lines.rbegin(); it != lines.rend() && m.deletion == 0; ++it) {
      if (it->nClase == THistClase::kBaja && it->lConfirmada && it->cUsuario == o_.code &&
          std::strtoul(it->cAntes.substr(numero.offset, numero.width).c_str(), nullptr, 10) == m.serial) {
        m.deletion = it->nLinea;
      }
    }
    // An entry without its line is not put in `gone_`, so it is never recovered.
    if (m.deletion == 0) {
      Problem("entry " + std::to_string(m.serial) + " was deleted without its history line");
      return;
    }
    gone_.push_back(m);
  }

  // Brings back one of the seat's deleted entries, with its note, as "&Recuperar" does.
  void Recover() {
    if (gone_.empty()) return;
    const size_t i = static_cast<size_t>(Rand(0, static_cast<int>(gone_.size()) - 1));
    Mine m = gone_[i];
    Log(LogIntent(m.serial, "recover", m.st));
    uint32_t recno = 0;
    std::string error;
    // On success `recno` receives the record the entry came back to, which can differ from the one
    // it was deleted from. On failure the entry stays in `gone_` and can be tried again.
    if (!HISTRECUPERA(m.deletion, 90, &recno, &error, o_.dir)) {
      ++failures_;
      Log(LogFail(m.serial, error));
      return;
    }
    Log(LogAck(m.serial, recno, m.st.notas));
    ++writes_;
    gone_.erase(gone_.begin() + static_cast<long>(i));
    // The fields, note key included, are kept from before the deletion. The note was never
    // removed, so `OnMine` expects them back as they were.
    m.recno = recno;
    m.deletion = 0;
    mine_.push_back(m);
  }

  void ReadThroughTags() {
    // The pointers into `mine_` stay valid because nothing in this method adds to or erases from
    // `mine_`.
    std::map<uint32_t, const Mine*> by_serial;
    for (const Mine& m : mine_) by_serial[m.serial] = &m;
    for (const char* tag : {"Fecha", "Controlador", "Evento"}) {
      ds_.SetOrder(tag);
      // The "Fecha" tag seeks a year and month (the first 6 characters of a random date). The
      // other two tags seek this seat's CONTROLA or EVENTO value.
      std::string prefix = RandomDate().substr(0, 6);
      if (std::string(tag) == "Controlador") prefix = "0" + o_.code.substr(1);
      if (std::string(tag) == "Evento") prefix = o_.code;
      ds_.Seek(prefix, true);
      // Reads at most 20 keys per tag. Each one counts as a read even when it belongs to another
      // seat.
      for (int i = 0; i < 20 && !ds_.Eof(); ++i, ds_.Skip()) {
        ++reads_;
        if (ds_.FieldGet("EVENTO").str != o_.code) continue;
        auto it = by_serial.find(static_cast<uint32_t>(ds_.FieldGet("NUMERO").num));
        if (it == by_serial.end()) continue;  // written by an earlier life of this seat
        // A serial this seat still holds must sit at the record number it was given or restored
        // to.
        if (ds_.RecNo() != it->second->recno) {
          Problem("entry " + std::to_string(it->first) + " found at the wrong record");
        }
      }
    }
    // Leaves the dataset on the "Fecha" order whichever tag ran last.
    ds_.SetOrder("Fecha");
  }

  // Starts at `first_serial` and grows by one per append attempt.
  uint32_t next_serial_;
  xb::DataSource src_;
  // Declared after `src_`, so `src_` is already constructed when the dataset takes its address.
  xb::Dataset ds_{&src_};
  std::unique_ptr<TDbt> notes_;
  // `mine_` holds live entries. `gone_` holds deleted ones whose history line was found.
  std::vector<Mine> mine_, gone_;
  int note_version_ = 0;
  uint64_t writes_ = 0, reads_ = 0, failures_ = 0, timeouts_ = 0, repaired_ = 0;
  std::vector<long long> waits_us_;
};

}  // namespace

SeatBase::~SeatBase() {
  // A log that never opened leaves `log_` negative and is not closed.
  if (log_ >= 0) close(log_);
}

bool SeatBase::OpenLog() {
  // `O_APPEND` makes every `write` add at the end, so runs writing to the same path never
  // overwrite earlier lines.
  log_ = open(o_.log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  return log_ >= 0;
}

std::string SeatBase::RandomDate() {
  char b[16];
  // Day 1 to 28 is valid in every month, so no month lengths are needed. The eight digits are what
  // `DateValue` splits.
  std::snprintf(b, sizeof b, "%04d%02d%02d", 2026 + Rand(0, 1), Rand(1, 12), Rand(1, 28));
  return b;
}

std::string SeatBase::RandomHour() {
  char b[8];
  // HHMM from 07:00 to 19:59. For example hour 9 and minute 5 give "0905".
  std::snprintf(b, sizeof b, "%02d%02d", Rand(7, 19), Rand(0, 59));
  return b;
}

int SeatBase::Problem(const std::string& what) {
  std::cerr << "seat " << o_.code << ": " << what << "\n";
  ++problems_;
  // Returns 1 so `Run` can return it directly as the exit status.
  return 1;
}

void SeatBase::Log(const std::string& line) {
  // A short write is counted as a problem and is not retried.
  if (write(log_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    Problem("cannot write the log");
  }
}

int RunSeat(const SeatOptions& o) { return Seat(o).Run(); }

}  // namespace stress
