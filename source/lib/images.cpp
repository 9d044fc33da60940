/*
 * Maps every image name the program uses to a QIcon from one of four sources: a Tango theme file,
 * a picture drawn in image_drawings, a message-box picture from QKPICTURE, or another name in the
 * same table. JIMAGE looks names up without regard to case, builds each icon once with Construye
 * and keeps it in a cache keyed by the upper-cased name. Drawn and message-box pictures go through
 * TMotorDibujo, which renders them afresh at each size asked for. A name not in the table, an
 * alias chain that goes too deep, or a theme icon found nowhere all give the drawn unknown
 * picture.
 */
#include "lib/images.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOption>
#include <functional>

#include "lib/image_drawings.h"
#include "lib/qk_pictures.h"

namespace {

// Each source reads only some TImagen fields: kTema and kOtra read cRef, kDibujo reads bDibujo,
// and kCuadro uses the row's own name.
enum class Fuente {
  kTema,    // icon of the Tango theme: cRef is its freedesktop name
  kDibujo,  // drawn here: bDibujo
  kCuadro,  // a message-box picture (QKPICTURE)
  kOtra,    // the picture of another name of this table: cRef
};

struct TImagen {
  const char* cNombre;
  Fuente nFuente;
  const char* cRef;
  TDibujo bDibujo;
};

// Every image name of the program and what it shows.
const TImagen kImagenes[] = {
    // Main toolbar, 24 × 24.
    {"IraDia", Fuente::kTema, "x-office-calendar", nullptr},
    {"Editar", Fuente::kTema, "accessories-text-editor", nullptr},
    {"Nuevo", Fuente::kTema, "document-new", nullptr},
    {"Copiar", Fuente::kTema, "edit-copy", nullptr},
    {"Borrar", Fuente::kTema, "edit-delete", nullptr},
    {"Notas", Fuente::kDibujo, nullptr, DibujaNota},
    {"Ok", Fuente::kOtra, "Ok16", nullptr},
    {"T", Fuente::kDibujo, nullptr, DibujaOveja},
    {"B1_24", Fuente::kOtra, "B1", nullptr},
    {"Confirma", Fuente::kDibujo, nullptr, DibujaConfirmado},
    {"VerFiltro", Fuente::kDibujo, nullptr, DibujaFiltro},
    {"VerHoy", Fuente::kDibujo, nullptr, DibujaVerHoy},
    {"VerSemana", Fuente::kDibujo, nullptr, DibujaVerSemana},
    {"VerProxima", Fuente::kDibujo, nullptr, DibujaVerProxima},
    {"VerTodo", Fuente::kDibujo, nullptr, DibujaVerTodo},
    {"Pendiente", Fuente::kDibujo, nullptr, DibujaPendiente},
    {"Planificacion", Fuente::kTema, "x-office-spreadsheet", nullptr},
    {"SALIR", Fuente::kTema, "system-log-out", nullptr},
    // Menus and the diary grid, 16 × 16.
    {"Ok16", Fuente::kDibujo, nullptr, DibujaHecho},
    {"Cancelado16", Fuente::kTema, "process-stop", nullptr},
    {"Traspasado16", Fuente::kTema, "go-jump", nullptr},
    {"Nota16", Fuente::kOtra, "Notas", nullptr},
    {"B1", Fuente::kDibujo, nullptr, DibujaEsponjas},  // sponges sent
    {"B2", Fuente::kTema, "internet-web-browser", nullptr},  // data sent by internet
    {"B3", Fuente::kDibujo, nullptr, DibujaProtocolo},  // protocol sent
    {"Confirma16", Fuente::kOtra, "Confirma", nullptr},
    {"Copy16", Fuente::kOtra, "Copiar", nullptr},
    // Buttons: lookups (F9 picker, F8 word search) and the developers' bar.
    {"DOWNVERDE", Fuente::kTema, "go-down", nullptr},
    {"BtnBuscar", Fuente::kTema, "system-search", nullptr},
    {"Dbg2", Fuente::kTema, "preferences-system", nullptr},
    // Record-at-a-time views and the print preview.
    {"BUSCAR", Fuente::kTema, "edit-find", nullptr},
    {"INICIO", Fuente::kTema, "go-first", nullptr},
    {"ANTERIOR", Fuente::kTema, "go-previous", nullptr},
    {"SIGUIENTE", Fuente::kTema, "go-next", nullptr},
    {"FIN", Fuente::kTema, "go-last", nullptr},
    // Notes editor and error history.
    {"Grabar", Fuente::kTema, "document-save", nullptr},
    {"Cortar", Fuente::kTema, "edit-cut", nullptr},
    {"Pegar", Fuente::kTema, "edit-paste", nullptr},
    {"Deshacer", Fuente::kTema, "edit-undo", nullptr},
    {"Print", Fuente::kTema, "document-print", nullptr},
    {"Enviar", Fuente::kTema, "mail-forward", nullptr},
    {"XA_BMP_Printer", Fuente::kTema, "printer", nullptr},
    {"Pdf", Fuente::kTema, "x-office-document", nullptr},
    // The program's icon and the about box.
    {"JORNEL", Fuente::kDibujo, nullptr, DibujaJornel},
    {"Acerca", Fuente::kTema, "dialog-information", nullptr},
    // Message dialogs.
    {"QkInterrogacion", Fuente::kCuadro, nullptr, nullptr},
    {"QkInformacion", Fuente::kCuadro, nullptr, nullptr},
    {"QkStop", Fuente::kCuadro, nullptr, nullptr},
    {"QkAlerta", Fuente::kCuadro, nullptr, nullptr},
};

// A linear scan that ignores case, so "ok16" finds "Ok16"; the first matching row wins, and an
// unknown name gives nullptr.
const TImagen* Busca(const QString& cNombre) {
  for (const TImagen& o : kImagenes) {
    if (cNombre.compare(QLatin1String(o.cNombre), Qt::CaseInsensitive) == 0) return &o;
  }
  return nullptr;
}

// Draws a picture at whatever size is asked, so that it is sharp in a menu, on a
// toolbar and in the about box alike.
class TMotorDibujo : public QIconEngine {
 public:
  explicit TMotorDibujo(std::function<QImage(int)> bPinta) : bPinta_(std::move(bPinta)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
    // The picture is a square with the smaller side, at least 1, centred in the size asked for:
    // for 32 × 24, n is 24 and it is drawn at (4, 0).
    const int n = qMax(1, qMin(size.width(), size.height()));
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
      // The inner scope ends this painter before the image is turned into a pixmap.
      QPainter p(&img);
      p.drawImage(QPoint((size.width() - n) / 2, (size.height() - n) / 2), bPinta_(n));
    }
    QPixmap pm = QPixmap::fromImage(img);
    // The greyed look comes from the widget style, which exists only under a QApplication; under a
    // QGuiApplication or QCoreApplication the disabled pixmap stays as drawn.
    if (mode == QIcon::Disabled && qobject_cast<QApplication*>(QCoreApplication::instance())) {
      QStyleOption opt;
      opt.palette = QApplication::palette();
      pm = QApplication::style()->generatedIconPixmap(QIcon::Disabled, pm, &opt);
    }
    return pm;
  }

