// State of an open table, shared by the files that implement DbfTable.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "engine/dbf_table.h"

namespace xb {

struct DbfTable::Impl {
  std::unique_ptr<port::File> file;
  OpenMode mode = OpenMode::kShared;
  bool read_only = false;
  DbfHeaderInfo info;  // record_count is the last count read from the header
  std::vector<FieldDef> fields;
  std::set<uint32_t> locked;  // record locks this open holds (shared mode)

  uint64_t RecordOffset(uint32_t recno) const {
    return info.header_length + static_cast<uint64_t>(recno - 1) * info.record_length;
  }
};

}  // namespace xb
