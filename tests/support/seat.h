// Seats: other processes that share a data directory with the test. The test binary
// starts itself again with "--jornel-seat=NAME ARGS..."; main() then runs the seat
// function registered under NAME instead of the tests, and its return value is the
// process's exit code.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace jtest {

using SeatFn = int (*)(const std::vector<std::string>& args);

struct SeatRegistrar {
  SeatRegistrar(const char* name, SeatFn fn);
};

#define JTEST_SEAT(name)                                                      \
  static int name##_seat(const std::vector<std::string>& args);               \
  static ::jtest::SeatRegistrar name##_registrar(#name, &name##_seat);        \
  static int name##_seat(const std::vector<std::string>& args)

// Starts a seat; returns its process id (or -1).
pid_t StartSeat(const std::string& name, const std::vector<std::string>& args);
// Waits for a seat and returns its exit code (-1 when it died by a signal).
int WaitSeat(pid_t pid);
// Whether the seat has ended, without waiting; if so *exit_code is set as WaitSeat
// would return it, and the process is gone.
bool SeatEnded(pid_t pid, int* exit_code);

// Ends a seat at once, as a power cut or the task manager would (SIGKILL on POSIX,
// TerminateProcess on Windows); WaitSeat still has to collect it.
void KillSeat(pid_t pid);

// Starts a program (argv[0] is its path; no shell involved), its standard output and
// error going to the files named, or where the test's go when a name is empty.
// Returns its process id (or -1); WaitSeat and SeatEnded take it too.
pid_t StartProgram(const std::vector<std::string>& argv, const std::string& out_file = "",
                   const std::string& err_file = "");

// Called by main(): runs a seat when the command line asks for one.
bool RunSeatIfRequested(int argc, char** argv, int* exit_code);
void SetSelfPath(const char* argv0);

}  // namespace jtest
