/*
 * Builds the fixed-size "Acerca de..." box: a grey, bold-italic serif title, the version from
 * AppData, the user's name, and one "&Salir" button that accepts. The user's name comes from a
 * function held in a function-local static shared by every instance. SetUserSource replaces that
 * function, and FormInitialize calls it when it is set and falls back to WNETGETUSER when it is
 * not. GEORGIAFAMILY maps the name "Georgia" to the first installed face from a fixed list and
 * returns any other name unchanged. The constructor runs CreateForm and then FormInitialize, and
 * the second one replaces the picture set by the first.
 */
#include "tools/frm_var_acerca.h"

#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "lib/app_data.h"
#include "lib/config.h"
#include "lib/images.h"
#include "qt/layout_font.h"

namespace {

constexpr int kClientWidth = 442;
constexpr int kClientHeight = 210;
constexpr int kImageSize = 48;

// The function-local static is built on first use and stays empty until SetUserSource gives it a
// function.
std::function<QString()>& UserSource() {
  static std::function<QString()> bSource;
  return bSource;
}

QLabel* NewLabel(QWidget* oParent, const QString& cText, const QRect& r) {
  auto* l = new QLabel(cText, oParent);
  l->setGeometry(r);
  // Names come from outside the program: never read them as markup.
  l->setTextFormat(Qt::PlainText);
  return l;
}

}  // namespace

QString GEORGIAFAMILY(const QString& cNombre) {
  // The name is trimmed and compared without case, so " georgia " also matches. When it does not
  // match, the name is returned exactly as given, untrimmed.
  if (cNombre.trimmed().compare(QStringLiteral("Georgia"), Qt::CaseInsensitive) != 0) {
    return cNombre;
  }
  // Gelasio has Georgia's metrics. Of the faces every host here has, Liberation Serif
  // leaves the title room in its label; DejaVu Serif bold italic fills it to the edge
  // (266 of 278 pixels, and all 44 of its height).
  static const char* const aFaces[] = {"Georgia", "Gelasio", "Liberation Serif", "DejaVu Serif"};
  // Installed families are read on every call, and the order of aFaces decides which face wins, so
  // Georgia itself comes first.
  const QStringList aInstalled = QFontDatabase::families();
  for (const char* cFace : aFaces) {
    if (aInstalled.contains(QLatin1String(cFace), Qt::CaseInsensitive)) {
      return QLatin1String(cFace);
    }
  }
  // When none of the faces is installed, the name is returned unchanged and Qt substitutes a face,
  // guided by the Serif style hint set below.
  return cNombre;
}

TFrmVarAcerca::TFrmVarAcerca(QWidget* oParent) : QDialog(oParent) {
  CreateForm();
  FormInitialize();
}

void TFrmVarAcerca::CreateForm() {
  // A dialog border and a caption, but no system menu and so no close box.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle(QStringLiteral("Acerca de..."));
  setFont(xb::qt::LayoutFont(QStringLiteral("MS Sans Serif"), 10));
  setFixedSize(kClientWidth, kClientHeight);

  oBevel1 = new QFrame(this);
  oBevel1->setGeometry(15, 15, 411, 175);
  oBevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);

  oImage1 = new QLabel(oBevel1);
  oImage1->setGeometry(15, 15, kImageSize, kImageSize);
  oImage1->setScaledContents(true);
  // This picture is only a placeholder, because FormInitialize replaces it with the "jornel"
  // picture.
  oImage1->setPixmap(JPIXMAP(QStringLiteral("Acerca"), kImageSize));

  oLabel1 = NewLabel(oBevel1, QStringLiteral("Jornel Velmo"), QRect(80, 15, 278, 44));
  QFont oTitulo(GEORGIAFAMILY());
  oTitulo.setStyleHint(QFont::Serif);
  oTitulo.setPixelSize(xb::qt::LayoutPixelSize(28));
  oTitulo.setBold(true);
  oTitulo.setItalic(true);
  oLabel1->setFont(oTitulo);
  // The palette is copied and changed only on this label, so the grey text does not spread to the
  // other labels.
  QPalette oGris = oLabel1->palette();
  oGris.setColor(QPalette::WindowText, QColor(128, 128, 128));
  oLabel1->setPalette(oGris);

  oVersion = NewLabel(oBevel1, QString(), QRect(80, 60, 278, 18));
  oVersion->setAlignment(Qt::AlignCenter);

  oLabel2 = NewLabel(oBevel1, QStringLiteral("Usuario:"), QRect(15, 90, 55, 18));
  oUsuario = NewLabel(oBevel1, QString(), QRect(75, 90, 320, 18));

  oButton1 = new QPushButton(QStringLiteral("&Salir"), oBevel1);
  oButton1->setGeometry(160, 125, 80, 25);
  oButton1->setDefault(true);
  connect(oButton1, &QPushButton::clicked, this, &TFrmVarAcerca::Button1Click);
}

void TFrmVarAcerca::FormInitialize() {
  oVersion->setText(QString::fromUtf8("Versión: ") + AppData().cVersion);
  // An empty std::function tests false, so after SetUserSource({}) the name comes from WNETGETUSER
  // again.
  oUsuario->setText(UserSource() ? UserSource()() : WNETGETUSER());
  oImage1->setPixmap(JPIXMAP(QStringLiteral("jornel"), kImageSize));
  oImage1->update();
  oButton1->setFocus();
}

void TFrmVarAcerca::Button1Click() { accept(); }

void TFrmVarAcerca::SetUserSource(std::function<QString()> bSource) {
  // This replaces the source for every instance built from now on; a box already open keeps the
  // name it has already shown.
  UserSource() = std::move(bSource);
}

void MNUVARACERCA(QWidget* oOwner) {
  TFrmVarAcerca oForm(oOwner);
  oForm.exec();
}
