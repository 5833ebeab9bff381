// A page of cards whose server texts are a megabyte long, as a hostile central server
// sends them: every text capped where its answer is mapped (cappedPlainText, as the data
// sources' cappedFromWire), then shown through the kit's server labels: a one-line name
// (serverLine), a one-line subtitle and a word-wrapped note of two lines (setServerText).
// Each iteration builds the page in a 1440 x 900 window and turns the event loop until it
// is laid out and painted, then takes it down: what opening a list page costs the UI
// thread in its texts, first visit or later. `plainLines` is the same page with names of
// a few words, the floor the long texts are measured against.
#include "core/theme/app_theme.h"
#include "widgets_app.h"
#include "core/utils/wire_text.h"
#include "core/widgets/server_text.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>

using namespace morvia;

namespace {

using bench::widgetsApp;

// About `bytes` of lines of markup with a right-to-left override.
QString hostileText(int bytes) {
  const QString line = QString::fromUtf8("<b>Nombre</b> \u202Eodarob\u202C con <i>marcas</i> y un salto\n");
  QString text;
  text.reserve(bytes + line.size());
  while (text.size() < bytes) text += line;
  return text;
}

constexpr int kCards = 12;

void showPage(benchmark::State& state, const QString& name, const QString& note) {
  widgetsApp();
  const QString capturedName = cappedPlainText(name, kServerNameLimit);
  const QString capturedNote = cappedPlainText(note, kServerNoteLimit);
  for (auto _ : state) {
    auto window = std::make_unique<QWidget>();
    window->resize(1440, 900);
    auto* column = new QVBoxLayout(window.get());
    for (int i = 0; i < kCards; ++i) {
      auto* card = new QFrame(window.get());
      auto* texts = new QVBoxLayout(card);
      auto* nameRow = new QHBoxLayout;
      nameRow->addWidget(serverLine(capturedName, card), 1);
      nameRow->addWidget(new QLabel(QStringLiteral("INACTIVO"), card));
      texts->addLayout(nameRow);
      auto* subtitle = serverLabel(capturedNote, card, kServerNoteLimit);
      subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      texts->addWidget(subtitle);
      auto* wrapped = new QLabel(card);
      wrapped->setWordWrap(true);
      setServerText(wrapped, capturedName);
      texts->addWidget(wrapped);
      column->addWidget(card);
    }
    window->show();
    for (int turn = 0; turn < 4; ++turn) QCoreApplication::processEvents();
    window->grab();  // painted once, as the screen would be
  }
}

void megabyteNames(benchmark::State& state) {
  const QString huge = hostileText(1024 * 1024);
  showPage(state, huge, huge);
}

void plainLines(benchmark::State& state) {
  showPage(state, QStringLiteral("Distribuidora del Sur"), QStringLiteral("Entrega los martes y los jueves"));
}

}  // namespace

BENCHMARK(megabyteNames)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(plainLines)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
