// The jornel-dbf commands other than the index check. Reading commands open files
// shared and read-only, so they can run while the program is using the directory;
// the commands that build an index take the table exclusively (a build must not see
// records change under it).
//
// Dump lines are the record's fields as stored, separated by '|', preceded by the
// deletion mark ('*' deleted, ' ' active). Bytes that would break the line format
// (control bytes, '|' and '\') are written as \xHH; other bytes are the table's own
// (Windows-1252 for this system's tables, no conversion).
#include "engine/tools.h"

#include <cstdio>
#include <memory>

#include "engine/expression.h"

namespace xb {

namespace {

std::string Hex2(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", v & 0xFFu);
  return buf;
}

Status OpenTableForReading(const std::string& path, std::unique_ptr<DbfTable>* out) {
  return DbfTable::Open(path, OpenMode::kShared, /*read_only=*/true, out);
}

// Opens an index with the table's fields; when a key expression does not compile
// here (it names a function only the program registers), the tags are opened
// uncompiled, which is enough to list keys.
Status OpenIndexForListing(const std::string& path, const DbfTable& table,
                           std::unique_ptr<CdxFile>* out) {
  Status st = CdxFile::Open(path, OpenMode::kShared, true, &table.fields(), out);
  if (st.code() == Status::Code::kInvalidArgument) {
    st = CdxFile::Open(path, OpenMode::kShared, true, nullptr, out);
  }
  return st;
}

void AppendEscaped(std::string_view bytes, std::string* line) {
  for (char c : bytes) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == '|' || c == '\\') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", u);
      line->append(buf);
    } else {
      line->push_back(c);
    }
  }
}

