// jornel-dbf: inspection and repair of a data directory's tables and index files.
// Only argument handling lives here; the commands are library functions
// (engine/tools.h). Exit codes: 0 success, 1 failure or problems found, 2 bad usage.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "data/notes_key.h"
#include "engine/tools.h"

namespace {

constexpr char kUsage[] =
    "usage: jornel-dbf COMMAND ARGUMENTS\n"
    "  info TABLE                         header and fields\n"
    "  dump TABLE                         every record, fields separated by '|'\n"
    "  tags INDEX                         tags with key length and expression\n"
    "  keys TABLE INDEX TAG               record number and key, in the tag's order\n"
    "  check TABLE INDEX...               verify index files against the table\n"
    "  index TABLE INDEX NAME=EXPR...     create an index file with these tags\n"
    "  reindex TABLE INDEX                rebuild every tag of an index file\n";

int Usage(const std::string& why) {
  if (!why.empty()) std::cerr << "jornel-dbf: " << why << "\n";
  std::cerr << kUsage;
  return 2;
}

int Report(const xb::Status& st) {
  if (st.ok()) return 0;
  std::cerr << "jornel-dbf: " << st.ToString() << "\n";
  return 1;
}

// Argument count of each command: exact, or a minimum when `at_least` is set.
struct Command {
  const char* name;
  size_t args;
  bool at_least;
};

constexpr Command kCommands[] = {
    {"info", 1, false},  {"dump", 1, false},  {"tags", 1, false},   {"keys", 3, false},
    {"check", 2, true},  {"index", 3, true},  {"reindex", 2, false},
};

int Run(const std::string& cmd, const std::vector<std::string>& a) {
  if (cmd == "info") return Report(xb::ToolInfo(a[0], std::cout));
  if (cmd == "dump") return Report(xb::ToolDump(a[0], std::cout));
  if (cmd == "tags") return Report(xb::ToolTags(a[0], std::cout));
  if (cmd == "keys") return Report(xb::ToolKeys(a[0], a[1], a[2], std::cout));
  if (cmd == "check") {
    bool clean = false;
    std::vector<std::string> indexes(a.begin() + 1, a.end());
    int rc = Report(xb::ToolCheck(a[0], indexes, std::cout, &clean));
    return rc != 0 ? rc : (clean ? 0 : 1);
  }
  if (cmd == "index") {
    std::vector<xb::TagSpec> tags;
    for (size_t i = 2; i < a.size(); ++i) {
      size_t eq = a[i].find('=');
      if (eq == std::string::npos || eq == 0 || eq + 1 == a[i].size()) {
        return Usage("a tag is NAME=EXPRESSION, not \"" + a[i] + "\"");
      }
      tags.push_back(xb::TagSpec{a[i].substr(0, eq), a[i].substr(eq + 1)});
    }
    return Report(xb::ToolIndex(a[0], a[1], tags, std::cout));
  }
  return Report(xb::ToolReindex(a[0], a[1], std::cout));
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // The output is the same bytes as on Linux: lines end in "\n", and the tables'
  // text goes out untranslated, whatever reads it.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  // The notes store's index is keyed on DbtIndice(); without it "Notas.ind" could be
  // listed but not checked or rebuilt.
  REGISTERDBTINDICE();
  if (argc < 2) return Usage("");
  std::string cmd = argv[1];
  if (cmd == "-h" || cmd == "--help" || cmd == "help") {
    std::cout << kUsage;
    return 0;
  }
  std::vector<std::string> args(argv + 2, argv + argc);
  for (const Command& c : kCommands) {
    if (cmd != c.name) continue;
    bool count_ok = c.at_least ? args.size() >= c.args : args.size() == c.args;
    if (!count_ok) return Usage("wrong number of arguments for " + cmd);
    int rc = Run(cmd, args);
    std::cout.flush();
    if (!std::cout) {
      std::cerr << "jornel-dbf: cannot write the output\n";
      return 1;
    }
    return rc;
  }
  return Usage("unknown command \"" + cmd + "\"");
}
