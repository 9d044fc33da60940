// An open file with positioned reads and writes and byte-range locks.
//
// Locks are open-file-description locks on Linux (F_OFD_SETLK): they belong to the
// open file, not to the process, so two opens of one table inside one process exclude
// each other just as two seats do. All locks are advisory and non-blocking; callers
// retry (see dataset/lock_policy.h).
//
// A file can also be read through a shared view (MapShared). The view is the operating
// system's page cache itself, not a copy: a write by any open of the file, in this
// process or another, shows in it at once. It is offered only where that holds (local
// file systems); elsewhere MapShared fails and callers read instead. Only a view
// mapped writable (POSIX) is ever stored into, by callers that can tell a torn store
// from a whole one: a journal, or a single aligned word.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "port/status.h"

namespace xb::port {

enum class Access { kReadOnly, kReadWrite };
enum class LockKind { kShared, kExclusive };
// How an open marks its use of the file for other programs, the way classic xBase
// drivers do: flock() on Linux, the share mode of the open on Windows. kAny marks
// nothing (and refuses nobody); kShared lets other kShared and kAny opens in and keeps
// kExclusive ones out; kExclusive keeps every other marked open out (on Windows every
// other open). A refusal either way is InUse. These are separate from byte-range
// locks: on Linux flock() and fcntl() locks never see each other.
enum class Share { kAny, kShared, kExclusive };

class File {
 public:
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens an existing file; the name is resolved without regard to case.
  static Status Open(const std::string& path, Access access, std::unique_ptr<File>* out,
                     Share share = Share::kAny);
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

  // Maps bytes [0, length) of the file read-only and shared, replacing the view held
  // so far (pointers into the old one become invalid). Every byte of [0, length) must
  // lie in the file. Where the system allows (POSIX) the view reaches on to `room`
  // bytes, so that it covers the file as it grows; on Windows it ends at `length`.
  // view_length() tells how far it reaches. Only bytes inside the file may be touched
  // (a page wholly past its end faults), so callers rely on the file never being cut
  // below what they touch while they have it open. NotSupported where a view would not
  // show other opens' writes at once (network file systems), and after
  // DisableMappingForTesting; the old view then stays.
  //
  // `writable` (a file open for writing, POSIX only) maps it for writing as well: a
  // store into the view is then a write of the file that every open sees at once, with
  // no system call. Unlike a write, a store may be cut anywhere by a kill, so only
  // callers that can tell a torn store from a whole one (a journal) use it.
  Status MapShared(uint64_t length, uint64_t room, bool writable = false);
  void Unmap();
  const uint8_t* view() const { return view_; }
  uint64_t view_length() const { return view_length_; }
  // The view for storing into, or null when it was not mapped writable.
  uint8_t* writable_view() const { return view_writable_ ? const_cast<uint8_t*>(view_) : nullptr; }

  // Readies the writable view's pages under [offset, offset + n) for the store about
  // to be made there. A page of a shared view that this open has only read is mapped
  // read-only, and the first store into it takes a write fault, which on a virtual
  // machine costs several times the one system call that readies it here. Pages
  // readied in the last few seconds are taken as still ready: the system takes that
  // back only when it writes them to disk, tens of seconds after they changed, and a
  // store into a page taken back merely faults. Changes no byte of the file. Does
  // nothing without a writable view, on Windows, or where the system cannot do it.
  void PrepareStore(uint64_t offset, size_t n);
  // Makes MapShared fail everywhere, so that tests can run the read fallback.
  static void DisableMappingForTesting(bool disabled);

  const std::string& path() const { return path_; }
  bool writable() const { return access_ == Access::kReadWrite; }

 private:
  // The descriptor on POSIX, the HANDLE on Windows.
  File(intptr_t fd, std::string path, Access access)
      : fd_(fd), path_(std::move(path)), access_(access) {}
  intptr_t fd_ = -1;
  std::string path_;
  Access access_;
  const uint8_t* view_ = nullptr;
  uint64_t view_length_ = 0;
  bool view_writable_ = false;
  // PrepareStore's memory: for each page of the view, the second (of a monotonic
  // clock, plus one: 0 is never) when it was last readied.
  std::vector<uint32_t> ready_since_;
  bool prepare_refused_ = false;
  int8_t coherent_views_ = -1;  // -1 not yet known, else whether MapShared may map
#ifdef _WIN32
  // The locks this open holds, by offset and length. Windows stacks locks (a second
  // lock on a byte is another lock, released on its own) and refuses to unlock what is
  // not locked, where POSIX merges them: TryLock and Unlock keep this list so that a
  // seat sees the same answers on both.
  std::map<std::pair<uint64_t, uint64_t>, LockKind> held_locks_;
#endif
};

// Reads 4 bytes of a view with one load, so that a 4-byte write another seat makes
// at the same time is seen whole or not at all. It is fenced on both sides, as a
// change counter needs: what was read from the view before it is read before it, and
// what is read after it, after it. p must be 4-byte aligned; the bytes come out in
// file order.
inline void LoadViewWord(const uint8_t* p, uint8_t out[4]) {
  std::atomic_thread_fence(std::memory_order_acquire);
  uint32_t w;
#if defined(__GNUC__) || defined(__clang__)
  w = __atomic_load_n(reinterpret_cast<const uint32_t*>(p), __ATOMIC_ACQUIRE);
#else
  w = *reinterpret_cast<const volatile uint32_t*>(p);
  std::atomic_thread_fence(std::memory_order_acquire);
#endif
  std::memcpy(out, &w, 4);
}

// Stores 4 bytes into a writable view with one store, fenced on both sides: whoever
// reads the word with LoadViewWord sees it whole, after every store made before it
// and before every store made after it. p must be 4-byte aligned; the bytes are
// given in file order.
inline void StoreViewWord(uint8_t* p, const uint8_t in[4]) {
  uint32_t w;
  std::memcpy(&w, in, 4);
  std::atomic_thread_fence(std::memory_order_seq_cst);
#if defined(__GNUC__) || defined(__clang__)
  __atomic_store_n(reinterpret_cast<uint32_t*>(p), w, __ATOMIC_SEQ_CST);
#else
  *reinterpret_cast<volatile uint32_t*>(p) = w;
#endif
  std::atomic_thread_fence(std::memory_order_seq_cst);
}

}  // namespace xb::port
