// The hostile pass: every page of the layout audit opened against a central server that
// answers each list call with tens of thousands of entries and texts of a megabyte (with
// new lines, markup and a right-to-left override). A page must open without holding the
// user-interface thread for long, hold a bounded number of widgets whatever the server
// sends, give its widgets back when it is left, and show the long texts cut.
//
// The thread is watched by a timer that fires every few milliseconds: the longest stretch
// of the thread's own processor time between two of its firings is the longest the
// window could not answer. Processor time of the thread, not the clock on the wall, so a
// busy machine does not make a page look slow.
#include "core/grpc/client_channel.h"
#include "core/grpc/grpc_providers.h"
#include "core/grpc/server_answers.h"
#include "core/router/router_provider.h"
#include "core/router/view/router_view.h"
#include "core/widgets/app_shell/module_shell.h"
#include "core/widgets/button_keys.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/server_text.h"
#include "feature_list.h"
#include "grpc/grpc_test_server.h"
#include "hostile_answers.h"
#include "layout_audit_data.h"
#include "platform/background_pool.h"
#include "runner/process_time_zone.h"
#include "shell_test_support.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtGui/QPixmap>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <iostream>
#include <vector>

namespace morvia::test {
namespace {

// Entries in every list of every answer. The faults this pass guards against (a card per
// entry, a widget per point of a chart, a call per entry) show at a thousand entries as
// at 100,000, and the run stays within the suite's time and memory.
// MORVIA_HOSTILE_ITEMS sets another count by hand (100000 for the real figure).
constexpr int kItems = 1000;
// What a page may hold in widgets, whatever the server sends: a page of rows and the
// window's own parts, with room to spare.
constexpr int kMostWidgets = 3000;
// The longest the user-interface thread may be busy without answering.
constexpr double kLongestBlockMs = 1000;
// The window every page opens in.
constexpr int kWindowWidth = 1440;
constexpr int kWindowHeight = 900;
// What opening a page may add to what the process holds.
constexpr qint64 kMostGrowthBytes = qint64(512) * 1024 * 1024;

// Pages with a known fault still being mended, each by its location: their faults are
// printed, not failed on. Mending one takes it off the list.
const QStringList kNotMendedYet{};

// Texts of the answers: the first entry of every list (and the answer's own texts) a few
// kilobytes long, with new lines, markup and the override; or a megabyte long, in the
// same long lists (a thousand entries of a megabyte would be a gigabyte answer, which
// the channel refuses).
constexpr int kLongTextBytes = 4096;
constexpr int kHugeTextBytes = 1024 * 1024;
// A label that shows more lines than this shows a server text whole.
constexpr int kMostLabelLines = 12;
// The most characters of its text a kit label may measure for one line. A line that
// measures the whole capped name (4,096 characters, 16,384 of a note) pays for that on
// every layout of every visit: with a page of cards and a megabyte name behind each,
// seconds of the UI thread. Counted, not timed, so no clock decides it.
constexpr qint64 kMostCharsLaidOut = 2048;

qint64 threadCpuNs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

qint64 residentBytes() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLongLong() * 4096 : 0;
}

// The longest stretch of the user-interface thread's processor time between two turns of
// its event loop that reach timers.
class UiWatchdog {
 public:
  UiWatchdog() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { sample(); });
  }
  void start() {
    longestNs_ = 0;
    lastNs_ = threadCpuNs();
    timer_.start();
  }
  double stopMs() {
    sample();
    timer_.stop();
    return longestNs_ / 1e6;
  }

 private:
  void sample() {
    const qint64 now = threadCpuNs();
    longestNs_ = std::max(longestNs_, now - lastNs_);
    lastNs_ = now;
  }
  QTimer timer_;
  qint64 lastNs_ = 0;
  qint64 longestNs_ = 0;
};

// The test server's channel, counting the calls dispatched on it: a call is counted on the
// thread that makes it, before anything is sent, so a call still on its way to the server
// is never missed (the server's own count lags the sending by a network turn).
class CountingChannel final : public ClientChannel {
 public:
  explicit CountingChannel(std::shared_ptr<ClientChannel> inner) : inner_(std::move(inner)) {}
  std::shared_ptr<grpc::Channel> channelForCall() override {
    auto channel = inner_->channelForCall();
    if (channel) ++dispatched_;
    return channel;
  }
  void shutdown() override { inner_->shutdown(); }
  std::optional<std::chrono::milliseconds> defaultUnaryTimeout() const override {
    return inner_->defaultUnaryTimeout();
  }
  qint64 dispatched() const { return dispatched_.load(); }

 private:
  std::shared_ptr<ClientChannel> inner_;
  std::atomic<qint64> dispatched_{0};
};

