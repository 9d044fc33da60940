// A data directory with the three local tables of an earlier generation and a folder
// "velmo/" with the association's files in DOS code page 850: names with ñ and
// accents, a deleted record and a blank code in each, and fields the import does not
// list (left empty in the copy).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "../data/data_test_util.h"
#include "engine/field_codec.h"

namespace itest {

using Row = std::map<std::string, std::string>;  // field -> raw bytes; "*" marks deleted

struct SourceTable {
  const char* file;   // in velmo/
  const char* local;  // in the data directory
  const char* index;
  std::vector<xb::FieldDef> fields;
  std::vector<Row> rows;
  // The records the local table must hold after the import, in Windows-1252.
  std::vector<Row> expected;
};

// Farms, retired farms, technicians, in the import's order.
const std::vector<SourceTable>& Sources();

std::vector<xb::FieldDef> FarmLayout(bool retired);
std::vector<xb::FieldDef> TechnicianLayout();

// Writes a table with these rows (fields not named stay blank).
void WriteRows(const std::string& path, const std::vector<xb::FieldDef>& fields,
               const std::vector<Row>& rows);
// The records of a table, raw, deletion flag first, made from rows of a layout.
std::vector<std::string> Records(const std::vector<xb::FieldDef>& fields,
                                 const std::vector<Row>& rows);

// Large sources for the kill tests and the benchmark: n farms, n/5 retired farms, n/50
// technicians, every tenth record deleted.
void WriteLargeSources(const std::string& folder, int n);

class ImportDir {
 public:
  // Moves into a fresh folder with the local tables (old generation, with their index
  // files), the sources in velmo/ and ".\jornel.ini" naming that folder.
  ImportDir();
  const std::string& path() const { return dir_.dir().path(); }
  std::string File(const std::string& name) const { return dir_.File(name); }
  std::string Velmo() const { return dir_.File("velmo") + "/"; }
  void WriteIni(const std::string& path_velmo) const;

  // Bytes of each local table before the import.
  std::vector<std::string> before;

  // Local tables 0..replaced-1 hold the imported records; the others are byte for
  // byte as before, but for the step `absent`, whose table is still missing. Every
  // local table present has a sound index file.
  void ExpectReplaced(size_t replaced, size_t absent = SIZE_MAX) const;

 private:
  dtest::InTempDir dir_;
};

// Another seat that holds a table of the folder open (shared, or exclusive) from
// construction until the object goes.
class HeldBySeat {
 public:
  HeldBySeat(const std::string& folder, const std::string& table, bool exclusive);
  ~HeldBySeat();
  bool ready() const { return ready_; }

 private:
  std::string folder_;
  int pid_ = -1;
  bool ready_ = false;
};

// The old generation of a local table (the layout the demo uses, not the source's).
void WriteOldLocal(size_t step, const std::string& path);
void WriteIndex(const std::string& table, const std::string& index);

}  // namespace itest
