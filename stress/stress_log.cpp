// The seats' logs, the data folder they share, and the check of one against the other.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "data/historial.h"
#include "data/historial_tabla.h"
#include "data/notes_store.h"
#include "engine/cdx_file.h"
#include "engine/dbf_table.h"
#include "engine/value.h"
#include "stress.h"

namespace stress {

namespace {

// Two lowercase hex digits per byte, high nibble first, so byte 0x2a becomes "2a" and an n-byte
// field becomes 2n characters with no blanks in them.
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Reverses Hex two characters at a time. A trailing odd character is dropped, and std::stoi throws
// on a pair that is not hex.
std::string Unhex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return out;
}

// Fields are logged as hex so that blanks and note keys (any byte) survive.
std::string StateText(const RecordState& s) {
  // Same order in which ReadLog reads an intent back: the alive flag, five hex fields, then note
  // version and note length as decimals.
  std::ostringstream o;
  o << (s.alive ? 1 : 0) << ' ' << Hex(s.fecha) << ' ' << Hex(s.hora) << ' ' << Hex(s.estado)
    << ' ' << Hex(s.confirmado) << ' ' << Hex(s.notas) << ' ' << s.note_version << ' '
    << s.note_length;
  return o.str();
}

// The diary's layout. MakeFolder creates the table from it, and ClassicEntry and SeatEntry take
// EVENTO's position from it without opening any table.
std::vector<xb::FieldDef> DiaryFields() {
  std::vector<xb::FieldDef> f = {
      {"FECHA", 'D', 8, 0},    {"HORA", 'C', 4, 0},       {"EVENTO", 'C', 2, 0},
      {"TRABAJO", 'C', 2, 0},  {"CONTROLA", 'C', 2, 0},   {"ESTADO", 'C', 1, 0},
      {"CONFIRMADO", 'C', 1, 0}, {"NUMERO", 'N', 8, 0},   {"NOTAS", 'C', 4, 0},
  };
  xb::LayoutFields(&f);
  return f;
}

// Raw bytes of one field, padding included, so comparisons with logged states are byte for byte.
std::string Slice(const std::string& rec, const xb::FieldDef& f) {
  return rec.substr(f.offset, f.width);
}

// Entries of the classic seats: another program's, which writes no history.
bool ClassicEntry(const std::string& rec) {
  // Looked up once, on the first call. After that only the first byte of EVENTO is tested, which
  // is 'C' for the codes C1, C2... that the run gives classic seats.
  static const xb::FieldDef evento = [] {
    for (const xb::FieldDef& f : DiaryFields()) {
      if (f.name == "EVENTO") return f;
    }
    return xb::FieldDef{};
  }();
  return rec.compare(evento.offset, 1, "C") == 0;
}

// Entries of the Jornel seats, every one written since the history began.
bool SeatEntry(const std::string& rec) {
  // Same lookup as ClassicEntry. Jornel seats are coded S1, S2..., and base entries, coded "B0",
  // match neither test.
  static const xb::FieldDef evento = [] {
    for (const xb::FieldDef& f : DiaryFields()) {
      if (f.name == "EVENTO") return f;
    }
    return xb::FieldDef{};
  }();
  return rec.compare(evento.offset, 1, "S") == 0;
}

int RunTool(const std::vector<std::string>& argv) {
  // The child becomes argv[0]. execv does not search PATH, so argv[0] must be a path, and exit
  // code 127 reports a failed exec.
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> a;
    for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    execv(a[0], a.data());
    _exit(127);
  }
  int status = 0;
  // -1 covers a failed fork, a failed wait and a tool ended by a signal. Otherwise this returns
  // the tool's own exit code.
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace

bool operator==(const RecordState& a, const RecordState& b) {
  // Two dead states are equal whatever else they hold, so a deleted record matches one never made.
  // note_version and note_length are not compared.
  if (a.alive != b.alive) return false;
  if (!a.alive) return true;
  return a.fecha == b.fecha && a.hora == b.hora && a.estado == b.estado &&
         a.confirmado == b.confirmado && a.notas == b.notas;
}

std::string NoteText(uint32_t serial, int version, int length) {
  // No blanks: the store gives texts back without their trailing blanks.
  const std::string unit = "nota_" + std::to_string(serial) + "_v" + std::to_string(version) + ";";
  // Repeats the unit and cuts it to the exact length. Serial 7 with version 2 gives the
  // 10-character unit "nota_7_v2;", so length 25 yields two units plus "nota_", and length 0
  // yields an empty text.
  std::string text;
  while (text.size() < static_cast<size_t>(length)) text += unit;
  text.resize(static_cast<size_t>(length));
  return text;
}

// Written before the write is tried: "I", the serial, the operation, then the StateText of the
// state being written.
std::string LogIntent(uint32_t serial, const char* op, const RecordState& s) {
  return "I " + std::to_string(serial) + " " + op + " " + StateText(s) + "\n";
}

// Written only after the write succeeded. It carries the record number and the note key the write
// ended with.
std::string LogAck(uint32_t serial, uint32_t recno, const std::string& notas) {
  return "K " + std::to_string(serial) + " " + std::to_string(recno) + " " + Hex(notas) + "\n";
}

std::string LogFail(uint32_t serial, const std::string& why) {
  std::string w = why;
  // Spaces and newlines become underscores so the reason stays one token on one line.
  for (char& c : w) {
    if (c == '\n' || c == ' ') c = '_';
  }
  return "F " + std::to_string(serial) + " " + w + "\n";
}

// Folds a log into one Expected per (seat, serial). An intent sets pending, an acknowledgement
// moves pending to committed, and a failure leaves pending as a possible outcome. *unfinished ends
// true only when the last parsed line is an intent.
bool ReadLog(const std::string& path, const std::string& seat, ExpectedMap* out, bool* unfinished,
             std::string* error) {
  *unfinished = false;
  std::ifstream in(path);
  if (!in) return true;  // a seat killed before it began: it wrote nothing
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    std::string kind;
    uint32_t serial = 0;
    l >> kind >> serial;
    if (!l) continue;  // a line cut short by a kill
    // operator[] creates the entry before the rest of the line is parsed. A cut intent therefore
    // still leaves an Expected with neither state set.
    Expected& e = (*out)[{seat, serial}];
    if (kind == "I") {
      std::string op, fecha, hora, estado, conf, notas;
      int alive = 0;
      RecordState s;
      l >> op >> alive >> fecha >> hora >> estado >> conf >> notas >> s.note_version >> s.note_length;
      if (!l) continue;
      s.alive = alive != 0;
      s.fecha = Unhex(fecha);
      s.hora = Unhex(hora);
      s.estado = Unhex(estado);
      s.confirmado = Unhex(conf);
      s.notas = Unhex(notas);
      e.pending = s;
      e.has_pending = true;
      *unfinished = true;
    } else if (kind == "K") {
      uint32_t recno = 0;
      std::string notas;
      l >> recno >> notas;
      // An acknowledgement with no open intent makes the log inconsistent, and the read stops here
      // with false.
      if (!l || !e.has_pending) {
        *error = path + ": acknowledgement without an intent: " + line;
        return false;
      }
      // The state comes from the intent, but the note key comes from the acknowledgement,
      // replacing the notas the intent carried.
      e.committed = e.pending;
      e.committed.notas = Unhex(notas);
      e.has_committed = true;
      e.has_pending = false;
      *unfinished = false;
    } else if (kind == "F") {
      *unfinished = false;  // the pending state stays possible
    }
  }
  return true;
}

