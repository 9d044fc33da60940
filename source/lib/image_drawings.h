// The pictures the program draws itself, for the images that no icon theme has. Each
// draws on a 32 × 32 canvas (the painter is already scaled to the size wanted) in the
// colours of the Tango palette, so that they sit well beside the theme's icons.
#pragma once

class QPainter;

using TDibujo = void (*)(QPainter& p);

void DibujaHecho(QPainter& p);       // green tick: entry done
void DibujaNota(QPainter& p);        // yellow note: the entry has notes
void DibujaOveja(QPainter& p);       // sheep: type of insemination (milk or meat)
void DibujaEsponjas(QPainter& p);    // yellow sponge: sponges sent
void DibujaProtocolo(QPainter& p);   // sealed document: protocol sent
void DibujaConfirmado(QPainter& p);  // person with a tick: confirmed by the inseminator
void DibujaFiltro(QPainter& p);      // funnel: hide the entries already done
void DibujaVerHoy(QPainter& p);      // calendar, one day marked
void DibujaVerSemana(QPainter& p);   // calendar, this week's row marked
void DibujaVerProxima(QPainter& p);  // calendar, next week's row marked, with an arrow
void DibujaVerTodo(QPainter& p);     // calendar, every day marked
void DibujaPendiente(QPainter& p);   // check list with a clock: pending work
void DibujaJornel(QPainter& p);      // the program's icon: a diary page with a "J"
void DibujaDesconocida(QPainter& p); // grey square with a red "?": a name not in the table
