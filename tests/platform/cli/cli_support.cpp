#include "cli_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

extern char** environ;

namespace clitest {

std::vector<std::string> Run::lines() const {
  std::vector<std::string> result;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) result.push_back(line);
  return result;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Run RunTool(const std::vector<std::string>& args, const std::string& scratch) {
  Run run;
  std::string out_path = scratch + "/tool.out";
  std::string err_path = scratch + "/tool.err";
  std::vector<std::string> all = {JORNEL_DBF_EXE};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << JORNEL_DBF_EXE;
    return run;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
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
  const std::vector<xb::FieldDef>& laid = table->fields();
  for (const auto& texts : records) {
    size_t first = 0;
    bool deleted = !texts.empty() && texts[0] == "*";
    if (deleted) first = 1;
    std::string rec(1, ' ');
    for (size_t i = 0; i < laid.size(); ++i) {
      std::string t = first + i < texts.size() ? texts[first + i] : "";
      t = t.substr(0, laid[i].width);
      std::string pad(laid[i].width - t.size(), ' ');
      bool numeric = laid[i].type == 'N' || laid[i].type == 'F';
      rec += numeric ? pad + t : t + pad;
    }
    uint32_t recno = 0;
    st = table->Append(rec, &recno);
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
  int fd = ::open(path.c_str(), O_WRONLY);
  if (fd < 0) return false;
  bool ok = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) ==
            static_cast<ssize_t>(bytes.size());
  ::close(fd);
  return ok;
}

}  // namespace clitest