// Depends on n alone, so CheckFolder can rebuild it from NUMERO. For example, n = 13 gives month
// part 2, day part 14, hora "0813" and confirmado "S". Day parts stay in 1..28.
RecordState BaseEntry(int n) {
  RecordState s;
  s.alive = true;
  char buf[16];
  std::snprintf(buf, sizeof buf, "2026%02d%02d", 1 + n % 12, 1 + n % 28);
  s.fecha = buf;
  std::snprintf(buf, sizeof buf, "%04d", 800 + n % 1000);
  s.hora = buf;
  s.estado = "P";
  s.confirmado = n % 2 ? "S" : " ";
  return s;
}

bool MakeFolder(const std::string& dir, std::string* error) {
  const std::string dat = dir + "/Jornel.dat";
  xb::Status s = xb::DbfTable::Create(dat, DiaryFields());
  std::unique_ptr<xb::DbfTable> t;
  if (s.ok()) s = xb::DbfTable::Open(dat, xb::OpenMode::kExclusive, false, &t);
  // The loop stops at the first failed append, and s keeps that error.
  for (int n = 1; s.ok() && n <= kBaseEntries; ++n) {
    const RecordState b = BaseEntry(n);
    std::string rec = t->BlankRecord();
    const auto& f = t->fields();
    auto put = [&](const char* name, const std::string& bytes) {
      const xb::FieldDef& d = f[static_cast<size_t>(t->FieldIndex(name))];
      rec.replace(d.offset, d.width, bytes);
    };
    put("FECHA", b.fecha);
    put("HORA", b.hora);
    put("EVENTO", "B0");
    put("CONTROLA", "00");
    put("ESTADO", b.estado);
    put("CONFIRMADO", b.confirmado);
    std::string num;
    // NUMERO is numeric, so its bytes come from EncodeField instead of being placed as text like
    // the other fields.
    xb::EncodeField(f[static_cast<size_t>(t->FieldIndex("NUMERO"))], xb::Value::Num(n), &num);
    put("NUMERO", num);
    uint32_t recno = 0;
    s = t->Append(rec, &recno);
  }
  if (s.ok()) {
    // The index is built only after every base entry is in the table.
    s = xb::CdxFile::Create(dir + "/Jornel.ind", t.get(),
                            {{"Fecha", "Dtos(Fecha)+Hora+Evento"},
                             {"Controlador", "Controla+Dtos(Fecha)+Hora"},
                             {"Evento", "Evento+Dtos(Fecha)+Hora"}});
  }
  // Closes the exclusively opened table before the notes store and the history are made. This
  // happens on failure too.
  t.reset();
  if (!s.ok()) {
    *error = s.ToString();
    return false;
  }
  auto notes = TDbt::Abre(dir + "/Notas.dat", dir + "/Notas.ind");
  if (notes->lError) {
    *error = "the notes store could not be made";
    return false;
  }
  // The empty history, as "/A" makes it.
  s = HISTCREA(dir);
  if (!s.ok()) {
    *error = "the history could not be made: " + s.ToString();
    return false;
  }
  return true;
}

