#include "seat.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>

namespace jtest {
namespace {

std::map<std::string, SeatFn>& Registry() {
  static std::map<std::string, SeatFn> r;
  return r;
}

std::string& SelfPath() {
  static std::string p;
  return p;
}

constexpr const char* kFlag = "--jornel-seat=";

}  // namespace

SeatRegistrar::SeatRegistrar(const char* name, SeatFn fn) { Registry()[name] = fn; }

void SetSelfPath(const char* argv0) {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  SelfPath() = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string(argv0);
}

pid_t StartSeat(const std::string& name, const std::vector<std::string>& args) {
  std::vector<std::string> argv_s = {SelfPath(), kFlag + name};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  pid_t pid = fork();
  if (pid != 0) return pid;
  std::vector<char*> argv;
  for (auto& s : argv_s) argv.push_back(s.data());
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

int WaitSeat(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return -1;
}

bool RunSeatIfRequested(int argc, char** argv, int* exit_code) {
  if (argc < 2 || std::strncmp(argv[1], kFlag, std::strlen(kFlag)) != 0) return false;
  std::string name = argv[1] + std::strlen(kFlag);
  auto it = Registry().find(name);
  if (it == Registry().end()) {
    *exit_code = 126;
    return true;
  }
  std::vector<std::string> args(argv + 2, argv + argc);
  *exit_code = it->second(args);
  return true;
}

}  // namespace jtest
