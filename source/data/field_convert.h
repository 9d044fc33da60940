// Carries one field's stored bytes over to a field of another definition, as an
// upgrade of a table's layout needs: the same name with a new type, width or
// decimals.
//
// Nothing is ever cut or guessed: a value that the new definition cannot hold as it
// is (text longer than the new width, a number that no longer fits, text that is not
// a number or a date) is refused, and the caller leaves the table as it was.
#pragma once

#include <string>
#include <string_view>

#include "engine/field_codec.h"

namespace maint {

// Writes into *out (exactly to.width bytes) the value of `raw`, stored under `from`.
// Blank bytes stay blank whatever the types. Returns false when the value cannot be
// carried over without loss.
bool ConvertField(const xb::FieldDef& from, std::string_view raw, const xb::FieldDef& to,
                  std::string* out);

}  // namespace maint
