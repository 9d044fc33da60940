// `jornel-dbf reindex` of the big diary's three tags as a whole process: start-up,
// the exclusive opens, the build and the exit, as a user who runs it pays for them.
//
//   reindex_bench [--jornel-dbf=PATH] [benchmark flags]   times the command (wall and CPU)
//   reindex_bench --make-diary DIR                        only leaves the diary in DIR
//                                                         (Jornel.dat, Jornel.ind), to time
//                                                         the command with other tools
//
// The command is looked for beside this program's build folder unless named.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "bench_dir.h"
#include "big_diary.h"

extern char** environ;

namespace {

std::string& JornelDbf() {
  static std::string path;
  return path;
}

bench::TempFolder& Dir() {
  static bench::TempFolder d("jornel-reindex");
  return d;
}

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

void BM_ReindexProcess(benchmark::State& state) {
  const std::string table = Dir().path + "/Jornel.dat", index = Dir().path + "/Jornel.ind";
  if (!std::filesystem::exists(table)) {
    const xb::Status s = bench::MakeBigDiary(table, index);
    if (!s.ok()) return state.SkipWithError(s.ToString().c_str());
  }
  std::vector<std::string> args = {JornelDbf(), "reindex", table, index};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // No peak memory: the system counts the memory of the process that starts the
  // command into it (/usr/bin/time -v gives the command's own).
  double user = 0, sys = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
      return state.SkipWithError(("cannot start " + JornelDbf()).c_str());
    }
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      return state.SkipWithError("jornel-dbf reindex failed");
    }
    user += Seconds(ru.ru_utime);
    sys += Seconds(ru.ru_stime);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["cpu_ms"] = (user + sys) / n * 1e3;
  state.counters["user_ms"] = user / n * 1e3;
  state.counters["sys_ms"] = sys / n * 1e3;
}

}  // namespace

BENCHMARK(BM_ReindexProcess)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--make-diary") == 0) {
    const std::string dir = argv[2];
    std::filesystem::create_directories(dir);
    const xb::Status s = bench::MakeBigDiary(dir + "/Jornel.dat", dir + "/Jornel.ind");
    if (!s.ok()) {
      std::cerr << "reindex_bench: " << s.ToString() << "\n";
      return 1;
    }
    std::cout << dir << "/Jornel.dat " << dir << "/Jornel.ind\n";
    return 0;
  }
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--jornel-dbf=", 13) == 0) {
      JornelDbf() = argv[i] + 13;
    } else {
      rest.push_back(argv[i]);
    }
  }
  if (JornelDbf().empty()) {
    const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
    JornelDbf() = (self.parent_path().parent_path() / "source/platform/jornel-dbf").string();
  }
  int rest_argc = static_cast<int>(rest.size());
  benchmark::Initialize(&rest_argc, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
