// A compound compact index file (CDX layout; this system names them ".ind"): a file
// header whose tree is the tag directory, and per tag a 1024-byte header and a B+-tree
// of 512-byte pages. Byte layouts are documented in cdx_page.h.
//
// Concurrency. Pages are cached (decoded, bounded in number) only while the file's
// change counter proves them current: every operation reads the counter first and
// drops the cache when it moved. Readers take no lock; a reader that had to read pages
// checks the counter again afterwards and retries when a writer was active (the
// counter is odd while a write is in progress, see lock_offsets.h). Writers hold the
// index update lock between BeginUpdate and EndUpdate. A file opened exclusively
// skips these checks. The counter and the pages are read through a shared view of the
// file where the system offers one (port::File::MapShared): the same bytes a read
// would give at that moment, without a system call.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dbf_table.h"
#include "engine/expression.h"
#include "port/status.h"

namespace xb {

class CdxFile;
class CdxFileImpl;

using ProgressFn = std::function<void(uint64_t done, uint64_t total)>;

// Character keys are padded with blanks, numeric and date keys with zero bytes.
enum class KeyKind { kChar, kBinary };

// Key bytes for values: characters padded/truncated to the key length; numbers and
// dates (as Julian day numbers) as 8-byte big-endian doubles with the sign bit set,
// or every bit inverted for negatives, so that memcmp gives numeric order.
std::string EncodeNumericKey(double value);
double DecodeNumericKey(std::string_view key8);

struct TagSpec {
  std::string name;        // stored upper case, cut to 10 characters
  std::string expression;  // stored exactly as given
};

class CdxTag {
 public:
  const std::string& name() const;         // as stored (upper case, <= 10 characters)
  const std::string& expression() const;   // as stored
  const std::string& for_expression() const;
  uint16_t key_length() const;
  KeyKind kind() const;
  // The compiled key expression; null when the file was opened without table fields.
  const Expression* compiled() const;

  // The key of a record: the expression's value encoded and padded to key_length.
  std::string KeyForRecord(std::string_view record) const;
  // A search key from a value: characters are NOT padded (they act as a prefix);
  // numbers and dates give their 8 bytes.
  std::string SearchKey(const Value& v) const;
  // Key bytes as text for tools: characters as stored (pad included), dates as
  // YYYYMMDD, numbers as numbers.
  std::string KeyToText(std::string_view key) const;

  // Entry changes; only between CdxFile::BeginUpdate and EndUpdate.
  Status Insert(std::string_view key, uint32_t recno);
  Status Remove(std::string_view key, uint32_t recno);  // NotFound when absent

 private:
  friend class CdxFile;
  friend class CdxFileImpl;
  friend class TagCursor;
  CdxTag() = default;
  CdxFileImpl* file_ = nullptr;
  int index_ = 0;
};

// A position in a tag's order. It remembers the entry (key and record number) it is
// on, so that after another seat changed the index it finds its place again (the same
// entry, or the next greater one when that entry is gone).
class TagCursor {
 public:
  explicit TagCursor(const CdxTag* tag);
  ~TagCursor();
  TagCursor(const TagCursor&);
  TagCursor& operator=(const TagCursor&);

  Status First();
  Status Last();
  // Places the cursor on the first entry whose key starts with `prefix` or, when there
  // is none, on the first greater entry (eof when none is greater). *found tells
  // whether an entry starting with the prefix exists. A prefix longer than the key
  // length is cut.
  Status Seek(std::string_view prefix, bool* found);
  // Places the cursor on the entry (key, recno), or the first greater one.
  Status SeekEntry(std::string_view key, uint32_t recno);
  // Moves one entry; past the last sets eof, before the first sets bof (the cursor
  // then stays on the edge entry, as xBase does).
  Status Next();
  Status Prev();

  bool eof() const;
  bool bof() const;
  bool valid() const;  // on an entry (neither past the end nor on an empty tag)
  const std::string& key() const;
  uint32_t recno() const;

  // Where the current entry lies in the order, from 0 to 1, estimated from its place
  // in each node along the path from the root (no keys are counted).
  Status RelativePosition(double* pos);
  // Places the cursor near a relative position 0..1, following the same estimate.
  Status GoRelative(double pos);

 private:
  struct State;
  // First and Last: the entry at one end of the order.
  Status ToEnd(bool last);
  std::unique_ptr<State> s_;
};

// How this open changes the file and reads it while others may write.
//   kJornel: the protocol described above (odd counter while pages change, record
//     mark, journal; lock-free reads where they are proven current).
//   kClassic: what a classic xBase DBF/CDX driver does, for tests that play one: no
//     journal and no record mark, the counter left as it is while the pages are
//     written, then bytes 4-11 (free-list head, counter + 1) in one write, all under
//     the update lock; every read under the shared update lock.
enum class WriteStyle { kJornel, kClassic };

class CdxFile {
 public:
  ~CdxFile();

