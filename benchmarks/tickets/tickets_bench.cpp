// The post-sale preview opens right after each sale: building a stamped 30-line boleta
// ticket (with its Code 128) and interpreting its bytes, as the preview does, next to
// each half alone.
#include "features/tickets/domain/boleta_ticket_builder.h"
#include "features/tickets/domain/escpos_interpreter.h"
#include "runner/process_memory.h"
#include "runner/process_time_zone.h"
#include "ticket_fixtures.h"

#include <benchmark/benchmark.h>

#include <QtGui/QGuiApplication>

namespace {

using namespace morvia;

struct Inputs {
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  BoletaTicketBuilder builder{clock};
  BoletaTicketInput boleta = ticket_fixtures::boletaOfLines(30);
};

Inputs& inputs() {
  static Inputs in;
  return in;
}

void BM_BuildAndInterpretStampedBoleta30(benchmark::State& state) {
  Inputs& in = inputs();
  for (auto _ : state) {
    const QByteArray bytes = in.builder.build(in.boleta);
    TicketRender render = renderEscPos(bytes);
    benchmark::DoNotOptimize(render);
  }
}
BENCHMARK(BM_BuildAndInterpretStampedBoleta30)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_BuildStampedBoleta30(benchmark::State& state) {
  Inputs& in = inputs();
  for (auto _ : state) {
    QByteArray bytes = in.builder.build(in.boleta);
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_BuildStampedBoleta30)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_InterpretStampedBoleta30(benchmark::State& state) {
  Inputs& in = inputs();
  const QByteArray bytes = in.builder.build(in.boleta);
  state.SetLabel(std::to_string(bytes.size()) + " bytes");
  for (auto _ : state) {
    TicketRender render = renderEscPos(bytes);
    benchmark::DoNotOptimize(render);
  }
}
BENCHMARK(BM_InterpretStampedBoleta30)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace

// The Code 128's digits are drawn with a font, which needs the GUI application.
int main(int argc, char** argv) {
  morvia::runner::readTimeZoneOnce();
  morvia::runner::keepFreedMemoryForReuse();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
