/*
 * Copies a table into MakeFile.tmp under a merged layout and swaps the copy in through a backup,
 * so that an interrupted run can be finished or undone on the next start. MergeLayout computes the
 * target layout. RebuildTable runs CopyInto, then erases the index and the old backup, renames the
 * table to the backup and the copy to the table, and reports each step to the hook that
 * SetUpgradeStepHook installs. RecoverUpgrade uses CopyIsWhole to choose between the copy and the
 * backup. EraseLeftovers removes the temporaries and belongs after every table has recovered.
 */
#include "data/table_upgrade.h"

#include <memory>
#include <utility>

#include "data/field_convert.h"
#include "data/index_build.h"
#include "engine/dbf_table.h"
#include "port/path.h"

namespace maint {

namespace {

// The hook is a function-local static, so it exists before any caller sets one; an empty function
// means no hook.
std::function<void(UpgradeStep)>& StepHook() {
  static std::function<void(UpgradeStep)> hook;
  return hook;
}

// Calls the hook only when one is set, so ordinary runs go through the steps without stopping.
void Reached(UpgradeStep step) {
  if (StepHook()) StepHook()(step);
}

bool SameName(const std::string& a, const std::string& b) { return xb::port::EqualsNoCase(a, b); }

// Writes MakeFile.tmp: every record of `table` under `layout`, then flushes it.
xb::Status CopyInto(const std::string& table, const std::vector<xb::FieldDef>& layout,
                    CopyFailure* failure, const std::function<void()>& tick) {
  std::unique_ptr<xb::DbfTable> src;
  XB_RETURN_IF_ERROR(xb::DbfTable::Open(table, xb::OpenMode::kExclusive, true, &src));
  XB_RETURN_IF_ERROR(xb::DbfTable::Create(kMakeFileTmp, layout));
  std::unique_ptr<xb::DbfTable> dst;
  XB_RETURN_IF_ERROR(xb::DbfTable::Open(kMakeFileTmp, xb::OpenMode::kExclusive, false, &dst));

  const std::vector<xb::FieldDef>& from = src->fields();
  const std::vector<xb::FieldDef>& to = dst->fields();
  // Maps each destination field to its source field by name, negative for a field the source
  // lacks. For example, adding NOTA after a three-field table gives {0, 1, 2, -1}.
  std::vector<int> source_of(to.size(), -1);
  for (size_t j = 0; j < to.size(); ++j) source_of[j] = src->FieldIndex(to[j].name);

  const uint32_t count = src->record_count();
  std::string rec, out, bytes;
  // Records are numbered from 1 to record_count inclusive, and deleted ones are copied too.
  for (uint32_t r = 1; r <= count; ++r) {
    XB_RETURN_IF_ERROR(src->ReadRecord(r, &rec));
    out = dst->BlankRecord();
    out[0] = rec[0];  // a deleted record stays deleted
    for (size_t j = 0; j < to.size(); ++j) {
      if (source_of[j] < 0) continue;  // a new field: blank
      const xb::FieldDef& f = from[source_of[j]];
      const std::string_view raw = std::string_view(rec).substr(f.offset, f.width);
      // A value the new type, width or decimals cannot hold stops the whole copy; the caller then
      // erases the partial MakeFile.tmp.
      if (!ConvertField(f, raw, to[j], &bytes)) {
        if (failure != nullptr) *failure = {to[j].name, r};
        return xb::Status::InvalidArgument("field " + to[j].name + " of record " +
                                           std::to_string(r) + " does not fit its new layout");
      }
      out.replace(to[j].offset, to[j].width, bytes);
    }
    uint32_t recno = 0;
    XB_RETURN_IF_ERROR(dst->Append(out, &recno));
    // Ticks at records 500, 1000 and so on, so a table of 499 records never ticks.
    if (tick && r % 500 == 0) tick();
  }
  // The copy must be on disk before RebuildTable starts erasing the index and the backup.
  return dst->file()->Sync();
}

// Whether MakeFile.tmp is a whole upgraded copy of `backup`.
bool CopyIsWhole(const std::string& backup, const std::vector<xb::FieldDef>& declared) {
  std::unique_ptr<xb::DbfTable> copy, old;
  if (!xb::DbfTable::Open(kMakeFileTmp, xb::OpenMode::kExclusive, true, &copy).ok()) return false;
  if (!xb::DbfTable::Open(backup, xb::OpenMode::kExclusive, true, &old).ok()) return false;
  if (copy->record_count() != old->record_count()) return false;
  bool changed = false;
  // Merging the copy against the declaration again reports no change only when every declared
  // field is already there with the declared type, width and decimals.
  MergeLayout(copy->fields(), declared, &changed);
  if (changed) return false;
  // A backup field missing from the copy would mean lost data, so the copy is not taken.
  for (const xb::FieldDef& f : old->fields()) {
    if (copy->FieldIndex(f.name) < 0) return false;
  }
  return true;
}

}  // namespace

std::vector<xb::FieldDef> MergeLayout(const std::vector<xb::FieldDef>& file_fields,
                                      const std::vector<xb::FieldDef>& declared, bool* changed) {
  // Starting from the file's fields keeps their order; declared fields only adjust them or append.
  std::vector<xb::FieldDef> merged = file_fields;
  *changed = false;
  for (const xb::FieldDef& d : declared) {
    xb::FieldDef want = d;
    // Appended fields are stored in upper case; matching with existing fields ignores case.
    want.name = xb::port::UpperAscii(d.name);
    bool found = false;
    for (xb::FieldDef& f : merged) {
      if (!SameName(f.name, want.name)) continue;
      found = true;
      // Example: a file with NOTA C 10 and a declared NOTA C 20 becomes NOTA C 20 in the same
      // position, and *changed turns true.
      if (f.type != want.type || f.width != want.width || f.decimals != want.decimals) {
        f.type = want.type;
        f.width = want.width;
        f.decimals = want.decimals;
        *changed = true;
      }
      // Only the first field with a matching name is adjusted.
      break;
    }
    if (!found) {
      merged.push_back(want);
      *changed = true;
    }
  }
  // Runs once all adjustments and appends are made, so it sees the final widths.
  xb::LayoutFields(&merged);
  return merged;
}

std::string BackupName(const std::string& table) {
  // The extension is cut after the last dot of the base name, and the directory part is kept as
  // given. For example, "data/JORNEL.DAT" gives "data/JORNEL.BAK" and "JORNEL" gives "JORNEL.BAK".
  const std::string base = xb::port::BaseName(xb::port::NativePath(table));
  const size_t dot = base.rfind('.');
  const std::string dir = table.substr(0, table.size() - base.size());
  return dir + (dot == std::string::npos ? base : base.substr(0, dot)) + ".BAK";
}

void SetUpgradeStepHook(std::function<void(UpgradeStep)> hook) { StepHook() = std::move(hook); }

xb::Status RebuildTable(const std::string& table, const std::string& index,
                        const std::vector<xb::FieldDef>& layout, CopyFailure* failure,
                        const std::function<void()>& tick) {
  // The copy is read from, and later renamed to, the spelling actually on disk; the backup name
  // comes from the name as passed.
  const std::string on_disk = xb::port::ResolveCase(table);
  const std::string backup = BackupName(table);
  xb::Status s = CopyInto(on_disk, layout, failure, tick);
  // A failed copy touches nothing but the temporary file.
  if (!s.ok()) {
    xb::port::RemoveFile(kMakeFileTmp);
    return s;
  }
  Reached(UpgradeStep::kCopyWritten);
  // An empty or absent index name is not an error.
  if (!index.empty() && xb::port::Exists(index)) XB_RETURN_IF_ERROR(xb::port::RemoveFile(index));
  Reached(UpgradeStep::kIndexErased);
  // Frees the backup name so that the rename in step 4 has a target.
  if (xb::port::Exists(backup)) XB_RETURN_IF_ERROR(xb::port::RemoveFile(backup));
  Reached(UpgradeStep::kOldBackupErased);
  XB_RETURN_IF_ERROR(xb::port::RenameFile(on_disk, backup));
  Reached(UpgradeStep::kTableToBackup);
  s = xb::port::RenameFile(kMakeFileTmp, on_disk);
  if (!s.ok()) {
    // Put the table back under its name rather than leave the program without it.
    xb::port::RenameFile(backup, on_disk);
    return s;
  }
  Reached(UpgradeStep::kCopyToTable);
  return xb::Status::Ok();
}

Recovery RecoverUpgrade(const std::string& table, const std::vector<xb::FieldDef>& declared) {
  // A present table means either no swap was started or the swap completed.
  if (xb::port::Exists(table)) return Recovery::kNone;
  const std::string backup = BackupName(table);
  // Both halves of an interrupted swap must exist; otherwise there is nothing to complete.
  if (!xb::port::Exists(backup) || !xb::port::Exists(kMakeFileTmp)) return Recovery::kNone;
  // The copy is preferred. When it is not whole, or cannot be renamed, the backup is renamed back,
  // and a second rename failure gives kFailed.
  if (CopyIsWhole(backup, declared) && xb::port::RenameFile(kMakeFileTmp, table).ok()) {
    return Recovery::kFinished;
  }
  return xb::port::RenameFile(backup, table).ok() ? Recovery::kRestored : Recovery::kFailed;
}

void EraseLeftovers() {
  // Only the two fixed temporary names are removed; a name that is absent is skipped.
  for (const std::string& name : {kMakeFileTmp, kMakeIndiceTmp}) {
    if (xb::port::Exists(name)) xb::port::RemoveFile(xb::port::ResolveCase(name));
  }
}

}  // namespace maint
