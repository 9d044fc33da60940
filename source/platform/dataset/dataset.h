// A dataset: one table opened in a work area with its index files, a controlling
// order, a current record, and an edit buffer. It follows xBase navigation: deleted
// records are hidden everywhere, a filter and a scope can narrow what is visible, and
// every move lands on a visible record or at the end.
//
// Navigation contracts:
// - After GoTop/GoBottom/Seek/Skip/GoTo the current record's bytes are read from the
//   file once; FieldGet reads from them. Edit and Update read the record again, so
//   what another seat wrote is never lost or overwritten by a stale copy.
// - Eof(): past the last visible record (RecNo() is then record count + 1 and every
//   field reads blank). Bof(): a Skip backwards hit the first visible record; the
//   dataset stays on it.
// - An empty view is Eof() and Bof() at once.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataset/data_source.h"
#include "engine/cdx_file.h"
#include "engine/dbf_table.h"
#include "engine/expression.h"
#include "engine/value.h"

namespace xb {

class Dataset {
 public:
  using Hook = std::function<Value(const Value&)>;
  using Calculated = std::function<Value(Dataset&)>;
  using Handler = std::function<bool(Dataset&)>;

  explicit Dataset(DataSource* source);
  ~Dataset();
  Dataset(const Dataset&) = delete;
  Dataset& operator=(const Dataset&) = delete;

  // --- Set-up, before Open ---
  std::string table;               // file name, relative to the data source's folder
  std::string alias;               // work-area alias; default: the file's base name
  std::string process = "GENERAL";
  bool reuse_deleted = true;       // AddNew takes a deleted record first
  bool read_only = false;
  std::optional<OpenMode> mode;    // default: the data source's
  Handler on_open;                 // attaches index files (AddIndex); false = fail
  Handler on_post_open;            // attaches hooks and calculated fields

  // --- Watching writes ---
  enum class WriteKind { kAppend, kChange, kDelete };
  // One record write about to happen. `before`: the record's bytes as read under its
  // lock (a deleted record that an append takes again: its blanked bytes; a record
  // appended at the end: empty). `after`: the bytes about to be written.
  struct RecordWrite {
    WriteKind kind;
    uint32_t recno;
    const std::string& before;
    const std::string& after;
  };
  // Called under the record's lock (for an append at the end, under the table's append
  // locks too, once the record's number is known), before any byte of the record or of
  // its index entries is written. A failure writes nothing: the write fails with that
  // status and is reported as a failed write. It runs for writes through Update and
  // Delete only; a layer that must see every change of a table watches it through
  // WatchTable, so that no dataset opened on it anywhere can write unseen.
  using WriteWatcher = std::function<Status(Dataset&, const RecordWrite&)>;
  WriteWatcher on_write;
  // For the whole process: every dataset that opens a table of this file name (no
  // folder, any case) gets `attach` called once the table is open and before
  // on_open; it usually sets on_write. False from `attach` fails the opening. An
  // empty `attach` stops watching that name.
  static void WatchTable(const std::string& file_name, Handler attach);

  // Attaches an index file by name (from on_open, or later). Its first tag becomes the
  // controlling order when no order is set yet.
  bool AddIndex(const std::string& file);

  // --- Opening ---
  bool Open();
  void Close();
  bool active() const;
  int area() const;
  const Status& last_status() const { return status_; }
  // Why the last Open (or AddIndex) failed, told apart so that the user hears which
  // file is at fault and whether rebuilding an index would mend it.
  enum class Fault {
    kNone,
    kTableDamaged,  // the table breaks its format: cut short, a header that disagrees
                    // with itself or with the file's size
    kIndexDamaged,  // an index file breaks its format, its end keys disagree with the
                    // records, or its tags do not fit the table's fields
    kIndexMissing,  // an index file the opening handler names is not there
    kOther,         // anything else (held exclusively, refused by the system): last_status
  };
  Fault fault() const { return fault_; }
  // The file at fault as it was named: the table, or the index file given to AddIndex.
  const std::string& fault_file() const { return fault_file_; }
  DbfTable* dbf();
  const std::vector<std::unique_ptr<CdxFile>>& indexes() const;

