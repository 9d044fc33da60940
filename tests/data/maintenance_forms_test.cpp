// The look of the two maintenance windows, and pictures of them at work when
// JORNEL_SCREENS names a folder for them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <cstdlib>

#include "data/file_dat.h"
#include "data/frm_make_files.h"
#include "data/frm_var_reindex.h"
#include "data/make_files.h"
#include "data_test_util.h"
#include "dataset/dataset.h"
#include "qt/layout_font.h"

namespace {

// A label shows its whole text within its own rectangle.
void ExpectFits(const QLabel* label, const QString& text) {
  // Compares the pixel width of the text in the label's own font with the label's width, and the
  // font's line height with its height. Both are checked so that a clipped caption fails even when
  // the label's position is right.
  const QFontMetrics fm(label->font());
  EXPECT_LE(fm.horizontalAdvance(text), label->width()) << text.toStdString();
  EXPECT_LE(fm.height(), label->height()) << text.toStdString();
}

// A fixed-size dialog frame with a title bar but neither a system menu nor a close button. Equal
// minimum and maximum sizes are what stop the user from resizing it.
void ExpectDialogFrameWithoutSystemMenu(const QWidget* form) {
  const Qt::WindowFlags flags = form->windowFlags();
  EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
  EXPECT_TRUE(flags & Qt::WindowTitleHint);
  EXPECT_FALSE(flags & Qt::WindowSystemMenuHint);
  EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
  EXPECT_EQ(form->minimumSize(), form->maximumSize());  // fixed
}

TEST(MaintenanceForms, MakeFilesLayout) {
  TFrmMakeFiles form;
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Actualizando ficheros"));
  EXPECT_EQ(form.size(), QSize(450, 105));
  ExpectDialogFrameWithoutSystemMenu(&form);
  // The family goes through LayoutFamily, so the test expects whatever face the layout font helper
  // maps that name to, not the literal name.
  EXPECT_EQ(form.font().family(), xb::qt::LayoutFamily("MS Sans Serif"));
  EXPECT_EQ(form.font().pixelSize(), 11);
  EXPECT_EQ(form.oBevel1->geometry(), QRect(15, 15, 420, 75));
  EXPECT_EQ(form.oLabel1->pos(), QPoint(15, 15));
  EXPECT_EQ(form.oFile->pos(), QPoint(110, 15));
  EXPECT_EQ(form.oOrdenado->pos(), QPoint(15, 45));
  EXPECT_EQ(form.oProceso->pos(), QPoint(110, 45));
  EXPECT_EQ(form.oLabel1->text(), QStringLiteral("Fichero:"));
  EXPECT_EQ(form.oOrdenado->text(), QStringLiteral("Ordenando por:"));
  EXPECT_TRUE(form.oFile->text().isEmpty());
  EXPECT_TRUE(form.oProceso->text().isEmpty());
  // Only the two data labels, which are filled while the run goes on, are drawn in pure blue.
  for (const QLabel* data : {form.oFile, form.oProceso}) {
    EXPECT_EQ(data->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  }
  // The captions keep the application's text colour, so only the data labels stand out.
  EXPECT_EQ(form.oLabel1->palette().color(QPalette::WindowText),
            QApplication::palette().color(QPalette::WindowText));
  ExpectFits(form.oLabel1, form.oLabel1->text());
  ExpectFits(form.oOrdenado, form.oOrdenado->text());
  // A long file label stands in for the widest text the data label has to show.
  ExpectFits(form.oFile, QString::fromUtf8("Ganaderías de baja"));
  ExpectFits(form.oProceso, QStringLiteral("Actualizando el fichero"));
  // Inside the bevel, clear of its frame.
  for (const QLabel* l : {form.oFile, form.oProceso}) {
    // QRect::right() is x + width - 1, so this keeps each data label at least two pixels inside
    // the bevel's right edge.
    EXPECT_LE(l->geometry().right(), form.oBevel1->width() - 3);
  }
}

TEST(MaintenanceForms, VarReindexLayout) {
  TFrmVarReindex form;
  EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Generando índices"));
  EXPECT_EQ(form.size(), QSize(450, 110));
  ExpectDialogFrameWithoutSystemMenu(&form);
  EXPECT_EQ(form.font().pixelSize(), 13);
  EXPECT_EQ(form.oBevel1->geometry(), QRect(15, 15, 420, 80));
  EXPECT_EQ(form.oLabel1->pos(), QPoint(15, 15));
  EXPECT_EQ(form.oFile->pos(), QPoint(120, 15));
  EXPECT_EQ(form.oProgreso->geometry(), QRect(15, 40, 390, 25));
  EXPECT_EQ(form.oFile->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  EXPECT_TRUE(form.oFile->text().isEmpty());
  ExpectFits(form.oLabel1, form.oLabel1->text());
  ExpectFits(form.oFile, QString::fromUtf8("Ganaderías de baja"));
}

// The user cannot stop maintenance half way: neither Escape nor closing the window.
TEST(MaintenanceForms, TheUserCannotCloseThem) {
  TFrmMakeFiles make;
  TFrmVarReindex reindex;
  // Both windows go through a single loop through their common QDialog base.
  for (QDialog* form : std::initializer_list<QDialog*>{&make, &reindex}) {
    form->show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // A plain QDialog would reject itself on Escape and hide, so staying visible shows the key is
    // swallowed.
    QApplication::sendEvent(form, &escape);
    EXPECT_TRUE(form->isVisible());
    // close() returns false when the close event is ignored, which is how the windows refuse it.
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
  }
  // Cierra is the way these windows are meant to be hidden at the end of maintenance.
  make.Cierra();
  reindex.Cierra();
  EXPECT_FALSE(make.isVisible());
  EXPECT_FALSE(reindex.isVisible());
}

// Pictures of both windows at work, for whoever checks the layout by eye.
TEST(MaintenanceForms, Screenshots) {
  const char* out = std::getenv("JORNEL_SCREENS");
  // Without the variable the test is skipped rather than failed, so normal runs never write
  // pictures.
  if (out == nullptr) GTEST_SKIP() << "set JORNEL_SCREENS to a folder to get the pictures";
  dtest::InTempDir dir;
  dtest::DialogRecorder dialogs;
  bool grabbed = false;
  // The hook runs on every repaint. It grabs only the first visible frame taken while the process
  // label reads "Controlador", a moment when the window shows a table being sorted.
  TFrmMakeFiles::SetRepaintHook([&](TFrmMakeFiles* f) {
    if (!grabbed && f->isVisible() && f->oProceso->text() == QStringLiteral("Controlador")) {
      EXPECT_TRUE(f->grab().save(QString::fromUtf8(out) + "/TFrmMakeFiles.png"));
      grabbed = true;
    }
  });
  MAKEFILES();
  // The hook is set on the class, not on one window, so it is cleared before anything else
  // repaints.
  TFrmMakeFiles::SetRepaintHook({});
  EXPECT_TRUE(grabbed);

  // The 5000 identical rows give the reindex enough records for its progress bar to rise above
  // zero before the end.
  dtest::WriteTable("JORNEL.DAT", FILEDAT("JORNEL").aEstruct,
                    std::vector<std::vector<std::string>>(5000, {"20240301", "0900", "AB"}));
  xb::DataSource source;
  xb::Dataset diary(&source);
  diary.table = "JORNEL.DAT";
  diary.on_open = [](xb::Dataset& t) { return t.AddIndex("JORNEL.IND"); };
  ASSERT_TRUE(diary.Open());
  grabbed = false;
  TFrmVarReindex::SetRepaintHook([&](TFrmVarReindex* f) {
    // The first repaint with some progress is forced to two fifths of the maximum, for example 40
    // of 100, so the picture shows the bar part filled.
    if (!grabbed && f->oProgreso->value() > 0) {
      f->oProgreso->setValue(f->oProgreso->maximum() * 2 / 5);  // mid-way, to be seen
      EXPECT_TRUE(f->grab().save(QString::fromUtf8(out) + "/TFrmVarReindex.png"));
      grabbed = true;
    }
  });
  REINDEXAR(nullptr, {{"JORNEL", &diary}});
  TFrmVarReindex::SetRepaintHook({});
}

}  // namespace
