// Splits expression text into tokens. Dotted words (.T., .F., .AND., .OR., .NOT.)
// are single tokens; a '.' followed by a digit starts a number.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace xb::expr {

enum class Tok {
  kEnd,
  kNumber,
  kText,     // quoted text; `text` holds the contents without the quotes
  kName,
  kTrue,
  kFalse,
  kAnd,
  kOr,
  kNot,      // .NOT. or !
  kLParen,
  kRParen,
  kComma,
  kArrow,    // ->
  kPlus,
  kMinus,
  kEq,       // =
  kExactEq,  // ==
  kNe,       // <> # !=
  kLt,
  kLe,
  kGt,
  kGe,
  kDollar,
  kBad,      // a character or dotted word the language does not have
  kUnterminated,  // text without its closing quote
};

struct Token {
  Tok kind = Tok::kEnd;
  std::string text;  // the token as written (contents for kText)
  size_t pos = 0;    // 0-based offset in the expression
};

// Always ends with a kEnd token; stops after the first kBad or kUnterminated.
std::vector<Token> Tokenize(std::string_view text);

}  // namespace xb::expr