  // Any size can be drawn, so the size asked for is the size given.
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

  // These sizes are only reported as available; pixmap accepts any other size.
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    return {QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(48, 48)};
  }

  // The copy draws with the same painting function.
  QIconEngine* clone() const override { return new TMotorDibujo(bPinta_); }
  QString key() const override { return QStringLiteral("jornel-dibujo"); }

 private:
  std::function<QImage(int)> bPinta_;
};

// Scaling by n/32 maps each drawing's 32-unit canvas onto n pixels: for n = 16, a coordinate of 32
// lands at 16.
QImage Dibuja(TDibujo bDibujo, int n) {
  QImage img(n, n, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(n / 32.0, n / 32.0);
  bDibujo(p);
  return img;
}

QIcon IconoDibujado(TDibujo bDibujo) {
  // The lambda holds only the function pointer, so each size is drawn from scratch.
  return QIcon(new TMotorDibujo([bDibujo](int n) { return Dibuja(bDibujo, n); }));
}

// The folder of the Tango theme among the places icon themes are installed in, or ""
// when the host has none.
QString CarpetaTango() {
  // Computed once per run, on the first call. The theme search paths come first, then the icons
  // folders of the generic data locations, the program's own icons folder and two fixed system
  // folders; the first that holds Tango/index.theme wins.
  static const QString cCarpeta = [] {
    QStringList aRaices = QIcon::themeSearchPaths();
    aRaices += QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                         QStringLiteral("icons"), QStandardPaths::LocateDirectory);
    aRaices << QCoreApplication::applicationDirPath() + QStringLiteral("/icons")
            << QStringLiteral("/usr/share/icons") << QStringLiteral("/usr/local/share/icons");
    for (const QString& cRaiz : aRaices) {
      const QString c = cRaiz + QStringLiteral("/Tango");
      if (QFileInfo::exists(c + QStringLiteral("/index.theme"))) return c;
    }
    return QString();
  }();
  return cCarpeta;
}

