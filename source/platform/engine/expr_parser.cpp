/*
 * A recursive-descent parser that turns the lexer's tokens into the node tree, resolving field and
 * function names at compile time. Precedence from loosest to tightest is .OR., .AND., .NOT./!, a
 * single comparison, + and -, unary minus, then primaries. While building the tree it hands out
 * scratch slot indices and registered-call argument list indices from two counters. Run stores
 * their totals in the ParseResult. Nesting of parentheses, calls, NOT and unary minus beyond
 * kMaxDepth is refused. The first error returns a Status naming the expression and, where a token
 * is at fault, its 1-based column.
 */
#include "engine/expr_parser.h"

#include <charconv>
#include <string>
#include <utility>

#include "engine/expr_functions.h"
#include "engine/expr_lexer.h"
#include "engine/expr_text.h"

namespace xb::expr {

namespace {

// Nesting deeper than this is refused so that parsing and evaluation (both
// recursive) cannot exhaust the stack on hostile input.
constexpr int kMaxDepth = 100;
// Field names are stored with at most 10 characters; a longer name in an expression
// refers to the field its first 10 characters name.
constexpr size_t kFieldNameLength = 10;

// A full-length match wins over a truncated one, and only names longer than 10 characters get the
// second pass. Example: CUSTOMERNAME_X is looked up as CUSTOMERNA.
const FieldDef* FindField(const std::vector<FieldDef>& fields, std::string_view name) {
  for (const FieldDef& f : fields) {
    if (NameEquals(f.name, name)) return &f;
  }
  if (name.size() > kFieldNameLength) {
    std::string_view cut = name.substr(0, kFieldNameLength);
    for (const FieldDef& f : fields) {
      if (NameEquals(f.name, cut)) return &f;
    }
  }
  return nullptr;
}

// $ is parsed at comparison level and maps to kContains.
bool CompareOpOf(Tok t, CompareOp* op) {
  switch (t) {
    case Tok::kEq: *op = CompareOp::kEq; return true;
    case Tok::kExactEq: *op = CompareOp::kExactEq; return true;
    case Tok::kNe: *op = CompareOp::kNe; return true;
    case Tok::kLt: *op = CompareOp::kLt; return true;
    case Tok::kLe: *op = CompareOp::kLe; return true;
    case Tok::kGt: *op = CompareOp::kGt; return true;
    case Tok::kGe: *op = CompareOp::kGe; return true;
    case Tok::kDollar: *op = CompareOp::kContains; return true;
    default: return false;
  }
}

class Parser {
 public:
  Parser(std::string_view text, const std::vector<FieldDef>& fields)
      : text_(text), fields_(fields), toks_(Tokenize(text)) {}

  Status Run(ParseResult* out) {
    // Checked before parsing, so an empty or all-blank text gets its own message instead of
    // "unexpected end".
    if (Peek().kind == Tok::kEnd) return Fail("empty expression");
    NodePtr root;
    XB_RETURN_IF_ERROR(ParseOr(&root));
    // A stray ')' ends ParseOr without error; it is reported here with a clearer message than
    // Unexpected gives.
    if (Peek().kind == Tok::kRParen) return FailAt("')' without a matching '('", Peek());
    if (Peek().kind != Tok::kEnd) return Unexpected();
    out->root = std::move(root);
    out->slot_count = slots_;
    out->arg_list_count = arg_lists_;
    return Status::Ok();
  }

 private:
  // Counts nesting while a recursive rule is active.
  class Nest {
   public:
    explicit Nest(Parser* p) : p_(p) { ++p_->depth_; }
    ~Nest() { --p_->depth_; }
    // The counter is raised before the test, so the 101st nested level fails, and the destructor
    // lowers it again on every return path.
    bool too_deep() const { return p_->depth_ > kMaxDepth; }

   private:
    Parser* p_;
  };

  const Token& Peek(size_t ahead = 0) const {
    size_t i = pos_ + ahead;
    // Reading past the end returns the last token, which is always kEnd, so lookahead such as
    // Peek(1) needs no bounds check.
    return i < toks_.size() ? toks_[i] : toks_.back();
  }
  void Advance() {
    // Never moves past the final kEnd, so extra Advance calls at the end do nothing.
    if (pos_ + 1 < toks_.size()) ++pos_;
  }

