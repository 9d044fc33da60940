// Deleting a diary entry. An entry's note lives in the notes store under the key the
// entry holds. A diary that keeps its history keeps the note too, named by the
// deletion's line, while the entry can be brought back (historial.h); without the
// history nothing reaches that note once the entry is gone, so it is freed here.
#pragma once

namespace xb {
class Dataset;
}

// Deletes the current entry of a diary dataset (moving on as Dataset::Delete does)
// and frees its note in "Notas.dat" unless the dataset writes the history. False when the entry could not be deleted (the
// data layer has reported why); the note then stays.
bool BORRAJORNEL(xb::Dataset* oDbfJornel);
