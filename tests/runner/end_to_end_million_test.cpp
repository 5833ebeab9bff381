// The real program with a catalogue larger than shops hold: pulled from the server in
// one answer, opened in the catalogue, searched, scrolled through ten "load more" turns,
// and searched at the counter by two words. A probe outside the program pings its window
// all the while and prints, for each step, the longest time the window did not answer
// (the longest block of its user-interface thread). The figures are printed for the
// person measuring, not checked: machines differ. Each step must still be answered within
// the walk's usual waits, so a frozen window fails the walk.
//
// A measurement walked by hand, as the benchmarks are run: it runs only when
// MORVIA_E2E_PRODUCTS names the catalogue's size (1000000), and MORVIA_E2E_PROGRAM may
// name another build of the program (a Release build, to measure it).

#include "end_to_end_fixture.h"

#include "helpers/x_ui_ping.h"

#include <cstdio>
#include <ctime>

namespace morvia::test {
namespace {

// The catalogue's names, as a shop writes them, so a word matches a share of the rows:
// "Leche Descremada" names one product in 400.
const char* const kNouns[] = {"Leche", "Yogur", "Queso", "Jugo", "Galletas", "Arroz", "Fideos",
                              "Aceite", "Café", "Té", "Pan", "Mantequilla", "Harina", "Azúcar",
                              "Sal", "Atún", "Jabón", "Champú", "Detergente", "Cereal"};
const char* const kAdjectives[] = {"Entera", "Descremada", "Natural", "Light", "Integral", "Clásico", "Premium",
                                   "Familiar", "Orgánico", "Picante", "Dulce", "Suave", "Intenso", "Casero",
                                   "Tostado", "Fino", "Grueso", "Extra", "Mini", "Max"};
// Somewhere over the catalogue's tiles at 1440x900.
constexpr QPoint kOverTiles(760, 560);

int catalogueSize() {
  bool ok = false;
  const int n = qEnvironmentVariableIntValue("MORVIA_E2E_PRODUCTS", &ok);
  return ok && n > 0 ? n : 0;
}

class MillionProductsEndToEnd : public EndToEnd {
 protected:
  // The catalogue's answer in a file of its own: the server reads it only for the pull.
  void serveCatalogue(int count) {
    product::ListProductsResponse catalogue;
    catalogue.mutable_products()->Reserve(count);
    for (int i = 0; i < count; ++i) {
      auto* item = catalogue.add_products();
      item->set_id("p-" + std::to_string(i));
      item->set_org_id("org-1");
      item->set_sku("SKU-" + std::to_string(i));
      item->set_name(std::string(kNouns[i % 20]) + " " + kAdjectives[(i / 20) % 20] + " " +
                     std::to_string(100 + i % 900) + "g");
      char barcode[16];
      std::snprintf(barcode, sizeof barcode, "78%011d", i);
      item->set_barcode(barcode);
      item->set_unit_price_cents(100000 + (i % 5000) * 100);
      item->set_net_price_cents((100000 + (i % 5000) * 100) * 100 / 119);
      item->set_tax_rate_pct(19);
      item->set_active(true);
      item->set_category_id("cat-" + std::to_string(i % 5));
      item->mutable_category()->set_name(i % 2 ? "Despensa" : "Lácteos");
      item->set_updated_at("2026-12-14T19:00:00Z");
    }
    catalogue.set_total(count);
    catalogue.set_page_size(count);
    const QString file = dir.filePath(QStringLiteral("catalogue.bin"));
    {
      QFile out(file);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      const std::string bytes = catalogue.SerializeAsString();
      ASSERT_EQ(out.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
      std::printf("[walk] catalogue answer: %d products, %.1f MB\n", count, bytes.size() / 1e6);
    }
    extraRoutes = QByteArray(kProductsPull) + "\t0\t\t@" + file.toLocal8Bit() + '\n';
    writeRoutes(routes(true));
  }

  // Later pulls find nothing new, as a server answers a terminal that holds everything.
  void serveNothingNew() {
    product::ListProductsResponse none;
    extraRoutes = route(kProductsPull, 0, {}, &none);
    writeRoutes(routes(true));
  }

  // The longest block since the last reading, printed for the step just walked, with the
  // monotonic time the step ended (a profiler's samples of the step lie before it).
  void reading(const char* step) {
    const XUiPing::Reading r = ping.take();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("[walk] %-44s longest block %7.1f ms (%d answers) at %ld.%06ld\n", step, r.longestMs, r.answers,
                static_cast<long>(now.tv_sec), now.tv_nsec / 1000);
    std::fflush(stdout);
    answers += r.answers;
  }

  XUiPing ping;
  int answers = 0;
};

TEST_F(MillionProductsEndToEnd, ACatalogueOfMillionsPulledSearchedAndScrolled) {
  const int count = catalogueSize();
  if (count == 0) GTEST_SKIP() << "a measurement: MORVIA_E2E_PRODUCTS names the catalogue's size";
  startServer();
  serveCatalogue(count);
  if (HasFatalFailure()) return;
  startDisplay();
  startProgram();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(ping.start(display, window)) << "the probe cannot reach the display";
  resize(1440, 900);
  signInAndEnrol();
  if (HasFatalFailure()) return;
  reading("sign-in and enrolment");

  // The pull: every product stored, while the window keeps answering.
  ASSERT_TRUE(waitUntil([&] { return databaseCount("SELECT COUNT(*) FROM products") == count; }, 600000))
      << "the catalogue was not stored; products: " << databaseCount("SELECT COUNT(*) FROM products");
  serveNothingNew();
  reading("catalogue pulled and stored");
  const QImage home = shot(QStringLiteral("home"));
  reading("home settled");

  // The catalogue opens on its first page.
  click(productsCard());
  const QImage catalogue = shotChanged(QStringLiteral("catalogue-1440x900"), home);
  reading("catalogue opened");

  // Three letters, then the rest of the word, as a shop's people type.
  key(QStringLiteral("ctrl+f"));
  type(QStringLiteral("lec"));
  const QImage lec = shotChanged(QStringLiteral("catalogue-search-lec"), grab());
  reading("catalogue search \"lec\"");
  type(QStringLiteral("he"));
  const QImage leche = shotChanged(QStringLiteral("catalogue-search-leche"), grab());
  reading("catalogue search \"leche\"");

  // Ten "load more" turns: the wheel to the end of what is loaded, each time.
  QImage before = leche;
  for (int turn = 1; turn <= 10; ++turn) {
    wheelDownOver(kOverTiles, 60);
    before = shotChanged(QStringLiteral("catalogue-more-%1").arg(turn), before);
    reading(QStringLiteral("catalogue \"load more\" turn %1").arg(turn).toLatin1().constData());
  }
  // Back up to the first rows, whose tiles show their products again.
  xdotool({QStringLiteral("mousemove"), QString::number(kOverTiles.x()), QString::number(kOverTiles.y()),
           QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("700"), QStringLiteral("--delay"),
           QStringLiteral("2"), QStringLiteral("4")});
  shotChanged(QStringLiteral("catalogue-back-at-the-top"), before);
  reading("catalogue scrolled back to the top");
  resize(1024, 700);
  wheelDownOver(QPoint(600, 450), 30);
  shot(QStringLiteral("catalogue-1024x700-scrolled"));
  reading("catalogue narrowed and scrolled");
  resize(1440, 900);

  // The whole catalogue again, then the counter's search by two words.
  click(menuRow(QStringLiteral("Inicio")));
  const QImage homeAgain = shotChanged(QStringLiteral("home-again"), before);
  reading("home again");
  click(posCard());
  const QImage sale = shotChanged(QStringLiteral("pos-empty"), homeAgain);
  reading("selling screen opened");
  type(QStringLiteral("leche descremada"));
  const QImage found = shotChanged(QStringLiteral("pos-search-two-words"), grab());
  reading("counter search \"leche descremada\"");
  key(QStringLiteral("Escape"));
  shotChanged(QStringLiteral("pos-search-closed"), found);
  reading("search window closed");

  resize(1024, 700);
  shot(QStringLiteral("pos-1024x700"));
  reading("narrowed to 1024x700");
  std::printf("[walk] program memory at the end: %lld MiB\n", static_cast<long long>(programMemoryMiB()));
  EXPECT_GT(answers, 0) << "the probe had no answer from the window";
}

}  // namespace
}  // namespace morvia::test
