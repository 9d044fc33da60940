// The printout of the planning board: one week on one landscape page (a long team goes
// on to further pages, the days' heading on each), a row per technician with the
// entries of each day in time order; non-working holidays shaded and named.
#pragma once

#include <QString>

#include "reports/inf_comun.h"

class TPlanSemana;

TInfSalida INFPLANIFICACION(const TPlanSemana& oSemana, const QString& cTitulo);
