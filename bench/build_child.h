// Building a benchmark's data in a child process, so that the peak memory the other
// benchmarks report is their own and not the index build's; the parent then works in
// the folder the child built in.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <string>

#include "port/status.h"

namespace bench {

inline void BuildInChild(benchmark::State& state, const std::string& folder, const std::function<xb::Status()>& make) {
  for (auto _ : state) {
    const pid_t pid = fork();
    if (pid == 0) _exit(make().ok() ? 0 : 1);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("building the diary failed");
    }
  }
  std::filesystem::current_path(folder);
}

}  // namespace bench
