// Files and byte-range locks on Linux.
//
// Locks are F_OFD_SETLK locks: they belong to the open file description, so two
// File objects on one file conflict even inside one process, and closing one File
// releases only its own locks (classic POSIX record locks would do neither).
//
// Views are MAP_SHARED mappings: on a local file system they are the page cache that
// pread and pwrite go through, so every seat's write is in them at once. Network file
// systems keep no such promise between machines, so views are made only on the local
// file systems listed in CoherentFileSystem.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/vfs.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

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

std::atomic<bool> mapping_disabled{false};

// Whether the file lives on a file system known to be local (so that a shared mapping
// is the same page cache every open reads and writes through). Unknown ones are not.
bool CoherentFileSystem(int fd) {
#ifdef __linux__
  struct statfs fs;
  if (fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<uint32_t>(fs.f_type)) {
    case 0xEF53u:      // ext2, ext3, ext4
    case 0x58465342u:  // xfs
    case 0x9123683Eu:  // btrfs
    case 0x01021994u:  // tmpfs
    case 0x858458F6u:  // ramfs
    case 0xF2F52010u:  // f2fs
    case 0x794C7630u:  // overlayfs
    case 0x2FC12FC1u:  // zfs
    case 0xCA451A4Eu:  // bcachefs
    case 0x3153464Au:  // jfs
    case 0x52654973u:  // reiserfs
    case 0x00004D44u:  // vfat
    case 0x2011BAB0u:  // exfat
      return true;
    default:
      return false;
  }
#else
  return false;
#endif
}

// File systems where flock() is carried out with byte-range locks of the whole file
// (NFS, SMB): there a shared flock() would refuse every seat's record locks.
bool FlockIsEmulated(int fd) {
#ifdef __linux__
  struct statfs fs;
  if (fstatfs(fd, &fs) != 0) return true;
  switch (static_cast<uint32_t>(fs.f_type)) {
    case 0x6969u:      // nfs
    case 0xFF534D42u:  // cifs
    case 0xFE534D42u:  // smb2
    case 0x517Bu:      // smb
    case 0x65735546u:  // fuse
      return true;
    default:
      return false;
  }
#else
  (void)fd;
  return false;
#endif
}

// The share mark of an open (see Share): a flock() that does not wait.
Status TakeShare(int fd, Share share, const std::string& path) {
  if (share == Share::kAny || FlockIsEmulated(fd)) return Status::Ok();
  const int op = (share == Share::kExclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
  for (;;) {
    if (flock(fd, op) == 0) return Status::Ok();
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) {
      return Status::InUse(share == Share::kExclusive
                               ? path + " is in use by another user; it cannot be opened exclusively"
                               : path + " is open exclusively by another user");
    }
    return Status::IoError("cannot mark the use of " + path + ": " + ErrnoText(errno));
  }
}

}  // namespace

File::~File() {
  Unmap();
  if (fd_ >= 0) close(static_cast<int>(fd_));
}

Status File::Open(const std::string& path, Access access, std::unique_ptr<File>* out,
                  Share share) {
  const std::string resolved = ResolveCase(path);
  const int flags = (access == Access::kReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC;
  int fd = ::open(resolved.c_str(), flags);
  if (fd < 0) return OpenError("open", resolved, errno);
  std::unique_ptr<File> file(new File(fd, resolved, access));
  XB_RETURN_IF_ERROR(CheckRegular(fd, resolved));
  XB_RETURN_IF_ERROR(TakeShare(fd, share, resolved));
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

void File::DisableMappingForTesting(bool disabled) { mapping_disabled.store(disabled); }

Status File::MapShared(uint64_t length, uint64_t room, bool writable) {
  if (mapping_disabled.load()) return Status::NotSupported(path_ + ": views are disabled");
  if (coherent_views_ < 0) coherent_views_ = CoherentFileSystem(static_cast<int>(fd_)) ? 1 : 0;
  if (coherent_views_ == 0) {
    return Status::NotSupported(path_ + " is not on a local file system; it is read, not mapped");
  }
  // Mapping past the end of the file is allowed; those pages come alive as it grows.
  length = std::max(length, room);
  if (length == 0 || length > static_cast<uint64_t>(SIZE_MAX)) {
    return Status::NotSupported(path_ + ": cannot map " + std::to_string(length) + " bytes");
  }
  writable = writable && access_ == Access::kReadWrite;
  void* p = mmap(nullptr, static_cast<size_t>(length), writable ? PROT_READ | PROT_WRITE : PROT_READ,
                 MAP_SHARED, static_cast<int>(fd_), 0);
  if (p == MAP_FAILED) {
    return Status::NotSupported("cannot map " + path_ + ": " + ErrnoText(errno));
  }
  Unmap();
  view_ = static_cast<const uint8_t*>(p);
  view_length_ = length;
  view_writable_ = writable;
  return Status::Ok();
}

void File::PrepareStore(uint64_t offset, size_t n) {
#ifdef MADV_POPULATE_WRITE
  if (!view_writable_ || prepare_refused_ || n == 0 || offset + n > view_length_) return;
  static const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  // Well inside the thirty seconds after which the system writes a changed page out.
  constexpr uint32_t kReadyFor = 5;
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  const uint32_t now = static_cast<uint32_t>(ts.tv_sec) + 1;
  const uint64_t first = offset / page, last = (offset + n - 1) / page;
  if (ready_since_.size() <= last) ready_since_.resize(last + 1 + last / 4, 0);
  for (uint64_t p = first; p <= last;) {
    if (ready_since_[p] != 0 && now - ready_since_[p] < kReadyFor) {
      ++p;
      continue;
    }
    uint64_t q = p + 1;  // a run of pages to ready, in one call
    while (q <= last && !(ready_since_[q] != 0 && now - ready_since_[q] < kReadyFor)) ++q;
    uint8_t* at = const_cast<uint8_t*>(view_) + p * page;
    if (madvise(at, static_cast<size_t>((q - p) * page), MADV_POPULATE_WRITE) != 0) {
      // A kernel without it says so once; anything else (a page past the end of a file
      // cut short by someone) is left to the store.
      if (errno == EINVAL) prepare_refused_ = true;
      return;
    }
    for (; p < q; ++p) ready_since_[p] = now;
  }
#else
  (void)offset;
  (void)n;
#endif
}

void File::Unmap() {
  if (view_ != nullptr) munmap(const_cast<uint8_t*>(view_), static_cast<size_t>(view_length_));
  view_ = nullptr;
  view_length_ = 0;
  view_writable_ = false;
  ready_since_.clear();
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