  Status Fail(const std::string& what) const {
    return Status::InvalidArgument(what + " in expression \"" + std::string(text_) + "\"");
  }
  Status FailAt(const std::string& what, const Token& t) const {
    // pos is 0-based and columns are 1-based, so a token at offset 0 is reported as column 1.
    return Fail(what + " at column " + std::to_string(t.pos + 1));
  }
  Status Unexpected() const {
    const Token& t = Peek();
    switch (t.kind) {
      case Tok::kEnd: return Fail("unexpected end");
      case Tok::kBad: return FailAt("unknown symbol '" + t.text + "'", t);
      case Tok::kUnterminated: return FailAt("text without closing quote", t);
      case Tok::kText: return FailAt("unexpected text '" + t.text + "'", t);
      default: return FailAt("unexpected '" + t.text + "'", t);
    }
  }
  Status TooDeep() const { return Fail("nesting too deep"); }

  // Returns the first of n consecutive fresh indices, so no two nodes share a slot and slots_ ends
  // as the total for the whole tree.
  size_t NewSlots(size_t n) {
    size_t first = slots_;
    slots_ += n;
    return first;
  }

  Status ParseOr(NodePtr* out) { return ParseChain(Tok::kOr, out); }
  Status ParseAnd(NodePtr* out) { return ParseChain(Tok::kAnd, out); }

  // or := and {.OR. and}   and := not {.AND. not}
  Status ParseChain(Tok op, NodePtr* out) {
    std::vector<NodePtr> operands;
    do {
      // The operator token is skipped on every pass after the first.
      if (!operands.empty()) Advance();
      NodePtr operand;
      // .OR. operands are .AND. chains, and .AND. operands are NOT terms.
      XB_RETURN_IF_ERROR(op == Tok::kOr ? ParseAnd(&operand) : ParseNot(&operand));
      operands.push_back(std::move(operand));
    } while (Peek().kind == op);
    // A single operand is returned as it is, so an expression without .AND. or .OR. gets no chain
    // node.
    if (operands.size() == 1) {
      *out = std::move(operands[0]);
    } else {
      *out = MakeLogicalChain(op == Tok::kAnd, std::move(operands));
    }
    return Status::Ok();
  }

  Status ParseNot(NodePtr* out) {
    if (Peek().kind != Tok::kNot) return ParseCompare(out);
    Nest nest(this);
    if (nest.too_deep()) return TooDeep();
    Advance();
    NodePtr operand;
    // The recursion lets !!X and .NOT. .NOT. X stack, with each level counted by Nest.
    XB_RETURN_IF_ERROR(ParseNot(&operand));
    *out = MakeNot(std::move(operand));
    return Status::Ok();
  }

  Status ParseCompare(NodePtr* out) {
    NodePtr left;
    XB_RETURN_IF_ERROR(ParseSum(&left));
    CompareOp op;
    if (!CompareOpOf(Peek().kind, &op)) {
      *out = std::move(left);
      return Status::Ok();
    }
    Advance();
    NodePtr right;
    XB_RETURN_IF_ERROR(ParseSum(&right));
    *out = MakeCompare(op, std::move(left), std::move(right), NewSlots(1));
    return Status::Ok();
  }

  Status ParseSum(NodePtr* out) {
    NodePtr first;
    XB_RETURN_IF_ERROR(ParseUnary(&first));
    std::vector<std::pair<SumOp, NodePtr>> rest;
    // + and - associate to the left: A - B + C becomes one SumNode that applies each step to the
    // running result in order.
    while (Peek().kind == Tok::kPlus || Peek().kind == Tok::kMinus) {
      SumOp op = Peek().kind == Tok::kPlus ? SumOp::kPlus : SumOp::kMinus;
      Advance();
      NodePtr term;
      XB_RETURN_IF_ERROR(ParseUnary(&term));
      rest.emplace_back(op, std::move(term));
    }
    if (rest.empty()) {
      *out = std::move(first);
    } else {
      *out = MakeSum(std::move(first), std::move(rest), NewSlots(1));
    }
    return Status::Ok();
  }

  Status ParseUnary(NodePtr* out) {
    if (Peek().kind != Tok::kMinus) return ParsePrimary(out);
    Nest nest(this);
    if (nest.too_deep()) return TooDeep();
    Advance();
    NodePtr operand;
    XB_RETURN_IF_ERROR(ParseUnary(&operand));
    *out = MakeNegate(std::move(operand));
    return Status::Ok();
  }

