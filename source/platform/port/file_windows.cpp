// Files and byte-range locks on Windows. LockFileEx locks belong to the handle, like
// the OFD locks used on Linux, and are mandatory: nothing here ever locks data bytes.
//
// Views are file mapping objects sized to what the caller asked for (never past the
// end of the file: a read-only mapping cannot extend it). A file cannot be cut below a
// mapping object's size while one exists, so callers map no further than bytes that
// nobody will cut. Windows keeps views coherent with ReadFile/WriteFile for local
// files only, so remote files are never mapped.
#include <windows.h>

#include <algorithm>
#include <atomic>

#include "port/file.h"
#include "port/path.h"

namespace xb::port {

namespace {

HANDLE H(intptr_t fd) { return reinterpret_cast<HANDLE>(fd); }

std::string LastErrorText(DWORD err) { return "Windows error " + std::to_string(err); }

OVERLAPPED At(uint64_t offset) {
  OVERLAPPED ov = {};
  ov.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return ov;
}

// Share::kExclusive denies every other open; kShared and kAny deny none, as classic
// xBase drivers open shared tables (an exclusive open elsewhere refuses them anyway).
Status OpenHandle(const std::string& path, DWORD access, DWORD disposition, HANDLE* h,
                  Share share = Share::kAny) {
  // Exclusive use denies every other open, as a classic driver's does: that is what
  // such a program looks for before it opens a table alone or at all.
  const DWORD share_mode =
      share == Share::kExclusive ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  *h = CreateFileA(path.c_str(), access, share_mode, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                   nullptr);
  if (*h != INVALID_HANDLE_VALUE) return Status::Ok();
  DWORD err = GetLastError();
  if (err == ERROR_SHARING_VIOLATION) {
    return Status::InUse(share == Share::kExclusive
                             ? path + " is in use by another user; it cannot be opened exclusively"
                             : path + " is open exclusively by another user");
  }
  if (err == ERROR_PATH_NOT_FOUND && disposition == CREATE_ALWAYS) {
    return Status::NotFound(path + ": no such folder");
  }
  if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) {
    return Status::NotFound(path + ": no such file");
  }
  return Status::IoError("cannot open " + path + ": " + LastErrorText(err));
}

std::atomic<bool> mapping_disabled{false};

// A remote file answers FileRemoteProtocolInfo; a local one does not.
bool IsRemote(HANDLE h) {
  FILE_REMOTE_PROTOCOL_INFO info = {};
  return GetFileInformationByHandleEx(h, FileRemoteProtocolInfo, &info, sizeof info) != 0;
}

Status LockRange(HANDLE h, uint64_t offset, uint64_t len, LockKind kind,
                 const std::string& where) {
  OVERLAPPED ov = At(offset);
  DWORD flags = LOCKFILE_FAIL_IMMEDIATELY;
  if (kind == LockKind::kExclusive) flags |= LOCKFILE_EXCLUSIVE_LOCK;
  if (LockFileEx(h, flags, 0, static_cast<DWORD>(len & 0xFFFFFFFFu), static_cast<DWORD>(len >> 32),
                 &ov)) {
    return Status::Ok();
  }
  const DWORD err = GetLastError();
  if (err == ERROR_LOCK_VIOLATION || err == ERROR_IO_PENDING) {
    return Status::Locked(where + " is locked by another user");
  }
  return Status::IoError("cannot lock " + where + ": " + LastErrorText(err));
}

bool UnlockRange(HANDLE h, uint64_t offset, uint64_t len) {
  OVERLAPPED ov = At(offset);
  return UnlockFileEx(h, 0, static_cast<DWORD>(len & 0xFFFFFFFFu), static_cast<DWORD>(len >> 32),
                      &ov) != 0;
}

}  // namespace

