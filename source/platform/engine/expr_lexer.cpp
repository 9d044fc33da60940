/*
 * Turns expression text into a token vector in one left-to-right pass, with the position i_ shared
 * by all scanning helpers. Run skips blanks and calls Next. It stops at kEnd, or right after the
 * first kBad or kUnterminated, and then appends a kEnd so the vector always ends with one. Next
 * picks a helper from the first character and, for two-character operators, looks one character
 * ahead. Token text is copied into std::string, so tokens outlive the input view.
 */
#include "engine/expr_lexer.h"

#include "engine/expr_text.h"

namespace xb::expr {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
// Tab, carriage return and newline count as blanks, so an expression spread over several lines
// tokenizes like one line.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

struct DottedWord {
  const char* word;
  Tok kind;
};
// .Y. and .N. are accepted as aliases for .T. and .F.
constexpr DottedWord kDotted[] = {
    {"T", Tok::kTrue}, {"Y", Tok::kTrue},  {"F", Tok::kFalse}, {"N", Tok::kFalse},
    {"AND", Tok::kAnd}, {"OR", Tok::kOr}, {"NOT", Tok::kNot},
};

class Lexer {
 public:
  explicit Lexer(std::string_view text) : s_(text) {}

  std::vector<Token> Run() {
    std::vector<Token> out;
    for (;;) {
      while (i_ < s_.size() && IsBlank(s_[i_])) ++i_;
      Token t = Next();
      Tok kind = t.kind;
      out.push_back(std::move(t));
      if (kind == Tok::kEnd) break;
      if (kind == Tok::kBad || kind == Tok::kUnterminated) {
        // The error token is followed by a kEnd placed at the end of the text, so the parser's
        // lookahead always finds an end token.
        out.push_back(Token{Tok::kEnd, "", s_.size()});
        break;
      }
    }
    return out;
  }

 private:
  Token Make(Tok kind, size_t start) {
    // Example: for "<=" at offset 4, start is 4, i_ is 6 after Two, and the token text is "<=".
    return Token{kind, std::string(s_.substr(start, i_ - start)), start};
  }

  Token Next() {
    size_t start = i_;
    if (i_ >= s_.size()) return Token{Tok::kEnd, "", start};
    char c = s_[i_];
    // '\0' stands for no next character, and none of the lookahead tests below match it.
    char next = i_ + 1 < s_.size() ? s_[i_ + 1] : '\0';
    // ".5" is a number, while ".T." and ".AND." go to Dotted.
    if (IsDigit(c) || (c == '.' && IsDigit(next))) return Number();
    if (IsLetter(c)) {
      while (i_ < s_.size() && (IsLetter(s_[i_]) || IsDigit(s_[i_]))) ++i_;
      return Make(Tok::kName, start);
    }
    if (c == '\'' || c == '"') return Text(c);
    if (c == '.') return Dotted();
    // i_ moves past the single character before the switch; Two advances once more for a second
    // character.
    ++i_;
    switch (c) {
      case '(': return Make(Tok::kLParen, start);
      case ')': return Make(Tok::kRParen, start);
      case ',': return Make(Tok::kComma, start);
      case '+': return Make(Tok::kPlus, start);
      case '$': return Make(Tok::kDollar, start);
      // '#', "<>" and "!=" all give kNe.
      case '#': return Make(Tok::kNe, start);
      case '-':
        if (next == '>') return Two(Tok::kArrow, start);
        return Make(Tok::kMinus, start);
      case '=':
        if (next == '=') return Two(Tok::kExactEq, start);
        return Make(Tok::kEq, start);
      case '!':
        if (next == '=') return Two(Tok::kNe, start);
        return Make(Tok::kNot, start);
      case '<':
        if (next == '>') return Two(Tok::kNe, start);
        if (next == '=') return Two(Tok::kLe, start);
        return Make(Tok::kLt, start);
      case '>':
        if (next == '=') return Two(Tok::kGe, start);
        return Make(Tok::kGt, start);
      default:
        return Make(Tok::kBad, start);
    }
  }

  Token Two(Tok kind, size_t start) {
    ++i_;
    return Make(kind, start);
  }

  // digits [. digits] or . digits; a '.' that starts a dotted word (1.AND.) is left.
  Token Number() {
    size_t start = i_;
    while (i_ < s_.size() && IsDigit(s_[i_])) ++i_;
    // Example: in "1.AND.2" the letter after the dot keeps the dot out of the number, so the next
    // token is .AND.; in "1.5" and in a trailing "1." the dot is taken.
    if (i_ < s_.size() && s_[i_] == '.' && !(i_ + 1 < s_.size() && IsLetter(s_[i_ + 1]))) {
      ++i_;
      while (i_ < s_.size() && IsDigit(s_[i_])) ++i_;
    }
    return Make(Tok::kNumber, start);
  }

  Token Text(char quote) {
    size_t start = i_++;
    // Quotes have no escapes, and the text ends at the next quote of the same kind, so 'it"s'
    // holds a double quote. An opening quote with no partner gives kUnterminated over the rest of
    // the text.
    size_t close = s_.find(quote, i_);
    if (close == std::string_view::npos) {
      i_ = s_.size();
      return Make(Tok::kUnterminated, start);
    }
    // The token holds only the contents between the quotes, while pos still points at the opening
    // quote.
    Token t{Tok::kText, std::string(s_.substr(i_, close - i_)), start};
    i_ = close + 1;
    return t;
  }

  Token Dotted() {
    size_t start = i_++;
    while (i_ < s_.size() && IsLetter(s_[i_])) ++i_;
    bool closed = i_ < s_.size() && s_[i_] == '.';
    std::string_view word = s_.substr(start + 1, i_ - start - 1);
    if (closed) {
      for (const DottedWord& d : kDotted) {
        if (NameEquals(word, d.word)) {
          ++i_;
          return Make(d.kind, start);
        }
      }
      // An unknown closed word such as ".X." consumes its closing dot but still gives kBad; an
      // unclosed one such as ".A" stops right after its letters.
      ++i_;
    }
    return Make(Tok::kBad, start);
  }

  std::string_view s_;
  size_t i_ = 0;
};

}  // namespace

std::vector<Token> Tokenize(std::string_view text) { return Lexer(text).Run(); }

}  // namespace xb::expr
