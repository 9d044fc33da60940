// The column printer and its preview: recording a report of 10,000 rows (about 250
// pages: date, time, farm, technician, quantity, a note of two rows under one entry in four) on
// the picture canvas with the real fonts, as the general report of a busy month does;
// then turning pages and stepping the zoom in the preview, each step painted.
// Counters: pages recorded, the bytes their recording holds (kB), peak memory (kB).
#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <memory>

#include "lib/config.h"
#include "lib/frm_preview.h"
#include "lib/qk_prn.h"
#include "lib/show_hook.h"
#include "qt_bench_main.h"

namespace {

constexpr int kRows = 10000;

void PeakMemory(benchmark::State& state) {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  state.counters["peak_kB"] = static_cast<double>(ru.ru_maxrss);
}

// With windows: the progress window is on screen and the events are let through
// while the rows are printed, as in the program, up to the preview showing its first
// page (it is closed at once; its pages go with it).
std::unique_ptr<TPrnDocumento> Report(bool windows = false) {
  TQkPrn prn(std::make_unique<TPrnCanvasPicture>(TPrnCanvasLog::DefaultLayout()));
  prn.lVentanas = windows;
  SETPRNDEF(prn);
  prn.SetCols({18, 11, 70, 45, 15});
  prn.AbrePrint("Informe general", {"Desde el 01/12/26 hasta el 31/12/26", "Con trabajo 05  Esquileo"},
                [&] {
                  prn.ColLinea();
                  prn.Bold(true);
                  prn.ColPrint(QStringList{"Fecha", "Hora", "Ganadería", "Controlador", "Cantidad"});
                  prn.Bold(false);
                  prn.ColRaya();
                });
  const QStringList names{"CASA DE LA SIERRA", "HERMANOS PÉREZ GARCÍA", "EL ROBLEDAL, S.C.",
                          "GANADOS DE LA MANCHUELA DEL CAMPO DE MONTIEL"};
  for (int i = 0; i < kRows; ++i) {
    prn.ColLinea();
    prn.ColPrint(QStringList{QString("%1/12/26").arg(1 + i % 28, 2, 10, QChar('0')),
                             QString("%1:30").arg(8 + i % 9, 2, 10, QChar('0')),
                             "AB  " + names[i % names.size()], "Juan Martínez Ruiz"});
    prn.Right();
    prn.ColPrint(NTRIM(i * 3.0));
    prn.Left();
    if (i % 4 == 1) prn.PrintNota("Llevar las esponjas; avisar al ganadero un día antes.", 3, 70);
  }
  prn.ColRaya();
  prn.ClosePrint();
  if (!prn.Documento()) return nullptr;
  return std::make_unique<TPrnDocumento>(*prn.Documento());
}

void BM_RecordReport(benchmark::State& state) {
  std::unique_ptr<TPrnDocumento> doc;
  TShowHook<TFrmPreview>::Set([](TFrmPreview* preview) {
    QApplication::processEvents();  // its first page painted
    preview->close();
  });
  for (auto _ : state) {
    doc.reset();
    doc = Report(state.range(0) != 0);
  }
  TShowHook<TFrmPreview>::Set({});
  if (doc) {
    state.counters["pages"] = doc->Paginas();
    state.counters["pages_kB"] = static_cast<double>(doc->Memoria()) / 1024;
  }
  PeakMemory(state);
}

TPrnDocumento& Shared() {
  static std::unique_ptr<TPrnDocumento> doc = Report();
  return *doc;
}

// The preview at its size on a 1280 x 1024 screen; every step waits for its paint.
struct Preview {
  TPreviewControl control;
  QImage screen;
  explicit Preview(TPrnDocumento& doc) : control(doc), screen(1280, 990, QImage::Format_RGB32) {
    control.resize(1280, 990);
    control.show();
    QApplication::processEvents();
  }
  void Paint() { control.render(&screen); }
};

void BM_PreviewPageTurn(benchmark::State& state) {
  Preview p(Shared());
  p.control.oCombo->setCurrentText(QString::number(state.range(0)));
  int page = 1;
  for (auto _ : state) {
    page = page % Shared().Paginas() + 1;
    p.control.SetPage(page);
    p.Paint();
  }
}

void BM_PreviewZoomStep(benchmark::State& state) {
  Preview p(Shared());
  p.control.SetPage(Shared().Paginas() / 2);
  bool in = true;
  for (auto _ : state) {
    const int zoom = in ? p.control.ZoomIn() : p.control.ZoomOut();
    if (zoom == 500) in = false;
    if (zoom == 10) in = true;
    p.Paint();
  }
}

}  // namespace

BENCHMARK(BM_RecordReport)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewPageTurn)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewZoomStep)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return bench::RunInQApplication(argc, argv); }
