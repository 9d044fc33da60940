// Opening a catalogue table by hand, for exclusive use, with its index file built
// when it is missing (the import opens the tables it has just replaced this way).
//
// Ownership: the datasets opened here live in a list of the process, which owns each
// of them with its data source. The pointer ABREAREA returns stays valid until
// CIERRAAREA (its alias) or CIERRAAREAS closes and frees it; callers never delete it.
// A caller may Close() it early; the entry then waits for CIERRAAREA to be freed.
// While open it sits in a work area under its alias, so ISALIAS and
// WorkAreas::Find see it like any other.
#pragma once

#include <string>

namespace xb {
class Dataset;
}

// 1. A work area already open under the alias (upper-cased) is selected and returned.
// 2. A logical name the catalogue does not hold: "Area <name> no existente".
// 3. Otherwise the table is opened for exclusive use (read-only when asked) in a new
//    work area under the alias; failing that: "Error abriendo <label>".
// 4. An existing index file is attached; a missing one is built from the catalogue's
//    tags, a notice "Creando índice fichero <label> por <description>" showing while
//    each tag's turn lasts. The first tag becomes the controlling order.
// The logical name defaults to the alias. Returns null after telling the user why.
xb::Dataset* ABREAREA(const std::string& cAlias, const std::string& cName = "",
                      bool lReadOnly = false);

// Closes and frees the dataset opened by ABREAREA under that alias; false when this
// list holds none.
bool CIERRAAREA(const std::string& cAlias);
// Closes and frees every dataset opened by ABREAREA.
void CIERRAAREAS();
