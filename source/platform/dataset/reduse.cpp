#include "dataset/reduse.h"

#include <thread>
#include <utility>

#include "port/path.h"

namespace xb {

namespace {
RetryQuestion& Question() {
  static RetryQuestion q;
  return q;
}
ReduseTiming& Timing() {
  static ReduseTiming t;
  return t;
}
}  // namespace

void SetReduseQuestion(RetryQuestion question) { Question() = std::move(question); }
void SetReduseTiming(ReduseTiming timing) { Timing() = timing; }

std::string ReduseMessage(const std::string& file, bool exclusive) {
  if (exclusive) {
    return "Se necesita un uso en exclusiva del fichero " + file +
           "\ny está siendo utilizado por algún otro usuario.";
  }
  return "El fichero " + file + " está siendo utilizado\nen modo exlusivo por algún otro usuario.";
}

bool REDUSE(Dataset* dataset, const std::string& file, const std::string& alias, bool exclusive) {
  const std::string name = port::UpperAscii(file);
  dataset->table = name;
  dataset->alias = alias;
  dataset->mode = exclusive ? OpenMode::kExclusive : OpenMode::kShared;
  for (;;) {
    const ReduseTiming timing = Timing();
    for (int i = 0; i < timing.tries; ++i) {
      if (i > 0) std::this_thread::sleep_for(timing.wait);
      if (dataset->Open()) return true;
      // Only a file someone else holds is worth waiting for: a missing one will not
      // appear, nor a damaged one mend, and asking whether to retry would tell the user
      // that another has it open.
      const Status& s = dataset->last_status();
      if (!s.IsInUse() && !s.IsLocked()) return false;
    }
    if (!Question() || !Question()(ReduseMessage(name, exclusive))) return false;
  }
}

}  // namespace xb