  // Creates (replaces) an index file with the tags given, built from the table's
  // records: keys of all tags collected in one pass, sorted in parallel, pages written
  // bottom-up. Deleted records are indexed like any other. The table's fields are used
  // to compile the expressions; an unknown field or function fails before anything is
  // written.
  static Status Create(const std::string& path, DbfTable* table, const std::vector<TagSpec>& tags,
                       const ProgressFn& progress = nullptr);

  // Opens an index file. With fields, every tag's expression is compiled and an
  // expression that does not compile is an InvalidArgument error; without fields
  // (tools that only list tags) tags are opened uncompiled and their key kind is
  // guessed from the key length (8 → binary). Damaged headers and pages are reported
  // as Corruption when met.
  static Status Open(const std::string& path, OpenMode mode, bool read_only,
                     const std::vector<FieldDef>* fields, std::unique_ptr<CdxFile>* out);

  // Rebuilds every tag from its stored expression (the file is rewritten in place
  // under the same name). Needs the file and the table opened exclusively.
  Status Reindex(DbfTable* table, const ProgressFn& progress = nullptr);

  // The look given to the file each time a table is opened with it: per tag the root,
  // the pages down to the first and the last leaf, and the records of those two
  // entries, whose keys must be what the records say (a table given; null skips the
  // keys). A handful of pages per tag whatever the size. Corruption names the fault.
  Status CheckAtOpen(DbfTable* table);

  const std::string& path() const;
  int tag_count() const;
  CdxTag* tag(int i);
  // Finds a tag by name without regard to case, comparing the first 10 characters.
  CdxTag* FindTag(const std::string& name);

  // Takes the index update lock (one try; Locked when another seat holds it) and
  // marks the counter odd. Every Insert/Remove happens between the two calls.
  //
  // Finding the counter odd under its own lock, BeginUpdate knows that a writer died
  // in the middle of an update. An update that changes several pages writes their
  // images to a journal before the first of them (in pages of the file that belong to
  // no tree), so BeginUpdate first writes those pages again when the dead writer's
  // journal is whole: the trees are as that update left them or as it meant them,
  // never half split. Then, when that writer had named its record (MarkRecord) and a
  // table is attached, the record's entries in every tag are mended (a walk of each
  // tag), so an interrupted update leaves no stale entry behind.
  Status BeginUpdate();
  Status EndUpdate();
  // Names the record whose entries this update changes, before the first byte of that
  // record is written: the counter goes odd with the record number beside it.
  Status MarkRecord(uint32_t recno);
  // The table whose records the tags index, read to mend an interrupted update. It must
  // outlive this file (or be attached again).
  void AttachTable(DbfTable* table);
  // Mends an update left interrupted by a seat that died, if there is one and nobody is
  // writing now; otherwise does nothing.
  Status HealIfInterrupted();
  uint64_t records_repaired() const;  // records mended by this open
  // Updates of several pages that a dead writer left half written and this open
  // finished from their journal.
  uint64_t journals_replayed() const;

  // For one record, moves the entries of every tag from the old record's keys to the
  // new record's keys (old empty: a new record, only inserts). Tags whose key did not
  // change are left alone. Must be called between BeginUpdate and EndUpdate.
  Status UpdateRecordKeys(uint32_t recno, std::string_view old_rec, std::string_view new_rec);
  // Whether UpdateRecordKeys would change anything for a record going from old_rec to
  // new_rec (true as well when the tags cannot tell: opened without the fields). Needs
  // no update: a writer that holds the record's lock may skip the index when false.
  bool KeysChange(std::string_view old_rec, std::string_view new_rec) const;

  // Only tests that play another program change it (see WriteStyle); not during an update.
  void set_write_style(WriteStyle style);

  // Statistics for tests and benchmarks.
  uint64_t pages_read() const;     // pages read from disk since open
  uint32_t change_counter();       // as last read from the header
  // Bounds the decoded-page cache, leaves and interior nodes each to `pages` (by
  // default 512 leaves and 4096 interior nodes).
  void set_cache_pages(size_t pages);

 private:
  friend class CdxTag;
  friend Status CheckIndex(DbfTable* table, CdxFile* index, std::vector<std::string>* problems);
  friend class TagCursor;
  explicit CdxFile(std::unique_ptr<CdxFileImpl> impl);
  std::unique_ptr<CdxFileImpl> impl_;
};

}  // namespace xb
