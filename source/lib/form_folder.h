// A form that lives as a page of the main window's page container (a QStackedWidget,
// which shows one page at a time and sizes it to fill itself). The day view is one.
//
// Life of a page: New(pages) creates it in the container, builds its layout
// (CreateForm) and raises OnInitialize; Free() ends the components it owns, last first,
// takes it out of the container and deletes it. Ctrl+F4 frees the page unless
// CanCloseByKey() refuses (the day view refuses: the main window's commands need it).
#pragma once

#include <QPointer>
#include <QStackedWidget>
#include <QWidget>
#include <functional>
#include <vector>

class TFormFolder : public QWidget {
  Q_OBJECT

 public:
  // A non-visual component the page owns (a data source, a dataset...): bEnd ends it.
  struct TComponent {
    const void* pObject = nullptr;
    std::function<void()> bEnd;
  };

  TFormFolder();
  ~TFormFolder() override;

  // Creates the page in the container, runs CreateForm, then raises OnInitialize.
  TFormFolder* New(QStackedWidget* oPages);
  // Puts the page in the container, selects it and sets lOpen.
  void Create(QStackedWidget* oPages);
  // The subclass builds its layout here.
  virtual void CreateForm() = 0;
  // Takes the page out of its container (the page itself stays).
  void Close();
  // Makes the page the visible one and gives it the focus (back to the control that
  // had it last, when there is one).
  void Select();

  // A QObject component is ended by deleting it (unless it is already gone).
  void InsertComponent(QObject* oComponent);
  // Any other component, with the way to end it, e.g. [ds] { ds->Close(); }.
  void InsertComponent(const void* pComponent, std::function<void()> bEnd);
  // Forgets a component without ending it.
  void RemoveComponent(const void* pComponent);

  // Ends every component, last first, clears lOpen, takes the page out of its
  // container and deletes it (later, so that it may be called from the page's own
  // handlers).
  void Free();

  // Whether Ctrl+F4 may free the page.
  virtual bool CanCloseByKey() const { return true; }

  QStackedWidget* Pages() const { return oPages_; }

  std::vector<TComponent> aComponents;
  bool lOpen = false;

 signals:
  void OnInitialize(TFormFolder* oSender);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  void RememberFocus(QWidget* oNow);
  bool RestoreFocus();

  QPointer<QStackedWidget> oPages_;
  QPointer<QWidget> oLastFocus_;
  QMetaObject::Connection oFocusWatch_;
};
