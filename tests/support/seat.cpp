/*
 * Starts, waits for and ends child processes, with POSIX and Windows halves behind one set of
 * functions. A seat is this same test binary started again with the seat flag and a registered
 * name. SetSelfPath must run before StartSeat, which uses that path as argv[0]. On Windows,
 * process handles are kept in a map keyed by process id; WaitSeat removes an entry, while KillSeat
 * and SeatEnded's probe leave it.
 */
#include "seat.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#ifndef _WIN32
extern char** environ;
#endif

namespace jtest {
namespace {

// A function-local static, so registrars in other files' static initializers always find it
// constructed.
std::map<std::string, SeatFn>& Registry() {
  static std::map<std::string, SeatFn> r;
  return r;
}

std::string& SelfPath() {
  static std::string p;
  return p;
}

constexpr const char* kFlag = "--jornel-seat=";

#ifdef _WIN32
// Process handles by process id: tests hold ids, as they do on POSIX.
std::mutex handles_mutex;
std::map<pid_t, HANDLE>& Handles() {
  static std::map<pid_t, HANDLE> h;
  return h;
}

// remove is true only when the process is being collected, so a later WaitSeat can still find and
// close the handle.
HANDLE TakeHandle(pid_t pid, bool remove) {
  std::lock_guard<std::mutex> lock(handles_mutex);
  auto it = Handles().find(pid);
  if (it == Handles().end()) return nullptr;
  HANDLE h = it->second;
  if (remove) Handles().erase(it);
  return h;
}

// One argument as the C runtime splits a command line back into argv.
std::string Quote(const std::string& arg) {
  // An argument with no blank, tab or quote goes unquoted; an empty one needs quotes to survive as
  // an argument. Backslashes matter only before a quote: n of them then a quote become 2n+1 and
  // the quote, so a, backslash, quote, b comes out as a, three backslashes, quote, b.
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  // Trailing backslashes are doubled so the closing quote is not read as an escaped one.
  out.append(backslashes * 2, '\\');
  return out + "\"";
}

HANDLE OutputFile(const std::string& name) {
  // Inheritable, so the child can receive it as a standard handle.
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  return CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}
#endif

}  // namespace

SeatRegistrar::SeatRegistrar(const char* name, SeatFn fn) { Registry()[name] = fn; }

#ifdef _WIN32

void SetSelfPath(const char* argv0) {
  char buf[MAX_PATH * 4];
  DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
  // A result equal to the buffer size means the path was cut short, so argv0 is kept then.
  SelfPath() = n > 0 && n < sizeof buf ? std::string(buf, n) : std::string(argv0);
}

pid_t StartProgram(const std::vector<std::string>& argv, const std::string& out_file,
                   const std::string& err_file) {
  std::string line;
  for (const std::string& a : argv) line += (line.empty() ? "" : " ") + Quote(a);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  HANDLE out = INVALID_HANDLE_VALUE;
  HANDLE err = INVALID_HANDLE_VALUE;
  const bool redirect = !out_file.empty() || !err_file.empty();
  if (redirect) {
    // When only one stream is redirected, the other gets the test's own handle, since
    // STARTF_USESTDHANDLES takes all three.
    out = out_file.empty() ? GetStdHandle(STD_OUTPUT_HANDLE) : OutputFile(out_file);
    err = err_file.empty() ? GetStdHandle(STD_ERROR_HANDLE) : OutputFile(err_file);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = out;
    si.hStdError = err;
  }
  PROCESS_INFORMATION pi = {};
  // Handles are inherited only when output is redirected; files the engine opens are
  // never inheritable, so a seat cannot come to hold a lock of the test's.
  const BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, redirect, 0,
                                      nullptr, nullptr, &si, &pi);
  // Only handles opened here are closed; the test's own standard handles stay open.
  if (!out_file.empty() && out != INVALID_HANDLE_VALUE) CloseHandle(out);
  if (!err_file.empty() && err != INVALID_HANDLE_VALUE) CloseHandle(err);
  if (!started) return -1;
  CloseHandle(pi.hThread);
  const pid_t pid = static_cast<pid_t>(pi.dwProcessId);
  std::lock_guard<std::mutex> lock(handles_mutex);
  Handles()[pid] = pi.hProcess;
  return pid;
}

int WaitSeat(pid_t pid) {
  HANDLE h = TakeHandle(pid, true);
  if (h == nullptr) return -1;
  DWORD code = 0;
  // Blocks until the process ends; its handle is already out of the map, so a second WaitSeat on
  // the same id returns -1.
  const bool ok = WaitForSingleObject(h, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(h, &code);
  CloseHandle(h);
  return ok ? static_cast<int>(code) : -1;
}

void KillSeat(pid_t pid) {
  if (HANDLE h = TakeHandle(pid, false)) TerminateProcess(h, 1);
}

bool SeatEnded(pid_t pid, int* exit_code) {
  HANDLE h = TakeHandle(pid, false);
  // A zero wait only probes; once the process has ended, WaitSeat collects it and removes the
  // handle.
  if (h == nullptr || WaitForSingleObject(h, 0) != WAIT_OBJECT_0) return false;
  *exit_code = WaitSeat(pid);
  return true;
}

#else

void SetSelfPath(const char* argv0) {
  char buf[4096];
  // readlink writes no terminator, so the returned length bounds the string.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  SelfPath() = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string(argv0);
}

pid_t StartProgram(const std::vector<std::string>& argv_s, const std::string& out_file,
                   const std::string& err_file) {
  // posix_spawn takes writable char pointers, hence the copy, which outlives the call.
  std::vector<std::string> copy = argv_s;
  std::vector<char*> argv;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!out_file.empty()) {
    // Created or emptied in the child over descriptor 1 (2 below), mode 0644 before the umask.
    posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  }
  if (!err_file.empty()) {
    posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  }
  pid_t pid = -1;
  // argv[0] is used as given, with no PATH search; the child gets this process's environment.
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

int WaitSeat(pid_t pid) {
  int status = 0;
  pid_t r;
  // Retried only when a signal interrupted the wait.
  while ((r = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  if (r != pid) return -1;
  // Death by a signal, such as KillSeat's SIGKILL, gives -1.
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return -1;
}

void KillSeat(pid_t pid) { kill(pid, SIGKILL); }

bool SeatEnded(pid_t pid, int* exit_code) {
  int status = 0;
  // WNOHANG returns 0 while the child still runs; once it is reaped here, a later WaitSeat on the
  // same pid gets -1.
  if (waitpid(pid, &status, WNOHANG) != pid) return false;
  *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return true;
}

#endif

pid_t StartSeat(const std::string& name, const std::vector<std::string>& args) {
  // The flag and name form one argument, e.g. --jornel-seat=writer, followed by the test's
  // arguments.
  std::vector<std::string> argv = {SelfPath(), kFlag + name};
  argv.insert(argv.end(), args.begin(), args.end());
  return StartProgram(argv);
}

bool RunSeatIfRequested(int argc, char** argv, int* exit_code) {
  // Only argv[1] is looked at; anything else means a normal test run.
  if (argc < 2 || std::strncmp(argv[1], kFlag, std::strlen(kFlag)) != 0) return false;
  std::string name = argv[1] + std::strlen(kFlag);
  auto it = Registry().find(name);
  if (it == Registry().end()) {
    *exit_code = 126;
    return true;
  }
  // The seat gets only the arguments after the flag.
  std::vector<std::string> args(argv + 2, argv + argc);
  *exit_code = it->second(args);
  return true;
}

}  // namespace jtest
