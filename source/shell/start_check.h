// The start check that `./run.sh --check` relies on: with JORNEL_START_CHECK set in the
// environment, once the main window is up the program reports on standard output how
// many entries its day view shows and closes itself, with exit code 0 only when that
// number is not zero. Without the variable nothing happens.
#pragma once

class TFrmMain;

// Arms the check for after the event loop has started; returns false when the
// variable is not set.
bool ARMASTARTCHECK(TFrmMain& oMain);
