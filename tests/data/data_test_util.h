// Shared pieces of the data-store tests: a working directory of their own (the
// catalogue names bare files), small tables written field by field, and recorders that
// answer the message dialogs and note the notices shown.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/field_codec.h"
#include "temp_dir.h"

namespace dtest {

// Moves into a fresh temporary folder for the object's life.
class InTempDir {
 public:
  InTempDir();
  ~InTempDir();
  const jtest::TempDir& dir() const { return dir_; }
  // Path of a file of the folder as the test sees it.
  std::string File(const std::string& name) const { return dir_.File(name); }

 private:
  jtest::TempDir dir_;
  std::filesystem::path previous_;
};

// A table with the fields given and one record per row, each value as the raw bytes
// of its field (padded with blanks). A row whose first value is "*" is deleted and the
// values follow.
void WriteTable(const std::string& path, std::vector<xb::FieldDef> fields,
                const std::vector<std::vector<std::string>>& rows);

struct Table {
  std::vector<xb::FieldDef> fields;
  std::vector<std::string> records;  // raw, deletion flag first
  // The value of a field in record i (0-based), trailing blanks removed.
  std::string Get(size_t i, const std::string& field) const;
};
Table ReadTable(const std::string& path);

std::string Bytes(const std::string& path);
std::filesystem::file_time_type MTime(const std::string& path);
// Every file of the folder with its bytes and time, to tell that nothing was written.
struct Snapshot {
  std::vector<std::string> names;
  std::vector<std::string> contents;
  std::vector<std::filesystem::file_time_type> times;
  bool operator==(const Snapshot& o) const {
    return names == o.names && contents == o.contents && times == o.times;
  }
};
Snapshot TakeSnapshot(const std::string& dir);
std::vector<std::string> FileNames(const std::string& dir);

// Checks an index file against its table (empty: sound).
std::vector<std::string> IndexProblems(const std::string& table, const std::string& index);
// The names and expressions of an index file's tags, "NAME=expression".
std::vector<std::string> IndexTags(const std::string& index);

// A diary table as an older version of the program wrote it: without CONFIRMADO and
// NOTAS, with NUMERO three digits wide, and with a field OBSERVA (C 12) that today's
// layout lacks. Rows give FECHA, HORA, EVENTO, TRABAJO, CONTROLA, ESTADO, PROTOCOLO,
// ESPONJAS, ENVIADO, NUMERO, TIPOINSEM, OBSERVA.
std::vector<xb::FieldDef> OldDiaryLayout();
std::vector<std::vector<std::string>> OldDiaryRows();
// The field names of a table in file order.
std::vector<std::string> FieldNames(const Table& t);

// Answers every message dialog with its first button and keeps its text (lines
// joined by "\n"), for the object's life.
class DialogRecorder {
 public:
  DialogRecorder();
  ~DialogRecorder();
  const QStringList& texts() const { return texts_; }
  void clear() { texts_.clear(); }

 private:
  QStringList texts_;
};

// Keeps the text of every notice (AVISO) when it is shown, for the object's life.
class NoticeRecorder : public QObject {
 public:
  NoticeRecorder();
  ~NoticeRecorder() override;
  const QStringList& texts() const { return texts_; }
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QStringList texts_;
};

}  // namespace dtest
