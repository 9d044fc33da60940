// An open file with positioned reads and writes and byte-range locks.
//
// Locks are open-file-description locks on Linux (F_OFD_SETLK): they belong to the
// open file, not to the process, so two opens of one table inside one process exclude
// each other just as two seats do. All locks are advisory and non-blocking; callers
// retry (see dataset/lock_policy.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "port/status.h"

namespace xb::port {

enum class Access { kReadOnly, kReadWrite };
enum class LockKind { kShared, kExclusive };

class File {
 public:
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens an existing file; the name is resolved without regard to case.
  static Status Open(const std::string& path, Access access, std::unique_ptr<File>* out);
  // Creates a new empty file (truncating one that exists, found without regard to case;
  // such a file keeps the spelling it has on disk, so no name exists twice).
  static Status Create(const std::string& path, std::unique_ptr<File>* out);

  // Reads exactly n bytes; a short read is a Corruption naming the file.
  Status Read(uint64_t offset, size_t n, void* buf) const;
  // Reads up to n bytes; *got tells how many (0 at end of file).
  Status ReadUpTo(uint64_t offset, size_t n, void* buf, size_t* got) const;
  Status Write(uint64_t offset, const void* data, size_t n);
  Status Size(uint64_t* size) const;
  Status Truncate(uint64_t size);
  Status Sync();

  // Non-blocking byte-range lock; a conflict returns Status::Locked.
  Status TryLock(uint64_t offset, uint64_t len, LockKind kind);
  Status Unlock(uint64_t offset, uint64_t len);

  const std::string& path() const { return path_; }
  bool writable() const { return access_ == Access::kReadWrite; }

 private:
  // The descriptor on POSIX, the HANDLE on Windows.
  File(intptr_t fd, std::string path, Access access)
      : fd_(fd), path_(std::move(path)), access_(access) {}
  intptr_t fd_ = -1;
  std::string path_;
  Access access_;
};

}  // namespace xb::port
