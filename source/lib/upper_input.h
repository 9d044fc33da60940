// Edits with upper-case input: every letter typed or pasted is taken in capitals, as
// the code and date fields of the forms want them.
#pragma once

class QLineEdit;

void MAYUSCULAS(QLineEdit* oEdit);
