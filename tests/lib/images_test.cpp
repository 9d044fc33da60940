/*
 * Checks the image table that the program's windows draw from. Every name the windows ask for must
 * be known, and each name must render at menu and toolbar sizes as a picture with more than two
 * colours and enough opaque pixels. Base pictures must differ from one another and from the
 * picture for an unknown name. Names must match regardless of case, shared pictures must be equal,
 * and the disabled look must differ from the normal one. Colours, Visible and Image turn a name
 * into ARGB32 pixels, so counts and comparisons all work on one format.
 */
#include "lib/images.h"

#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Every image name that the windows of the program ask for, as they write it.
const char* const kNamesInUse[] = {
    // Main toolbar.
    "IraDia", "Editar", "Nuevo", "Copiar", "Borrar", "Notas", "Ok", "T", "B1_24", "Confirma",
    "VerFiltro", "VerHoy", "VerSemana", "VerProxima", "VerTodo", "Pendiente", "SALIR",
    // Drop-down and context menus, diary grid, holiday list.
    "Ok16", "OK16", "Cancelado16", "Traspasado16", "Nota16", "B1", "B2", "B3", "Confirma16",
    "Copy16",
    // Buttons.
    "Dbg2", "DOWNVERDE", "DownVerde", "BtnBuscar",
    // Record views, notes editor, preview, error history, about box.
    "BUSCAR", "INICIO", "ANTERIOR", "SIGUIENTE", "FIN", "NUEVO", "EDITAR", "BORRAR", "Grabar",
    "Cortar", "Pegar", "Deshacer", "Inicio", "Anterior", "Siguiente", "Fin", "Print", "Salir",
    "Enviar", "XA_BMP_Printer", "Acerca", "JORNEL", "jornel",
    // Message dialogs.
    "QkInterrogacion", "QkInformacion", "QkStop", "QkAlerta"};

// Distinct values include alpha, so an all-transparent image counts as one colour; the tests'
// "more than two" rejects blank and two-tone squares.
int Colours(const QImage& img) {
  QSet<QRgb> seen;
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) seen.insert(img.pixel(x, y));
  }
  return seen.size();
}

// Opaque pixels: an image that is all transparent shows nothing.
int Visible(const QImage& img) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y) {
    // A pixel counts only when it is more than half opaque; at 16 px the test then needs over
    // 16*16/8 = 32 of the 256 pixels.
    for (int x = 0; x < img.width(); ++x) n += qAlpha(img.pixel(x, y)) > 128 ? 1 : 0;
  }
  return n;
}

QImage Image(const QString& name, int size) {
  // Converting to ARGB32 lets QImage equality compare pixels in one format, whatever format the
  // pixmap came in.
  return JPIXMAP(name, size).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(Images, EveryNameInUseIsInTheTable) {
  for (const char* name : kNamesInUse) EXPECT_TRUE(JIMAGEEXISTS(name)) << name;
  // An unknown name is not in the table, even though JPIXMAP still draws a fallback picture for
  // it.
  EXPECT_FALSE(JIMAGEEXISTS("NoExiste"));
  EXPECT_EQ(CNFIMG("B1_24"), "B1_24");
}

TEST(Images, EveryNameGivesAVisiblePictureAtMenuAndToolbarSizes) {
  for (const QString& name : JIMAGENAMES()) {
    for (int size : {16, 20, 24, 48}) {
      const QImage img = Image(name, size);
      ASSERT_EQ(img.size(), QSize(size, size)) << name.toStdString() << " " << size;
      EXPECT_GT(Colours(img), 2) << name.toStdString() << " " << size;
      EXPECT_GT(Visible(img), size * size / 8) << name.toStdString() << " " << size;
    }
    EXPECT_FALSE(JIMAGE(name).isNull()) << name.toStdString();
  }
}

TEST(Images, DifferentThingsLookDifferent) {
  // Names that share a picture say so (JIMAGEBASE); every other pair differs.
  QStringList bases;
  // Only names that are their own base are compared; an alias would equal its base and fail the
  // pairwise difference check.
  for (const QString& name : JIMAGENAMES()) {
    if (JIMAGEBASE(name) == name) bases << name;
  }
  const QImage unknown = Image("NoExiste", 24);
  for (int size : {16, 24}) {
    QList<QImage> images;
    for (const QString& name : bases) images << Image(name, size);
    for (int i = 0; i < images.size(); ++i) {
      EXPECT_NE(images[i], Image("NoExiste", size)) << bases[i].toStdString();
      for (int j = i + 1; j < images.size(); ++j) {
        EXPECT_NE(images[i], images[j])
            << bases[i].toStdString() << " / " << bases[j].toStdString();
      }
    }
  }
  // The unknown-name picture is still a picture, never an empty square.
  EXPECT_GT(Colours(unknown), 2);
  // The fallback must be mostly opaque at 24 px: more than 288 of its 576 pixels.
  EXPECT_GT(Visible(unknown), 24 * 24 / 2);
}

TEST(Images, NamesIgnoreCaseAndSharedPicturesAreTheSame) {
  const struct {
    const char* name;
    const char* same;
  } kCases[] = {{"OK16", "Ok16"},     {"Salir", "SALIR"},    {"DownVerde", "DOWNVERDE"},
                {"jornel", "JORNEL"}, {"Nuevo", "NUEVO"},    {"Ok", "Ok16"},
                {"Nota16", "Notas"},  {"Copy16", "Copiar"},  {"B1_24", "B1"},
                {"Confirma16", "Confirma"}};
  for (const auto& c : kCases) {
    EXPECT_EQ(Image(c.name, 16), Image(c.same, 16)) << c.name;
    // Bases are compared in upper case because lookup ignores case, so "Salir" and "SALIR" may
    // report their base with different capitals.
    EXPECT_EQ(JIMAGEBASE(c.name).toUpper(), JIMAGEBASE(c.same).toUpper()) << c.name;
  }
}

TEST(Images, DisabledLookDiffersFromTheNormalOne) {
  for (const char* name : {"Grabar", "VerHoy", "Ok16"}) {
    const QIcon icon = JIMAGE(name);
    auto image = [&icon](QIcon::Mode mode) {
      // Rendering at device scale 1.0 gives exactly 24x24 pixels in each mode, so the two images
      // compare pixel for pixel.
      return icon.pixmap(QSize(24, 24), 1.0, mode).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    EXPECT_NE(image(QIcon::Disabled), image(QIcon::Normal))
        << name;
  }
}

}  // namespace
