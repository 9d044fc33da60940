// The maintenance operations behind the jornel-dbf tool, as library functions so
// that tests and the program can use them too. Output is plain text in English (a
// tool for the people who look after a data directory).
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "engine/cdx_file.h"
#include "engine/dbf_table.h"
#include "port/status.h"

namespace xb {

// Checks an index against its table: every record (deleted ones included) exactly
// once in every tag, keys in order and equal to the expression's value for their
// record, and the page invariants (key counts, free space, sibling links, separators
// equal to the last entry of their child, no page reachable twice). Each fault found
// is appended to *problems as a line of text; the Status only reports failures to
// read at all.
Status CheckIndex(DbfTable* table, CdxFile* index, std::vector<std::string>* problems);

// jornel-dbf info TABLE: header and fields.
Status ToolInfo(const std::string& table, std::ostream& out);
// jornel-dbf dump TABLE: one line per record, fields separated by '|', deleted
// records marked with a leading '*'.
Status ToolDump(const std::string& table, std::ostream& out);
// jornel-dbf tags INDEX: each tag with its key length and key expression.
Status ToolTags(const std::string& index, std::ostream& out);
// jornel-dbf keys TABLE INDEX TAG: record number, a tab, the key as text.
Status ToolKeys(const std::string& table, const std::string& index, const std::string& tag,
                std::ostream& out);
// jornel-dbf check TABLE INDEX...: prints every problem; *clean false when any.
Status ToolCheck(const std::string& table, const std::vector<std::string>& indexes,
                 std::ostream& out, bool* clean);
// jornel-dbf index TABLE INDEX NAME=EXPRESSION...
Status ToolIndex(const std::string& table, const std::string& index,
                 const std::vector<TagSpec>& tags, std::ostream& out);
// jornel-dbf reindex TABLE INDEX
Status ToolReindex(const std::string& table, const std::string& index, std::ostream& out);

}  // namespace xb
