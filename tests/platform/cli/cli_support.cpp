/*
 * Helpers for command-line tests. RunTool starts the built tool as a separate process, sends its
 * stdout and stderr into files in a scratch folder, and reads them back. MakeTable and MakeIndex
 * build the table and index files the tool is run on, and PatchFile lets a test damage those files
 * afterwards. Each builder reports engine errors as gtest failures and also returns false, so a
 * test can stop early.
 */
#include "cli_support.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "seat.h"

namespace clitest {

// Because std::getline drops each '\n', a final newline does not add an empty last line, and a
// '\r' before it stays in the line.
std::vector<std::string> Run::lines() const {
  std::vector<std::string> result;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) result.push_back(line);
  return result;
}

std::string ReadWholeFile(const std::string& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Run RunTool(const std::vector<std::string>& args, const std::string& scratch) {
  Run run;
  // The capture files have fixed names, so each call in the same scratch folder reuses them.
  std::string out_path = scratch + "/tool.out";
  std::string err_path = scratch + "/tool.err";
  std::vector<std::string> all = {JORNEL_DBF_EXE};
  all.insert(all.end(), args.begin(), args.end());
  const pid_t pid = jtest::StartProgram(all, out_path, err_path);
  if (pid < 0) {
    ADD_FAILURE() << "cannot start " << JORNEL_DBF_EXE;
    // exit_code keeps its default of -1 here, and out and err stay empty.
    return run;
  }
  run.exit_code = jtest::WaitSeat(pid);
  run.out = ReadWholeFile(out_path);
  run.err = ReadWholeFile(err_path);
  return run;
}

xb::FieldDef Field(const char* name, char type, uint16_t width, uint8_t decimals) {
  xb::FieldDef f;
  f.name = name;
  f.type = type;
  f.width = width;
  f.decimals = decimals;
  return f;
}

bool MakeTable(const std::string& path, std::vector<xb::FieldDef> fields,
               const std::vector<std::vector<std::string>>& records) {
  xb::Status st = xb::DbfTable::Create(path, fields);
  if (!st.ok()) {
    ADD_FAILURE() << st.ToString();
    return false;
  }
  std::unique_ptr<xb::DbfTable> table;
  st = xb::DbfTable::Open(path, xb::OpenMode::kExclusive, false, &table);
  if (!st.ok()) {
    ADD_FAILURE() << st.ToString();
    return false;
  }
  // Field widths and types come from the table as created, not from `fields`.
  const std::vector<xb::FieldDef>& laid = table->fields();
  for (const auto& texts : records) {
    size_t first = 0;
    bool deleted = !texts.empty() && texts[0] == "*";
    if (deleted) first = 1;
    // This first byte is the record's deletion flag, and a space marks it live.
    std::string rec(1, ' ');
    for (size_t i = 0; i < laid.size(); ++i) {
      // Texts that are missing become blank fields, and longer texts are cut to the field width.
      // For example, an N field of width 5 holding "42" is stored as "   42".
      std::string t = first + i < texts.size() ? texts[first + i] : "";
      t = t.substr(0, laid[i].width);
      std::string pad(laid[i].width - t.size(), ' ');
      bool numeric = laid[i].type == 'N' || laid[i].type == 'F';
      rec += numeric ? pad + t : t + pad;
    }
    uint32_t recno = 0;
    st = table->Append(rec, &recno);
    // The record is marked deleted only after it has been appended, because its number is known
    // only then.
    if (st.ok() && deleted) st = table->SetDeleted(recno, true);
    if (!st.ok()) {
      ADD_FAILURE() << st.ToString();
      return false;
    }
  }
  return true;
}

bool MakeIndex(const std::string& index_path, const std::string& table_path,
               const std::vector<xb::TagSpec>& tags) {
  std::unique_ptr<xb::DbfTable> table;
  xb::Status st = xb::DbfTable::Open(table_path, xb::OpenMode::kExclusive, true, &table);
  if (st.ok()) st = xb::CdxFile::Create(index_path, table.get(), tags);
  if (!st.ok()) ADD_FAILURE() << st.ToString();
  return st.ok();
}

bool PatchFile(const std::string& path, uint64_t offset, const std::string& bytes) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  if (!f) return false;
  // Opening with in|out keeps the existing contents and fails when the file does not exist. The
  // stream's error state carries over, so a failed seek or write also makes the flush result
  // false.
  f.seekp(static_cast<std::streamoff>(offset));
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(f.flush());
}

}  // namespace clitest
