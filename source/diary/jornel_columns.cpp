// The columns of the day view's grid, what each cell shows and its colours.
//
//   #  header     width  align   field       shows
//   1  Fecha        65   left    TxtFecha    dd/mm/yy; red on a non-working day
//   2  Hora         45   centre  HORA        HH:MM; an orange corner when in conflict
//   3  N            30   left    NOTAS       image 1 when the entry has a note
//   4  E            30   left    ESTADO      image 2 done, 3 moved, 4 cancelled
//   5  T            30   centre  TIPOINSEM   "L" milk / "C" meat (red), bold      [ins.]
//   6  Evento       72   left    EVENTO      code and farm or event name
//   7  Trabajo      79   left    TRABAJO     code and job name
//   8  Número       65   right   NUMERO      1.234, nothing for zero
//   9  P.           30   left    PROTOCOLO   image 7 when set                     [ins.]
//  10  E.           30   left    ESPONJAS    image 5 when set                     [ins.]
//  11  D.           30   left    ENVIADO     image 6 when set                     [ins.]
//  12  C.           30   centre  CONFIRMADO  image 8 when set                     [ins.]
//  13  Técnico      90   left    CONTROLA    code and technician name
//
// [ins.] columns show only in insemination mode. The text of a pending entry is blue,
// light blue on the current row and the other rows selected with it.
#include <QLabel>
#include <QList>
#include <QPixmap>

#include "diary/frm_jornel.h"
#include "diary/jornel_colors.h"
#include "diary/jornel_text.h"
#include "lib/images.h"
#include "qt/browse.h"
#include "qt/text_codec.h"

namespace {

struct TColumnaDef {
  const char* cTitulo;
  int nAncho;
  Qt::Alignment nAlinea;
  const char* cCampo;
  bool lInsemina;
};

const TColumnaDef kColumnas[TFrmJornel::kColumnas] = {
    {"Fecha", 65, Qt::AlignLeft, "TxtFecha", false},
    {"Hora", 45, Qt::AlignHCenter, "HORA", false},
    {"N", 30, Qt::AlignLeft, "", false},
    {"E", 30, Qt::AlignLeft, "", false},
    {"T", 30, Qt::AlignHCenter, "", true},
    {"Evento", 72, Qt::AlignLeft, "EVENTO", false},
    {"Trabajo", 79, Qt::AlignLeft, "TRABAJO", false},
    {"Número", 65, Qt::AlignRight, "NUMERO", false},
    {"P.", 30, Qt::AlignLeft, "", true},
    {"E.", 30, Qt::AlignLeft, "", true},
    {"D.", 30, Qt::AlignLeft, "", true},
    {"C.", 30, Qt::AlignHCenter, "", true},
    {"Técnico", 90, Qt::AlignLeft, "CONTROLA", false},
};

const char* const kImagenes[] = {"Nota16", "Ok16", "Traspasado16", "Cancelado16",
                                 "B1",     "B2",   "B3",           "Confirma16"};

// The raw stored value of a character field.
std::string Campo(xb::Dataset& oDbf, const char* cCampo) { return oDbf.FieldGet(cCampo).str; }

bool EnBlanco(const std::string& c) { return c.find_first_not_of(' ') == std::string::npos; }

bool Pendiente(xb::Dataset& oDbf) { return EnBlanco(Campo(oDbf, "ESTADO")); }

bool TieneEvento(xb::Dataset& oDbf) { return !EnBlanco(Campo(oDbf, "EVENTO")); }

// A mark counts as set when it is not blank.
TBrowseColumn::DataHook Marca(const char* cCampo, int nImagen) {
  return [cCampo, nImagen](xb::Dataset& oDbf) {
    return TBrowseData{QString(), EnBlanco(Campo(oDbf, cCampo)) ? 0 : nImagen};
  };
}

}  // namespace

QColor COLORPENDIENTE(bool lActual) {
  return lActual ? QColor(160, 222, 255) : QColor(0, 0, 255);
}
QColor COLORFESTIVO() { return QColor(255, 0, 0); }
QColor FONDOFESTIVOACTUAL() { return QColor(255, 64, 0); }
QColor COLORCARNE() { return QColor(255, 0, 0); }

