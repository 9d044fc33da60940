// The about box: what it says, where, and how it closes.
#include "tools/frm_var_acerca.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>

#include "lib/app_data.h"
#include "lib/config.h"

namespace {

// Puts the version and the user's name in place for one test.
class AboutBox : public testing::Test {
 protected:
  // Tests change the global version text and the static user source, and both would outlive a
  // single box. SetUp saves the version; TearDown restores it and clears the user source.
  void SetUp() override { saved_ = AppData().cVersion; }
  void TearDown() override {
    AppData().cVersion = saved_;
    TFrmVarAcerca::SetUserSource({});
  }

 private:
  QString saved_;
};

TEST_F(AboutBox, Layout) {
  TFrmVarAcerca box;
  EXPECT_EQ(box.windowTitle(), QStringLiteral("Acerca de..."));
  EXPECT_EQ(box.size(), QSize(442, 210));
  EXPECT_FALSE(box.windowFlags() & Qt::WindowSystemMenuHint);
  EXPECT_EQ(box.oBevel1->geometry(), QRect(15, 15, 411, 175));
  EXPECT_NE(box.oBevel1->frameShape(), QFrame::NoFrame);
  struct Place {
    QWidget* widget;
    QRect rect;
  };
  const Place kPlaces[] = {
      {box.oImage1, QRect(15, 15, 48, 48)},
      {box.oLabel1, QRect(80, 15, 278, 44)},
      {box.oVersion, QRect(80, 60, 278, 18)},
      {box.oButton1, QRect(160, 125, 80, 25)},
  };
  for (const Place& p : kPlaces) {
    // The widget's class name goes into the failure message, so a failing entry names the widget
    // it concerns.
    EXPECT_EQ(p.widget->parentWidget(), box.oBevel1) << p.widget->metaObject()->className();
    EXPECT_EQ(p.widget->geometry(), p.rect) << p.widget->metaObject()->className();
  }
  EXPECT_EQ(box.oLabel2->pos(), QPoint(15, 90));
  EXPECT_EQ(box.oUsuario->pos(), QPoint(75, 90));
  // The user label starts 60 pixels to the right of "Usuario:" and must not overlap it.
  EXPECT_FALSE(box.oLabel2->geometry().intersects(box.oUsuario->geometry()));
  EXPECT_EQ(box.oLabel2->text(), QStringLiteral("Usuario:"));
  EXPECT_EQ(box.oButton1->text(), QStringLiteral("&Salir"));
  EXPECT_TRUE(box.oVersion->alignment() & Qt::AlignHCenter);
  EXPECT_FALSE(box.oImage1->pixmap().isNull());
}

TEST_F(AboutBox, TheTitleIsGreyBoldItalicSerifAndFitsItsLabel) {
  TFrmVarAcerca box;
  EXPECT_EQ(box.oLabel1->text(), QStringLiteral("Jornel Velmo"));
  const QFont f = box.oLabel1->font();
  EXPECT_TRUE(f.bold());
  EXPECT_TRUE(f.italic());
  // 28 points at 96 dpi is 28 × 96 / 72 = 37.33 pixels, which gives 37.
  EXPECT_EQ(f.pixelSize(), 37);  // 28 points at 96 dpi
  EXPECT_EQ(f.family(), GEORGIAFAMILY());
  EXPECT_EQ(box.oLabel1->palette().color(QPalette::WindowText), QColor(128, 128, 128));
  const QFontMetrics fm(f);
  // Both the width of the title text and the line height must fit inside the label, so the title
  // is never clipped.
  EXPECT_LE(fm.horizontalAdvance(box.oLabel1->text()), box.oLabel1->width());
  EXPECT_LE(fm.height(), box.oLabel1->height());
}

// When GEORGIAFAMILY does not give "Georgia", the family it gives must be installed. The lookup
// ignores case, since "georgia" maps to the same result, and any other family name is returned
// unchanged.
TEST(GeorgiaFamily, StandsForGeorgiaWithAnInstalledFace) {
  const QString family = GEORGIAFAMILY();
  if (family != QStringLiteral("Georgia")) {
    EXPECT_TRUE(QFontDatabase::families().contains(family)) << family.toStdString();
  }
  EXPECT_EQ(GEORGIAFAMILY(QStringLiteral("georgia")), family);
  EXPECT_EQ(GEORGIAFAMILY(QStringLiteral("Arial")), QStringLiteral("Arial"));
}

TEST_F(AboutBox, VersionAndUser) {
  struct Case {
    const char* version;
    const char* user;
    const char* version_line;
  };
  // An empty version still keeps the "Versión: " prefix. A user name that contains markup must
  // show literally, which is why the text format is checked to be plain text.
  const Case kCases[] = {
      {"8.06.18", "marta", "Versión: 8.06.18"},
      {"8.10.05", "", "Versión: 8.10.05"},  // no network user: an empty label
      {"", "<b>x</b>", "Versión: "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.version);
    AppData().cVersion = QString::fromUtf8(c.version);
    const QString user = QString::fromUtf8(c.user);
    // The user text is captured by copy, so the source stays valid after this loop iteration ends.
    TFrmVarAcerca::SetUserSource([user] { return user; });
    TFrmVarAcerca box;
    EXPECT_EQ(box.oVersion->text(), QString::fromUtf8(c.version_line));
    EXPECT_EQ(box.oUsuario->text(), user);
    EXPECT_EQ(box.oUsuario->textFormat(), Qt::PlainText);
  }
  // With no source set, the box takes the user name from WNETGETUSER.
  TFrmVarAcerca::SetUserSource({});
  TFrmVarAcerca box;
  EXPECT_EQ(box.oUsuario->text(), WNETGETUSER());
}

TEST_F(AboutBox, SalirClosesTheModalBox) {
  struct Case {
    const char* how;
    std::function<void(TFrmVarAcerca*)> close;
  };
  const Case kCases[] = {
      {"click", [](TFrmVarAcerca* b) { QTest::mouseClick(b->oButton1, Qt::LeftButton); }},
      {"Enter", [](TFrmVarAcerca* b) { QTest::keyClick(b->focusWidget(), Qt::Key_Return); }},
      {"Escape", [](TFrmVarAcerca* b) { QTest::keyClick(b, Qt::Key_Escape); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.how);
    QWidget owner;
    owner.show();
    bool shown = false;
    bool closed = false;
    // MNUVARACERCA blocks until the box closes, so the checks are queued with singleShot(0). They
    // run inside the box's modal loop, where activeModalWidget finds the box. A failed ASSERT here
    // only returns from the lambda.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<TFrmVarAcerca*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      shown = box->isVisible();
      EXPECT_EQ(box->parentWidget(), &owner);
      c.close(box);
      closed = !box->isVisible();
      if (box->isVisible()) box->done(0);  // no test may hang on an open box
    });
    MNUVARACERCA(&owner);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(closed);
  }
}

// The box as the user sees it, for whoever checks the layout by eye.
TEST_F(AboutBox, Screenshot) {
  const char* out = std::getenv("JORNEL_SCREENS");
  // The picture is only taken when JORNEL_SCREENS names a folder. The 200 ms wait lets the box
  // paint before it is grabbed.
  if (out == nullptr) GTEST_SKIP() << "set JORNEL_SCREENS to a folder to get the pictures";
  AppData().cVersion = QStringLiteral("8.06.18");
  TFrmVarAcerca::SetUserSource([] { return QStringLiteral("marta"); });
  TFrmVarAcerca box;
  box.show();
  QTest::qWait(200);
  EXPECT_TRUE(box.grab().save(QString::fromUtf8(out) + "/acerca.png"));
}

}  // namespace
