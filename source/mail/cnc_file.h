// The mail settings file "jornel.cni": entries of text in a scrambled form of the
// system's own, written by the maintainers' tool (jornel-cni) and only read by the
// program.
//
// Layout (numbers are decimal text, right-aligned with blanks; every text is
// scrambled, two bytes for each clear character):
//
//   bytes   content
//   5       signature: "CNC" and two bytes that are not examined
//   8       filler length F, 4 scrambled characters
//   F       filler, ignored
//   8       number of entries N, 4 scrambled characters
//   N times:
//     10    entry length L, 5 scrambled characters
//     2 L   the entry, L scrambled characters
//
// Scrambling: a clear character c is stored as a random byte r in 0..K followed by
// (c + K - r) mod 256; a pair (a, b) reads back as (a + b - K) mod 256. Entry 8 (the
// password) is scrambled once more, character by character (DECODIFICA).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// The offset every reader and writer of the files shares.
inline constexpr int kCncK = 173;

// What reading a settings file gave.
struct TCncLectura {
  enum class Fallo { kNinguno, kLectura, kFormato };
  Fallo nFallo = Fallo::kNinguno;
  QStringList aEntradas;  // Windows-1252 texts as QString
};

// Reads the settings without showing anything. A file that cannot be opened is a
// read failure; a wrong signature, a number that is not one, or a file that ends
// before its entries do is a format failure.
TCncLectura CNCPARSE(const QByteArray& cBytes);
TCncLectura CNCLEEFICHERO(const QString& cFichero);

// Random bytes for the writer: a function that returns one from 0 to nMax.
using TCncAzar = std::function<int(int nMax)>;
TCncAzar CNCAZAR();  // from the system's random source

// The bytes of a settings file holding the entries (entries already in their stored
// form: the password passed through CODIFICA), with a filler of random length.
QByteArray CNCESCRIBE(const QStringList& aEntradas, const TCncAzar& bAzar = CNCAZAR(),
                      int nMaxRelleno = 64);

// The password's second scrambling and its inverse; both keep the length.
QString DECODIFICA(const QString& cTexto);
QString CODIFICA(const QString& cTexto);

// The entries the mail needs, numbered from 1.
inline constexpr int kCncServidor = 6;
inline constexpr int kCncUsuario = 7;
inline constexpr int kCncClave = 8;
inline constexpr int kCncDireccion = 9;
