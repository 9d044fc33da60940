// Files and byte-range locks on Linux.
//
// Locks are F_OFD_SETLK locks: they belong to the open file description, so two
// File objects on one file conflict even inside one process, and closing one File
// releases only its own locks (classic POSIX record locks would do neither).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "port/file.h"
#include "port/path.h"

namespace xb::port {

namespace {

std::string ErrnoText(int err) { return std::strerror(err); }

Status OpenError(const std::string& what, const std::string& path, int err) {
  if (err == ENOENT) {
    return Status::NotFound(path + (what == "create" ? ": no such folder" : ": no such file"));
  }
  return Status::IoError("cannot " + what + " " + path + ": " + ErrnoText(err));
}

// Refuses folders and devices, which open() accepts.
Status CheckRegular(int fd, const std::string& path) {
  struct stat st;
  if (fstat(fd, &st) != 0) return Status::IoError("cannot stat " + path + ": " + ErrnoText(errno));
  if (!S_ISREG(st.st_mode)) return Status::IoError(path + " is not a regular file");
  return Status::Ok();
}

}  // namespace

File::~File() {
  if (fd_ >= 0) close(static_cast<int>(fd_));
}

Status File::Open(const std::string& path, Access access, std::unique_ptr<File>* out) {
  const std::string resolved = ResolveCase(path);
  const int flags = (access == Access::kReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC;
  int fd = ::open(resolved.c_str(), flags);
  if (fd < 0) return OpenError("open", resolved, errno);
  std::unique_ptr<File> file(new File(fd, resolved, access));
  XB_RETURN_IF_ERROR(CheckRegular(fd, resolved));
  *out = std::move(file);
  return Status::Ok();
}

Status File::Create(const std::string& path, std::unique_ptr<File>* out) {
  // An existing file in another case is reused under its own spelling, so that one
  // table never exists under two names.
  const std::string resolved = ResolveCase(path);
  int fd = ::open(resolved.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return OpenError("create", resolved, errno);
  std::unique_ptr<File> file(new File(fd, resolved, Access::kReadWrite));
  XB_RETURN_IF_ERROR(CheckRegular(fd, resolved));
  *out = std::move(file);
  return Status::Ok();
}

Status File::ReadUpTo(uint64_t offset, size_t n, void* buf, size_t* got) const {
  auto* p = static_cast<char*>(buf);
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::pread(static_cast<int>(fd_), p + done, n - done,
                        static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      *got = done;
      return Status::IoError("cannot read " + path_ + " at offset " + std::to_string(offset) +
                             ": " + ErrnoText(errno));
    }
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  *got = done;
  return Status::Ok();
}

Status File::Read(uint64_t offset, size_t n, void* buf) const {
  size_t got = 0;
  XB_RETURN_IF_ERROR(ReadUpTo(offset, n, buf, &got));
  if (got != n) {
    return Status::Corruption(path_ + ": file ends at offset " + std::to_string(offset + got) +
                              ", " + std::to_string(n) + " bytes wanted at offset " +
                              std::to_string(offset));
  }
  return Status::Ok();
}

Status File::Write(uint64_t offset, const void* data, size_t n) {
  if (access_ != Access::kReadWrite) return Status::ReadOnly(path_ + " is open read-only");
  const auto* p = static_cast<const char*>(data);
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::pwrite(static_cast<int>(fd_), p + done, n - done,
                         static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return Status::IoError("cannot write " + path_ + " at offset " + std::to_string(offset) +
                             ": " + ErrnoText(errno));
    }
    done += static_cast<size_t>(r);
  }
  return Status::Ok();
}

Status File::Size(uint64_t* size) const {
  struct stat st;
  if (fstat(static_cast<int>(fd_), &st) != 0) {
    return Status::IoError("cannot stat " + path_ + ": " + ErrnoText(errno));
  }
  *size = static_cast<uint64_t>(st.st_size);
  return Status::Ok();
}

Status File::Truncate(uint64_t size) {
  if (access_ != Access::kReadWrite) return Status::ReadOnly(path_ + " is open read-only");
  if (ftruncate(static_cast<int>(fd_), static_cast<off_t>(size)) != 0) {
    return Status::IoError("cannot set the size of " + path_ + ": " + ErrnoText(errno));
  }
  return Status::Ok();
}

Status File::Sync() {
  if (fsync(static_cast<int>(fd_)) != 0) {
    return Status::IoError("cannot flush " + path_ + ": " + ErrnoText(errno));
  }
  return Status::Ok();
}

Status File::TryLock(uint64_t offset, uint64_t len, LockKind kind) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = kind == LockKind::kExclusive ? F_WRLCK : F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(len);
  if (fcntl(static_cast<int>(fd_), F_OFD_SETLK, &fl) == 0) return Status::Ok();
  const int err = errno;
  const std::string where = path_ + " (byte " + std::to_string(offset) + ")";
  if (err == EAGAIN || err == EACCES) return Status::Locked(where + " is locked by another user");
  if (err == EBADF && kind == LockKind::kExclusive) {
    return Status::ReadOnly("cannot lock " + where + " exclusively: the file is open read-only");
  }
  return Status::IoError("cannot lock " + where + ": " + ErrnoText(err));
}

Status File::Unlock(uint64_t offset, uint64_t len) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(len);
  if (fcntl(static_cast<int>(fd_), F_OFD_SETLK, &fl) == 0) return Status::Ok();
  return Status::IoError("cannot unlock " + path_ + " at byte " + std::to_string(offset) + ": " +
                         ErrnoText(errno));
}

}  // namespace xb::port
