// The page that holds the day view's place in the main window's page container until
// the diary's day view is built: an empty page, so that the window's layout, focus
// and quitting already work around it. It shows nothing and owns no tables.
#pragma once

#include "lib/form_folder.h"

class TFrmJornelPending : public TFormFolder {
  Q_OBJECT

 public:
  TFrmJornelPending() = default;

  void CreateForm() override;
  // The main window's only page: Ctrl+F4 leaves it where it is.
  bool CanCloseByKey() const override { return false; }
};
