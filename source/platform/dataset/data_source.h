// A data source: the datasets of one form, with the settings they share (folder,
// lock timing, default opening mode) and the process names that close several of
// them at once.
#pragma once

#include <string>
#include <vector>

#include "dataset/lock_policy.h"
#include "engine/dbf_table.h"

namespace xb {

class Dataset;

class DataSource {
 public:
  DataSource() = default;
  ~DataSource();  // closes every dataset still open
  DataSource(const DataSource&) = delete;
  DataSource& operator=(const DataSource&) = delete;

  // Folder for relative table names ("" = the working directory).
  std::string directory;
  // 5 s time-out, a try every half second.
  LockPolicy lock_policy;
  // How tables are opened; the import switches it to exclusive while it runs.
  OpenMode default_mode = OpenMode::kShared;

  // Closes every open dataset whose process name matches (case-insensitive).
  void CloseProcess(const std::string& process);
  void CloseAll();

  const std::vector<Dataset*>& datasets() const { return datasets_; }

  // A relative name is taken in `directory`; the path is then resolved without
  // regard to case.
  std::string Resolve(const std::string& file) const;

 private:
  friend class Dataset;
  void Attach(Dataset* d);
  void Detach(Dataset* d);
  std::vector<Dataset*> datasets_;
};

}  // namespace xb
