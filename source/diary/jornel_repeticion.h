// The entries of a repetition, written and kept together: the table "Repite.dat"
// holds a line per entry of each repetition (the first line, whose record number names
// the group, for the entry it was made from) with the values the entry was written
// with. An entry that still has them and is still pending is one the repetition may
// move or delete later; done or changed ones are left alone. The diary's own layout
// knows nothing of it.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "diary/jornel_repite.h"

class TFrmJornel;

// Why each day would need a second look (the day view's rules) for a copy of the
// entry nRecno on it; one text a day.
std::vector<QString> REPITECONFLICTOS(TFrmJornel* oJornel, uint32_t nRecno, const std::vector<TRepiteFecha>& aFechas);

// Appends a copy of the entry nRecno on each day (its date, time, number, farm or
// event, job and technician; pending; its note copied as a note of its own), each a
// locked append, and remembers them as one repetition. Returns how many were written;
// stops at the first failure (reported).
int REPITEGRABA(TFrmJornel* oJornel, uint32_t nRecno, const std::vector<TRepiteFecha>& aFechas);

// The repetition the entry belongs to (the latest when it belongs to several).
struct TRepiteGrupo {
  uint32_t nGrupo = 0;               // 0: none
  std::vector<uint32_t> aPendientes;  // its entries still pending and unchanged
  int nOtras = 0;                     // done, changed or gone
};
TRepiteGrupo REPITEGRUPO(TFrmJornel* oJornel, uint32_t nRecno);
// Moves the pending, unchanged entries of the group nDias days (the entry editor's
// checks and locked writes) / deletes them with their notes. Returns how many.
int REPITEMUEVE(TFrmJornel* oJornel, const TRepiteGrupo& oGrupo, int nDias);
int REPITEBORRA(TFrmJornel* oJornel, const TRepiteGrupo& oGrupo);

// The commands of the day view's pop-up menu on the entry nRecno.
void MNUREPETIR(TFrmJornel* oJornel, uint32_t nRecno);
void MNUREPETICIONMUEVE(TFrmJornel* oJornel, uint32_t nRecno);
void MNUREPETICIONBORRA(TFrmJornel* oJornel, uint32_t nRecno);