bool CheckFolder(const CheckInput& in) {
  bool clean = true;
  // Prints the "FAULTS:" header before the first fault only. Any fault turns clean false, and
  // clean is what CheckFolder returns.
  auto fault = [&](const std::string& what) {
    if (clean) std::cout << "FAULTS:\n";
    clean = false;
    std::cout << "  " << what << "\n";
  };
  ExpectedMap expected;
  for (const auto& [seat, path] : in.logs) {
    bool unfinished = false;
    std::string error;
    // A bad log is reported, but the other logs are still read.
    if (!ReadLog(path, seat, &expected, &unfinished, &error)) fault(error);
  }

  std::unique_ptr<xb::DbfTable> t;
  xb::Status s = xb::DbfTable::Open(in.dir + "/Jornel.dat", xb::OpenMode::kShared, true, &t);
  if (!s.ok()) {
    fault(s.ToString());
    return false;
  }
  const auto& f = t->fields();
  auto field = [&](const char* name) -> const xb::FieldDef& {
    return f[static_cast<size_t>(t->FieldIndex(name))];
  };
  std::map<std::pair<std::string, uint32_t>, RecordState> found;
  std::set<std::pair<std::string, uint32_t>> seen_twice;
  std::map<std::string, int> note_users;
  int base_seen = 0;
  std::string rec;
  // The count is refreshed so that records appended by the seats are included.
  t->RefreshCount();
  for (uint32_t r = 1; r <= t->record_count(); ++r) {
    if (!t->ReadRecord(r, &rec).ok()) {
      fault("record " + std::to_string(r) + " cannot be read");
      continue;
    }
    // Records flagged as deleted are treated as absent.
    if (rec[0] == '*') continue;
    RecordState st;
    st.alive = true;
    st.fecha = Slice(rec, field("FECHA"));
    st.hora = Slice(rec, field("HORA"));
    st.estado = Slice(rec, field("ESTADO"));
    st.confirmado = Slice(rec, field("CONFIRMADO"));
    st.notas = Slice(rec, field("NOTAS"));
    const std::string code = Slice(rec, field("EVENTO"));
    const uint32_t serial =
        static_cast<uint32_t>(std::strtoul(Slice(rec, field("NUMERO")).c_str(), nullptr, 10));
    if (code == "B0") {
      ++base_seen;
      // No seat writes base entries, so any difference from BaseEntry(NUMERO) is a fault.
      if (!(st == BaseEntry(static_cast<int>(serial)))) {
        fault("base entry " + std::to_string(serial) + " (record " + std::to_string(r) +
              ") was changed though nobody wrote it");
      }
      continue;
    }
    const auto key = std::make_pair(code, serial);
    // The key (EVENTO, NUMERO) is the same (seat code, serial) pair the logs use. A second live
    // record with the same key is listed once, however many copies there are.
    if (!found.emplace(key, st).second) seen_twice.insert(key);
    // Four blanks is an empty NOTAS field. Any other value is a note key, and a key used by two
    // entries is a fault below.
    if (st.notas != "    ") ++note_users[st.notas];
  }
  if (base_seen != kBaseEntries) {
    fault(std::to_string(kBaseEntries - base_seen) + " base entries are missing");
  }
  for (const auto& k : seen_twice) {
    fault("entry " + k.first + "/" + std::to_string(k.second) + " is in the table twice");
  }
  for (const auto& [key, users] : note_users) {
    if (users > 1) fault("a note is shared by " + std::to_string(users) + " entries");
  }

  // The notes store, record by record: a note number with two pieces of one rank means
  // two notes took that number; a gap in a note's pieces means one was broken.
  std::map<std::string, std::map<int, int>> pieces;  // key -> rank -> records holding it
  {
    std::unique_ptr<xb::DbfTable> n;
    s = xb::DbfTable::Open(in.dir + "/Notas.dat", xb::OpenMode::kShared, true, &n);
    if (!s.ok()) {
      fault(s.ToString());
    } else {
      const xb::FieldDef& key_field = n->fields()[static_cast<size_t>(n->FieldIndex("DBT_INDICE"))];
      const xb::FieldDef& rank_field = n->fields()[static_cast<size_t>(n->FieldIndex("DBT_ORDEN"))];
      n->RefreshCount();
      for (uint32_t r = 1; r <= n->record_count(); ++r) {
        if (!n->ReadRecord(r, &rec).ok()) {
          fault("note record " + std::to_string(r) + " cannot be read");
          continue;
        }
        const std::string key = Slice(rec, key_field);
        if (rec[0] == '*' || key == "    ") continue;
        // The rank is DBT_ORDEN's first byte read as unsigned, so ranks run from 0 to 255.
        ++pieces[key][static_cast<unsigned char>(Slice(rec, rank_field)[0])];
      }
    }
  }
  size_t orphan_notes = 0;
  for (const auto& [key, ranks] : pieces) {
    const std::string number = std::to_string(STRTOVAL(key));
    for (const auto& [rank, holders] : ranks) {
      if (holders > 1) {
        fault("note " + number + ": piece " + std::to_string(rank) + " is held by " +
              std::to_string(holders) + " records (two notes took one number)");
      }
    }
    auto users = note_users.find(key);
    if (users == note_users.end()) {
      // An orphan note is counted, not reported as a fault.
      ++orphan_notes;  // left by a seat killed between the note and its entry
      continue;
    }
    int expect = 1;
    // std::map yields ranks in ascending order, so they must run 1, 2, 3... For ranks {1, 2, 4},
    // expect has moved on to 4 when rank 4 fails the test, and piece 3 is reported missing.
    for (const auto& [rank, holders] : ranks) {
      if (rank != expect++) {
        fault("note " + number + " (in use) has its pieces broken: piece " +
              std::to_string(expect - 1) + " is missing");
        break;
      }
    }
  }
  for (const auto& [key, users] : note_users) {
    // Entries whose note key has no piece in the store at all.
    if (pieces.count(key) == 0) {
      fault("note " + std::to_string(STRTOVAL(key)) + " is named by an entry but not stored");
    }
  }

  auto notes = TDbt::Abre(in.dir + "/Notas.dat", in.dir + "/Notas.ind");
  size_t lost = 0, unacknowledged = 0, notes_checked = 0, maybe = 0;
  for (const auto& [key, e] : expected) {
    auto it = found.find(key);
    // An entry with no live record keeps the default state, which compares as dead.
    RecordState actual;
    if (it != found.end()) actual = it->second;
    // Before its first acknowledged write an entry does not exist.
    const bool is_committed = actual == (e.has_committed ? e.committed : RecordState{});
    // An entry passes if it holds either its committed state or the state of the write still open.
    // For example, a seat killed in the middle of a delete may leave the record live or gone.
    const bool is_pending = e.has_pending && actual == e.pending;
    const std::string name = key.first + "/" + std::to_string(key.second);
    if (!is_committed && !is_pending) {
      if (e.has_committed) {
        ++lost;
        fault("entry " + name + " does not hold its last acknowledged value (" +
              (actual.alive ? "changed" : "missing") + ")");
      } else {
        ++unacknowledged;
        fault("entry " + name + " holds a value never acknowledged: " + StateText(actual) +
              " (the write in the air: " + StateText(e.pending) + ")");
      }
      continue;
    }
    if (is_pending && !is_committed) ++maybe;
    // The text of a note whose last write was acknowledged; one still in the air may
    // be old, new or in between.
    const RecordState& want = is_committed ? e.committed : e.pending;
    // The note text is read only when no write of the entry is open, the entry is alive with a
    // note key, and the store opened.
    if (actual.alive && want.notas != "    " && !e.has_pending && !notes->lError) {
      ++notes_checked;
      const std::string text = notes->Lee(want.notas);
      if (text != NoteText(key.second, want.note_version, want.note_length)) {
        fault("the note of entry " + name + " is not the text last written");
      }
    }
  }
  // Live records that no log of any seat or life mentions count as unacknowledged.
  for (const auto& [key, st] : found) {
    if (expected.count(key) == 0) {
      ++unacknowledged;
      fault("entry " + key.first + "/" + std::to_string(key.second) + " was never written");
    }
  }
  notes.reset();
  std::cout << "entries checked: " << expected.size() << " (" << found.size() << " live, " << maybe
            << " holding a write that never ended), notes read back: " << notes_checked
            << "\nacknowledged writes lost: " << lost
            << ", unacknowledged writes present: " << unacknowledged << "\nnotes stored: "
            << pieces.size() << " (" << orphan_notes
            << " named by no entry, left by a seat killed between a note and its entry)\n";

  // The history against the diary: every change with its line, no line done whose
  // change is not there; lines not done only from the seat killed (or a refused write).
  const THistComprobacion hist = HISTCOMPRUEBA(in.dir, &ClassicEntry, &SeatEntry);
  if (!hist.lLeida) fault("the history or the diary cannot be read");
  // At most 20 history failures are listed one by one. The rest become a single fault giving their
  // count.
  for (size_t i = 0; i < hist.aFallos.size() && i < 20; ++i) fault("history: " + hist.aFallos[i]);
  if (hist.aFallos.size() > 20) fault("history: " + std::to_string(hist.aFallos.size() - 20) + " more");
  std::cout << "history: " << hist.nLineas << " lines, " << hist.nVidas << " lives of records, "
            << (hist.aFallos.empty() ? "agrees with the diary" : "DISAGREES with the diary")
            << "; lines whose write never happened:";
  if (hist.aSinConfirmar.empty()) std::cout << " none";
  for (const auto& [user, n] : hist.aSinConfirmar) {
    std::cout << " " << user << " " << n;
    // Only the killed seat may leave lines not done. In a run without --kill the victim is empty,
    // so any such line is a fault.
    if (user != in.victim) fault("history: seat " + user + " left " + std::to_string(n) + " lines not done");
  }
  std::cout << "\n";

  for (const auto& [table, index] : {std::pair<std::string, std::string>{"Jornel.dat", "Jornel.ind"},
                                     {"Notas.dat", "Notas.ind"},
                                     {"Historia.dat", "Historia.ind"}}) {
    // Flushes first so that this process's buffered output appears before the tool's.
    std::cout.flush();
    // RunTool returns -1 when the tool cannot run or dies by a signal. That is shown as FAILS,
    // like any other nonzero exit.
    const int rc = RunTool({in.jornel_dbf, "check", in.dir + "/" + table, in.dir + "/" + index});
    std::cout << "jornel-dbf check " << table << " " << index << ": "
              << (rc == 0 ? "clean" : "FAILS") << "\n";
    if (rc != 0) fault("jornel-dbf check " + table + " " + index + " exits with " + std::to_string(rc));
  }
  return clean;
}

}  // namespace stress