File::~File() {
  Unmap();
  if (fd_ == -1) return;
  // Windows releases a closed handle's locks only when it gets round to it; the next
  // open in this process may ask for them at once.
  for (const auto& [range, kind] : held_locks_) UnlockRange(H(fd_), range.first, range.second);
  CloseHandle(H(fd_));
}

Status File::Open(const std::string& path, Access access, std::unique_ptr<File>* out,
                  Share share) {
  const std::string native = ResolveCase(path);
  DWORD mode = GENERIC_READ | (access == Access::kReadWrite ? GENERIC_WRITE : 0);
  HANDLE h;
  XB_RETURN_IF_ERROR(OpenHandle(native, mode, OPEN_EXISTING, &h, share));
  out->reset(new File(reinterpret_cast<intptr_t>(h), native, access));
  return Status::Ok();
}

Status File::Create(const std::string& path, std::unique_ptr<File>* out) {
  const std::string native = ResolveCase(path);
  HANDLE h;
  XB_RETURN_IF_ERROR(OpenHandle(native, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS, &h));
  out->reset(new File(reinterpret_cast<intptr_t>(h), native, Access::kReadWrite));
  return Status::Ok();
}

Status File::ReadUpTo(uint64_t offset, size_t n, void* buf, size_t* got) const {
  auto* p = static_cast<char*>(buf);
  size_t done = 0;
  while (done < n) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(n - done, 1u << 30));
    DWORD r = 0;
    OVERLAPPED ov = At(offset + done);
    if (!ReadFile(H(fd_), p + done, chunk, &r, &ov)) {
      DWORD err = GetLastError();
      if (err == ERROR_HANDLE_EOF) break;
      *got = done;
      return Status::IoError("cannot read " + path_ + ": " + LastErrorText(err));
    }
    if (r == 0) break;
    done += r;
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
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(n - done, 1u << 30));
    DWORD w = 0;
    OVERLAPPED ov = At(offset + done);
    if (!WriteFile(H(fd_), p + done, chunk, &w, &ov)) {
      return Status::IoError("cannot write " + path_ + ": " + LastErrorText(GetLastError()));
    }
    done += w;
  }
  return Status::Ok();
}

Status File::Size(uint64_t* size) const {
  LARGE_INTEGER li;
  if (!GetFileSizeEx(H(fd_), &li)) {
    return Status::IoError("cannot get the size of " + path_ + ": " +
                           LastErrorText(GetLastError()));
  }
  *size = static_cast<uint64_t>(li.QuadPart);
  return Status::Ok();
}

Status File::Truncate(uint64_t size) {
  if (access_ != Access::kReadWrite) return Status::ReadOnly(path_ + " is open read-only");
  FILE_END_OF_FILE_INFO info;
  info.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
  if (!SetFileInformationByHandle(H(fd_), FileEndOfFileInfo, &info, sizeof info)) {
    return Status::IoError("cannot set the size of " + path_ + ": " +
                           LastErrorText(GetLastError()));
  }
  return Status::Ok();
}

Status File::Sync() {
  if (!FlushFileBuffers(H(fd_))) {
    return Status::IoError("cannot flush " + path_ + ": " + LastErrorText(GetLastError()));
  }
  return Status::Ok();
}

void File::DisableMappingForTesting(bool disabled) { mapping_disabled.store(disabled); }

