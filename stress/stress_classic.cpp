// A classic seat under load: another program's way of writing the diary (plain file
// operations and the classic driver's locks, see classic_seat.h) beside Jornel seats,
// on entries of its own, logged exactly as a Jornel seat logs its writes. It appends
// (now and then into a deleted record), changes states and marks, moves entries to
// other dates, deletes (the flag only, as such a program does) and reads its entries
// back; it writes no notes.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>

#include "classic_seat.h"
#include "stress.h"

namespace stress {

namespace {

using Clock = std::chrono::steady_clock;

class ClassicStressSeat : public SeatBase {
 public:
  explicit ClassicStressSeat(const SeatOptions& o) : SeatBase(o), next_serial_(o.first_serial) {}

  int Run() {
    if (!OpenLog()) return Problem("cannot write the log " + o_.log_path);
    classic::SetWaitObserver([this](std::chrono::nanoseconds waited, bool gave_up) {
      waits_us_.push_back(std::chrono::duration_cast<std::chrono::microseconds>(waited).count());
      if (gave_up) ++timeouts_;
    });
    xb::Status s = classic::ClassicSeat::Open(o_.dir + "/Jornel.dat", o_.dir + "/Jornel.ind",
                                              classic::Share::kShared, &seat_);
    if (!s.ok()) return Problem("cannot open the diary: " + s.ToString());

    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(o_.seconds);
    while (Clock::now() < end && problems_ < 10) {
      const int pick = Rand(0, 99);
      if (mine_.empty() || pick < 25) {
        Append();
      } else if (pick < 40) {
        Change("estado", [&](RecordState& st) { st.estado = std::string(1, "PRCA"[Rand(0, 3)]); });
      } else if (pick < 55) {
        Change("mark", [&](RecordState& st) { st.confirmado = st.confirmado == "S" ? " " : "S"; });
      } else if (pick < 75) {
        Change("fecha", [&](RecordState& st) {
          st.fecha = RandomDate();
          st.hora = RandomHour();
        });
      } else if (pick < 88) {
        Change("delete", [&](RecordState& st) { st = RecordState(); });
      } else {
        ReadBack();
      }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::ofstream stats(o_.stats_path);
    stats << "writes " << writes_ << "\nreads " << reads_ << "\nfailures " << failures_
          << "\ntimeouts " << timeouts_ << "\nseconds " << seconds << "\nwaits";
    for (long long w : waits_us_) stats << ' ' << w;
    stats << "\n";
    return problems_ == 0 ? 0 : 1;
  }

 private:
  struct Mine {
    uint32_t serial = 0;
    uint32_t recno = 0;
    RecordState st;
  };

  // The record's bytes, put together by hand as such a program does.
  std::string Record(uint32_t serial, const RecordState& st) {
    std::string rec = seat_->BlankRecord();
    seat_->Put(&rec, "FECHA", st.fecha);
    seat_->Put(&rec, "HORA", st.hora);
    seat_->Put(&rec, "EVENTO", o_.code);
    seat_->Put(&rec, "CONTROLA", "0" + o_.code.substr(1));
    seat_->Put(&rec, "ESTADO", st.estado);
    seat_->Put(&rec, "CONFIRMADO", st.confirmado);
    seat_->Put(&rec, "NUMERO", std::to_string(serial));
    seat_->Put(&rec, "NOTAS", st.notas);
    return rec;
  }
  std::string Slice(const std::string& rec, const char* name) { return seat_->Get(rec, name); }
  bool IsMine(const std::string& rec, uint32_t serial) {
    return rec[0] == ' ' && Slice(rec, "EVENTO") == o_.code &&
           std::strtoul(Slice(rec, "NUMERO").c_str(), nullptr, 10) == serial;
  }

  void Append() {
    Mine m;
    m.serial = next_serial_++;
    m.st.alive = true;
    m.st.fecha = RandomDate();
    m.st.hora = RandomHour();
    m.st.estado = "P";
    Log(LogIntent(m.serial, "append", m.st));
    const std::string rec = Record(m.serial, m.st);
    xb::Status s = xb::Status::NotFound("");
    if (Rand(0, 2) == 0) s = seat_->ReuseDeleted(rec, 1, &m.recno);
    if (s.IsNotFound()) s = seat_->Append(rec, &m.recno);
    if (!s.ok()) {
      ++failures_;
      Log(LogFail(m.serial, s.ToString()));
      return;
    }
    Log(LogAck(m.serial, m.recno, m.st.notas));
    ++writes_;
    mine_.push_back(m);
  }

  // A change of one of its entries; a deletion when the new state is not alive.
  template <class F>
  void Change(const char* op, F change) {
    const size_t i = static_cast<size_t>(Rand(0, static_cast<int>(mine_.size()) - 1));
    Mine& m = mine_[i];
    RecordState st = m.st;
    change(st);
    Log(LogIntent(m.serial, op, st));
    const auto still_mine = [&](const std::string& now) { return IsMine(now, m.serial); };
    const xb::Status s = st.alive ? seat_->Write(m.recno, Record(m.serial, st), still_mine)
                                  : seat_->Delete(m.recno, still_mine);
    if (s.IsNotFound()) {
      Problem("entry " + std::to_string(m.serial) + " (record " + std::to_string(m.recno) +
              ") is no longer there");
      mine_.erase(mine_.begin() + static_cast<long>(i));
      return;
    }
    if (!s.ok()) {
      // Nothing was written: the lock was never had.
      ++failures_;
      Log(LogFail(m.serial, s.ToString()));
      return;
    }
    Log(LogAck(m.serial, m.recno, st.notas));
    ++writes_;
    if (st.alive) {
      m.st = st;
    } else {
      mine_.erase(mine_.begin() + static_cast<long>(i));
    }
  }

  // Only this seat writes its entries: what it reads must be what it last wrote.
  void ReadBack() {
    for (int k = 0; k < 20 && !mine_.empty(); ++k) {
      const Mine& m = mine_[static_cast<size_t>(Rand(0, static_cast<int>(mine_.size()) - 1))];
      std::string rec;
      const xb::Status s = seat_->Read(m.recno, &rec);
      ++reads_;
      if (!s.ok() || !IsMine(rec, m.serial) || Slice(rec, "FECHA") != m.st.fecha ||
          Slice(rec, "HORA") != m.st.hora || Slice(rec, "ESTADO") != m.st.estado ||
          Slice(rec, "CONFIRMADO") != m.st.confirmado) {
        Problem("entry " + std::to_string(m.serial) + " (record " + std::to_string(m.recno) +
                ") does not hold what this seat wrote");
        return;
      }
    }
  }

  uint32_t next_serial_;
  std::unique_ptr<classic::ClassicSeat> seat_;
  std::vector<Mine> mine_;
  uint64_t writes_ = 0, reads_ = 0, failures_ = 0, timeouts_ = 0;
  std::vector<long long> waits_us_;
};

}  // namespace

int RunClassicSeat(const SeatOptions& o) { return ClassicStressSeat(o).Run(); }

}  // namespace stress
