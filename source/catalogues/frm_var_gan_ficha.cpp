/*
 * Builds the shared farm view. Two read-only datasets, farms and technicians, sit on the one data
 * source. Then come the tool bar and menus, and group boxes of labels on a 22-pixel row grid.
 * Order matters: oDbfNav points at the farm dataset before any label reads it, and both tables are
 * opened before the first Muestra fills the labels. The technician table serves only to name the
 * farm's controller.
 */
#include "catalogues/frm_var_gan_ficha.h"

#include <QGroupBox>
#include <QLabel>

#include "data/code_text.h"
#include "data/file_dat.h"
#include "lib/form_aspect.h"
#include "qt/text_codec.h"

namespace {

constexpr int kAncho = 472;
constexpr int kAlto = 526;
constexpr int kFila = 22;
constexpr int kX = 10;          // captions
constexpr int kXDato = 92;      // values
constexpr int kAnchoDato = 350;

// The y of row n in a group box is 20 + 22 n, so row 0 is at 20 and row 3 at 86.
int Fila(int n) { return 20 + n * kFila; }

}  // namespace

// The texts follow TTextos: five hints, the menu caption and its hint, the notice, and the code
// field SIGLA.
TFrmVarGanFicha::TFrmVarGanFicha(QWidget* oParent, const TDef& oDef)
    : TFrmVarFicha(oParent, oDef.cTitulo,
                   {QString::fromUtf8("Otra ganadería"), QString::fromUtf8("Ganadería inicial"),
                    QString::fromUtf8("Ganadería anterior"), QString::fromUtf8("Ganadería siguiente"),
                    QString::fromUtf8("Ganadería final"), QStringLiteral("&Otra"),
                    QString::fromUtf8("Seleccionar una nueva ganadería"),
                    QString::fromUtf8("Código de ganadería inexistente"), "SIGLA"}) {
  oDbfGan = std::make_unique<xb::Dataset>(&oCdxDataSource1);
  const TFileDat oDat = FILEDAT(oDef.cAlias);
  const TFileDat oVet = FILEDAT("VET");
  oDbfGan->table = oDat.cFileDat;
  oDbfGan->process = "GENERAL";
  oDbfGan->read_only = true;
  oDbfVet = std::make_unique<xb::Dataset>(&oCdxDataSource1);
  oDbfVet->table = oVet.cFileDat;
  oDbfVet->process = "GENERAL";
  oDbfVet->read_only = true;
  // Navigation and every Campo label read oDbfNav, so it must be set before the bars and labels
  // are made.
  oDbfNav = oDbfGan.get();

  std::vector<TBoton> aBotones{{"BUSCAR", QString::fromUtf8("Otra ganadería"), [this] { MnuOtra(); }},
                               {nullptr, {}, {}}};
  for (const TBoton& b : BotonesNavegacion()) aBotones.push_back(b);
  aBotones.push_back({nullptr, {}, {}});
  aBotones.push_back({"SALIR", QStringLiteral("Salir"), [this] { close(); }});
  CreaBarras(aBotones, {MenuOtra(), MenuSalir()});
  CreateForm(oDef.lBaja);
  SetClientSize(kAncho, kAlto);

  // AbreTabla has already told the user of a failure; the view is built either way.
  AbreTabla(oDbfGan.get(), oDat.cFileInd);
  AbreTabla(oDbfVet.get(), oVet.cFileInd);
  // The first fill, on the first record in code order.
  Muestra();
  ASPECTOFORM(this);
  for (QWidget* w : {static_cast<QWidget*>(oGrupo1), static_cast<QWidget*>(oUbicacion),
                     static_cast<QWidget*>(oPostal), static_cast<QWidget*>(oExplotacion)}) {
    ASPECTODATOS(w);
  }
}

QString TFrmVarGanFicha::ControladoTxt() {
  const QString cCodigo = CAMPOTXT(oDbfNav, "CONTROLADO");
  const QString cNombre = TECNICOTXT(cCodigo.trimmed(), oDbfVet.get());
  // When no technician name is found, the stored code is shown alone, untrimmed.
  return cNombre.isEmpty() ? cCodigo : cCodigo + QStringLiteral("  ") + cNombre;
}

