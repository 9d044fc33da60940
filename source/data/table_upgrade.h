// Bringing a table up to its declared layout without ever putting its data at risk.
//
// The merged layout keeps every field of the file where it is (a field whose type,
// width or decimals differ from the declaration takes the declared ones in place) and
// adds the declared fields the file lacks at the end, in declared order.
//
// The table is copied into "MakeFile.tmp" with that layout and the files are swapped
// in this order:
//   1. MakeFile.tmp written in full and flushed to disk;
//   2. the table's index file erased (it no longer fits; a missing index file is built
//      at the next start, a stale one would never be);
//   3. the previous backup (the table's name with the extension BAK) erased;
//   4. the table renamed to the backup name;
//   5. MakeFile.tmp renamed to the table's name.
// Up to step 4 the table is untouched; from step 4 on its data is whole in the backup
// and in MakeFile.tmp. After an interruption anywhere the data is therefore in the
// table file or, when that is missing, in its backup, and RecoverUpgrade completes the
// swap on the next run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/field_codec.h"
#include "port/status.h"

namespace maint {

inline const std::string kMakeFileTmp = "MakeFile.tmp";

// The file's layout brought up to the declared one; *changed tells whether it differs
// from the file's. Field names are compared in upper case.
std::vector<xb::FieldDef> MergeLayout(const std::vector<xb::FieldDef>& file_fields,
                                      const std::vector<xb::FieldDef>& declared, bool* changed);

// "JORNEL.DAT" -> "JORNEL.BAK"; a name without extension gets ".BAK".
std::string BackupName(const std::string& table);

// Where a copy stopped: the field whose value the new layout cannot hold, and its record.
struct CopyFailure {
  std::string field;
  uint32_t recno = 0;
};

// Copies the table (closed, found without regard to case) into MakeFile.tmp with
// `layout`, values carried by field name, deleted records with their mark, and swaps
// the files as above (`index` is the table's index file, "" when none). When the copy
// fails the table and its index are left as they were and MakeFile.tmp is erased. `tick` runs every
// few hundred records (to repaint a window).
xb::Status RebuildTable(const std::string& table, const std::string& index,
                        const std::vector<xb::FieldDef>& layout, CopyFailure* failure,
                        const std::function<void()>& tick = {});

// Points between the steps of RebuildTable, for tests that stop a run there.
enum class UpgradeStep {
  kCopyWritten,
  kIndexErased,
  kOldBackupErased,
  kTableToBackup,
  kCopyToTable,
};
void SetUpgradeStepHook(std::function<void(UpgradeStep)> hook);

enum class Recovery {
  kNone,      // nothing was interrupted for this table
  kFinished,  // the complete copy took the table's place
  kRestored,  // the copy was not usable: the backup went back to the table's name
  kFailed,    // the files could not be renamed
};

// Completes a swap that was interrupted between steps 4 and 5: the table file is
// missing while its backup and MakeFile.tmp exist. The copy is used when it is whole
// (it opens cleanly, has as many records as the backup, every field of the backup and
// the declared layout); otherwise the backup is put back and the upgrade runs again.
Recovery RecoverUpgrade(const std::string& table, const std::vector<xb::FieldDef>& declared);

// Erases the temporary files an interrupted run may have left. Call only once every
// table has had its chance to recover.
void EraseLeftovers();

}  // namespace maint
