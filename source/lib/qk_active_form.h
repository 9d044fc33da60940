// The window that owns the dialogs opened now.
#pragma once

class QWidget;

// The active window; without one, the application's main window (the first visible
// top-level QMainWindow); nullptr when there is neither.
QWidget* QKGETACTIVEFORM();
