/*
 * Gives a line edit a validator that turns its input to capitals.
 */
#include "lib/upper_input.h"

#include <QLineEdit>
#include <QValidator>

namespace {

class TUpperValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& cInput, int&) const override {
    // Rewrites the text in place and never rejects it.
    cInput = cInput.toUpper();
    return Acceptable;
  }
};

}  // namespace

void MAYUSCULAS(QLineEdit* oEdit) {
  if (oEdit != nullptr) oEdit->setValidator(new TUpperValidator(oEdit));
}
