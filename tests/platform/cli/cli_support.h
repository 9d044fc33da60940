// Running the built jornel-dbf as a real process, and small tables to run it on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/cdx_file.h"
#include "engine/dbf_table.h"

namespace clitest {

struct Run {
  int exit_code = -1;  // -1 when the process died by a signal or could not start
  std::string out;
  std::string err;
  std::vector<std::string> lines() const;  // stdout split at '\n'
};

// Starts the tool with these arguments (no shell involved), waits for it, and
// returns what it wrote. `scratch` is a folder for the captured output.
Run RunTool(const std::vector<std::string>& args, const std::string& scratch);

// A table with the given layout and records (field texts as in the record helper of
// the engine tests: numbers right-aligned, the rest left-aligned). Records whose
// first text is "*" are marked deleted (the "*" is not a field).
bool MakeTable(const std::string& path, std::vector<xb::FieldDef> fields,
               const std::vector<std::vector<std::string>>& records);

bool MakeIndex(const std::string& index_path, const std::string& table_path,
               const std::vector<xb::TagSpec>& tags);

xb::FieldDef Field(const char* name, char type, uint16_t width, uint8_t decimals = 0);

// Overwrites bytes of a file in place.
bool PatchFile(const std::string& path, uint64_t offset, const std::string& bytes);
std::string ReadWholeFile(const std::string& path);

}  // namespace clitest
