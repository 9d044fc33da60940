// Building a table's index file from the catalogue's tags.
//
// The file is built under "MakeIndice.tmp", flushed and only then renamed into place,
// after the old file was erased: an interrupted build leaves no index file rather
// than a damaged one, and a missing index file is rebuilt at the next start.
//
// The engine builds all the tags of a file in one pass over the table. The caller
// is told when each tag's turn comes (to show its description): tag i when the pass
// has covered i shares of the records, and every tag at least once, in order.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/cdx_file.h"
#include "engine/dbf_table.h"

namespace maint {

inline const std::string kMakeIndiceTmp = "MakeIndice.tmp";

// `table` is open (for exclusive use); `index` is the index file's name, found without
// regard to case. on_tag(i) runs as tag i's turn comes, i from 0 to tags.size() - 1.
xb::Status BuildIndexFile(xb::DbfTable* table, const std::string& index,
                          const std::vector<xb::TagSpec>& tags,
                          const std::function<void(size_t tag)>& on_tag = {});

}  // namespace maint
