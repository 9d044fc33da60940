/*
 * Reads and writes whole files as byte strings, so tests can damage a table or index by hand, then
 * runs the engine's full index check on the result. Each name goes through ResolveCase first, so
 * callers may give it in any case.
 */
#include "damage.h"

#include <fstream>
#include <iterator>
#include <memory>

#include "engine/cdx_file.h"
#include "engine/dbf_table.h"
#include "engine/tools.h"
#include "port/path.h"

namespace jtest {

// A file that cannot be opened gives an empty string, since the stream iterators then read
// nothing.
std::string FileBytes(const std::string& name) {
  std::ifstream in(xb::port::ResolveCase(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& name, const std::string& bytes) {
  std::ofstream out(xb::port::ResolveCase(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Opens the table, then the index against the table's fields, then checks. The first step that
// fails ends the chain, and its status text becomes the one problem returned, so a file that will
// not open is never reported as sound.
std::vector<std::string> IndexFaults(const std::string& table, const std::string& index) {
  std::unique_ptr<xb::DbfTable> t;
  std::unique_ptr<xb::CdxFile> c;
  std::vector<std::string> problems;
  xb::Status s = xb::DbfTable::Open(xb::port::ResolveCase(table), xb::OpenMode::kShared, true, &t);
  if (s.ok()) {
    s = xb::CdxFile::Open(xb::port::ResolveCase(index), xb::OpenMode::kShared, true, &t->fields(), &c);
  }
  if (s.ok()) s = xb::CheckIndex(t.get(), c.get(), &problems);
  if (!s.ok()) problems.push_back(s.ToString());
  return problems;
}

}  // namespace jtest
