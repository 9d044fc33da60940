/*
 * Builds the "Importar datos de Velmo" dialog and turns each import failure into the notice shown
 * to the user. AceptarClick closes the other windows, detaches the day view from its tables, runs
 * Importar with a wait cursor, closes every table and has the day view rebuilt. Importar works
 * through PASOSIMPORTAR() in order, calling COPIAPASO for each step with oDatos defaulting to
 * exclusive. It stops at the first failure, shows MSGIMPORTAR's text and gives an index back to
 * any table left without one. The notice texts are picked by the step's position in PASOSIMPORTAR,
 * so the order of those rows and of the rows of aAvisos must match.
 */
#include "import/frm_her_importar.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "data/abre_area.h"
#include "dataset/dataset.h"
#include "diary/frm_jornel.h"
#include "import/importar.h"
#include "lib/config.h"
#include "lib/form_aspect.h"
#include "lib/open_forms.h"
#include "lib/qk_messages.h"
#include "lib/show_hook.h"
#include "port/path.h"
#include "qt/browse.h"
#include "qt/layout_font.h"

namespace {

constexpr int kClientWidth = 500;
constexpr int kClientHeight = 300;

// The step's own notices, and the name of its local table in the other messages.
struct TAvisos {
  // Used for kNoFuente; a folder line is added after it.
  const char* cNoEncontrado;
  const char* cEnUso;
  const char* cNoAbre;
  // The noun used in the generic messages that follow "la base de datos de".
  const char* cTabla;
};

const TAvisos& AvisosDe(const TPasoImportar& oPaso) {
  static const TAvisos aAvisos[] = {
      {"No se encuentra el fichero de ganaderías en Velmo",
       "La base de datos de ganaderías se encuentra en uso",
       "No se puede abrir la base de datos de ganaderos en Velmo", "ganaderías"},
      {"No se encuentra el fichero de ganaderías de baja en Velmo",
       "La base de datos de ganaderías de baja se encuentra en uso",
       "No se puede abrir la base de datos de ganaderos de baja en Velmo",
       "ganaderías de baja"},
      {"No se encuentra el fichero de controladores en Velmo",
       "La base de datos de técnicos se encuentra en uso",
       "No se puede abrir la base de datos de controladores en Velmo", "técnicos"},
  };
  // The index of the step inside PASOSIMPORTAR(), which is why oPaso must be a reference into that
  // vector and not a copy; any index past the three rows falls back to the first.
  const size_t n = static_cast<size_t>(&oPaso - PASOSIMPORTAR().data());
  return aAvisos[n < 3 ? n : 0];
}

// The literals are UTF-8; without this, accented text such as "ganaderías" would be decoded
// wrongly.
QString U(const char* c) { return QString::fromUtf8(c); }

// Where the sources were looked for, as the user wrote it in the configuration: a
// folder that is not there, or a name without its final separator (a prefix: the
// files are looked for beside the folder), is the usual reason.
QString CarpetaVelmo(const QString& cPathVelmo) {
  // An empty PathVelmo means the sources are looked for in the current folder, so that folder is
  // named.
  if (cPathVelmo.isEmpty()) {
    return U("\r\nCarpeta de Velmo: la carpeta de datos, ") +
           QDir::toNativeSeparators(QDir::currentPath()) +
           U(" (PathVelmo en jornel.ini está vacío)");
  }
  QString cTexto = U("\r\nCarpeta de Velmo: ") + cPathVelmo;
  if (!cPathVelmo.endsWith(QLatin1Char('\\')) && !cPathVelmo.endsWith(QLatin1Char('/'))) {
    // The separator suggested follows the style of the path. "C:\Velmo" contains a backslash, so
    // it suggests "\". "C:" has ':' at index 1, so it also gets "\". "/srv/velmo" gets "/".
    const bool lWindows = cPathVelmo.contains(QLatin1Char('\\')) ||
                          (cPathVelmo.size() > 1 && cPathVelmo[1] == QLatin1Char(':'));
    cTexto += U("\r\nPathVelmo en jornel.ini debe terminar en ") +
              QLatin1Char(lWindows ? '\\' : '/');
  }
  return cTexto;
}

}  // namespace

QString MSGIMPORTAR(const TPasoImportar& oPaso, TFalloImportar nFallo, const QString& cPathVelmo) {
  const TAvisos& o = AvisosDe(oPaso);
  const QString cTabla = U(o.cTabla);
  // Built once and shared by the two failures in which the temporary file could not take the local
  // table's name.
  const QString cRenombraTmp = U("No se puede renombrar el fichero ") + U(oPaso.cTmp) +
                               U(" como ") + U(oPaso.cLocal);
  switch (nFallo) {
    // Empty text for a step that did not fail.
    case TFalloImportar::kNinguno: return {};
    case TFalloImportar::kNoFuente: return U(o.cNoEncontrado) + CarpetaVelmo(cPathVelmo);
    case TFalloImportar::kLocalEnUso: return U(o.cEnUso);
    case TFalloImportar::kFuenteNoAbre: return U(o.cNoAbre) + CarpetaVelmo(cPathVelmo);
    case TFalloImportar::kNoLocal: return U("No se encuentra la base de datos de ") + cTabla;
    case TFalloImportar::kLocalNoCrea: return U("No se puede crear la base de datos de ") + cTabla;
    case TFalloImportar::kLocalNoAbre: return U("No se puede abrir la base de datos de ") + cTabla;
    case TFalloImportar::kTmpNoCrea: return U("No se puede crear el fichero ") + U(oPaso.cTmp);
    case TFalloImportar::kTmpNoEscribe: return U("Error escribiendo el fichero ") + U(oPaso.cTmp);
    case TFalloImportar::kIndiceNoBorra:
      return U("No se puede borrar el fichero ") + U(oPaso.cIndice);
    case TFalloImportar::kLocalNoRenombra:
      return U("No se puede renombrar el fichero ") + U(oPaso.cLocal) + U(" como ") +
             U(oPaso.cSeg);
    case TFalloImportar::kTmpNoRenombra:
      // The local table was renamed back from .seg, so the old data is still in use.
      return cRenombraTmp + U("\r\nSe conserva la base de datos de ") + cTabla + U(" anterior");
    case TFalloImportar::kNoRestituye:
      // Neither rename worked; the .seg copy is left, and the next start restores it.
      return cRenombraTmp + U("\r\nLa base de datos de ") + cTabla +
             U(" se recuperará al iniciar de nuevo el programa");
  }
  // Reached only for a value outside the listed enumerators.
  return {};
}

