// Fitting the day view to its width: Evento, Trabajo and Técnico share what the
// fixed columns leave, and the holiday label runs to 20 pixels from the right edge.
//
//   insemination mode:  w = (W - 255 - 155) / 5, at least 25
//                       Evento 2w, Trabajo w, Técnico 2w
//   otherwise:          w = W - 255 - 10;  Evento, Trabajo, Técnico w / 3 each
//
// with W the grid's width; the other columns keep their widths.
#include <QLabel>
#include <algorithm>

#include "diary/frm_jornel.h"
#include "qt/browse.h"

void TFrmJornel::AjustaColumnas() {
  if (oBrowse != nullptr) AjustaColumnas(oBrowse->width());
}

void TFrmJornel::AjustaColumnas(int nAncho) {
  if (oBrowse == nullptr) return;
  int nEvento = 0, nTrabajo = 0, nTecnico = 0;
  if (lInsemina) {
    const int w = std::max(25, (nAncho - 255 - 155) / 5);
    nEvento = 2 * w;
    nTrabajo = w;
    nTecnico = 2 * w;
  } else {
    const int w = std::max(0, nAncho - 255 - 10);
    nEvento = nTrabajo = nTecnico = w / 3;
  }
  aColumnas[kColEvento]->SetWidth(nEvento);
  aColumnas[kColTrabajo]->SetWidth(nTrabajo);
  aColumnas[kColTecnico]->SetWidth(nTecnico);

  const int nMargen = 2 * oHoy->x();
  const int nIzquierda = nMargen + oHoy->width();
  oFiesta->setGeometry(nIzquierda, oFiesta->y(),
                       std::max(0, oPanel1->width() - nIzquierda - nMargen), oFiesta->height());
}
