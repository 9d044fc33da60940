/*
 * Reads and writes profile entries by parsing the file's bytes into lines, noting the BOM, the
 * line-end style and whether the last line ended with a break, so that Render can write the same
 * shape back. FindSection and FindEntry find the first section and the first entry of a name,
 * ignoring case. ReadIniText returns the entry's value with its quotes removed. WriteIniText
 * checks the names and the value, then replaces the line, inserts a new one or adds a section.
 * IniFile loads the file from its resolved path on every call and saves it through QSaveFile.
 */
#include "qt/ini_file.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <optional>

#include "port/path.h"
#include "qt/port_path.h"
#include "qt/text_codec.h"

namespace xb::qt {

namespace {

// The file as lines, with what is needed to write it back unchanged.
struct IniText {
  QStringList lines;
  bool crlf = true;        // new files get Windows line ends
  bool final_eol = true;   // the last line ended with a line break
  bool utf8_bom = false;
};

constexpr char kBom[] = "\xEF\xBB\xBF";

IniText Parse(const QByteArray& bytes) {
  IniText text;
  text.utf8_bom = bytes.startsWith(kBom);
  QString all = text.utf8_bom ? QString::fromUtf8(bytes.mid(3))
                              : FromAnsi(std::string_view(bytes.constData(), bytes.size()));
  // Any "\r\n" makes every rendered line end in CRLF; a file with no '\n' at all, empty ones
  // included, also gets CRLF.
  text.crlf = all.contains(QLatin1String("\r\n")) || !all.contains(QLatin1Char('\n'));
  text.final_eol = all.isEmpty() || all.endsWith(QLatin1Char('\n'));
  text.lines = all.split(QLatin1Char('\n'));
  // "a\nb\n" splits into a, b and an empty last piece, which is dropped; empty input leaves no
  // lines at all.
  if (text.final_eol) text.lines.removeLast();  // the empty piece after the last break
  for (QString& line : text.lines) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
  }
  return text;
}

std::optional<QByteArray> Load(const QString& host_path) {
  QFile file(host_path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

QByteArray Render(const IniText& text) {
  const QString eol = text.crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
  QString all = text.lines.join(eol);
  // With no lines the output stays empty rather than being a lone line break.
  if (text.final_eol && !text.lines.isEmpty()) all += eol;
  if (text.utf8_bom) return QByteArray(kBom) + all.toUtf8();
  std::string ansi = ToAnsi(all);
  return QByteArray(ansi.data(), static_cast<qsizetype>(ansi.size()));
}

bool Save(const QString& host_path, const QByteArray& bytes) {
  QSaveFile file(host_path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // A short write returns before commit, so QSaveFile discards its temporary file and the old file
  // stays as it was.
  if (file.write(bytes) != bytes.size()) return false;
  return file.commit();
}

// "[ name ]" gives "name"; nullopt for any other line.
std::optional<QString> SectionName(const QString& line) {
  const QString t = line.trimmed();
  if (!t.startsWith(QLatin1Char('['))) return std::nullopt;
  qsizetype close = t.indexOf(QLatin1Char(']'));
  // With no ']' the rest of the line is the name: "[abc" gives "abc".
  if (close < 0) close = t.size();
  return t.mid(1, close - 1).trimmed();
}

bool SameName(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Half-open range of the lines inside the first section of that name.
struct Range {
  qsizetype begin = -1;
  qsizetype end = -1;
};

Range FindSection(const QStringList& lines, const QString& section) {
  Range r;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    std::optional<QString> name = SectionName(lines[i]);
    if (!name) continue;
    // Once the section has begun, the next heading ends it, so any later section of the same name
    // is never searched.
    if (r.begin >= 0) {
      r.end = i;
      return r;
    }
    if (SameName(*name, section)) r.begin = i + 1;
  }
  // The section runs to the end of the file.
  if (r.begin >= 0) r.end = lines.size();
  return r;
}

// Splits "name = value" at the first '='; false for lines without one.
bool SplitEntry(const QString& line, QString* name, QString* value) {
  // Splitting at the first '=' lets the value hold '=': "a=b=c" gives name "a" and value "b=c".
  const qsizetype eq = line.indexOf(QLatin1Char('='));
  if (eq < 0) return false;
  *name = line.left(eq).trimmed();
  *value = line.mid(eq + 1).trimmed();
  return true;
}

QString Unquote(const QString& value) {
  if (value.size() >= 2) {
    const QChar first = value.front();
    // Quotes come off only in a matching pair: "\"x\"" gives x, while "\"x'" is kept whole.
    if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
      return value.mid(1, value.size() - 2);
  }
  return value;
}

qsizetype FindEntry(const QStringList& lines, Range r, const QString& entry) {
  QString name, value;
  for (qsizetype i = r.begin; i < r.end; ++i) {
    // Lines without '=', such as blanks and headings, are passed over.
    if (SplitEntry(lines[i], &name, &value) && SameName(name, entry)) return i;
  }
  return -1;
}

bool HasLineBreak(const QString& s) {
  return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

}  // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {}

QString IniFile::ResolvedPath() const {
  return ::xb::qt::ResolvedPath(path_);
}

QString IniFile::Read(const QString& section, const QString& entry, const QString& fallback) const {
  const std::optional<QByteArray> bytes = Load(ResolvedPath());
  return bytes ? ReadIniText(*bytes, section, entry, fallback) : fallback;
}

bool IniFile::Write(const QString& section, const QString& entry, const QString& value) const {
  const QString host_path = ResolvedPath();
  // A file that is not there reads as an empty one: the entry starts it.
  const std::optional<QByteArray> bytes =
      WriteIniText(Load(host_path).value_or(QByteArray()), section, entry, value);
  return bytes && Save(host_path, *bytes);
}

QString ReadIniText(const QByteArray& bytes, const QString& section, const QString& entry,
                    const QString& fallback) {
  const IniText text = Parse(bytes);
  const Range r = FindSection(text.lines, section.trimmed());
  if (r.begin < 0) return fallback;
  const qsizetype i = FindEntry(text.lines, r, entry.trimmed());
  if (i < 0) return fallback;
  QString name, value;
  SplitEntry(text.lines[i], &name, &value);
  return Unquote(value);
}

std::optional<QByteArray> WriteIniText(const QByteArray& bytes, const QString& section,
                                       const QString& entry, const QString& value) {
  const QString sec = section.trimmed();
  const QString key = entry.trimmed();
  if (sec.isEmpty() || key.isEmpty() || HasLineBreak(sec) || HasLineBreak(key) ||
      HasLineBreak(value) || sec.contains(QLatin1Char(']')) || key.contains(QLatin1Char('=')) ||
      key.startsWith(QLatin1Char('['))) {  // "[x=1" would read as a section's heading
    return std::nullopt;
  }
  IniText text = Parse(bytes);
  const Range r = FindSection(text.lines, sec);
  if (r.begin < 0) {
    // A new section goes after every existing line, and the file ends with a line break.
    text.lines << QLatin1Char('[') + sec + QLatin1Char(']') << key + QLatin1Char('=') + value;
    text.final_eol = true;
    return Render(text);
  }
  const qsizetype at = FindEntry(text.lines, r, key);
  if (at >= 0) {
    QString name, old;
    SplitEntry(text.lines[at], &name, &old);
    // The stored name keeps its case, but any spaces around '=' are dropped.
    text.lines[at] = name + QLatin1Char('=') + value;
    return Render(text);
  }
  // After the last non-blank line of the section, so that a blank line separating it
  // from the next section stays where it is.
  qsizetype insert = r.end;
  while (insert > r.begin && text.lines[insert - 1].trimmed().isEmpty()) --insert;
  text.lines.insert(insert, key + QLatin1Char('=') + value);
  // When the new line lands last, it gets a trailing break: "[s]\na=1" without a final break
  // becomes "[s]\na=1\nb=2\n" in LF form.
  if (insert == text.lines.size() - 1) text.final_eol = true;
  return Render(text);
}

}  // namespace xb::qt
