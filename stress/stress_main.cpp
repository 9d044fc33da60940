// jornel-stress: seats as processes on one data folder, optionally one of them killed
// again and again in the middle of its writes, then a check of the folder.
//
//   jornel-stress run DIR SECONDS JORNEL_DBF [--kill] [--classic N]
//   jornel-stress seat DIR CODE FIRST_SERIAL SECONDS LOG STATS SEED   (started by run)
//   jornel-stress classic-seat DIR CODE FIRST_SERIAL SECONDS LOG STATS SEED
//
// --classic N: N of the four seats (C1..CN) write the way a classic xBase driver does
// (classic_seat.h), beside the Jornel seats; with --kill the last Jornel seat is the
// one killed.
//
// Exit code 0 only when every seat saw what it wrote, nothing acknowledged was lost,
// nothing unacknowledged appeared, the check of the tool is clean and no lock timed out.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <thread>

#include "data/notes_key.h"
#include "stress.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSeats = 4;

std::string self_path;

pid_t Start(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {self_path};
  argv.insert(argv.end(), args.begin(), args.end());
  pid_t pid = fork();
  if (pid != 0) return pid;
  std::vector<char*> a;
  for (auto& s : argv) a.push_back(s.data());
  a.push_back(nullptr);
  execv(a[0], a.data());
  _exit(127);
}

struct SeatStats {
  double writes = 0, reads = 0, failures = 0, timeouts = 0, repaired = 0, journals = 0, seconds = 0;
  std::vector<long long> waits;
};

bool ReadStats(const std::string& path, SeatStats* s) {
  std::ifstream in(path);
  std::string word;
  while (in >> word) {
    if (word == "waits") {
      long long w;
      while (in >> w) s->waits.push_back(w);
      break;
    }
    double v = 0;
    in >> v;
    if (word == "writes") s->writes += v;
    if (word == "reads") s->reads += v;
    if (word == "failures") s->failures += v;
    if (word == "timeouts") s->timeouts += v;
    if (word == "repaired") s->repaired += v;
    if (word == "journals") s->journals += v;
    if (word == "seconds") s->seconds += v;
  }
  return static_cast<bool>(in.eof());
}

// The last line of a log is an intent: the seat died in the middle of a write.
bool EndsInAnIntent(const std::string& path) {
  std::ifstream in(path);
  std::string line, last;
  while (std::getline(in, line)) {
    if (!line.empty()) last = line;
  }
  return !last.empty() && last[0] == 'I';
}

// Prints a line per seat and adds the seat's figures to *all; false when a seat left
// no statistics.
bool Report(const std::string& logs, const std::string& code, const char* kind, SeatStats* all) {
  SeatStats s;
  if (!ReadStats(logs + "/" + code + ".stats", &s)) {
    std::cout << code << "  (no statistics: the seat failed)\n";
    return false;
  }
  char line[128];
  std::snprintf(line, sizeof line, "%-4s %-8s %8.0f %7.0f %9.0f %9.0f\n", code.c_str(), kind, s.writes,
                s.reads, s.failures, s.seconds > 0 ? s.writes / s.seconds : 0);
  std::cout << line;
  all->writes += s.writes;
  all->timeouts += s.timeouts;
  all->repaired += s.repaired;
  all->journals += s.journals;
  all->waits.insert(all->waits.end(), s.waits.begin(), s.waits.end());
  return true;
}

void PrintWaits(const char* who, std::vector<long long> waits) {
  std::sort(waits.begin(), waits.end());
  if (waits.empty()) {
    std::cout << "lock waits (" << who << "): none\n";
  } else {
    std::cout << "lock waits (" << who << "): " << waits.size() << ", median "
              << waits[waits.size() / 2] / 1000.0 << " ms, worst " << waits.back() / 1000.0
              << " ms\n";
  }
}

