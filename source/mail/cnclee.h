// Reading the mail settings file for the program: the failures are told to the user.
#pragma once

#include <QString>
#include <QStringList>

// The entries of the settings file; an empty list after "Error de lectura de " or
// "Error de formato de " followed by the file's name.
QStringList CNCLEE(const QString& cFichero);
