#include "dataset/lock_policy.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace xb {

int LockPolicy::Tries() const {
  if (interval.count() <= 0) return 1;
  long long n = timeout.count() / interval.count();
  return n < 1 ? 1 : static_cast<int>(n);
}

// Within each half-second try the lock is polled every few milliseconds (sooner at
// first): the locks of other seats are held only while they write, and a seat that
// looked only twice a second could miss every free moment while busy neighbours kept
// taking the lock.
namespace {
LockWaitObserver& WaitObserver() {
  static LockWaitObserver o;
  return o;
}
}  // namespace

void SetLockWaitObserver(LockWaitObserver observer) { WaitObserver() = std::move(observer); }

Status RetryWhileLocked(const LockPolicy& policy, const std::function<Status()>& attempt) {
  using Clock = std::chrono::steady_clock;
  Status s = attempt();
  if (!s.IsLocked()) return s;
  const auto start = Clock::now();
  const auto poll = std::min<Clock::duration>(policy.interval, std::chrono::milliseconds(10));
  const auto deadline = start + policy.interval * (policy.Tries() - 1);
  // Most locks are held for the few microseconds of one write: look again soon, then
  // less and less often, up to the poll interval.
  Clock::duration pause = std::min<Clock::duration>(std::chrono::microseconds(50), poll);
  while (s.IsLocked() && Clock::now() < deadline) {
    std::this_thread::sleep_for(pause);
    pause = std::min<Clock::duration>(pause * 2, poll);
    s = attempt();
  }
  if (WaitObserver()) WaitObserver()(Clock::now() - start, s.IsLocked());
  return s;
}

namespace {
DataReporter& Reporter() {
  static DataReporter r;
  return r;
}
}  // namespace

void SetDataReporter(DataReporter reporter) { Reporter() = std::move(reporter); }

DataReporter CurrentDataReporter() { return Reporter(); }

void ReportDataEvent(DataEvent event, const std::string& table, const Status& status) {
  if (Reporter()) Reporter()(event, table, status);
}

}  // namespace xb
