/*
 * Helpers the data tests share: moving into a temporary working directory, writing and reading
 * table files record by record, and comparing files by bytes, times and names. They also check an
 * index against its table and capture the texts of message dialogs and notices. WriteTable stores
 * raw text padded with spaces, and Table::Get hands values back with trailing spaces trimmed.
 * DialogRecorder answers each message through a show hook by clicking its first button;
 * NoticeRecorder only watches Show events and lets them through.
 */
#include "data_test_util.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/cdx_file.h"
#include "engine/dbf_table.h"
#include "engine/tools.h"
#include "lib/qk_frm_aviso.h"
#include "lib/qk_msg.h"

namespace fs = std::filesystem;

namespace dtest {

// previous_ is taken in the initializer list, so the old directory is saved before the body
// changes it.
InTempDir::InTempDir() : previous_(fs::current_path()) { fs::current_path(dir_.path()); }
InTempDir::~InTempDir() { fs::current_path(previous_); }

// A first value of "*" marks the record deleted and is not a field value. Values are stored as raw
// bytes, and a row shorter than the fields leaves the rest blank. The row is taken by value, so
// erasing the marker leaves the caller's row untouched.
void WriteTable(const std::string& path, std::vector<xb::FieldDef> fields,
                const std::vector<std::vector<std::string>>& rows) {
  ASSERT_TRUE(xb::DbfTable::Create(path, fields).ok()) << path;
  std::unique_ptr<xb::DbfTable> t;
  ASSERT_TRUE(xb::DbfTable::Open(path, xb::OpenMode::kExclusive, false, &t).ok()) << path;
  for (std::vector<std::string> row : rows) {
    std::string rec = t->BlankRecord();
    if (!row.empty() && row[0] == "*") {
      rec[0] = '*';
      row.erase(row.begin());
    }
    ASSERT_LE(row.size(), t->fields().size());
    for (size_t i = 0; i < row.size(); ++i) {
      const xb::FieldDef& f = t->fields()[i];
      std::string v = row[i];
      // The value is padded with spaces or cut to the field width: "AB" in a width of 4 becomes
      // "AB  ".
      v.resize(f.width, ' ');
      rec.replace(f.offset, f.width, v);
    }
    uint32_t recno = 0;
    ASSERT_TRUE(t->Append(rec, &recno).ok());
  }
}

// Trailing spaces are stripped, so a blank field reads as "". An unknown field adds a test failure
// and returns "", and records.at throws for a record index out of range.
std::string Table::Get(size_t i, const std::string& field) const {
  for (const xb::FieldDef& f : fields) {
    if (f.name != field) continue;
    std::string v = records.at(i).substr(f.offset, f.width);
    while (!v.empty() && v.back() == ' ') v.pop_back();
    return v;
  }
  ADD_FAILURE() << "no field " << field;
  return "";
}

Table ReadTable(const std::string& path) {
  Table out;
  std::unique_ptr<xb::DbfTable> t;
  xb::Status s = xb::DbfTable::Open(path, xb::OpenMode::kShared, true, &t);
  EXPECT_TRUE(s.ok()) << path << ": " << s.ToString();
  // On a failed open the test is marked failed and an empty Table is returned.
  if (!s.ok()) return out;
  out.fields = t->fields();
  // Record numbers start at 1 and run through record_count.
  for (uint32_t r = 1; r <= t->record_count(); ++r) {
    std::string rec;
    EXPECT_TRUE(t->ReadRecord(r, &rec).ok());
    out.records.push_back(rec);
  }
  return out;
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

fs::file_time_type MTime(const std::string& path) { return fs::last_write_time(path); }

std::vector<std::string> FileNames(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // The names are sorted so two listings of the same folder compare equal whatever order the
  // directory gives.
  std::sort(names.begin(), names.end());
  return names;
}

// The three vectors run in parallel: the entry at position i in contents and times belongs to
// names[i].
Snapshot TakeSnapshot(const std::string& dir) {
  Snapshot s;
  s.names = FileNames(dir);
  for (const std::string& n : s.names) {
    s.contents.push_back(Bytes(dir + "/" + n));
    s.times.push_back(MTime(dir + "/" + n));
  }
  return s;
}

// An open failure gives a single message naming the table or index; otherwise the list holds what
// CheckIndex found, and an empty list means no problem was reported.
std::vector<std::string> IndexProblems(const std::string& table, const std::string& index) {
  std::unique_ptr<xb::DbfTable> t;
  xb::Status s = xb::DbfTable::Open(table, xb::OpenMode::kShared, true, &t);
  if (!s.ok()) return {"table: " + s.ToString()};
  std::unique_ptr<xb::CdxFile> cdx;
  s = xb::CdxFile::Open(index, xb::OpenMode::kShared, true, &t->fields(), &cdx);
  if (!s.ok()) return {"index: " + s.ToString()};
  std::vector<std::string> problems;
  s = xb::CheckIndex(t.get(), cdx.get(), &problems);
  if (!s.ok()) problems.push_back("check: " + s.ToString());
  return problems;
}

std::vector<std::string> IndexTags(const std::string& index) {
  std::unique_ptr<xb::CdxFile> cdx;
  // A single "?" stands for an index that could not be opened; otherwise each tag is listed as
  // name=expression.
  if (!xb::CdxFile::Open(index, xb::OpenMode::kShared, true, nullptr, &cdx).ok()) return {"?"};
  std::vector<std::string> tags;
  for (int i = 0; i < cdx->tag_count(); ++i) {
    tags.push_back(cdx->tag(i)->name() + "=" + cdx->tag(i)->expression());
  }
  return tags;
}

std::vector<xb::FieldDef> OldDiaryLayout() {
  return {{"FECHA", 'D', 8, 0},     {"HORA", 'C', 4, 0},      {"EVENTO", 'C', 2, 0},
          {"TRABAJO", 'C', 2, 0},   {"CONTROLA", 'C', 2, 0},  {"ESTADO", 'C', 1, 0},
          {"PROTOCOLO", 'C', 1, 0}, {"ESPONJAS", 'C', 1, 0},  {"ENVIADO", 'C', 1, 0},
          {"NUMERO", 'N', 3, 0},    {"TIPOINSEM", 'C', 1, 0}, {"OBSERVA", 'C', 12, 0}};
}

std::vector<std::vector<std::string>> OldDiaryRows() {
  return {
      {"20240105", "0930", "AB", "01", "07", "R", "S", " ", "S", "  5", "C", "llamar antes"},
      {"20240106", "    ", "02", "03", "07", " ", " ", " ", " ", "999", " ", "lluvia"},
      {"*", "20231231", "1200", "ZZ", "01", "01", "C", " ", " ", " ", "  1", " ", "borrada"},
      {"19991231", "2359", "XY", "04", "02", "T", "S", "S", "S", " 12", " ", "a\xF1o"},
  };
}

std::vector<std::string> FieldNames(const Table& t) {
  std::vector<std::string> names;
  for (const xb::FieldDef& f : t.fields) names.push_back(f.name);
  return names;
}

DialogRecorder::DialogRecorder() {
  // The hook records the text with carriage returns turned into newlines, then clicks the first
  // button so the dialog closes without a user.
  TQkMsg::SetShowHook([this](TQkMsg* msg) {
    QString text = msg->oTexto->text();
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    texts_ << text;
    msg->oBtn1->click();
  });
}

DialogRecorder::~DialogRecorder() { TQkMsg::SetShowHook({}); }

NoticeRecorder::NoticeRecorder() { qApp->installEventFilter(this); }
NoticeRecorder::~NoticeRecorder() { qApp->removeEventFilter(this); }

bool NoticeRecorder::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show) {
    if (auto* notice = qobject_cast<TQkFrmAviso*>(watched)) texts_ << notice->oTexto->text();
  }
  // Returning false lets the Show event through, so recording never stops a notice appearing.
  return false;
}

}  // namespace dtest
