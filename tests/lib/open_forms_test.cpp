#include "lib/open_forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

#include <gtest/gtest.h>

namespace {

class TFrmVarPrueba : public QDialog {
  Q_OBJECT
 public:
  using QDialog::QDialog;
};

class TFrmVarPruebaHija : public TFrmVarPrueba {
  Q_OBJECT
 public:
  using TFrmVarPrueba::TFrmVarPrueba;
};

class TFrmTerca : public QDialog {
  Q_OBJECT
 public:
  using QDialog::QDialog;
  bool lRefuse = true;

 protected:
  void closeEvent(QCloseEvent* e) override {
    if (lRefuse) e->ignore(); else QDialog::closeEvent(e);
  }
};

// Forms of a test opened over a main window; whatever is left is destroyed at the end.
class OpenForms : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OPENFORMS().isEmpty()) << "a window of another test is still open";
    main_ = new QMainWindow;
    main_->setWindowTitle("Jornel");
    main_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main_));
  }
  void TearDown() override {
    for (QPointer<QWidget>& w : forms_) delete w.data();
    delete main_.data();
  }
  template <class T>
  T* Open(const QString& title, QWidget* parent = nullptr) {
    T* w = new T(parent);
    w->setWindowTitle(title);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    forms_ << w;
    return w;
  }

  QPointer<QMainWindow> main_;
  QList<QPointer<QWidget>> forms_;
};

TEST_F(OpenForms, ListedInOpeningOrderWhileOnScreen) {
  auto* a = Open<TFrmVarPrueba>("A");
  auto* b = Open<QDialog>("B");
  EXPECT_EQ(OPENFORMS(), (QList<QWidget*>{main_, a, b}));
  EXPECT_EQ(MAINFORM(), main_);
  b->hide();  // hidden by hand: no longer open
  EXPECT_EQ(OPENFORMS(), (QList<QWidget*>{main_, a}));
  b->show();  // back in its first place
  EXPECT_EQ(OPENFORMS(), (QList<QWidget*>{main_, a, b}));
}

TEST_F(OpenForms, MuestraFormBringsTheOpenCatalogueToTheFront) {
  EXPECT_FALSE(MUESTRAFORM("TFrmVarPrueba"));
  auto* catalogue = Open<TFrmVarPruebaHija>("Catálogo");
  auto* other = Open<QDialog>("Otra");
  other->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(other));

  EXPECT_TRUE(MUESTRAFORM("TFrmVarPrueba"));  // a subclass counts
  EXPECT_TRUE(QTest::qWaitForWindowActive(catalogue));
  EXPECT_EQ(QApplication::activeWindow(), catalogue);
  EXPECT_FALSE(MUESTRAFORM("TFrmVarOtra"));

  catalogue->showMinimized();
  QCoreApplication::processEvents();
  EXPECT_TRUE(MUESTRAFORM("TFrmVarPruebaHija"));
  EXPECT_FALSE(catalogue->isMinimized());

  catalogue->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(MUESTRAFORM("TFrmVarPrueba"));  // closed: a new one may open
}

TEST_F(OpenForms, CerrarAllFormLeavesTheMainWindowAndTheCaller) {
  auto* caller = Open<QDialog>("Importar");
  QPointer<QWidget> one = Open<TFrmVarPrueba>("Ganaderías");
  QPointer<QWidget> two = Open<TFrmVarPrueba>("Técnicos");
  QPointer<QWidget> three = Open<QDialog>("Trabajos");
  // Opened before the caller, too.
  QPointer<QWidget> hidden_list = Open<QDialog>("Festivos");
  auto* editor = new QDialog(hidden_list);
  editor->setAttribute(Qt::WA_DeleteOnClose);
  HOLDFORM(hidden_list, editor);
  hidden_list->hide();
  ASSERT_TRUE(OPENFORMS().contains(hidden_list.data()));

  EXPECT_TRUE(CERRARALLFORM(caller));
  EXPECT_TRUE(one.isNull());
  EXPECT_TRUE(two.isNull());
  EXPECT_TRUE(three.isNull());
  EXPECT_TRUE(hidden_list.isNull());
  EXPECT_EQ(OPENFORMS(), (QList<QWidget*>{main_, caller}));
}

TEST_F(OpenForms, AFormThatRefusesStaysAndTheOthersCloseAllTheSame) {
  QPointer<QWidget> first = Open<QDialog>("Primera");
  auto* stubborn = Open<TFrmTerca>("Terca");
  QPointer<QWidget> other = Open<QDialog>("Otra");
  // The caller's owner would take the caller with it.
  auto* owner = Open<QDialog>("Dueña");
  auto* owned = Open<QDialog>("Llamante", owner);

  EXPECT_FALSE(CERRARALLFORM(owned));
  EXPECT_TRUE(first.isNull());
  EXPECT_TRUE(other.isNull());
  EXPECT_EQ(OPENFORMS(), (QList<QWidget*>{main_, stubborn, owner, owned}));
  EXPECT_TRUE(stubborn->isVisible());
  stubborn->lRefuse = false;
  EXPECT_TRUE(CERRARALLFORM(owned));
  EXPECT_EQ(OPENFORMS(), (QList<QWidget*>{main_, owner, owned}));
}

// A dialog (or a chain of them: a picker over a code dialog, a question over the
// notes) closed by the user gives the activation back to the window that opened it,
// so that the next key goes there and not to the main window or nowhere. A window the
// user is not in when a dialog closes keeps what it has; an editor that takes its
// owner's place keeps the activation it was given.
TEST_F(OpenForms, TheActivationGoesBackToTheWindowThatOpenedADialog) {
  // The platform activates windows a moment later: the user waits for it.
  auto activa = [](QWidget* w, int ms = 5000) {
    return QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }, ms);
  };
  auto* catalogue = new QWidget(main_, VENTANAPROPIA());
  catalogue->setWindowTitle("Ganaderías");
  forms_ << catalogue;
  catalogue->show();
  catalogue->activateWindow();
  ASSERT_TRUE(activa(catalogue));

  struct Caso {
    const char* name;
    int depth;  // dialogs opened one over the other, then closed in turn
  };
  for (const Caso& c : {Caso{"one dialog", 1}, Caso{"a picker over a dialog", 2}}) {
    SCOPED_TRACE(c.name);
    std::function<void(QWidget*, int)> abre = [&](QWidget* parent, int left) {
      QDialog d(parent);
      QTimer::singleShot(0, &d, [&] {
        EXPECT_TRUE(activa(&d));
        if (left > 1) abre(&d, left - 1);
        d.accept();
      });
      d.exec();
    };
    abre(catalogue, c.depth);
    EXPECT_TRUE(activa(catalogue));
  }

  // The user went to the main window meanwhile: a dialog of the catalogue that closes
  // then leaves them there.
  auto* notice = new QDialog(catalogue);
  notice->show();
  ASSERT_TRUE(activa(notice));
  main_->activateWindow();
  ASSERT_TRUE(activa(main_));
  notice->hide();
  EXPECT_FALSE(activa(catalogue, 300));
  EXPECT_EQ(QApplication::activeWindow(), main_);
  delete notice;

  // An editor in its owner's place: the owner hides, the editor keeps the activation.
  catalogue->activateWindow();
  ASSERT_TRUE(activa(catalogue));
  QDialog editor(catalogue);
  editor.setModal(true);
  editor.show();
  catalogue->hide();
  EXPECT_TRUE(activa(&editor));
  EXPECT_FALSE(activa(main_, 300));
}

}  // namespace

#include "open_forms_test.moc"
