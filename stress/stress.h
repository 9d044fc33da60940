// jornel-stress: several seats (processes) writing one data folder at once, and a
// check afterwards that every write a seat was told had succeeded is there, with its
// last value, and nothing else is.
//
// Each seat logs, for every write, what the record is to hold before it asks the
// engine ("I" lines) and whether the engine said yes ("K") or no ("F"). A record may
// then hold only the state of its last "K", or, when the write after it ended with "F"
// or never ended (the seat was killed), that write's state.
#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace stress {

// What one record of a seat holds (as the bytes of its fields), or should.
struct RecordState {
  bool alive = false;
  std::string fecha = "        ";  // YYYYMMDD
  std::string hora = "    ";
  std::string estado = " ";
  std::string confirmado = " ";
  std::string notas = "    ";  // the note's key, four raw bytes
  int note_version = 0;        // the text under that key (see NoteText)
  int note_length = 0;
};

bool operator==(const RecordState& a, const RecordState& b);

// The text a seat writes as a note: known from the serial, version and length alone.
std::string NoteText(uint32_t serial, int version, int length);

// One line of a seat's log.
std::string LogIntent(uint32_t serial, const char* op, const RecordState& s);
std::string LogAck(uint32_t serial, uint32_t recno, const std::string& notas);
std::string LogFail(uint32_t serial, const std::string& why);

// What the logs of every seat say each record should hold.
struct Expected {
  RecordState committed;
  bool has_committed = false;
  RecordState pending;   // a write that failed or never ended
  bool has_pending = false;
};
// Keyed by (seat code, serial).
using ExpectedMap = std::map<std::pair<std::string, uint32_t>, Expected>;
// Reads one seat's log into the map; *unfinished tells that it ends with an intent.
bool ReadLog(const std::string& path, const std::string& seat, ExpectedMap* out, bool* unfinished,
             std::string* error);

// The data folder: the diary with its three tags, untouched base entries, the notes.
constexpr int kBaseEntries = 2000;
bool MakeFolder(const std::string& dir, std::string* error);
// The base entry n (1-based), as made by MakeFolder.
RecordState BaseEntry(int n);

struct SeatOptions {
  std::string dir;
  std::string code;      // EVENTO of the seat's entries ("S1".."S4")
  uint32_t first_serial = 1;
  double seconds = 60;
  std::string log_path;
  std::string stats_path;
  unsigned seed = 1;
};
// What every kind of seat shares: its random choices, its log and the problems it
// reports (stress_seat.cpp).
class SeatBase {
 protected:
  explicit SeatBase(const SeatOptions& o) : o_(o), rng_(o.seed) {}
  ~SeatBase();
  bool OpenLog();
  int Rand(int lo, int hi) { return std::uniform_int_distribution<>(lo, hi)(rng_); }
  std::string RandomDate();  // YYYYMMDD in 2026 or 2027
  std::string RandomHour();  // HHMM
  int Problem(const std::string& what);
  void Log(const std::string& line);

  SeatOptions o_;
  std::mt19937 rng_;
  int log_ = -1;
  int problems_ = 0;
};

// Runs one seat; 0 when it saw nothing wrong.
int RunSeat(const SeatOptions& o);
// Runs one seat that writes the way a classic xBase driver does (classic_seat.h).
int RunClassicSeat(const SeatOptions& o);

// Checks the folder against the logs; prints what it finds. True when clean.
struct CheckInput {
  std::string dir;
  std::vector<std::pair<std::string, std::string>> logs;  // (seat code, log path)
  std::string jornel_dbf;  // the maintenance tool, for its check
  std::string victim;      // the seat killed again and again ("" when none)
};
bool CheckFolder(const CheckInput& in);

}  // namespace stress
