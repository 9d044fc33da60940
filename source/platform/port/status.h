// Result of an engine operation: a kind and a message naming what went wrong.
// The engine never throws; every fallible call returns a Status.
#pragma once

#include <string>
#include <utility>

namespace xb {

class Status {
 public:
  enum class Code {
    kOk = 0,
    kNotFound,         // file, field, tag or record that does not exist
    kCorruption,       // bytes on disk that break the format
    kIoError,          // the operating system refused a read, write, open...
    kInvalidArgument,  // a bad call: unknown field, bad expression, value too wide
    kLocked,           // a lock held by another seat (or another open in this process)
    kInUse,            // a table held exclusively by someone else, or exclusive refused
    kReadOnly,         // a write on a table opened read-only
    kNotSupported,     // a valid file feature this engine does not handle
  };

  Status() = default;
  static Status Ok() { return Status(); }
  static Status NotFound(std::string msg) { return Status(Code::kNotFound, std::move(msg)); }
  static Status Corruption(std::string msg) { return Status(Code::kCorruption, std::move(msg)); }
  static Status IoError(std::string msg) { return Status(Code::kIoError, std::move(msg)); }
  static Status InvalidArgument(std::string msg) {
    return Status(Code::kInvalidArgument, std::move(msg));
  }
  static Status Locked(std::string msg) { return Status(Code::kLocked, std::move(msg)); }
  static Status InUse(std::string msg) { return Status(Code::kInUse, std::move(msg)); }
  static Status ReadOnly(std::string msg) { return Status(Code::kReadOnly, std::move(msg)); }
  static Status NotSupported(std::string msg) {
    return Status(Code::kNotSupported, std::move(msg));
  }

  bool ok() const { return code_ == Code::kOk; }
  Code code() const { return code_; }
  bool IsNotFound() const { return code_ == Code::kNotFound; }
  bool IsCorruption() const { return code_ == Code::kCorruption; }
  bool IsLocked() const { return code_ == Code::kLocked; }
  bool IsInUse() const { return code_ == Code::kInUse; }
  const std::string& message() const { return message_; }
  // "Corruption: <message>" — for logs and the maintenance tool.
  std::string ToString() const;

 private:
  Status(Code code, std::string msg) : code_(code), message_(std::move(msg)) {}
  Code code_ = Code::kOk;
  std::string message_;
};

}  // namespace xb

// Returns from the enclosing function when the expression yields a failed Status.
#define XB_RETURN_IF_ERROR(expr)          \
  do {                                    \
    ::xb::Status xb_status_ = (expr);     \
    if (!xb_status_.ok()) return xb_status_; \
  } while (0)
