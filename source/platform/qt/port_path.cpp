/*
 * Converts file names between QString and the port layer's narrow bytes with QFile's name
 * encoding, and resolves them through the port layer.
 */
#include "qt/port_path.h"

#include <QFile>

#include "port/path.h"

namespace xb::qt {

std::string PortPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString FromPortPath(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

QString ResolvedPath(const QString& path) { return FromPortPath(xb::port::ResolveCase(PortPath(path))); }

}  // namespace xb::qt
