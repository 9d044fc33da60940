// Damaging files on purpose and looking at them afterwards, for the tests of what the
// program does when it meets a damaged table or index file. Names are found without
// regard to case, as the program finds them.
#pragma once

#include <string>
#include <vector>

namespace jtest {

std::string FileBytes(const std::string& name);
void WriteFileBytes(const std::string& name, const std::string& bytes);
// The problems the full check finds in an index file against its table (none: sound;
// a file that cannot be opened is one problem).
std::vector<std::string> IndexFaults(const std::string& table, const std::string& index);

}  // namespace jtest
