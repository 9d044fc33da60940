#ifdef __MINGW32__
#include <pthread.h>
#endif

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/expr_node.h"
#include "engine/expr_parser.h"
#include "engine/expression.h"

namespace xb {

namespace {

// Scratch areas of the evaluations running on this thread, one per nesting level (a
// registered function may evaluate another expression while its caller is half way).
// Areas are reused from record to record so that their strings keep their buffers.
class ScratchStack {
 public:
  expr::Scratch* Push(size_t slots, size_t arg_lists) {
    if (depth_ == frames_.size()) frames_.push_back(std::make_unique<expr::Scratch>());
    expr::Scratch* s = frames_[depth_++].get();
    if (s->slots.size() < slots) s->slots.resize(slots);
    if (s->arg_lists.size() < arg_lists) s->arg_lists.resize(arg_lists);
    return s;
  }
  void Pop() { --depth_; }

 private:
  std::vector<std::unique_ptr<expr::Scratch>> frames_;
  size_t depth_ = 0;
};

#ifdef __MINGW32__
// MinGW-w64 (as Debian 12 has it) runs the destructors of thread_local objects after
// it has freed their storage, so a thread that evaluated anything crashed on its way
// out. The stack is kept through a thread key instead, whose destructor gets it whole.
ScratchStack& ThreadScratch() {
  static const pthread_key_t key = [] {
    pthread_key_t k;
    pthread_key_create(&k, [](void* p) { delete static_cast<ScratchStack*>(p); });
    return k;
  }();
  auto* s = static_cast<ScratchStack*>(pthread_getspecific(key));
  if (s == nullptr) {
    s = new ScratchStack;
    pthread_setspecific(key, s);
  }
  return *s;
}
#else
ScratchStack& ThreadScratch() {
  thread_local ScratchStack scratch;
  return scratch;
}
#endif

class ScratchFrame {
 public:
  ScratchFrame(size_t slots, size_t arg_lists)
      : stack_(ThreadScratch()), s_(stack_.Push(slots, arg_lists)) {}
  ~ScratchFrame() { stack_.Pop(); }
  ScratchFrame(const ScratchFrame&) = delete;
  ScratchFrame& operator=(const ScratchFrame&) = delete;
  expr::Scratch* get() const { return s_; }

 private:
  ScratchStack& stack_;
  expr::Scratch* s_;
};

}  // namespace

struct Expression::Impl {
  std::string text;
  expr::ParseResult tree;
  Type type = Type::kNil;
  size_t length = 0;
};

Expression::Expression(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Expression::~Expression() = default;

Status Expression::Compile(std::string_view text, const std::vector<FieldDef>& fields,
                           std::unique_ptr<Expression>* out) {
  auto impl = std::make_unique<Impl>();
  impl->text = std::string(text);
  XB_RETURN_IF_ERROR(expr::Parse(text, fields, &impl->tree));

  std::unique_ptr<Expression> e(new Expression(std::move(impl)));
  // The blank record: deletion flag and every field blank.
  size_t record_length = 1;
  for (const FieldDef& f : fields) {
    record_length = std::max<size_t>(record_length, static_cast<size_t>(f.offset) + f.width);
  }
  Value blank = e->Evaluate(std::string(record_length, ' '));
  e->impl_->type = blank.type;
  switch (blank.type) {
    case Type::kChar: e->impl_->length = blank.str.size(); break;
    case Type::kNumeric:
    case Type::kDate: e->impl_->length = 8; break;
    case Type::kLogical: e->impl_->length = 1; break;
    case Type::kNil: e->impl_->length = 0; break;
  }
  *out = std::move(e);
  return Status::Ok();
}

void Expression::EvaluateInto(std::string_view record, Value* out) const {
  ScratchFrame frame(impl_->tree.slot_count, impl_->tree.arg_list_count);
  impl_->tree.root->Eval(expr::EvalContext{record, frame.get()}, out);
  // Members that do not belong to the result's type are reset, so that results
  // compare and print alike however they were computed.
  if (out->type != Type::kChar) out->str.clear();
  if (out->type != Type::kNumeric) out->num = 0;
  if (out->type != Type::kDate) out->jdn = 0;
  if (out->type != Type::kLogical) out->log = false;
}

Value Expression::Evaluate(std::string_view record) const {
  Value v;
  EvaluateInto(record, &v);
  return v;
}

const std::string& Expression::text() const { return impl_->text; }
Type Expression::result_type() const { return impl_->type; }
size_t Expression::result_length() const { return impl_->length; }

}  // namespace xb