void TFrmVarGanFicha::CreateForm(bool lBaja) {
  auto grupo = [this](const QString& cTitulo, int y, int nFilas) {
    auto* g = new QGroupBox(cTitulo, oClient);
    // Width kAncho - 16 = 456; height 24 plus 22 per row, so 4 rows give 112.
    g->setGeometry(8, y, kAncho - 16, 24 + nFilas * kFila);
    return g;
  };
  auto fila = [this](QGroupBox* g, int n, const char* cEtiqueta, const char* cCampo) {
    Etiqueta(g, QString::fromUtf8(cEtiqueta), kX, Fila(n), kXDato - kX);
    Campo(g, kXDato, Fila(n), kAnchoDato, cCampo);
  };

  oGrupo1 = grupo({}, 6, 2);
  Etiqueta(oGrupo1, QStringLiteral("Sigla:"), kX, Fila(0), kXDato - kX);
  Campo(oGrupo1, kXDato, Fila(0), 24, "SIGLA");
  // ALTA is at x 124; BAJA, only for the retired farms, is at x 196.
  Campo(oGrupo1, kXDato + 32, Fila(0), 64, "ALTA");
  if (lBaja) Campo(oGrupo1, kXDato + 104, Fila(0), 64, "BAJA");
  Etiqueta(oGrupo1, QStringLiteral("N.I.F.:"), 290, Fila(0), 50);
  Campo(oGrupo1, 340, Fila(0), 100, "CIF");
  fila(oGrupo1, 1, "Ganadero:", "GANADERO");

  oUbicacion = grupo(QString::fromUtf8("Ubicación"), 74, 4);
  fila(oUbicacion, 0, "Dirección:", "DIRECCION");
  fila(oUbicacion, 1, "Población:", "POBLACION");
  Etiqueta(oUbicacion, QStringLiteral("Provincia:"), kX, Fila(2), kXDato - kX);
  // A Dato rather than a Campo because the text is built: CPROVINCIA in parentheses.
  Dato(oUbicacion, kXDato, Fila(2), 34, [this] {
    return QStringLiteral("(") + CAMPOTXT(oDbfNav, "CPROVINCIA") + QStringLiteral(")");
  });
  Campo(oUbicacion, kXDato + 38, Fila(2), 50, "CPOSTAL");
  Campo(oUbicacion, kXDato + 92, Fila(2), kAnchoDato - 92, "PROVINCIA");
  fila(oUbicacion, 3, "Teléfono:", "TELEFONO");

  oPostal = grupo(QStringLiteral("Postal"), 192, 5);
  fila(oPostal, 0, "Nombre:", "NOMPOSTAL");
  fila(oPostal, 1, "Dirección:", "DIRPOSTAL1");
  // The second postal address line sits under the first, with no caption of its own.
  Campo(oPostal, kXDato, Fila(2), kAnchoDato, "DIRPOSTAL2");
  fila(oPostal, 3, "Población:", "POBPOSTAL");
  Etiqueta(oPostal, QStringLiteral("Provincia:"), kX, Fila(4), kXDato - kX);
  Campo(oPostal, kXDato, Fila(4), 50, "CODPOSTAL");
  Campo(oPostal, kXDato + 54, Fila(4), kAnchoDato - 54, "PROVPOSTAL");

  oExplotacion = grupo(QString::fromUtf8("Explotación"), 332, 4);
  fila(oExplotacion, 0, "Explotación:", "EXPLOTAC");
  Etiqueta(oExplotacion, QString::fromUtf8("Número:"), kX, Fila(1), kXDato - kX);
  Campo(oExplotacion, kXDato, Fila(1), 90, "NUMEXPLOT");
  Etiqueta(oExplotacion, QString::fromUtf8("Código explotación:"), 190, Fila(1), 120);
  Campo(oExplotacion, 312, Fila(1), 130, "CODEXPLOT");
  fila(oExplotacion, 2, "Núcleo:", "NUCLEO");
  Etiqueta(oExplotacion, QStringLiteral("Controlador:"), kX, Fila(3), kXDato - kX);
  // The controller's code and name come from ControladoTxt, recomputed on each fill like every
  // Dato label.
  Dato(oExplotacion, kXDato, Fila(3), kAnchoDato, [this] { return ControladoTxt(); });
}