int Run(const std::string& dir, double seconds, const std::string& jornel_dbf, bool kill_mode,
        int classic) {
  const std::string logs = dir + "/logs";
  const std::string data = dir + "/data";
  std::error_code ec;
  if (std::filesystem::exists(dir, ec)) {
    std::cerr << "jornel-stress: " << dir << " exists; give a folder that does not\n";
    return 2;
  }
  std::filesystem::create_directories(logs, ec);
  std::filesystem::create_directories(data, ec);
  std::string error;
  if (!stress::MakeFolder(data, &error)) {
    std::cerr << "jornel-stress: cannot make the data folder: " << error << "\n";
    return 1;
  }
  const int jornel = kSeats - classic;
  const std::string victim = "S" + std::to_string(jornel);
  std::cout << kSeats << " seats";
  if (classic > 0) std::cout << " (" << jornel << " Jornel, " << classic << " classic)";
  std::cout << ", " << seconds << " s" << (kill_mode ? ", seat " + victim + " killed again and again" : "")
            << ", data in " << data << "\n";
  std::mt19937 rng(static_cast<unsigned>(Clock::now().time_since_epoch().count()));
  stress::CheckInput check{data, {}, jornel_dbf, kill_mode ? victim : std::string()};
  const std::string secs = std::to_string(seconds);
  std::vector<pid_t> steady;
  const int steady_seats = kill_mode ? jornel - 1 : jornel;
  // Seats that run to the end: Jornel ones (S1...), then classic ones (C1...).
  for (int k = 1; k <= steady_seats + classic; ++k) {
    const bool jornel_seat = k <= steady_seats;
    const std::string code = jornel_seat ? "S" + std::to_string(k) : "C" + std::to_string(k - steady_seats);
    const std::string log = logs + "/" + code + ".log";
    steady.push_back(Start({jornel_seat ? "seat" : "classic-seat", data, code, "1", secs, log,
                            logs + "/" + code + ".stats", std::to_string(rng())}));
    check.logs.push_back({code, log});
  }

  int kills = 0, mid_write = 0, lives = 0;
  bool seats_ok = true;
  std::vector<std::string> victim_stats;
  if (kill_mode) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    // Each life of the victim has serials of its own; the last life ends by itself
    // and so mends whatever the last kill left.
    for (int life = 1;; ++life) {
      const bool last = Clock::now() >= end;
      const std::string log = logs + "/" + victim + "." + std::to_string(life) + ".log";
      const std::string stats = logs + "/" + victim + "." + std::to_string(life) + ".stats";
      pid_t pid = Start({"seat", data, victim, std::to_string(life * 100000 + 1),
                         last ? "1" : "3600", log, stats, std::to_string(rng())});
      check.logs.push_back({victim, log});
      ++lives;
      if (last) {
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) seats_ok = false;
        victim_stats.push_back(stats);
        break;
      }
      // Once it has begun writing (its log has a line), at a random moment.
      const auto started = Clock::now();
      struct stat st {};
      while ((stat(log.c_str(), &st) != 0 || st.st_size == 0) &&
             Clock::now() - started < std::chrono::seconds(5)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      std::this_thread::sleep_for(std::chrono::microseconds(
          std::uniform_int_distribution<>(0, 40000)(rng)));
      kill(pid, SIGKILL);
      int status = 0;
      waitpid(pid, &status, 0);
      if (WIFSIGNALED(status)) {
        ++kills;
        if (EndsInAnIntent(log)) ++mid_write;
      } else {
        seats_ok = false;  // it ended by itself: it found something wrong
        std::cerr << "jornel-stress: seat " << victim << " (life " << life
                  << ") stopped before it was killed\n";
      }
    }
  }
  for (pid_t p : steady) {
    int status = 0;
    waitpid(p, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) seats_ok = false;
  }

  SeatStats all, classic_all;
  std::cout << "seat kind       writes   reads  failures  writes/s\n";
  for (int k = 1; k <= steady_seats; ++k) {
    if (!Report(logs, "S" + std::to_string(k), "Jornel", &all)) seats_ok = false;
  }
  for (int k = 1; k <= classic; ++k) {
    if (!Report(logs, "C" + std::to_string(k), "classic", &classic_all)) seats_ok = false;
  }
  for (const std::string& path : victim_stats) {
    SeatStats s;
    if (ReadStats(path, &s)) {
      all.timeouts += s.timeouts;
      all.repaired += s.repaired;
      all.journals += s.journals;
    }
  }
  PrintWaits(classic > 0 ? "Jornel seats" : "all seats", all.waits);
  if (classic > 0) PrintWaits("classic seats", classic_all.waits);
  all.timeouts += classic_all.timeouts;
  std::cout << "lock time-outs: " << all.timeouts << "\n";
  if (kill_mode) {
    std::cout << "kills: " << kills << " (" << mid_write << " in the middle of a write), lives of "
              << victim << ": "
              << lives << "\nrecords mended by the seats (as counted by the steady ones and the last "
                          "life): "
              << all.repaired << "\nupdates of several pages finished from their journal: "
              << all.journals << "\n";
  }
  bool clean = stress::CheckFolder(check);
  if (!seats_ok) std::cout << "a seat reported a fault (see above)\n";
  clean = clean && seats_ok && all.timeouts == 0;
  std::cout << (clean ? "PASS" : "FAIL") << "\n";
  return clean ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  self_path = n > 0 ? std::string(buf, static_cast<size_t>(n)) : argv[0];
  REGISTERDBTINDICE();
  const std::vector<std::string> a(argv + 1, argv + argc);
  if (a.size() == 8 && (a[0] == "seat" || a[0] == "classic-seat")) {
    stress::SeatOptions o;
    o.dir = a[1];
    o.code = a[2];
    o.first_serial = static_cast<uint32_t>(std::stoul(a[3]));
    o.seconds = std::stod(a[4]);
    o.log_path = a[5];
    o.stats_path = a[6];
    o.seed = static_cast<unsigned>(std::stoul(a[7]));
    return a[0] == "seat" ? stress::RunSeat(o) : stress::RunClassicSeat(o);
  }
  if (a.size() >= 4 && a[0] == "run") {
    bool kill_mode = false, bad = false;
    int classic = 0;
    for (size_t i = 4; i < a.size(); ++i) {
      if (a[i] == "--kill") {
        kill_mode = true;
      } else if (a[i] == "--classic" && i + 1 < a.size()) {
        classic = std::atoi(a[++i].c_str());
      } else {
        bad = true;
      }
    }
    // A kill run keeps at least one Jornel seat steady beside the one killed.
    if (!bad && classic >= 0 && classic <= kSeats - (kill_mode ? 2 : 1)) {
      return Run(a[1], std::stod(a[2]), a[3], kill_mode, classic);
    }
  }
  std::cerr << "usage: jornel-stress run DIR SECONDS JORNEL_DBF [--kill] [--classic N]\n";
  return 2;
}