  // --- Order ---
  // Selects a tag by name (first 10 characters, any case) across the attached
  // files; "" selects natural (record number) order. Stays on the current record.
  bool SetOrder(const std::string& tag);
  CdxTag* order() const;
  std::string OrderName() const;

  // --- Navigation ---
  void GoTop();
  void GoBottom();
  // Moves n visible records (negative: backwards). Returns the number moved.
  long Skip(long n = 1);
  void GoTo(uint32_t recno);
  uint32_t RecNo() const;
  bool Eof() const;
  bool Bof() const;
  uint32_t RecCount();  // records in the file, deleted ones included
  bool Deleted() const;  // the current record carries the deletion flag
  // Re-reads the current record from the file (what another seat wrote).
  void Refresh();
  // A value that moves whenever another seat adds, deletes or re-keys a record: the
  // change counters of the attached index files and the record count, read through
  // the shared views of the files (no system call where the system offers views).
  // A change to fields no tag covers leaves it as it was: compare the records
  // themselves for those. 0 when the table is closed.
  uint64_t ChangeStamp();

  // Searches the controlling order for a key starting with `key` (character tags:
  // the text; date tags: a date; numeric tags: a number). Found: on that record.
  // Not found: soft stays on the next greater visible record (Eof when none); hard
  // returns to the record it was on. Returns whether a key starting with it exists.
  bool Seek(const Value& key, bool soft = false);
  bool Seek(const std::string& key, bool soft = false);
  // What the last Seek returned, until the dataset moves otherwise (xBase FOUND()).
  bool Found() const;

  // Keys from top to bottom (as prefixes); goes to the first record within.
  void SetScope(const Value& top, const Value& bottom);
  void SetScope(const std::string& top, const std::string& bottom);
  void ClearScope();
  bool HasScope() const;

  // Only records for which the expression is true; goes to the first of them.
  // A bad expression is refused (false, last_status) and the old filter stays.
  bool SetFilter(const std::string& expression);
  void ClearFilter();
  std::string Filter() const;

  // Where the current record lies in the order, 0..1, estimated from the index tree.
  double RelativePosition();
  void GoRelative(double pos);

  // --- Fields ---
  int FieldCount() const;
  int FieldPos(const std::string& name) const;  // 0-based; -1 when absent
  std::string FieldName(int pos) const;
  // The stored value of the current record (raw: no get hook). A calculated field
  // gives its computed value.
  Value FieldGet(const std::string& name);
  Value FieldGet(int pos);
  // The value as views show it: the get hook applied.
  Value DisplayValue(const std::string& name);
  const std::string& RecordBytes() const;

  void SetGetHook(const std::string& field, Hook hook);
  void SetSetHook(const std::string& field, Hook hook);
  void AddCalculatedField(const std::string& name, Calculated fn);
  bool IsCalculated(const std::string& name) const;

  // --- Editing ---
  // Loads the current record into the buffer (get hooks applied); locks nothing.
  void Edit();
  // Starts a new record: a blank buffer. The record is made by Update.
  void AddNew();
  bool Editing() const;
  bool Appending() const;
  // The buffered value / changes it and marks the field modified.
  Value BufferGet(const std::string& name) const;
  bool FieldPut(const std::string& name, const Value& v);
  bool IsModified(const std::string& name) const;
  // Writes the buffer: see the algorithms in dataset_write.cpp. False when nothing
  // could be written (reported to the data reporter as well).
  bool Update();
  void Cancel();
  // Deletes the current record and moves to the next visible one (Eof when it was
  // the last). With reuse on, the record is blanked first so that its keys sort
  // first and AddNew finds it.
  bool Delete();

  // --- State ---
  struct State {
    uint32_t recno = 0;
    bool eof = false;
    std::string order;
    std::string filter;
    bool scoped = false;
    std::string scope_top, scope_bottom;
  };
  State SaveState() const;
  void RestoreState(const State& state);

  // Rebuilds every attached index file from its stored expressions with exclusive
  // use, then reopens shared (in every case) and returns to the current record.
  bool Reindex(const ProgressFn& progress = nullptr);

 private:
  void Fail(Fault fault, const std::string& file);
  struct Impl;
  friend struct Impl;
  std::unique_ptr<Impl> impl_;
  DataSource* source_;
  Status status_;
  Fault fault_ = Fault::kNone;
  std::string fault_file_;
};

}  // namespace xb
