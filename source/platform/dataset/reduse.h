// Opening a table by hand with retries, for the notes store and the import.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "dataset/dataset.h"

namespace xb {

// Asked after every round of failed tries, with the message to show; true means
// "Reintentar", false "Cancelar". Without a question installed, REDUSE gives up after
// the first round.
using RetryQuestion = std::function<bool(const std::string& message)>;
void SetReduseQuestion(RetryQuestion question);

struct ReduseTiming {
  int tries = 5;
  std::chrono::milliseconds wait{500};
};
void SetReduseTiming(ReduseTiming timing);

// Opens `file` (upper-cased) in `dataset`, in a new work area under `alias`, for
// exclusive or shared use: five tries half a second apart, then the retry-or-cancel
// question, for as long as the user asks to retry. The dataset's other settings (its
// opening handler, reuse, read-only) are kept.
bool REDUSE(Dataset* dataset, const std::string& file, const std::string& alias, bool exclusive = true);

// The question's text for a file.
std::string ReduseMessage(const std::string& file, bool exclusive);

}  // namespace xb