// The times (steady clock) at which a row of a list was painted: a row of the paged list,
// or the viewport of an item view that holds rows.
class RowPaints : public QObject {
 public:
  RowPaints() { qApp->installEventFilter(this); }
  ~RowPaints() override { qApp->removeEventFilter(this); }
  std::vector<int64_t> take() {
    std::vector<int64_t> out;
    out.swap(times_);
    return out;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType() && isRow(static_cast<QWidget*>(watched)))
      times_.push_back(steadyNowNs());
    return false;
  }

 private:
  static bool isRow(const QWidget* w) {
    if (auto* view = qobject_cast<const QAbstractItemView*>(w->parentWidget()))
      return view->viewport() == w && view->model() && view->model()->rowCount() > 0;
    for (const QWidget* up = w->parentWidget(); up; up = up->parentWidget())
      if (up->objectName() == QLatin1String("PagedRowBlock")) return true;
    return false;
  }
  std::vector<int64_t> times_;
};

// How long rows took to show after the answer that brought them: for the first row painted
// after each list answer, the time since the latest answer sent before it (milliseconds,
// the longest of a visit), and that answer's own time on the server. None when no row was
// painted after an answer.
struct AnswerToRows {
  double programMs = -1;
  double serverMs = -1;
};

AnswerToRows answerToRows(std::vector<ListAnswerSent> answers, std::vector<int64_t> paints) {
  std::sort(answers.begin(), answers.end(), [](const auto& a, const auto& b) { return a.sentNs < b.sentNs; });
  std::sort(paints.begin(), paints.end());
  AnswerToRows out;
  size_t next = 0;  // the first answer not yet followed by a paint
  for (int64_t paint : paints) {
    size_t latest = next;
    while (latest < answers.size() && answers[latest].sentNs < paint) ++latest;
    if (latest == next) continue;  // no new answer before this paint
    const ListAnswerSent& answer = answers[latest - 1];
    const double program = (paint - answer.sentNs) / 1e6;
    if (program > out.programMs) out = {program, answer.serverNs / 1e6};
    next = latest;
  }
  return out;
}

QString figure(double ms) { return ms < 0 ? QStringLiteral("     -") : QStringLiteral("%1").arg(ms, 6, 'f', 0); }

int widgetsAlive() { return static_cast<int>(QApplication::allWidgets().size()); }

// A label's name, with those of the named widgets it sits in (most of its rows are
// unnamed labels).
QString nameWithin(const QWidget* w) {
  QStringList names;
  for (; w && names.size() < 3; w = w->parentWidget())
    if (!w->objectName().isEmpty()) names.prepend(w->objectName());
  return names.isEmpty() ? QStringLiteral("QLabel") : names.join(QLatin1Char('/'));
}

// The labels of `window` that show a server text whole: more lines than a view gives one.
QStringList labelsShownWhole(QWidget* window) {
  QStringList out;
  for (QLabel* label : window->findChildren<QLabel*>()) {
    if (!label->isVisible()) continue;
    // The lines its text asks for at its width (a label may be given more room than that).
    const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
    const int lines = std::min(label->height(), needed) / std::max(1, label->fontMetrics().lineSpacing());
    if (lines > kMostLabelLines || label->text().size() > 20000)
      out << QStringLiteral("%1 (%2 lines, %3 characters)")
                 .arg(nameWithin(label))
                 .arg(lines)
                 .arg(label->text().size());
  }
  return out;
}

// The labels of `window` that show a text of the answers (every one of them carries
// markup: "<b>Nombre</b>" in the long texts, "Ítem <b>2</b>" in the others) but are not
// the kit's server labels: such a label may render the markup, show every line of a
// name or lay out all of it.
QStringList serverTextOutsideTheKit(QWidget* window) {
  QStringList out;
  for (QLabel* label : window->findChildren<QLabel*>()) {
    const QString text = label->text();
    if (!text.contains(QStringLiteral("Nombre</b>")) && !text.contains(QStringLiteral("Ítem <b>"))) continue;
    if (isServerLabel(label) && label->textFormat() == Qt::PlainText) continue;
    out << QStringLiteral("%1 \"%2\"").arg(nameWithin(label), text.simplified().left(60));
  }
  return out;
}

// The kit labels of `window` that measured more of a server text than a line shows.
QStringList labelsLayingOutTooMuch(QWidget* window) {
  QStringList out;
  for (QLabel* label : window->findChildren<QLabel*>()) {
    const qint64 chars = label->property("morviaLaidOutChars").toLongLong();
    if (chars > kMostCharsLaidOut)
      out << QStringLiteral("%1 (%2 characters measured)").arg(nameWithin(label)).arg(chars);
  }
  return out;
}