QIcon IconoTema(const QString& cIcono) {
  static const char* const kContextos[] = {"actions", "apps",   "categories", "devices",
                                           "emblems", "mimetypes", "places",  "status"};
  QIcon oIcon;
  const QString cCarpeta = CarpetaTango();
  if (!cCarpeta.isEmpty()) {
    // For each size the first context folder that has the file is taken; a size found in no
    // context is not added.
    for (int n : {16, 22, 24, 32}) {
      for (const char* cContexto : kContextos) {
        const QString cFile = QStringLiteral("%1/%2x%2/%3/%4.png")
                                  .arg(cCarpeta)
                                  .arg(n)
                                  .arg(QLatin1String(cContexto), cIcono);
        if (QFileInfo::exists(cFile)) {
          oIcon.addFile(cFile, QSize(n, n));
          break;
        }
      }
    }
  }
  // Without the Tango files, the desktop's own theme may still have the icon.
  if (oIcon.isNull()) oIcon = QIcon::fromTheme(cIcono);
  return oIcon;
}

QIcon Construye(const QString& cNombre, int nProfundidad) {
  const TImagen* o = Busca(cNombre);
  // The depth guard stops chains of kOtra rows: a target is still reached after four alias hops,
  // and one more hop gives the unknown picture, so a loop of names cannot recurse without end.
  if (o == nullptr || nProfundidad > 4) return IconoDibujado(DibujaDesconocida);
  switch (o->nFuente) {
    case Fuente::kTema: {
      QIcon oIcon = IconoTema(QLatin1String(o->cRef));
      if (!oIcon.isNull()) return oIcon;
      // A missing theme icon logs a warning and falls back to the unknown picture, so the caller
      // still gets something visible.
      qWarning("Jornel: falta el icono \"%s\" del tema Tango (paquete tango-icon-theme)",
               o->cRef);
      return IconoDibujado(DibujaDesconocida);
    }
    case Fuente::kDibujo:
      return IconoDibujado(o->bDibujo);
    case Fuente::kCuadro: {
      // The table's own spelling of the name is captured, not the argument's, so QKPICTURE gets
      // the name as written in the table.
      const QString cCuadro = QLatin1String(o->cNombre);
      return QIcon(new TMotorDibujo([cCuadro](int n) { return QKPICTURE(cCuadro, n).toImage(); }));
    }
    case Fuente::kOtra:
      // An alias is built as the name it points to, one level deeper.
      return Construye(QLatin1String(o->cRef), nProfundidad + 1);
  }
  // Reached only when nFuente holds a value outside the four cases.
  return IconoDibujado(DibujaDesconocida);
}

}  // namespace

// Image names are passed through unchanged.
QString CNFIMG(const QString& cNombre) { return cNombre; }

QIcon JIMAGE(const QString& cNombre) {
  // A function-local static, filled on demand and kept for the whole run. Upper-cased keys let
  // "ok16" and "OK16" share one entry, and names not in the table are cached too, as the unknown
  // picture.
  static QHash<QString, QIcon> oCache;
  const QString cClave = cNombre.toUpper();
  auto it = oCache.find(cClave);
  if (it == oCache.end()) it = oCache.insert(cClave, Construye(cNombre, 0));
  return *it;
}

QPixmap JPIXMAP(const QString& cNombre, int nSize) {
  // A device pixel ratio of 1 makes the size real pixels.
  QPixmap pm = JIMAGE(cNombre).pixmap(QSize(nSize, nSize), 1.0);
  if (pm.size() == QSize(nSize, nSize)) return pm;
  // A theme without that size gives a nearby one: fit it into the square asked for.
  QImage img(nSize, nSize, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  // A null pixmap leaves a transparent square of the size asked for.
  if (!pm.isNull()) {
    // Scaled with its proportions kept and then centred: a 22 × 22 result for a request of 24
    // becomes 24 × 24 at (0, 0).
    const QPixmap scaled = pm.scaled(nSize, nSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter p(&img);
    p.drawPixmap((nSize - scaled.width()) / 2, (nSize - scaled.height()) / 2, scaled);
  }
  return QPixmap::fromImage(img);
}

// The names in table order, spelled as written there.
QStringList JIMAGENAMES() {
  QStringList a;
  for (const TImagen& o : kImagenes) a << QLatin1String(o.cNombre);
  return a;
}

// True for any name in the table, even one whose icon ends up as the unknown picture.
bool JIMAGEEXISTS(const QString& cNombre) { return Busca(cNombre) != nullptr; }

QString JIMAGEBASE(const QString& cNombre) {
  const TImagen* o = Busca(cNombre);
  // Follows alias rows for up to four hops, the same limit as Construye: "Nota16" gives "Notas". A
  // chain still on an alias after four hops returns that alias's name.
  for (int i = 0; o != nullptr && o->nFuente == Fuente::kOtra && i < 4; ++i) {
    o = Busca(QLatin1String(o->cRef));
  }
  // An unknown name comes back unchanged, and so does a name whose alias points to a name not in
  // the table.
  return o == nullptr ? cNombre : QLatin1String(o->cNombre);
}
