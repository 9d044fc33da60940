/*
 * Turns a Status into text by mapping its code to a label and appending the message after a colon.
 */
#include "port/status.h"

namespace xb {

std::string Status::ToString() const {
  const char* kind = "OK";
  switch (code_) {
    // OK returns early, with no colon, and any message is dropped.
    case Code::kOk: return "OK";
    case Code::kNotFound: kind = "Not found"; break;
    case Code::kCorruption: kind = "Corruption"; break;
    case Code::kIoError: kind = "I/O error"; break;
    case Code::kInvalidArgument: kind = "Invalid argument"; break;
    case Code::kLocked: kind = "Locked"; break;
    case Code::kInUse: kind = "In use"; break;
    case Code::kReadOnly: kind = "Read-only"; break;
    case Code::kNotSupported: kind = "Not supported"; break;
  }
  return std::string(kind) + ": " + message_;
}

}  // namespace xb
