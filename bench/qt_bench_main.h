// The benchmarks that open windows: Google Benchmark's run inside a QApplication, on
// the offscreen platform unless another one is asked for.
#pragma once

#include <QApplication>
#include <benchmark/benchmark.h>

#include <functional>

namespace bench {

// `after` runs once the benchmarks are done, while the application still exists.
inline int RunInQApplication(int argc, char** argv, const std::function<void()>& after = {}) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (after) after();
  return 0;
}

}  // namespace bench
