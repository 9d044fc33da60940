/*
 * Builds the technician view over the VET table. The constructor makes the dataset and points
 * oDbfNav at it, so the base record view navigates this table. It builds the tool bar and the menu
 * from the same actions, lays out the fields and opens the table. Adding and changing go through
 * TECNICOSEDIT over that same dataset, so when the editor closes the view rereads its record and
 * shows it again. Deleting asks with the code and the name, then moves to the last record if the
 * cursor was left past the end. MNUVARTECNICO opens the window, and refuses to when the table is
 * not there.
 */
#include "catalogues/frm_var_tecnico.h"

#include <QGroupBox>
#include <QKeyEvent>

#include "catalogues/frm_lee_tecnico.h"
#include "catalogues/frm_var_ganaderia.h"
#include "catalogues/frm_var_tecnicos_edit.h"
#include "data/file_dat.h"
#include "lib/form_aspect.h"
#include "lib/open_forms.h"
#include "lib/qk_messages.h"

namespace {

// Client area passed to SetClientSize, tool bar included.
constexpr int kAncho = 472;
constexpr int kAlto = 281;
// Vertical step between rows of a group box: Fila(n) is a row's top, so row 0 is at 20 and row 3
// at 86.
constexpr int kFila = 22;
constexpr int kX = 10;
// Left edge of every data field; each label spans from kX to here, 82 pixels.
constexpr int kXDato = 92;

int Fila(int n) { return 20 + n * kFila; }

// Return and keypad Enter both count; any other modifier makes it no Enter.
bool IsEnter(const QKeyEvent* k) {
  return (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
         (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

TFrmVarTecnico::TFrmVarTecnico(QWidget* oParent)
    : TFrmVarFicha(oParent, QString::fromUtf8("Editar Técnicos"),
                   {QString::fromUtf8("Otro técnico"), QString::fromUtf8("Técnico inicial"),
                    QString::fromUtf8("Técnico anterior"), QString::fromUtf8("Técnico siguiente"),
                    QStringLiteral("Tecnico final"), QStringLiteral("&Otro"),
                    QString::fromUtf8("Seleccionar otro técnico"),
                    QString::fromUtf8("Código de técnico inexistente"), "CODIGO"}) {
  setObjectName(QStringLiteral("FrmVarTecnico"));
  // No system menu, and so no close box.
  setWindowFlags(VENTANAPROPIA(Qt::CustomizeWindowHint | Qt::WindowTitleHint));
  // Owned here; oDbfNav below is only a second pointer to it for the base view's navigation.
  oDbfControlador = std::make_unique<xb::Dataset>(&oCdxDataSource1);
  oDbfControlador->table = FILEDAT("VET").cFileDat;
  oDbfControlador->process = "GENERAL";
  oDbfControlador->reuse_deleted = false;
  oDbfNav = oDbfControlador.get();

  // Entries with a null name are separators; the base view's navigation buttons go between the
  // edit group and Salir.
  std::vector<TBoton> aBotones{
      {"BUSCAR", QString::fromUtf8("Otro técnico"), [this] { MnuOtro(); }},
      {nullptr, {}, {}},
      {"NUEVO", QStringLiteral("Alta"), [this] { MnuEditar(true); }},
      {"EDITAR", QStringLiteral("Editar"), [this] { MnuEditar(false); }},
      {"BORRAR", QStringLiteral("Borrar"), [this] { MnuBorrar(); }},
      {nullptr, {}, {}}};
  for (const TBoton& b : BotonesNavegacion()) aBotones.push_back(b);
  aBotones.push_back({nullptr, {}, {}});
  aBotones.push_back({"SALIR", QStringLiteral("Salir"), [this] { close(); }});
  CreaBarras(aBotones,
             {MenuOtra(),
              {QStringLiteral("&Alta"), QString::fromUtf8("Añadir un nuevo técnico"),
               [this] { MnuEditar(true); }},
              {QStringLiteral("&Editar"), QString::fromUtf8("Modificar datos del técnico"),
               [this] { MnuEditar(false); }},
              {QStringLiteral("&Borrar"), QString::fromUtf8("Eliminar el técnico"),
               [this] { MnuBorrar(); }},
              MenuSalir()});
  // The fields exist before Muestra shows the first record in them.
  CreateForm();
  SetClientSize(kAncho, kAlto);

  // The index file of the same FILEDAT entry gives the code order the view moves in.
  AbreTabla(oDbfControlador.get(), FILEDAT("VET").cFileInd);
  Muestra();
  ASPECTOFORM(this);
  ASPECTODATOS(oGrupo1);
  ASPECTODATOS(oGrupo2);
}

void TFrmVarTecnico::CreateForm() {
  // One row: the label from kX up to the data column, then the field bound to cCampo at kXDato.
  auto fila = [this](QGroupBox* g, int n, const char* cEtiqueta, const char* cCampo, int nAncho) {
    Etiqueta(g, QString::fromUtf8(cEtiqueta), kX, Fila(n), kXDato - kX);
    Campo(g, kXDato, Fila(n), nAncho, cCampo);
  };
  oGrupo1 = new QGroupBox(oClient);
  oGrupo1->setGeometry(8, 6, kAncho - 16, 68);
  fila(oGrupo1, 0, "Código:", "CODIGO", 30);
  Etiqueta(oGrupo1, QStringLiteral("N.I.F.:"), 290, Fila(0), 50);
  Campo(oGrupo1, 340, Fila(0), 100, "CIF");
  fila(oGrupo1, 1, "Nombre:", "NOMBRE", 350);

  oGrupo2 = new QGroupBox(oClient);
  oGrupo2->setGeometry(8, 80, kAncho - 16, 112);
  fila(oGrupo2, 0, "Dirección:", "DIRECCION", 350);
  fila(oGrupo2, 1, "Población:", "POBLACION", 350);
  // The postal code sits under the Provincia label; the province follows 54 pixels right of it, 4
  // past the 50-pixel code field.
  fila(oGrupo2, 2, "Provincia:", "CPOSTAL", 50);
  Campo(oGrupo2, kXDato + 54, Fila(2), 296, "PROVINCIA");
  fila(oGrupo2, 3, "Teléfono:", "TELEFONO", 120);
}

// Returns the code LEEOTROTECNICO reads from the user.
QString TFrmVarTecnico::PideCodigo() { return LEEOTROTECNICO(this); }

void TFrmVarTecnico::MnuEditar(bool lAlta) {
  // Changing needs a record under the cursor; adding only needs the table open.
  if (!oDbfControlador->active()) return;
  if (!lAlta && oDbfControlador->Eof()) return;
  TECNICOSEDIT(this, lAlta);
  // The editor wrote through this same dataset; Refresh rereads the record unless the cursor
  // stands past the end, and Muestra repaints the fields.
  if (!oDbfControlador->Eof()) oDbfControlador->Refresh();
  Muestra();
  activateWindow();
}

void TFrmVarTecnico::MnuBorrar() {
  xb::Dataset* d = oDbfControlador.get();
  if (!d->active() || d->Eof()) return;
  // The question reads like "¿Borrar el código de técnico 07  NAME?", two spaces between the code
  // and the name without its trailing blanks.
  const QString cPregunta = QString::fromUtf8("¿Borrar el código de técnico ") +
                            CAMPOTXT(d, "CODIGO") + QStringLiteral("  ") +
                            CAMPOTXT(d, "NOMBRE").trimmed() + QStringLiteral("?");
  if (!MSGBORRAR(cPregunta)) return;
  // A deletion the lock refused has been reported; the view shows what is there.
  d->Delete();
  // Deleting the last record leaves the cursor past the end; GoBottom puts it back on the last
  // record so the view has one to show.
  if (d->Eof()) d->GoBottom();
  Muestra();
}

bool TFrmVarTecnico::FormKeyDown(QKeyEvent* oEvent) {
  // Any modifier other than the keypad's leaves the key to the base view, so Ctrl+Delete or
  // Shift+Insert do nothing here.
  if (oEvent->modifiers() & ~Qt::KeypadModifier) return false;
  if (oEvent->key() == Qt::Key_Insert) {
    MnuEditar(true);
  } else if (IsEnter(oEvent)) {
    MnuEditar(false);
  } else if (oEvent->key() == Qt::Key_Delete) {
    MnuBorrar();
  } else {
    // False hands the key on to the base view.
    return false;
  }
  return true;
}

TFrmVarTecnico* MNUVARTECNICO(QWidget* oParent) {
  // True means a window of this class was open and has been brought forward, so no second one is
  // made.
  if (MUESTRAFORM("TFrmVarTecnico")) return nullptr;
  // Before the first import there is no table: an empty window that cannot open it
  // would only repeat the failure.
  if (!EXISTETABLA(FILEDAT("VET").cFileDat)) {
    ERROR(QStringList{QString::fromUtf8("No existe el fichero de técnicos"), SEIMPORTA()});
    return nullptr;
  }
  // Owned by oParent; the constructor has already opened the table and shown the first record.
  auto* oForm = new TFrmVarTecnico(oParent);
  oForm->show();
  return oForm;
}
