// Opening a form's tables, and telling the user why one could not be opened.
//
// A damaged file must not look like an empty one: the user hears which file is at
// fault. A damaged table is named and left exactly as it is (nothing opens it for
// writing; only someone who looks at it knows what can be saved). A damaged or missing
// index file of a catalogue table is named too, and can be built again there and then
// from the catalogue, as "/I" builds it at start-up, with the same progress window.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class TDbt;

namespace xb {
class Dataset;
}

// Opens the dataset. When it cannot:
//   - the table is damaged: says so, naming it; the dataset stays closed;
//   - an index file of a catalogue table is damaged or missing: names it and asks
//     whether to build it again ("&Si"/"&No"); once built, opens the dataset again;
//   - the table is held exclusively by another user: the table layer's report;
//   - anything else: "Error abriendo " and cNombre (the table's file name when empty).
// True when the dataset is open.
bool ABREDATOS(xb::Dataset* oDbf, const QString& cNombre = {});

// Why the dataset's last opening failed, for those who cannot ask (reports, tools):
// the damaged table or index file named, or "Error abriendo " and the table's file name.
QStringList FALLOAPERTURA(const xb::Dataset& oDbf);

// The message for a table that is damaged: its label and its file.
QStringList TEXTOTABLADANADA(const QString& cLabel, const QString& cFichero);

// Opens the notes store ("Notas.dat", "Notas.ind") for the notes editor, as TDbt::Abre
// does. When it cannot, the user hears why, as ABREDATOS tells it: a damaged table is
// named and left as it is; a damaged index is named and can be built again at once
// ("&Si", with the window of "Regenerar indices"), after which the store opens.
// Null when the store is not open.
std::unique_ptr<TDbt> ABRENOTAS();

// Why the notes store does not open, for those who cannot ask (reports, tools): the
// damaged file named, or "No se puede abrir el fichero de notas"; empty when it opens.
QStringList FALLONOTAS();
