// How long a seat insists on a lock, and where failures are reported.
//
// Every lock, append and index update is tried, and retried until `timeout` has
// passed (5 s in ten half-second tries, each polling the lock every few milliseconds). A failure after the last try goes
// back to the caller as a Status and is also handed to the reporter, which the
// program points at its message dialogs.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "port/status.h"

namespace xb {

struct LockPolicy {
  std::chrono::milliseconds timeout{5000};
  std::chrono::milliseconds interval{500};
  // Number of tries the policy allows (at least one).
  int Tries() const;
};

// Runs `attempt` until it returns something other than Locked, or the tries of the
// policy are spent; returns the last result.
Status RetryWhileLocked(const LockPolicy& policy, const std::function<Status()>& attempt);

// Called after every lock that was not free at the first try, with how long the seat
// waited for it and whether it gave up (tools that measure contention use it).
using LockWaitObserver = std::function<void(std::chrono::nanoseconds waited, bool gave_up)>;
void SetLockWaitObserver(LockWaitObserver observer);

// What went wrong, for the reporter.
enum class DataEvent {
  kRecordLocked,   // a record stayed locked by another user for the whole time-out
  kAppendFailed,   // no record could be added within the time-out
  kIndexLocked,    // the index stayed locked by another user for the whole time-out
  kFileInUse,      // a table could not be opened (held exclusively, or in use)
  kRecordMoved,    // Update found the dataset on another record than the one edited
  kWriteFailed,    // any other failure while writing (disk, damaged index...)
};

// table: the table's file name as opened; status: the engine's detail.
using DataReporter = std::function<void(DataEvent event, const std::string& table, const Status& status)>;

// The process-wide reporter (none by default: failures are only returned).
void SetDataReporter(DataReporter reporter);
// The reporter set now, so that a caller that gathers failures for a while (a change
// of many records, told once at the end) can put it back.
DataReporter CurrentDataReporter();
void ReportDataEvent(DataEvent event, const std::string& table, const Status& status);

}  // namespace xb