std::string Padded(const std::string& s, size_t width) {
  return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

std::string RightAligned(const std::string& s, size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

}  // namespace

Status ToolInfo(const std::string& table_path, std::ostream& out) {
  std::unique_ptr<DbfTable> table;
  XB_RETURN_IF_ERROR(OpenTableForReading(table_path, &table));
  const DbfHeaderInfo& h = table->header();
  char date[32];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", h.year, h.month, h.day);
  out << "Table:         " << table->path() << "\n"
      << "Version:       " << Hex2(h.version) << "\n"
      << "Last update:   " << date << "\n"
      << "Records:       " << table->record_count() << "\n"
      << "Header length: " << h.header_length << "\n"
      << "Record length: " << h.record_length << "\n"
      << "Flags:         " << Hex2(h.flags)
      << ((h.flags & 0x01) != 0 ? " (structural index)" : "") << "\n"
      << "Code page:     " << Hex2(h.codepage) << "\n"
      << "Fields:        " << table->fields().size() << "\n"
      << "  #  Name        Type Width  Dec  Offset\n";
  int n = 0;
  for (const FieldDef& f : table->fields()) {
    ++n;
    out << RightAligned(std::to_string(n), 3) << "  " << Padded(f.name, 10) << "  "
        << f.type << "   " << RightAligned(std::to_string(f.width), 6) << "  "
        << RightAligned(std::to_string(f.decimals), 3) << "  "
        << RightAligned(std::to_string(f.offset), 6) << "\n";
  }
  return Status::Ok();
}

Status ToolDump(const std::string& table_path, std::ostream& out) {
  std::unique_ptr<DbfTable> table;
  XB_RETURN_IF_ERROR(OpenTableForReading(table_path, &table));
  std::string rec, line;
  const uint32_t count = table->record_count();
  for (uint32_t recno = 1; recno <= count; ++recno) {
    XB_RETURN_IF_ERROR(table->ReadRecord(recno, &rec));
    line.assign(1, !rec.empty() && rec[0] == '*' ? '*' : ' ');
    bool first = true;
    for (const FieldDef& f : table->fields()) {
      if (!first) line.push_back('|');
      first = false;
      std::string_view r(rec);
      if (f.offset < r.size()) AppendEscaped(r.substr(f.offset, f.width), &line);
    }
    line.push_back('\n');
    out << line;
  }
  return Status::Ok();
}

Status ToolTags(const std::string& index_path, std::ostream& out) {
  std::unique_ptr<CdxFile> index;
  XB_RETURN_IF_ERROR(CdxFile::Open(index_path, OpenMode::kShared, true, nullptr, &index));
  out << "Tag         Length  Expression\n";
  for (int i = 0; i < index->tag_count(); ++i) {
    const CdxTag* tag = index->tag(i);
    out << Padded(tag->name(), 10) << "  " << RightAligned(std::to_string(tag->key_length()), 6)
        << "  " << tag->expression();
    if (!tag->for_expression().empty()) out << "  FOR " << tag->for_expression();
    out << "\n";
  }
  return Status::Ok();
}

Status ToolKeys(const std::string& table_path, const std::string& index_path,
                const std::string& tag_name, std::ostream& out) {
  std::unique_ptr<DbfTable> table;
  XB_RETURN_IF_ERROR(OpenTableForReading(table_path, &table));
  std::unique_ptr<CdxFile> index;
  XB_RETURN_IF_ERROR(OpenIndexForListing(index_path, *table, &index));
  const CdxTag* tag = index->FindTag(tag_name);
  if (tag == nullptr) {
    return Status::NotFound("index " + index_path + " has no tag " + tag_name);
  }
  TagCursor cursor(tag);
  XB_RETURN_IF_ERROR(cursor.First());
  std::string line;
  while (cursor.valid() && !cursor.eof()) {
    line = std::to_string(cursor.recno());
    line.push_back('\t');
    line += tag->KeyToText(cursor.key());
    line.push_back('\n');
    out << line;
    XB_RETURN_IF_ERROR(cursor.Next());
  }
  return Status::Ok();
}

Status ToolCheck(const std::string& table_path, const std::vector<std::string>& indexes,
                 std::ostream& out, bool* clean) {
  *clean = true;
  std::unique_ptr<DbfTable> table;
  XB_RETURN_IF_ERROR(OpenTableForReading(table_path, &table));
  for (const std::string& index_path : indexes) {
    // A damaged index is a finding, not a reason to skip the others.
    std::vector<std::string> problems;
    std::unique_ptr<CdxFile> index;
    Status st = CdxFile::Open(index_path, OpenMode::kShared, true, &table->fields(), &index);
    if (st.ok()) st = CheckIndex(table.get(), index.get(), &problems);
    if (!st.ok()) problems.push_back(st.ToString());
    for (const std::string& p : problems) out << index_path << ": " << p << "\n";
    if (problems.empty()) {
      out << index_path << ": no problems (" << index->tag_count() << " tags, "
          << table->record_count() << " records)\n";
    } else {
      *clean = false;
    }
  }
  return Status::Ok();
}

Status ToolIndex(const std::string& table_path, const std::string& index_path,
                 const std::vector<TagSpec>& tags, std::ostream& out) {
  std::unique_ptr<DbfTable> table;
  XB_RETURN_IF_ERROR(DbfTable::Open(table_path, OpenMode::kExclusive, true, &table));
  XB_RETURN_IF_ERROR(CdxFile::Create(index_path, table.get(), tags));
  out << index_path << ": " << tags.size() << " tags built over " << table->record_count()
      << " records\n";
  return Status::Ok();
}

Status ToolReindex(const std::string& table_path, const std::string& index_path,
                   std::ostream& out) {
  std::unique_ptr<DbfTable> table;
  XB_RETURN_IF_ERROR(DbfTable::Open(table_path, OpenMode::kExclusive, true, &table));
  std::unique_ptr<CdxFile> index;
  XB_RETURN_IF_ERROR(
      CdxFile::Open(index_path, OpenMode::kExclusive, false, &table->fields(), &index));
  XB_RETURN_IF_ERROR(index->Reindex(table.get()));
  out << index_path << ": " << index->tag_count() << " tags rebuilt over "
      << table->record_count() << " records\n";
  return Status::Ok();
}

}  // namespace xb
