#include "lib/open_forms.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <filesystem>
#include <system_error>

#include "dataset/data_source.h"
#include "dataset/dataset.h"

namespace {

// Hidden forms whose place an editor has taken, with the editor. An editor that is
// gone no longer holds its form.
QHash<const QWidget*, QPointer<QWidget>>& Held() {
  static QHash<const QWidget*, QPointer<QWidget>> aHeld;
  return aHeld;
}

QMultiHash<const QWidget*, const xb::DataSource*>& Sources() {
  static QMultiHash<const QWidget*, const xb::DataSource*> aSources;
  return aSources;
}

QList<QPointer<QWidget>>& Forms() {
  static QList<QPointer<QWidget>> aForms;
  return aForms;
}

bool IsForm(const QWidget* w) {
  if (!w->isWindow()) return false;
  const Qt::WindowType t = w->windowType();
  return t == Qt::Window || t == Qt::Dialog || t == Qt::Tool;
}

void Join(QWidget* w) {
  for (const QPointer<QWidget>& o : Forms()) {
    if (o.data() == w) return;
  }
  Forms().append(w);
}

QWidget* HeldBy(const QWidget* w) { return Held().value(w).data(); }

// True when oOwner is oForm's parent, grandparent..., across windows (Qt's own
// isAncestorOf stops at a window's edge).
bool Owns(const QWidget* oOwner, const QWidget* oForm) {
  for (const QWidget* o = oForm ? oForm->parentWidget() : nullptr; o; o = o->parentWidget()) {
    if (o == oOwner) return true;
  }
  return false;
}

bool IsOpen(const QWidget* w) { return w->isVisible() || HeldBy(w) != nullptr; }

// The form the activation went to last: by the time a form hears that it is hidden,
// the system may have taken the activation from it already. The address tells, once
// the form is destroyed, that the activation was in a window that is gone.
struct TUltima {
  QPointer<QWidget> oForm;
  const QWidget* pForm = nullptr;
};
TUltima& UltimaActiva() {
  static TUltima oUltima;
  return oUltima;
}

// A form the user was working in has gone: the window that opened it takes the
// activation back. The window manager would give it to whatever window it fancies, or
// to none while two windows close one after the other (a question, then the window
// that asked it), and the keys would then go nowhere until a click.
void DevuelveActivacion(QWidget* w) {
  QWidget* oOwner = w->parentWidget() != nullptr ? w->parentWidget()->window() : nullptr;
  if (oOwner == nullptr || !oOwner->isVisible() || oOwner->isMinimized()) return;
  // Only when the activation was in the form, or in a window already gone: a form
  // closed while the user works in another window takes nothing from them.
  const TUltima& oUltima = UltimaActiva();
  if (oUltima.pForm == nullptr) return;
  if (oUltima.oForm != nullptr && oUltima.oForm != w && oUltima.oForm->isVisible()) return;
  // A modal window on screen (an editor that took the place of the form) keeps it.
  QWidget* oModal = QApplication::activeModalWidget();
  if (oModal != nullptr && oModal != w && oModal != oOwner && oModal->isVisible()) return;
  oOwner->activateWindow();
}

class TFormTracker : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (!o->isWidgetType()) return false;
    QWidget* w = static_cast<QWidget*>(o);
    if (!IsForm(w)) return false;
    if (e->type() == QEvent::Show) {
      Join(w);
    } else if (e->type() == QEvent::WindowActivate) {
      UltimaActiva() = {w, w};
    } else if (e->type() == QEvent::Hide) {
      DevuelveActivacion(w);
    }
    return false;
  }
};

// Installs the tracker once; windows already on screen join in the order Qt lists them.
void Track() {
  static TFormTracker* oTracker = nullptr;
  if (oTracker != nullptr || qApp == nullptr) return;
  oTracker = new TFormTracker;
  oTracker->moveToThread(qApp->thread());
  qApp->installEventFilter(oTracker);
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (IsForm(w) && w->isVisible() && qobject_cast<QMainWindow*>(w) != nullptr) Join(w);
  }
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (IsForm(w) && w->isVisible()) Join(w);
  }
}

// So that forms shown before the first call of these functions are listed in order.
Q_COREAPP_STARTUP_FUNCTION(Track)

}  // namespace

Qt::WindowFlags VENTANAPROPIA(Qt::WindowFlags nBotones) {
  Qt::WindowFlags nFlags = Qt::Dialog | nBotones;
  if (!(nBotones & Qt::CustomizeWindowHint)) nFlags |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
  return nFlags;
}

QList<QWidget*> OPENFORMS() {
  Track();
  QList<QWidget*> a;
  Forms().removeAll(QPointer<QWidget>());
  for (const QPointer<QWidget>& o : Forms()) {
    if (IsOpen(o.data())) a << o.data();
  }
  return a;
}

QWidget* MAINFORM() {
  for (QWidget* w : OPENFORMS()) {
    if (qobject_cast<QMainWindow*>(w) != nullptr) return w;
  }
  return nullptr;
}

bool MUESTRAFORM(const char* cClassName) {
  for (QWidget* w : OPENFORMS()) {
    if (!w->inherits(cClassName)) continue;
    // While an editor has its place, the editor is what the user works in.
    QWidget* oFront = w->isVisible() ? w : HeldBy(w);
    if (oFront == nullptr) oFront = w;
    if (oFront->isMinimized()) oFront->showNormal();
    oFront->show();
    oFront->raise();
    oFront->activateWindow();
    return true;
  }
  return false;
}

bool CERRARALLFORM(QWidget* oKeep) {
  QWidget* oMain = MAINFORM();
  QSet<QWidget*> aRefused;
  // Start again from the first form after every close: closing one form may close or
  // open others.
  for (bool lClosed = true; lClosed;) {
    lClosed = false;
    for (QWidget* w : OPENFORMS()) {
      if (w == oMain || w == oKeep || aRefused.contains(w)) continue;
      if (Owns(w, oKeep)) continue;
      QPointer<QWidget> oForm(w);
      const bool lOk = w->close();
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      if (!oForm.isNull()) {
        // A form that stays on screen after a close that said yes counts as refused
        // too, or the walk would never end.
        if (lOk && !oForm->isVisible()) {
          Held().remove(oForm.data());
        } else {
          aRefused.insert(oForm.data());
        }
      }
      lClosed = true;
      break;
    }
  }
  return aRefused.isEmpty();
}

void HOLDFORM(QWidget* oForm, QWidget* oEditor) {
  if (oForm == nullptr) return;
  Track();
  if (oEditor == nullptr) {
    Held().remove(oForm);
    return;
  }
  Join(oForm);
  if (!Held().contains(oForm)) {
    QObject::connect(oForm, &QObject::destroyed, [oForm] { Held().remove(oForm); });
  }
  Held().insert(oForm, oEditor);
}

void FORMDATOS(QWidget* oForm, const xb::DataSource* oSource) {
  if (oForm == nullptr || oSource == nullptr) return;
  if (!Sources().contains(oForm)) {
    QObject::connect(oForm, &QObject::destroyed, [oForm] { Sources().remove(oForm); });
  }
  Sources().insert(oForm, oSource);
}

QWidget* FORMCONTABLA(const std::string& cFichero) {
  for (QWidget* w : OPENFORMS()) {
    for (const xb::DataSource* oSource : Sources().values(w)) {
      for (xb::Dataset* oDbf : oSource->datasets()) {
        if (!oDbf->active()) continue;
        std::error_code ec;
        if (std::filesystem::equivalent(oDbf->dbf()->path(), cFichero, ec)) return w;
      }
    }
  }
  return nullptr;
}
