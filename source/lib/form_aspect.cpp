/*
 * Gives the forms their shared look through palettes and dynamic properties. SETMODOEDIT walks a
 * container, going through plain child widgets, and installs one shared filter on each single-line
 * edit, spin box and editable combo box. On FocusIn the filter paints EDITACTIVO, and on FocusOut
 * it restores the base colour saved in kBaseColor the first time the field was attached. The other
 * functions colour labels and grid rows, swap an edit form with its owner window, centre a form
 * and build tool bands or menu windows.
 */
#include "lib/form_aspect.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "lib/open_forms.h"
#include "qt/layout_font.h"

namespace {

// Property of an edit field under SETMODOEDIT: its background while it has no focus.
const char kBaseColor[] = "jornelBaseColor";

void SetBase(QWidget* w, const QColor& c) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::Base, c);
  w->setPalette(pal);
}

void SelectAll(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    e->selectAll();
  } else if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) {
    s->selectAll();
  } else if (auto* c = qobject_cast<QComboBox*>(w); c != nullptr && c->lineEdit() != nullptr) {
    c->lineEdit()->selectAll();
  }
}

class TModoEdit : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (!o->isWidgetType()) return false;
    QWidget* w = static_cast<QWidget*>(o);
    if (e->type() == QEvent::FocusIn) {
      SetBase(w, EDITACTIVO());
      // After the mouse press that may have brought the focus has placed the cursor.
      QPointer<QWidget> oGuard(w);
      // oGuard turns the queued call into a no-op when the widget has been destroyed or has lost
      // the focus by then.
      QTimer::singleShot(0, w, [oGuard] {
        if (oGuard != nullptr && oGuard->hasFocus()) SelectAll(oGuard.data());
      });
    } else if (e->type() == QEvent::FocusOut) {
      SetBase(w, w->property(kBaseColor).value<QColor>());
    }
    return false;
  }
};

TModoEdit* ModoEdit() {
  // A single filter object for the whole application, created on first use and never deleted;
  // every attached widget shares it.
  static TModoEdit* o = new TModoEdit;
  return o;
}

void Attach(QWidget* w) {
  // The base colour is saved only once, so a repeated call on a focused field does not store the
  // cream colour as its resting colour.
  if (!w->property(kBaseColor).isValid()) {
    w->setProperty(kBaseColor, w->palette().color(QPalette::Base));
  }
  w->installEventFilter(ModoEdit());
  // A field that already has the focus gets no FocusIn, so it is painted now.
  if (w->hasFocus()) SetBase(w, EDITACTIVO());
}

void Walk(QWidget* oContainer) {
  for (QWidget* w : oContainer->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (w->isWindow()) continue;
    if (qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
        qobject_cast<QAbstractItemView*>(w)) {
      continue;
    }
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w)) {
      Attach(w);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
      if (c->isEditable()) Attach(c);
    } else {
      // Only direct children are listed at each level, so any other widget (group box, frame,
      // page) is searched in turn.
      Walk(w);
    }
  }
}

}  // namespace

QColor COLORDATO() { return QColor(0, 0, 255); }
QColor EDITACTIVO() { return QColor(255, 239, 206); }
QColor FILAALTERNA() { return QColor(216, 228, 248); }

bool ISDATALABEL(const QLabel* oLabel) {
  if (oLabel == nullptr) return false;
  return oLabel->property("dataLabel").toBool() ||
         oLabel->property("tag").toString().contains(QLatin1Char('C'));
}

void ASPECTOFORM(QWidget* oForm) {
  if (oForm == nullptr) return;
  if (!QApplication::windowIcon().isNull()) oForm->setWindowIcon(QApplication::windowIcon());
  QList<QWidget*> aParents{oForm};
  // A main window's grids sit on its central widget, so that widget is searched as well; only
  // direct children of each are tinted.
  if (auto* m = qobject_cast<QMainWindow*>(oForm); m != nullptr && m->centralWidget() != nullptr) {
    aParents << m->centralWidget();
  }
  for (QWidget* oParent : aParents) {
    for (auto* v : oParent->findChildren<QAbstractItemView*>(Qt::FindDirectChildrenOnly)) {
      v->setAlternatingRowColors(true);
      QPalette pal = v->palette();
      pal.setColor(QPalette::AlternateBase, FILAALTERNA());
      v->setPalette(pal);
    }
  }
}

void ASPECTODATOS(QWidget* oContainer) {
  if (oContainer == nullptr) return;
  for (QLabel* l : oContainer->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
    if (!ISDATALABEL(l)) continue;
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, COLORDATO());
    l->setPalette(pal);
  }
}

void SETMODOEDIT(QWidget* oContainer) {
  if (oContainer != nullptr) Walk(oContainer);
}

void SETFORMEDIT(QWidget* oEdit, int nMode) {
  if (oEdit == nullptr) return;
  QWidget* oOwner = oEdit->parentWidget();
  if (oOwner == nullptr) return;
  // The owner is the whole top-level window around the parent widget, so an edit form whose parent
  // is a child widget still swaps with the entire window.
  oOwner = oOwner->window();
  if (nMode == 0) {
    oEdit->move(oOwner->pos());
    oEdit->show();
    HOLDFORM(oOwner, oEdit);
    oOwner->hide();
  } else {
    oOwner->move(oEdit->pos());
    oOwner->show();
    HOLDFORM(oOwner, nullptr);
  }
}

void CENTRAFORM(QWidget* oForm) {
  if (oForm == nullptr) return;
  const QWidget* oOwner = oForm->parentWidget() != nullptr ? oForm->parentWidget()->window() : nullptr;
  const QScreen* oScreen = oOwner != nullptr ? oOwner->screen() : QGuiApplication::primaryScreen();
  if (oScreen == nullptr) return;
  // The form's centre goes onto the centre of the available area. For example, an area of
  // 1920x1040 at 0,0 has its centre at 959,519, and a 400x300 form has its centre at 199,149, so
  // the form moves to 760,370.
  oForm->move(oScreen->availableGeometry().center() - oForm->rect().center());
}

TReBar NEWREBAR(QWidget* oClient, int nAncho, int nIcono) {
  TReBar oBar{};
  oBar.oReBar1 = new QFrame(oClient);
  oBar.oReBar1->setGeometry(0, 0, nAncho, 30);
  oBar.oReBar1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  oBar.oRebarBand = new QFrame(oBar.oReBar1);
  // The band sits 2 pixels inside the raised frame on every side: with nAncho 400 the frame is
  // 400x30, and the band and tool bar are 396x26.
  oBar.oRebarBand->setGeometry(2, 2, nAncho - 4, 26);
  oBar.oToolBar = new QToolBar(oBar.oRebarBand);
  oBar.oToolBar->setGeometry(0, 0, nAncho - 4, 26);
  oBar.oToolBar->setIconSize(QSize(nIcono, nIcono));
  return oBar;
}

QMenuBar* VENTANAMENU(QWidget* oForm, const QString& cTitulo, QVBoxLayout** oLayout) {
  oForm->setWindowTitle(cTitulo);
  oForm->setFont(xb::qt::LayoutFont(QStringLiteral("MS Sans Serif"), 10));
  *oLayout = new QVBoxLayout(oForm);
  (*oLayout)->setContentsMargins(0, 0, 0, 0);
  (*oLayout)->setSpacing(0);
  auto* oMenu = new QMenuBar(oForm);
  (*oLayout)->setMenuBar(oMenu);
  return oMenu;
}
