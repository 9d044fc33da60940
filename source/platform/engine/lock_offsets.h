// Where the engine places its byte-range locks. Nothing here touches data bytes:
// every lock sits beyond the end of any real file, as xBase drivers do, so a locked
// record can still be read by everyone.
//
// Table (.dbf/.dat) file, following FoxPro's published scheme:
//   0x7FFFFFFE        header lock ("record 0"): held while a record is appended or
//                     the header's record count is rewritten.
//   0x7FFFFFFE - n    record n's lock: held while record n is written.
// Our own choices (FoxPro marks exclusive use with the Windows share mode instead):
//   0x7FFFFFFF        open-mode byte: every shared open holds a shared lock on it and
//                     an exclusive open an exclusive lock, for as long as it is open.
//                     So an exclusive open fails while anyone has the table, and a
//                     shared open fails while someone has it exclusively.
//   0x80000000        writers' lock: taken exclusively by a seat that must write several
//                     records as one change (the notes store writes a note's pieces
//                     under it), so that two such writers never interleave. Readers
//                     and single-record writers ignore it.
//
// Index (.cdx/.ind) file, our own choice (no published convention exists):
//   0x7FFFFFFE        index update lock: held exclusively while a seat changes pages.
//                     Readers do not lock: they compare the change counter in the
//                     file header (bytes 8-11, big-endian) before and after reading
//                     pages. A writer makes the counter odd before its first page
//                     write and even again after its last, so a reader that sees an
//                     odd or changed counter knows pages moved under it and retries.
#pragma once

#include <cstdint>

namespace xb::locks {

constexpr uint64_t kHeaderLock = 0x7FFFFFFEull;
constexpr uint64_t kOpenModeLock = 0x7FFFFFFFull;
constexpr uint64_t kIndexUpdateLock = 0x7FFFFFFEull;
constexpr uint64_t kWritersLock = 0x80000000ull;
inline uint64_t RecordLock(uint32_t recno) { return kHeaderLock - recno; }

}  // namespace xb::locks
