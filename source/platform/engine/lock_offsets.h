// Where the engine places its byte-range locks. Nothing here touches data bytes:
// every lock sits beyond the end of any real file, as xBase drivers do, so a locked
// record can still be read by everyone (on Windows byte-range locks are mandatory).
//
// Other programs write these tables too (the office's older program, its tools), and
// they see only the locks they take themselves. So a seat locks wherever any of them
// would: the bytes of the scheme the table's header calls for, and FoxPro's published
// bytes besides, which every earlier seat of this system took and which programs of
// that scheme take. Lock calls never wait, and a seat gives back what it got when one
// of its bytes is refused, so needing two bytes never deadlocks; two bytes of one open
// never conflict with each other (open-file-description locks on Linux, one handle on
// Windows).
//
// Table (.dbf/.dat) file.
// The classic scheme, for a table whose header does not flag a structural index (byte
// 28 bit 0 clear; every table of the diary). A classic DBF/CDX driver uses it there,
// as seen in its system calls on these very tables:
//   0x40000000                  append lock: held while the record count is read, the
//                               new record written and the header's count moved on.
//   0x40000000 + offset         record lock, offset = the record's place in the file
//                               (header length + (n - 1) x record length).
//   0x40000001, 0x3FFFFFFD long whole-table lock: covers every record lock.
// So the records of such a table end below 1 GB (past it, the locks would sit on
// data), and well before that where a record byte of the classic scheme would meet
// a FoxPro one (see TableIsFull).
// FoxPro's published scheme, for a table that flags a structural index (the only one
// then), and taken as well as the classic one on every other table:
//   0x7FFFFFFE        header lock ("record 0"): held while a record is appended or
//                     the header's record count is rewritten.
//   0x7FFFFFFE - n    record n's lock: held while record n is written.
//   whole table       from 0x7FFFFFFF - (0x80000000 - header length - 2) / (record
//                     length + 1) up to 0x7FFFFFFE, header included.
// The classic whole-table range covers FoxPro's record bytes of the same table: a seat
// holding it sees its own record locks go on (one open), and other seats' FoxPro
// record locks refused, as they should be.
//
// Our own choices:
//   0x7FFFFFFF        open-mode byte: every shared open holds a shared lock on it and
//                     an exclusive open an exclusive lock, for as long as it is open.
//                     So an exclusive open fails while anyone has the table, and a
//                     shared open fails while someone has it exclusively. A classic
//                     driver marks open modes with flock() on Linux and the share mode
//                     of the open on Windows instead; the port layer takes those too
//                     (port::Share).
//   0x80000000        writers' lock: taken exclusively by a seat that must write several
//                     records as one change (the notes store writes a note's pieces
//                     under it), so that two such writers never interleave. Readers
//                     and single-record writers ignore it.
//
// Index (.cdx/.ind) file:
//   0x7FFFFFFE        index update lock, the byte a classic driver locks there too:
//                     held exclusively while a seat changes pages, and shared around
//                     every read that cannot prove its pages current otherwise (see
//                     CdxFileImpl::ReadOp). A writer of this system also makes the
//                     change counter (file header bytes 8-11, big-endian) odd before
//                     its first page write and even after its last, and names the
//                     record it is changing; a classic writer moves the counter by one
//                     after its pages, so parity alone tells nothing.
#pragma once

#include <cstdint>

namespace xb::locks {

constexpr uint64_t kHeaderLock = 0x7FFFFFFEull;
constexpr uint64_t kOpenModeLock = 0x7FFFFFFFull;
constexpr uint64_t kIndexUpdateLock = 0x7FFFFFFEull;
constexpr uint64_t kWritersLock = 0x80000000ull;
inline uint64_t RecordLock(uint32_t recno) { return kHeaderLock - recno; }

constexpr uint64_t kClassicAppendLock = 0x40000000ull;
constexpr uint64_t kClassicTableLock = 0x40000001ull;
constexpr uint64_t kClassicTableLockLength = 0x3FFFFFFDull;
inline uint64_t ClassicRecordLock(uint64_t record_offset) {
  return kClassicAppendLock + record_offset;
}

// FoxPro's whole-table range: [*start, kHeaderLock].
inline uint64_t FoxTableLockStart(uint16_t header_length, uint16_t record_length) {
  return 0x7FFFFFFFull - (0x80000000ull - header_length - 2) / (uint64_t{record_length} + 1);
}

// Whether a table of `count` records whose file ends at byte `end` (its end mark
// included) has outgrown its locks:
// FoxPro's record bytes must stay past the end of the data, and on a classic-scheme
// table its record bytes must stay below the first FoxPro one (so that no byte ever
// locks two records).
inline bool TableIsFull(bool classic, uint32_t count, uint64_t end) {
  if (count >= kHeaderLock || end > RecordLock(count)) return true;
  return classic && ClassicRecordLock(end) >= RecordLock(count);
}

}  // namespace xb::locks
