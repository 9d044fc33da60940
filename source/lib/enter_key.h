// The Enter key of every form: it moves the focus to the next control, as Tab does,
// unless the window has an enabled, visible default button, which Enter then presses.
// A push button that has the focus is pressed by Enter, as it is in dialogs.
//
// Controls that use Enter themselves keep it: multi-line text boxes, grids and lists,
// the popups of drop-down lists, and any widget whose dynamic property "wantsEnter" is
// true (e.g. a code field whose Enter accepts the dialog):
//   oEdit->setProperty("wantsEnter", true);
#pragma once

// Installs the rule for the whole application (once; later calls do nothing).
void INSTALLENTERKEYRULE();
// Takes the rule away again (tests that need plain key handling).
void REMOVEENTERKEYRULE();
