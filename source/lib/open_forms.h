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
#include <Qt>
#include <string>

class QWidget;

namespace xb {
class DataSource;
}

// The window flags of a non-modal window that belongs to the window it is made with
// (the catalogue windows of the main window): it stays above its owner, goes to the
// taskbar and the minimised state with it, and a click on the owner does not bury it.
// Only a dialog-type window carries its owner to the X11 window manager
// (WM_TRANSIENT_FOR), hence the type; nBotones gives the title-bar buttons
// (Qt::CustomizeWindowHint | Qt::WindowTitleHint: a title and no buttons).
Qt::WindowFlags VENTANAPROPIA(Qt::WindowFlags nBotones = Qt::WindowMinimizeButtonHint |
                                                         Qt::WindowCloseButtonHint);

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

// A form that keeps tables open names the data source that holds them, so that work
// which needs a table to itself and is refused can tell the user which window to
// close. The form's own life ends the link.
void FORMDATOS(QWidget* oForm, const xb::DataSource* oSource);
// The open form that has the table file open (the same file on disk, whatever the name
// it was opened under) in a data source it named; nullptr when none.
QWidget* FORMCONTABLA(const std::string& cFichero);
