// A profile file (".\jornel.ini") read and written the way the Windows profile
// functions do it:
//
//   [Section]          section names and entry names compare without regard to case;
//   Entry = value      the first section and the first entry of a name win;
//                      names and values are trimmed; a value wholly enclosed in
//                      matching quotes loses them.
//
// Nothing is cached: every call finds the file again (without regard to case) and
// reads it anew, so an edit made by hand is seen by the next call. The file is
// Windows-1252 text; a file that starts with a UTF-8 byte-order mark is read and
// written back as UTF-8.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace xb::qt {

class IniFile {
 public:
  // path as the system writes it: ".\jornel.ini", "C:\Velmo\x.ini", "jornel.ini".
  explicit IniFile(QString path);

  // The entry's value, or `fallback` when the file, the section or the entry is
  // missing.
  QString Read(const QString& section, const QString& entry, const QString& fallback = {}) const;

  // Sets the entry to the value, creating the file, the section (at the end of the
  // file) or the entry (after the section's last entry) as needed; every other line
  // is kept as it was, line endings included. Refuses (returns false) names or values
  // that would break the file: line breaks anywhere, "]" in a section name, "=" in an
  // entry name or "[" at its start, or an empty name. Also false when the file cannot
  // be written.
  bool Write(const QString& section, const QString& entry, const QString& value) const;

  // The host path the file resolves to now.
  QString ResolvedPath() const;

 private:
  QString path_;
};

// Read and Write on a file's bytes held in memory: what Read gives for that content,
// and the content Write leaves (nullopt where Write refuses the names or the value).
QString ReadIniText(const QByteArray& bytes, const QString& section, const QString& entry,
                    const QString& fallback = {});
std::optional<QByteArray> WriteIniText(const QByteArray& bytes, const QString& section,
                                       const QString& entry, const QString& value);

}  // namespace xb::qt