// Views stay read-only here: callers write instead (writable_view() is null).
Status File::MapShared(uint64_t length, uint64_t /*room*/, bool /*writable*/) {
  if (mapping_disabled.load()) return Status::NotSupported(path_ + ": views are disabled");
  if (coherent_views_ < 0) coherent_views_ = IsRemote(H(fd_)) ? 0 : 1;
  if (coherent_views_ == 0) {
    return Status::NotSupported(path_ + " is a remote file; it is read, not mapped");
  }
  uint64_t size = 0;
  XB_RETURN_IF_ERROR(Size(&size));
  length = std::min(length, size);
  if (length == 0 || length > static_cast<uint64_t>(SIZE_MAX)) {
    return Status::NotSupported(path_ + ": cannot map " + std::to_string(length) + " bytes");
  }
  HANDLE m = CreateFileMappingA(H(fd_), nullptr, PAGE_READONLY, static_cast<DWORD>(length >> 32),
                                static_cast<DWORD>(length & 0xFFFFFFFFu), nullptr);
  if (m == nullptr) {
    return Status::NotSupported("cannot map " + path_ + ": " + LastErrorText(GetLastError()));
  }
  void* p = MapViewOfFile(m, FILE_MAP_READ, 0, 0, static_cast<SIZE_T>(length));
  const DWORD err = GetLastError();
  CloseHandle(m);  // the view keeps the mapping object alive
  if (p == nullptr) return Status::NotSupported("cannot map " + path_ + ": " + LastErrorText(err));
  Unmap();
  view_ = static_cast<const uint8_t*>(p);
  view_length_ = length;
  return Status::Ok();
}

void File::Unmap() {
  if (view_ != nullptr) UnmapViewOfFile(view_);
  view_ = nullptr;
  view_length_ = 0;
}

Status File::TryLock(uint64_t offset, uint64_t len, LockKind kind) {
  const std::string where = path_ + " (byte " + std::to_string(offset) + ")";
  // Windows would grant it on a read-only handle; POSIX does not, nor do we.
  if (kind == LockKind::kExclusive && access_ != Access::kReadWrite) {
    return Status::ReadOnly("cannot lock " + where + " exclusively: the file is open read-only");
  }
  const auto key = std::make_pair(offset, len);
  const auto held = held_locks_.find(key);
  if (held != held_locks_.end()) {
    if (held->second == kind) return Status::Ok();
    if (kind == LockKind::kShared) {
      // From exclusive to shared: a shared lock may sit on this handle's own exclusive
      // one, and the first unlock of a doubly locked range drops the exclusive lock,
      // so nobody can get in between.
      XB_RETURN_IF_ERROR(LockRange(H(fd_), offset, len, kind, where));
      if (!UnlockRange(H(fd_), offset, len)) {
        return Status::IoError("cannot unlock " + where + ": " + LastErrorText(GetLastError()));
      }
      held->second = kind;
      return Status::Ok();
    }
    // From shared to exclusive: Windows refuses an exclusive lock over this handle's
    // own shared one, so the shared one goes first and comes back if the exclusive one
    // is refused. Only a seat that takes the byte exclusively in that instant could
    // keep it from coming back; the engine itself never asks for this.
    if (!UnlockRange(H(fd_), offset, len)) {
      return Status::IoError("cannot unlock " + where + ": " + LastErrorText(GetLastError()));
    }
    held_locks_.erase(held);
    Status s = LockRange(H(fd_), offset, len, kind, where);
    if (!s.ok() && LockRange(H(fd_), offset, len, LockKind::kShared, where).ok()) {
      held_locks_[key] = LockKind::kShared;
    }
    XB_RETURN_IF_ERROR(s);
    held_locks_[key] = kind;
    return Status::Ok();
  }
  XB_RETURN_IF_ERROR(LockRange(H(fd_), offset, len, kind, where));
  held_locks_[key] = kind;
  return Status::Ok();
}

Status File::Unlock(uint64_t offset, uint64_t len) {
  const auto held = held_locks_.find(std::make_pair(offset, len));
  if (held == held_locks_.end()) return Status::Ok();  // as POSIX: nothing to release
  held_locks_.erase(held);
  if (UnlockRange(H(fd_), offset, len)) return Status::Ok();
  return Status::IoError("cannot unlock " + path_ + " at byte " + std::to_string(offset) + ": " +
                         LastErrorText(GetLastError()));
}

// Windows maps views read-only (see MapShared): nothing to ready.
void File::PrepareStore(uint64_t /*offset*/, size_t /*n*/) {}

}  // namespace xb::port
