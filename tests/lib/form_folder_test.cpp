/*
 * Tests TFormFolder pages held in a QStackedWidget. New runs the CreateForm override, adds and
 * selects the page and emits OnInitialize; Close takes it out of the container; Free ends the
 * registered components last-first and schedules the page's deletion; Ctrl+F4 asks CanCloseByKey
 * first; Select brings back the focus the page last had. TPagePrueba counts how often CreateForm
 * ran and lets a test refuse the close. The fixture shows an active main window so focus and key
 * tests work, and Settle flushes deferred deletions so a QPointer can show a freed page.
 */
#include "lib/form_folder.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class TPagePrueba : public TFormFolder {
 public:
  void CreateForm() override {
    auto* layout = new QVBoxLayout(this);
    oUno = new QLineEdit(this);
    oDos = new QLineEdit(this);
    layout->addWidget(oUno);
    layout->addWidget(oDos);
    // The count lets tests confirm that CreateForm ran once, and before OnInitialize.
    ++nCreated;
  }
  // This is the answer Ctrl+F4 gets; setting it false makes the page refuse.
  bool CanCloseByKey() const override { return lCanClose; }

  QLineEdit* oUno = nullptr;
  QLineEdit* oDos = nullptr;
  int nCreated = 0;
  bool lCanClose = true;
};

// A main window with a page container, shown and active.
class Folder : public testing::Test {
 protected:
  void SetUp() override {
    // setCentralWidget makes main_ the owner of pages_, so the fixture never deletes the stack
    // itself.
    main_.setCentralWidget(pages_);
    main_.resize(400, 300);
    main_.show();
    main_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main_));
  }
  // Lets deleteLater() happen.
  static void Settle() {
    // processEvents alone does not run deferred deletions posted outside an event loop, so they
    // are sent explicitly first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }

  QMainWindow main_;
  QStackedWidget* pages_ = new QStackedWidget;
};

TEST_F(Folder, NewBuildsThePageSelectsItAndRaisesOnInitialize) {
  auto* page = new TPagePrueba;
  EXPECT_FALSE(page->lOpen);
  int initialized = 0;
  QObject::connect(page, &TFormFolder::OnInitialize, [&](TFormFolder* sender) {
    EXPECT_EQ(sender, page);
    EXPECT_EQ(page->nCreated, 1);  // the layout exists when OnInitialize comes
    ++initialized;
  });
  // New returns the page itself, which lets the call be chained.
  EXPECT_EQ(page->New(pages_), page);
  EXPECT_EQ(initialized, 1);
  EXPECT_TRUE(page->lOpen);
  EXPECT_EQ(pages_->currentWidget(), page);
  EXPECT_EQ(page->Pages(), pages_);

  // Close only takes the page out of the stack, so the test must delete it.
  page->Close();  // out of the container, the page itself stays
  EXPECT_EQ(pages_->indexOf(page), -1);
  delete page;
}

TEST_F(Folder, FreeEndsComponentsLastFirstOnce) {
  QPointer<TPagePrueba> page = new TPagePrueba;
  page->New(pages_);
  QStringList ended;
  int a = 0, b = 0, c = 0;
  page->InsertComponent(&a, [&] { ended << "a"; });
  page->InsertComponent(&b, [&] { ended << "b"; });
  // The key &a is already registered, so this ender never runs and the count stays unchanged.
  page->InsertComponent(&a, [&] { ended << "a again"; });  // already there: ignored
  page->InsertComponent(&c, [&] { ended << "c"; });
  QPointer<QObject> object = new QObject;
  // A QObject with no ender is deleted by Free at once, as object is null straight after the call.
  page->InsertComponent(object.data());
  page->RemoveComponent(&b);  // forgotten, not ended
  // Three remain: a, c and the QObject; b was removed without being ended.
  EXPECT_EQ(page->aComponents.size(), 3u);

  page->Free();
  // Ending goes in reverse order of insertion: c before a, with b skipped.
  EXPECT_EQ(ended, (QStringList{"c", "a"}));
  EXPECT_TRUE(object.isNull());
  EXPECT_EQ(pages_->indexOf(page), -1);
  Settle();
  // The page leaves the stack at once but is deleted only later, so it becomes null only after
  // Settle.
  EXPECT_TRUE(page.isNull());
}

TEST_F(Folder, CtrlF4FreesThePageUnlessItRefuses) {
  const struct {
    bool can_close;
    bool freed;
  } kCases[] = {{true, true}, {false, false}};
  for (const auto& c : kCases) {
    QPointer<TPagePrueba> page = new TPagePrueba;
    page->lCanClose = c.can_close;
    page->New(pages_);
    page->oUno->setFocus();
    // The key goes to a child control, so the page must see the keys of its controls.
    QTest::keyClick(page->oUno, Qt::Key_F4, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(page.isNull(), c.freed) << c.can_close;
    // Other keys take their normal route.
    if (!page.isNull()) {
      // Plain F4 and letters still reach the line edit, and a refused page stays open.
      QTest::keyClick(page->oUno, Qt::Key_F4);
      QTest::keyClicks(page->oUno, "ab");
      EXPECT_EQ(page->oUno->text(), "ab");
      EXPECT_TRUE(page->lOpen);
      delete page.data();
    }
  }
}

TEST_F(Folder, SelectGivesTheFocusBackToTheControlThatHadIt) {
  auto* first = new TPagePrueba;
  first->New(pages_);
  first->oDos->setFocus();
  QCoreApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), first->oDos);

  auto* second = new TPagePrueba;
  second->New(pages_);
  second->oUno->setFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(pages_->currentWidget(), second);

  // The focus goes back to oDos, the control that last had it, not to the page's first control.
  first->Select();
  QCoreApplication::processEvents();
  EXPECT_EQ(pages_->currentWidget(), first);
  EXPECT_EQ(QApplication::focusWidget(), first->oDos);

  // Focus given to the page itself goes on to the same control.
  second->Select();
  // first is hidden behind second, and a hidden widget cannot take focus; once it is current,
  // focus on the page passes on to oDos.
  first->setFocus();  // while hidden: nothing happens
  pages_->setCurrentWidget(first);
  first->setFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), first->oDos);
}

}  // namespace
