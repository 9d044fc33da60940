// Deleting a diary entry. An entry's note lives in the notes store under the key the
// entry holds; once the entry is gone nothing reaches that note, so every deletion of
// a diary entry goes through here and frees the note with it.
#pragma once

namespace xb {
class Dataset;
}

// Deletes the current entry of a diary dataset (moving on as Dataset::Delete does)
// and frees its note in "Notas.dat". False when the entry could not be deleted (the
// data layer has reported why); the note then stays.
bool BORRAJORNEL(xb::Dataset* oDbfJornel);