TFrmHerImportar::TFrmHerImportar(QWidget* oParent, TFrmJornel* oJornel,
                                 std::function<void()> bNuevoJornel)
    : QDialog(oParent), oJornel_(oJornel), bNuevoJornel_(std::move(bNuevoJornel)) {
  CreateForm();
}

void TFrmHerImportar::CreateForm() {
  setObjectName(QStringLiteral("FrmHerImportar"));
  setWindowTitle(QStringLiteral("Importar datos de Velmo"));
  setFont(xb::qt::LayoutFont(QStringLiteral("MS Sans Serif"), 10));
  setFixedSize(kClientWidth, kClientHeight);

  oBevel1 = new QFrame(this);
  oBevel1->setGeometry(15, 15, 470, 225);
  oBevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);

  oLabel1 = new QLabel(oBevel1);
  oLabel1->setGeometry(20, 20, 430, 185);
  oLabel1->setWordWrap(true);
  oLabel1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  oLabel1->setText(U("Esta opción procede a la importación de los datos de los ganaderos y "
                     "controladores que se encuentran recogidos en el programa Velmo"));

  oBtnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
  oBtnAceptar->setGeometry(300, 260, 80, 25);
  oBtnAceptar->setDefault(true);
  oBtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
  oBtnCancelar->setGeometry(395, 260, 80, 25);
  connect(oBtnAceptar, &QPushButton::clicked, this, [this] { AceptarClick(); });
  connect(oBtnCancelar, &QPushButton::clicked, this, &QDialog::reject);

  ASPECTOFORM(this);
  CENTRAFORM(this);
}

int TFrmHerImportar::exec() {
  TShowHook<TFrmHerImportar>::Arm(this);
  return QDialog::exec();
}

void TFrmHerImportar::AceptarClick() {
  CERRARALLFORM(this);
  if (oJornel_ != nullptr) {
    // The browse lets go of its dataset before the "GENERAL" tables it shows are closed.
    if (oJornel_->oBrowse != nullptr) oJornel_->oBrowse->SetDataset(nullptr);
    oJornel_->oCdxDataSource1.CloseProcess("GENERAL");
  }
  // Importar restores the cursor around its error box and sets it again afterwards, so this single
  // restore still balances Qt's stack of override cursors.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Importar();
  QApplication::restoreOverrideCursor();
  // Importar left the default at exclusive; it is set back to shared before every table is closed.
  oDatos.default_mode = xb::OpenMode::kShared;
  oDatos.CloseAll();
  CIERRAAREAS();
  // Runs whatever Importar returned, because the old day view has already lost its tables.
  if (bNuevoJornel_) bNuevoJornel_();
  accept();
}

bool TFrmHerImportar::Importar() {
  // A prefix as the configuration writes it ("C:\Velmo\"); the path is the system's.
  const QString cPathVelmo = LOADCNFPRG(QStringLiteral("PathVelmo"));
  const std::string cOrigen = QFile::encodeName(cPathVelmo).toStdString();
  for (const TPasoImportar& oPaso : PASOSIMPORTAR()) {
    // Set again before every step because COPIAPASO opens the local table through oDatos.
    oDatos.default_mode = xb::OpenMode::kExclusive;
    const TResultadoPaso r = COPIAPASO(oPaso, cOrigen, oDatos);
    if (r.nFallo != TFalloImportar::kNinguno) {
      QApplication::restoreOverrideCursor();
      ERROR(MSGIMPORTAR(oPaso, r.nFallo, cPathVelmo));
      QApplication::setOverrideCursor(Qt::WaitCursor);
      // The notice is shown first; the index is rebuilt afterwards.
      RehaceIndice(oPaso);
      return false;
    }
    // Opening the area checks that the table just put in place can be used; a failure ends the
    // import with no notice from here.
    const bool lAbierta = ABREAREA(oPaso.cArea) != nullptr;
    CIERRAAREAS();
    if (!lAbierta) return false;
  }
  return true;
}

void TFrmHerImportar::RehaceIndice(const TPasoImportar& oPaso) {
  // Only a local table that exists but has lost its index gets one; if the index is still there,
  // or the table is missing, nothing is done.
  if (!xb::port::Exists(oPaso.cLocal) || xb::port::Exists(oPaso.cIndice)) return;
  ABREAREA(oPaso.cArea);
  CIERRAAREAS();
}

void MNUHERIMPORTAR(QWidget* oParent, TFrmJornel* oJornel, std::function<void()> bNuevoJornel) {
  TFrmHerImportar oForm(oParent, oJornel, std::move(bNuevoJornel));
  oForm.exec();
}
