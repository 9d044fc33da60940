// The printer of the process, and the one routine that sends recorded pages to a
// printer or to a PDF file.
//
// Reports set the orientation on it before they create the column printer and set it
// back to portrait afterwards (PRNORIENTACION); the preview prints on it. Where the
// system has no printer at all, Qt leaves it as a PDF writer without a file, and
// printing on it says so in Spanish instead of failing silently.
#pragma once

#include <QPageLayout>
#include <QString>
#include <memory>

class QPrinter;
struct TPrnDocumento;

QPrinter& PRNPRINTER();

// A printer device of its own, starting from the process printer's choice of printer
// (or file), paper and orientation: whatever the user changes on it (in the printer
// dialog, say) stays there, and is gone with it.
std::unique_ptr<QPrinter> PRNPROPIA();

// 1 portrait, 2 landscape; any other value only reads. Returns the orientation held
// before the call.
int PRNORIENTACION(int nOrientacion = 0);

// The sheet of the printer: its paper and orientation, with the border the printer
// cannot print on as the margins (none for a PDF writer).
QPageLayout PRNLAYOUT();

// Sends pages nDesde..nHasta (from 1) of the document to the printer, each page scaled
// to the sheet (to its full width or height, keeping its proportions) and centred. On
// failure returns false with the Spanish reason in cError; nothing is half-announced
// as printed.
bool PRNIMPRIME(const TPrnDocumento& oDoc, QPrinter& oPrinter, int nDesde, int nHasta,
                QString* cError);

// Every page of the document into a PDF file, on sheets of the document's own paper:
// vector pages with their text selectable, the same pages a printer gets.
bool PRNPDF(const TPrnDocumento& oDoc, const QString& cFichero, QString* cError);
