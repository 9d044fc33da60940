// How long a deleted diary entry stays recoverable: "DiasRecuperables" in section
// [General] of jornel.ini in the data folder, which every seat reads, so that all the
// seats free the same notes at the same age.
#pragma once

inline constexpr int kHistDiasDefecto = 90;

// The days (at least 1); kHistDiasDefecto when the entry is missing or not a number.
int HISTDIAS();
// Stores the days (below 1 is taken as 1).
void HISTPONDIAS(int nDias);

// Frees the notes of deletions past the period (HISTPURGA) at most once a day in this
// process: at start-up and after a deletion, outside every lock of the deletion.
void HISTPURGADIARIA();