// Entries in every list of a pass.
int listLength() {
  return qEnvironmentVariableIsSet("MORVIA_HOSTILE_ITEMS") ? qEnvironmentVariableIntValue("MORVIA_HOSTILE_ITEMS") : kItems;
}
HostileShape longLists() { return {listLength(), kLongTextBytes}; }
HostileShape megabyteTexts() { return {listLength(), kHugeTextBytes}; }

class HostilePassTest : public ShellTest, public ::testing::WithParamInterface<HostileShape (*)()> {
 protected:
  void SetUp() override {
    // The time zone read once, as the program does: what is timed is what it runs.
    runner::readTimeZoneOnce();
    ShellTest::SetUp();
    ButtonKeys::install();
    answerHostileLists(server, GetParam()());
    channel = std::make_shared<CountingChannel>(server.channel());
    scope.overrideValue(grpcChannelProvider, std::shared_ptr<ClientChannel>(channel));
    answersBefore = processServerAnswers()->answered();
    signIn();
    enrolAuditTerminal(scope);  // the pages kept by store (stock, counts, movements) ask for theirs
    putAuditRows(scope);
    bindShellParts();
    router = makeRouter(QStringLiteral("/home"));
    scope.overrideValue(routerProvider, router);
    registerFeatures(scope, pages);
    pages.setRouter(router.get());
    pages.setFrameBuilder(moduleFrame);
  }

  void TearDown() override {
    for (ModalOverlay* o : ModalOverlay::openOverlays()) o->dismiss();
    ShellTest::TearDown();
  }

  // Waits until every call dispatched so far has been answered on this side and what the
  // answers start has run: the maps on the pool's threads, the page taking the entries
  // in (an answer may start another call, waited for in turn). True once a whole round
  // starts no call; false when the calls are not all answered within a generous bound
  // (a call the server did not answer, or a page that keeps calling).
  bool settle() {
    for (int round = 0; round < 50; ++round) {
      letGo();
      const qint64 dispatched = channel->dispatched();
      const bool answered = waitUntil(
          [&] { return processServerAnswers()->answered() - answersBefore >= dispatched; }, 60000);
      letGo();
      if (!answered) return false;
      if (channel->dispatched() == dispatched) return true;
    }
    return false;
  }

  // Everything a left page handed to other threads or to later turns is done.
  static void letGo() {
    for (int i = 0; i < 3; ++i) {
      flushEvents();
      backgroundPool()->waitForDone();
      QThreadPool::globalInstance()->waitForDone();
    }
  }

  GrpcTestServer server{GrpcTestServer::Security::Plaintext};
  std::shared_ptr<CountingChannel> channel;
  qint64 answersBefore = 0;
  std::shared_ptr<AppRouter> router;
  PageRegistry pages;

  // What one visit of a page cost and left.
  struct Visit {
    double blockedMs = 0;
    int widgets = 0;
    qint64 grownBytes = 0;
    AnswerToRows toRows;
  };

  // Opens `location` in a window of its own, waits until it has taken in every answer,
  // checks what it shows (adding to `found`) and leaves it again.
  Visit visit(const QString& location, const QString& which, QStringList& found) {
    const QString page = QStringLiteral("%1 (%2 visit)").arg(location, which);
    Visit v;
    const qint64 residentBefore = residentBytes();
    RowPaints paints;
    (void)takeListAnswersSent();  // those of the page before
    UiWatchdog watchdog;
    watchdog.start();
    router->go(location);
    auto* view = new RouterView(*router, pages.builderFor(scope));
    QWidget* window = host(view, kWindowWidth, kWindowHeight);
    bool settled = settle();
    clock->advance(1000);  // debounces and first loads
    settled = settle() && settled;
    if (!settled)
      found << QStringLiteral("%1: its calls were not all answered (%2 dispatched, %3 answered)")
                   .arg(page)
                   .arg(channel->dispatched())
                   .arg(processServerAnswers()->answered() - answersBefore);
    v.blockedMs = watchdog.stopMs();
    flushEvents();  // the rows of the last answer painted
    v.toRows = answerToRows(takeListAnswersSent(), paints.take());
    v.widgets = static_cast<int>(window->findChildren<QWidget*>().size());
    v.grownBytes = residentBytes() - residentBefore;
    if (v.blockedMs > kLongestBlockMs)
      found << QStringLiteral("%1: the window did not answer for %2 ms").arg(page).arg(v.blockedMs, 0, 'f', 0);
    // A long server text on one line must not make the page wider than the window it got.
    if (const int wide = std::max(window->width(), window->minimumSizeHint().width()); wide > kWindowWidth)
      found << QStringLiteral("%1: asks for a window %2 px wide").arg(page).arg(wide);
    if (v.widgets > kMostWidgets)
      found << QStringLiteral("%1: holds %2 widgets (a page of rows needs far fewer)").arg(page).arg(v.widgets);
    if (v.grownBytes > kMostGrowthBytes)
      found << QStringLiteral("%1: opening it took %2 MB").arg(page).arg(v.grownBytes >> 20);
    if (auto* failed = window->findChild<QLabel*>(QStringLiteral("VisibleErrorText")))
      found << QStringLiteral("%1: the page could not be built: %2").arg(page, failed->text().simplified().left(300));
    for (const QString& label : labelsShownWhole(window))
      found << QStringLiteral("%1: a server text shown whole: %2").arg(page, label);
    for (const QString& label : labelsLayingOutTooMuch(window))
      found << QStringLiteral("%1: a label measures a whole server text: %2").arg(page, label);
    for (const QString& label : serverTextOutsideTheKit(window))
      found << QStringLiteral("%1: server text in a label outside the kit: %2").arg(page, label);
    // MORVIA_HOSTILE_SHOTS names a folder for a picture of each page as it was left, to
    // look at what the long texts became.
    if (const QString shots = qEnvironmentVariable("MORVIA_HOSTILE_SHOTS"); !shots.isEmpty())
      window->grab().save(QStringLiteral("%1/%2-%3.png")
                              .arg(shots, QString(location).replace(QLatin1Char('/'), QLatin1Char('_')), which));
    for (ModalOverlay* o : ModalOverlay::openOverlays()) o->dismiss();
    windows.clear();
    letGo();
    return v;
  }
};

