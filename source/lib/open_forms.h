// The application's open forms, in the order they were first shown, as the start of
// the import and of table maintenance need them (close everything else) and as the
// catalogue commands need them (one window per catalogue).
//
// Every top-level window of kind window, dialog or tool window joins the list by
// itself the first time it is shown; a form needs no code for it. It counts as open
// while it is visible, or while an editor has taken its place (SETFORMEDIT), and
// leaves the list when it is closed or destroyed. Popups, menus and tooltips never
// join. MUESTRAFORM finds a form by class name through QObject::inherits, so every
// form class must carry Q_OBJECT.
#pragma once

#include <QList>

class QWidget;

// The open forms, first opened first.
QList<QWidget*> OPENFORMS();
// The main window: the first open form that is a QMainWindow; nullptr when none.
QWidget* MAINFORM();

// When an open form of that class (or of a class derived from it) exists, brings it
// to the front with the focus and returns true; otherwise returns false.
bool MUESTRAFORM(const char* cClassName);

// Closes every open form except the main window, oKeep and the forms that own oKeep
// (closing an owner would take oKeep with it), processing pending events after each so
// that it is really gone. Returns false when a form refused to close; it stays open
// and the others are closed all the same.
bool CERRARALLFORM(QWidget* oKeep);

// A form hidden because oEditor took its place stays open; oEditor nullptr ends that.
void HOLDFORM(QWidget* oForm, QWidget* oEditor);
