#include "dataset/lock_policy.h"

#include <thread>
#include <utility>

namespace xb {

int LockPolicy::Tries() const {
  if (interval.count() <= 0) return 1;
  long long n = timeout.count() / interval.count();
  return n < 1 ? 1 : static_cast<int>(n);
}

Status RetryWhileLocked(const LockPolicy& policy, const std::function<Status()>& attempt) {
  const int tries = policy.Tries();
  Status s;
  for (int i = 0; i < tries; ++i) {
    if (i > 0) std::this_thread::sleep_for(policy.interval);
    s = attempt();
    if (!s.IsLocked()) return s;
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