  Status ParsePrimary(NodePtr* out) {
    const Token& t = Peek();
    switch (t.kind) {
      case Tok::kNumber: {
        double v = 0;
        // Number tokens contain only digits and at most one dot, which the fixed format reads.
        std::from_chars(t.text.data(), t.text.data() + t.text.size(), v,
                        std::chars_format::fixed);
        *out = MakeConstant(Value::Num(v));
        Advance();
        return Status::Ok();
      }
      case Tok::kText:
        *out = MakeConstant(Value::Char(t.text));
        Advance();
        return Status::Ok();
      case Tok::kTrue:
      case Tok::kFalse:
        *out = MakeConstant(Value::Logical(t.kind == Tok::kTrue));
        Advance();
        return Status::Ok();
      case Tok::kLParen:
        return ParseParenthesized(out);
      case Tok::kName:
        return ParseName(out);
      default:
        return Unexpected();
    }
  }

  Status ParseParenthesized(NodePtr* out) {
    Nest nest(this);
    if (nest.too_deep()) return TooDeep();
    // open refers into toks_, which does not change during parsing, so it is still valid for the
    // error message after the inner parse.
    const Token& open = Peek();
    Advance();
    XB_RETURN_IF_ERROR(ParseOr(out));
    if (Peek().kind != Tok::kRParen) {
      // When the tokens run out, the error points at the unmatched '(' rather than at the end.
      if (Peek().kind == Tok::kEnd) return FailAt("'(' without a matching ')'", open);
      return Unexpected();
    }
    Advance();
    return Status::Ok();
  }

  Status ParseName(NodePtr* out) {
    if (Peek(1).kind == Tok::kArrow) {
      // ALIAS->FIELD: expressions always refer to their own table.
      Advance();
      // Both the alias and the arrow are skipped, and the alias name itself is not checked.
      Advance();
      if (Peek().kind != Tok::kName) return Unexpected();
      return ParseField(out);
    }
    // A name followed by '(' is a call; any other name must be a field.
    if (Peek(1).kind == Tok::kLParen) return ParseCall(out);
    return ParseField(out);
  }

  Status ParseField(NodePtr* out) {
    const Token& t = Peek();
    const FieldDef* f = FindField(fields_, t.text);
    // An unknown field is reported by name only, with no column.
    if (f == nullptr) return Fail("unknown field '" + t.text + "'");
    *out = MakeField(*f);
    Advance();
    return Status::Ok();
  }

  Status ParseCall(NodePtr* out) {
    Nest nest(this);
    if (nest.too_deep()) return TooDeep();
    const Token& name_tok = Peek();
    std::string name = name_tok.text;
    FunctionEntry fn;
    // The function is resolved now, so a later registration under the same name does not change
    // this expression.
    if (!LookupFunction(name, &fn)) return Fail("unknown function '" + name + "'");
    Advance();  // name
    const Token& open = Peek();
    Advance();  // (
    std::vector<NodePtr> args;
    // An empty argument list is allowed, so DELETED() parses with zero arguments.
    if (Peek().kind != Tok::kRParen) {
      for (;;) {
        NodePtr arg;
        XB_RETURN_IF_ERROR(ParseOr(&arg));
        args.push_back(std::move(arg));
        if (Peek().kind != Tok::kComma) break;
        Advance();
      }
    }
    if (Peek().kind != Tok::kRParen) {
      if (Peek().kind == Tok::kEnd) return FailAt("'(' of " + name + " without a matching ')'", open);
      return Unexpected();
    }
    Advance();
    int n = static_cast<int>(args.size());
    // Example: LEFT("AB") fails with "function LEFT takes 2 arguments, not 1", and STR with four
    // arguments reports "1 to 3 arguments, not 4".
    if (n < fn.min_args || n > fn.max_args) {
      std::string range = fn.min_args == fn.max_args
                              ? std::to_string(fn.min_args)
                              : std::to_string(fn.min_args) + " to " + std::to_string(fn.max_args);
      return Fail("function " + AsciiUpper(name) + " takes " + range + " argument" +
                  (fn.max_args == 1 ? "" : "s") + ", not " + std::to_string(n));
    }
    if (fn.builtin != nullptr) {
      // A built-in gets n consecutive slots, while a registered function gets one argument list
      // index instead.
      size_t first_slot = NewSlots(args.size());
      *out = MakeBuiltinCall(fn.builtin, std::move(args), first_slot);
    } else {
      *out = MakeRegisteredCall(fn.user, std::move(args), arg_lists_++);
    }
    return Status::Ok();
  }

  std::string_view text_;
  const std::vector<FieldDef>& fields_;
  std::vector<Token> toks_;
  size_t pos_ = 0;
  int depth_ = 0;
  size_t slots_ = 0;
  size_t arg_lists_ = 0;
};

}  // namespace

Status Parse(std::string_view text, const std::vector<FieldDef>& fields, ParseResult* out) {
  return Parser(text, fields).Run(out);
}

}  // namespace xb::expr
