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

// Within each half-second try the lock is polled every few milliseconds: the locks of
// other seats are held only while they write, and a seat that looked only twice a
// second could miss every free moment while busy neighbours kept taking the lock.
Status RetryWhileLocked(const LockPolicy& policy, const std::function<Status()>& attempt) {
  using Clock = std::chrono::steady_clock;
  const auto poll = std::min(policy.interval, std::chrono::milliseconds(10));
  const auto deadline = Clock::now() + policy.interval * (policy.Tries() - 1);
  Status s = attempt();
  while (s.IsLocked() && Clock::now() < deadline) {
    std::this_thread::sleep_for(poll);
    s = attempt();
  }
  return s;
}

namespace {
DataReporter& Reporter() {
  static DataReporter r;
  return r;
}
}  // namespace

void SetDataReporter(DataReporter reporter) { Reporter() = std::move(reporter); }

void ReportDataEvent(DataEvent event, const std::string& table, const Status& status) {
  if (Reporter()) Reporter()(event, table, status);
}

}  // namespace xb