void TFrmJornel::CreaColumnas() {
  QList<QPixmap> aImagenes;
  for (const char* cNombre : kImagenes) aImagenes << JPIXMAP(QString::fromUtf8(cNombre), 16);
  oBrowse->SetImages(aImagenes);

  for (int i = 0; i < kColumnas; ++i) {
    const TColumnaDef& d = ::kColumnas[i];
    TBrowseColumn* oCol = oBrowse->AddColumn(QString::fromUtf8(d.cTitulo), d.nAncho, d.nAlinea);
    if (d.cCampo[0] != '\0') oCol->SetField(d.cCampo);
    oCol->SetVisible(!d.lInsemina);
    aColumnas[i] = oCol;
  }

  auto bDef = [this](xb::Dataset& oDbf, TBrowseCell& oCell) { BrowseDrawCellDef(oDbf, oCell); };
  aColumnas[kColFecha]->SetDrawHook(
      [this](xb::Dataset& oDbf, TBrowseCell& oCell) { BrowseColumn1DrawCell(oDbf, oCell); });
  aColumnas[kColHora]->SetDrawHook(
      [this](xb::Dataset& oDbf, TBrowseCell& oCell) { BrowseColumn2DrawCell(oDbf, oCell); });
  for (TColumna n : {kColEvento, kColTrabajo, kColNumero, kColTecnico}) {
    aColumnas[n]->SetDrawHook(bDef);
  }

  // BrowseColumn8GetData: the note mark.
  aColumnas[kColNotas]->SetDataHook([](xb::Dataset& oDbf) {
    return TBrowseData{QString(), EnBlanco(Campo(oDbf, "NOTAS")) ? 0 : kImgNota};
  });
  // BrowseColumn8aGetData: the state as an image.
  aColumnas[kColEstado]->SetDataHook([](xb::Dataset& oDbf) {
    const std::string c = Campo(oDbf, "ESTADO");
    const int n = c == "R" ? kImgOk : c == "T" ? kImgTraspasado : c == "C" ? kImgCancelado : 0;
    return TBrowseData{QString(), n};
  });
  aColumnas[kColEstado]->SetDrawHook(bDef);

  // BrowseColumn12GetData: milk or meat, for entries that name a farm or event.
  aColumnas[kColTipo]->SetBold(true);
  aColumnas[kColTipo]->SetDataHook([](xb::Dataset& oDbf) {
    if (!TieneEvento(oDbf)) return TBrowseData{};
    const std::string c = Campo(oDbf, "TIPOINSEM");
    return TBrowseData{EnBlanco(c) ? QStringLiteral("L") : xb::qt::FromAnsi(c).trimmed(), 0};
  });
  aColumnas[kColTipo]->SetDrawHook(
      [this](xb::Dataset& oDbf, TBrowseCell& oCell) { BrowseColumn12DrawCell(oDbf, oCell); });

  aColumnas[kColProtocolo]->SetDataHook(Marca("PROTOCOLO", kImgB3));
  aColumnas[kColEsponjas]->SetDataHook(Marca("ESPONJAS", kImgB1));
  aColumnas[kColEnviado]->SetDataHook(Marca("ENVIADO", kImgB2));
  aColumnas[kColConfirmado]->SetDataHook(Marca("CONFIRMADO", kImgConfirma));
}

void TFrmJornel::BrowseDrawCellDef(xb::Dataset& oDbf, TBrowseCell& oCell) {
  if (Pendiente(oDbf)) oCell.text_color = COLORPENDIENTE(oCell.highlighted());
}

void TFrmJornel::BrowseColumn1DrawCell(xb::Dataset& oDbf, TBrowseCell& oCell) {
  const int32_t nJdn = oDbf.FieldGet("FECHA").jdn;
  const QDate dFecha = JDNTODATE(nJdn);
  const bool lFinDeSemana = dFecha.isValid() && dFecha.dayOfWeek() >= 6;
  if (lFinDeSemana || EsFestivo(nJdn)) {
    if (oCell.highlighted()) {
      oCell.back_color = FONDOFESTIVOACTUAL();
    } else {
      oCell.text_color = COLORFESTIVO();
    }
  } else {
    BrowseDrawCellDef(oDbf, oCell);
  }
  // The header names the holiday of the entry under the cursor.
  if (oCell.current && oFiesta != nullptr) oFiesta->setText(NombreFiesta(nJdn));
}

void TFrmJornel::BrowseColumn12DrawCell(xb::Dataset& oDbf, TBrowseCell& oCell) {
  BrowseDrawCellDef(oDbf, oCell);
  if (TieneEvento(oDbf) && Campo(oDbf, "TIPOINSEM") == "C") oCell.text_color = COLORCARNE();
}
