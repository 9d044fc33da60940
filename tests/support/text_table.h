// Small catalogues for tests: a table of character fields written by the engine, row
// by row, with an index file holding one tag on its first field. Texts are given as
// the user reads them and stored in Windows-1252, as the system's tables hold them.
#pragma once

#include <QString>
#include <string>
#include <utility>
#include <vector>

namespace jtest {

using TextRow = std::vector<QString>;

// fields: (name, width) pairs. Failures are reported as test failures.
void WriteTextTable(const std::string& table, const std::string& index,
                    const std::vector<std::pair<std::string, int>>& fields,
                    const std::vector<TextRow>& rows);

}  // namespace jtest