TEST_P(HostilePassTest, EveryPageOpensBoundedAgainstAServerThatAnswersEveryListWithTooMuch) {
  QElapsedTimer took;
  took.start();
  letGo();
  const int widgetsBefore = widgetsAlive();
  QStringList faults;
  double slowest = 0;
  QString slowestPage;
  int mostWidgets = 0;
  qint64 mostGrowth = 0;
  QStringList known;
  QStringList figures;
  // MORVIA_HOSTILE_PAGES names the only pages to visit (locations, comma-separated), to
  // look at a few pages by hand.
  const QStringList only = qEnvironmentVariable("MORVIA_HOSTILE_PAGES").split(QLatin1Char(','), Qt::SkipEmptyParts);
  for (const QString& location : auditPageLocations()) {
    if (!only.isEmpty() && !only.contains(location)) continue;
    QStringList& found = kNotMendedYet.contains(location) ? known : faults;
    // The second visit finds what the first left kept (a list held by its provider, a
    // cache), and builds from it at once, inside the click that opens the page.
    const Visit first = visit(location, QStringLiteral("first"), found);
    const Visit second = visit(location, QStringLiteral("second"), found);
    for (const Visit& v : {first, second}) {
      if (v.blockedMs > slowest) {
        slowest = v.blockedMs;
        slowestPage = location;
      }
      mostWidgets = std::max(mostWidgets, v.widgets);
      mostGrowth = std::max(mostGrowth, v.grownBytes);
    }
    figures << QStringLiteral("%1  %2 / %3 ms  %4 widgets  answer to rows %5 / %6 ms (server %7 / %8 ms)")
                   .arg(location, -40)
                   .arg(first.blockedMs, 6, 'f', 0)
                   .arg(second.blockedMs, 6, 'f', 0)
                   .arg(std::max(first.widgets, second.widgets))
                   .arg(figure(first.toRows.programMs), figure(second.toRows.programMs))
                   .arg(figure(first.toRows.serverMs), figure(second.toRows.serverMs));
    // Left, the page gives back what it built (a few widgets may be cached by the kit).
    const int left = widgetsAlive() - widgetsBefore;
    if (left > 200) found << QStringLiteral("%1: %2 widgets stay after the page is left").arg(location).arg(left);
  }
  EXPECT_GT(hostileAnswersGiven(), 0) << "no page asked for a list";
  if (!known.isEmpty()) std::cout << "not mended yet:\n" << known.join(QLatin1Char('\n')).toStdString() << "\n";
  if (qEnvironmentVariableIsSet("MORVIA_HOSTILE_FIGURES"))
    std::cout << "longest block, first / second visit; from a list answer sent to its rows painted:\n" << figures.join(QLatin1Char('\n')).toStdString() << "\n";
  EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join(QLatin1Char('\n')).toStdString();
  std::cout << "hostile pass: " << hostileAnswersGiven() << " list calls answered; longest block " << slowest << " ms ("
            << slowestPage.toStdString() << "); at most " << mostWidgets << " widgets, " << (mostGrowth >> 20)
            << " MB grown; " << took.elapsed() << " ms\n";
}

INSTANTIATE_TEST_SUITE_P(Shapes, HostilePassTest,
                         ::testing::Values(&longLists, &megabyteTexts),
                         [](const ::testing::TestParamInfo<HostileShape (*)()>& info) {
                           return info.index == 0 ? std::string("LongLists") : std::string("MegabyteTexts");
                         });

}  // namespace
}  // namespace morvia::test
