// Private state of a Dataset, shared by its navigation and writing halves.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dataset/dataset.h"

namespace xb {

struct Dataset::Impl {
  using WriteKind = Dataset::WriteKind;
  using RecordWrite = Dataset::RecordWrite;
  Dataset* self = nullptr;
  std::unique_ptr<DbfTable> dbf;
  std::vector<std::unique_ptr<CdxFile>> indexes;
  std::vector<std::string> index_paths;
  int area = 0;
  OpenMode open_mode = OpenMode::kShared;

  CdxTag* order = nullptr;
  std::unique_ptr<TagCursor> cursor;
  bool cursor_behind = false;  // the cursor is not yet on the current record

  uint32_t recno = 0;
  bool eof = true;
  bool bof = true;
  bool found = false;  // the last Seek found its key; any other move clears it
  std::string rec;  // bytes of the current record (blank record at Eof)
  std::string candidate;  // a record being looked at while moving (kept for its buffer)

  std::unique_ptr<Expression> filter;
  std::string filter_text;
  bool scoped = false;
  std::string scope_top, scope_bottom;  // key bytes (prefixes)

  std::map<std::string, Hook> get_hooks, set_hooks;  // by upper-case field name
  std::map<std::string, Calculated> calculated;

  // Edit buffer.
  bool editing = false;
  bool appending = false;
  uint32_t edit_recno = 0;
  std::vector<Value> buffer;
  std::vector<Value> blank_values;  // every field blank, decoded (AddNew)
  std::vector<bool> modified;

  // --- helpers (dataset.cpp) ---
  const LockPolicy& policy() const;
  bool ReadCurrent(uint32_t r);   // loads rec for record r; false when past the end
  void SetEof();
  bool Visible(const std::string& record, const std::string* key) const;
  bool InScopeTop(const std::string& key) const;
  bool InScopeBottom(const std::string& key) const;
  // From the cursor's entry, moves forward (dir 1) or backward (-1) to the first
  // visible record; returns false when it runs off the order or the scope.
  bool SettleCursor(int dir);
  bool SettleNatural(uint32_t from, int dir);
  // Notes that the cursor must be placed on the current record before it is next
  // moved from there (CatchUpCursor places it).
  void SyncCursorToRecord();
  void CatchUpCursor();
  std::string BlankRecord() const;
  // Tells the write watcher (if any) about a write about to happen: see on_write.
  Status Watch(WriteKind kind, uint32_t recno, const std::string& before,
               const std::string& after) const {
    if (!self->on_write) return Status::Ok();
    return self->on_write(*self, RecordWrite{kind, recno, before, after});
  }
  // The modified buffered values (set hooks applied) written over a copy of `base`.
  Status MergeBuffer(const std::string& base, std::string* out) const;
};

}  // namespace xb
