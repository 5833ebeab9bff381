// The hostile pass: every page of the layout audit opened against a central server that
// answers each list call with tens of thousands of entries and texts of a megabyte (with
// new lines, markup and a right-to-left override), over a local database that a pull
// filled the same way (services, brands, customers and products). A page must open
// without holding the user-interface thread for long, hold a bounded number of widgets
// whatever the server sends, give its widgets back when it is left, and show the long
// texts cut; so must every dialog and sheet behind its buttons (and behind a dialog's
// picker fields), before and after a key typed into its search.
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
#include "core/widgets/app_shell/app_shell.h"
#include "core/widgets/app_shell/module_shell.h"
#include "core/widgets/button_keys.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/paged_rows.h"
#include "core/widgets/picker_fields.h"
#include "core/widgets/search_text_field.h"
#include "core/widgets/server_text.h"
#include "database/app_database.h"
#include "database/daos/brands_dao.h"
#include "database/daos/products_dao.h"
#include "database/daos/reference_daos.h"
#include "database/daos/services_dao.h"
#include "database/database_providers.h"
#include "feature_list.h"
#include "grpc/grpc_test_server.h"
#include "hostile_answers.h"
#include "layout_audit_data.h"
#include "platform/background_pool.h"
#include "runner/process_memory.h"
#include "runner/process_time_zone.h"
#include "shell_test_support.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtGui/QPixmap>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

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

// The lists of `window` wider than the view they scroll in, with no scroll bar to reach
// what is past the view's edge: a row as wide as a long name made every row that wide,
// and the marks at the rows' right ends ("DADO DE BAJA") sat out of sight.
QStringList listsWiderThanTheirView(QWidget* window) {
  QStringList out;
  for (QScrollArea* area : window->findChildren<QScrollArea*>()) {
    // Lists that scroll down; a strip that scrolls sideways (a bar of chips) is wide on purpose.
    if (!area->isVisible() || !area->widget() || area->horizontalScrollBar()->isVisible() ||
        area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
      continue;
    const int wide = area->widget()->width();
    if (wide > area->viewport()->width() + 2)  // a frame's rounding is no list past its edge
      out << QStringLiteral("%1 (%2 px in a view of %3 px)").arg(nameWithin(area)).arg(wide).arg(area->viewport()->width());
  }
  return out;
}

// What a pull brings into the local database, as hostile as the answers: `items` rows of
// each pulled table, the first named with the long text (also its category path, a
// customer's giro) and the others "Ítem <b>N</b>", the markup the label checks look for.
void putPulledRows(Scope& scope, HostileShape shape) {
  db::AppDatabase& database = *scope.read(db::appDatabaseProvider);
  const QString longText = QString::fromStdString(hostileText(shape.longTextBytes));
  const QDateTime stored(QDate(2026, 2, 1), QTime(8, 0));
  const auto textOf = [&](int i) { return i == 0 ? longText : QStringLiteral("Ítem <b>%1</b>").arg(i); };
  QList<db::ServicesCompanion> services;
  QList<db::BrandsCompanion> brands;
  QList<db::CustomersCompanion> customers;
  QList<db::ProductsCompanion> products;
  for (int i = 0; i < shape.items; ++i) {
    const QString n = QString::number(i);
    db::ServicesCompanion service{.id = QStringLiteral("pulled-s-") + n, .orgId = QStringLiteral("org-1"), .name = textOf(i),
                                  .unitPriceCents = qint64(100) * (i + 1), .active = true, .createdAt = stored,
                                  .updatedAt = stored};
    service.categoryId = QStringLiteral("pulled-c-") + n;
    service.categoryPath = textOf(i);
    services << service;
    brands << db::BrandsCompanion{.id = QStringLiteral("pulled-b-") + n, .orgId = QStringLiteral("org-1"),
                                  .name = textOf(i), .active = true, .updatedAt = stored};
    db::CustomersCompanion customer{.id = QStringLiteral("pulled-k-") + n, .orgId = QStringLiteral("org-1"),
                                    .rut = QStringLiteral("%1-%2").arg(10000000 + i).arg(i % 10), .name = textOf(i),
                                    .updatedAt = stored};
    customer.giro = textOf(i);
    customers << customer;
    db::ProductsCompanion product{.id = QStringLiteral("pulled-p-") + n, .orgId = QStringLiteral("org-1"),
                                  .sku = QStringLiteral("PULLED-") + n, .name = textOf(i),
                                  .unitPriceCents = qint64(100) * (i + 1), .active = true, .createdAt = stored,
                                  .updatedAt = stored};
    product.brandId = QStringLiteral("pulled-b-") + n;
    product.categoryId = QStringLiteral("pulled-c-") + n;
    product.categoryName = textOf(i);
    product.categoryPath = textOf(i);
    products << product;
  }
  for (const auto& failure : {failureOf(database.servicesDao().upsertAll(services)),
                              failureOf(database.brandsDao().upsertAll(brands)),
                              failureOf(database.customersDao().upsertAll(customers)),
                              failureOf(database.productsDao().upsertAll(products))})
    ASSERT_FALSE(failure) << failure->detail().toStdString();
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
    // The time zone read once and the allocator set, as the program does: what is timed
    // is what it runs.
    runner::readTimeZoneOnce();
    runner::keepFreedMemoryForReuse();
    ShellTest::SetUp();
    ButtonKeys::install();
    answerHostileLists(server, GetParam()());
    channel = std::make_shared<CountingChannel>(server.channel());
    scope.overrideValue(grpcChannelProvider, std::shared_ptr<ClientChannel>(channel));
    answersBefore = processServerAnswers()->answered();
    signIn();
    enrolAuditTerminal(scope);  // the pages kept by store (stock, counts, movements) ask for theirs
    putAuditRows(scope);
    putPulledRows(scope, GetParam()());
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

  // Everything a left page handed to other threads or to later turns is done, the
  // database worker's reads included: a page of pulled rows (services, categories) is
  // read there, and is checked with its rows, not with its spinner.
  void letGo() {
    for (int i = 0; i < 3; ++i) {
      flushEvents();
      backgroundPool()->waitForDone();
      QThreadPool::globalInstance()->waitForDone();
      // The worker runs its jobs in turn: one queued now ends after those before it.
      QFuture<int> queued = scope.read(db::appDatabaseProvider)->read([](db::SqliteConnection&) { return 0; });
      waitUntil([&] { return queued.isFinished(); }, 60000);
    }
    flushEvents();
  }

  GrpcTestServer server{GrpcTestServer::Security::Plaintext};
  std::shared_ptr<CountingChannel> channel;
  qint64 answersBefore = 0;
  std::shared_ptr<AppRouter> router;
  PageRegistry pages;

  // What every page and dialog is held to in what it shows.
  static void checkTexts(QWidget* shown, const QString& where, QStringList& found) {
    for (const QString& label : labelsShownWhole(shown))
      found << QStringLiteral("%1: a server text shown whole: %2").arg(where, label);
    for (const QString& label : labelsLayingOutTooMuch(shown))
      found << QStringLiteral("%1: a label measures a whole server text: %2").arg(where, label);
    for (const QString& label : serverTextOutsideTheKit(shown))
      found << QStringLiteral("%1: server text in a label outside the kit: %2").arg(where, label);
    for (const QString& list : listsWiderThanTheirView(shown))
      found << QStringLiteral("%1: a list wider than its view: %2").arg(where, list);
  }

  // Opens `location` in a window of its own and waits for its answers.
  QWidget* openSettled(const QString& location) {
    router->go(location);
    auto* view = new RouterView(*router, pages.builderFor(scope));
    QWidget* window = host(view, kWindowWidth, kWindowHeight);
    settle();
    clock->advance(1000);
    settle();
    return window;
  }

  // What opens a dialog or a sheet: the page's own buttons (not those of its rows, but
  // the first row itself, which opens its editor) and its picker fields. Named by what
  // they show, so the same one is found on the page opened again.
  static QStringList openers(QWidget* page) {
    QStringList keys;
    const auto inRows = [page](const QWidget* w) {
      for (const QWidget* p = w->parentWidget(); p && p != page; p = p->parentWidget())
        if (qobject_cast<const PagedRowList*>(p)) return true;
      return false;
    };
    for (QAbstractButton* b : page->findChildren<QAbstractButton*>())
      if (b->isVisible() && b->isEnabled() && !b->visibleRegion().isEmpty() && !inRows(b))
        keys << QStringLiteral("button|%1|%2|%3").arg(b->objectName(), b->text(), b->toolTip());
    for (PickerField* f : page->findChildren<PickerField*>())
      if (f->isVisible() && f->isEnabled() && !inRows(f)) keys << QStringLiteral("picker|%1").arg(f->objectName());
    if (firstRow(page)) keys << QStringLiteral("row|first");
    keys.removeDuplicates();
    return keys;
  }

  // The first row built of the page's first paged list.
  static QWidget* firstRow(QWidget* page) {
    for (PagedRowList* list : page->findChildren<PagedRowList*>()) {
      if (!list->isVisible() || list->builtRows() == 0) continue;
      for (QObject* block : list->rowsWidget()->children())
        if (auto* b = qobject_cast<QWidget*>(block); b && b->isVisible())
          for (QObject* child : b->children())
            if (auto* row = qobject_cast<QWidget*>(child); row && row->isVisible() && !qobject_cast<QAbstractButton*>(row))
              return row;
    }
    return nullptr;
  }

  // Presses what `key` names in `page`, closing at once any menu or Qt dialog that runs
  // its own loop; false when it is not there.
  static bool press(QWidget* page, const QString& key) {
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [] {
      if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
      if (QWidget* modal = QApplication::activeModalWidget(); modal && !qobject_cast<ModalOverlay*>(modal))
        modal->close();
    });
    closer.start();
    const bool pressed = pressNow(page, key);
    flushEvents();
    return pressed;
  }
  static bool pressNow(QWidget* page, const QString& key) {
    const QString kind = key.section(QLatin1Char('|'), 0, 0);
    if (kind == QLatin1String("row")) {
      QWidget* row = firstRow(page);
      if (!row) return false;
      QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(12, row->height() / 2));
      return true;
    }
    if (kind == QLatin1String("picker")) {
      for (PickerField* f : page->findChildren<PickerField*>())
        if (f->objectName() == key.section(QLatin1Char('|'), 1) && f->isVisible() && f->isEnabled()) {
          QTest::mouseClick(f->frame(), Qt::LeftButton, {}, f->frame()->rect().center());
          return true;
        }
      return false;
    }
    for (QAbstractButton* b : page->findChildren<QAbstractButton*>())
      if (QStringLiteral("button|%1|%2|%3").arg(b->objectName(), b->text(), b->toolTip()) == key && b->isVisible() &&
          b->isEnabled()) {
        b->click();
        return true;
      }
    return false;
  }

  // Holds the dialog or sheet on top to what a page is held to, before and after a key
  // typed into its search: a search that builds a row per match, or lays out every name,
  // shows here. Within a dialog, its picker fields open theirs, held the same way.
  void checkOverlay(const QString& where, QStringList& found, bool pickersToo) {
    ModalOverlay* overlay = ModalOverlay::openOverlays().last();
    const auto holds = [&](const QString& when) {
      const int widgets = static_cast<int>(overlay->findChildren<QWidget*>().size());
      if (widgets > kMostWidgets)
        found << QStringLiteral("%1%2: holds %3 widgets").arg(where, when).arg(widgets);
      if (QWidget* content = overlay->content()) {
        const QSize least = content->minimumSizeHint();
        if (least.width() > kWindowWidth)
          found << QStringLiteral("%1%2: asks for %3 px of width").arg(where, when).arg(least.width());
      }
      checkTexts(overlay, where + when, found);
    };
    holds(QString());
    if (auto* search = overlay->findChild<SearchTextField*>(); search && search->isVisible() && search->isEnabled()) {
      UiWatchdog watchdog;
      watchdog.start();
      search->setFocus();
      QTest::keyClicks(search, QStringLiteral("1"));
      settle();
      clock->advance(1000);  // the search's pause after typing
      settle();
      if (const double ms = watchdog.stopMs(); ms > kLongestBlockMs)
        found << QStringLiteral("%1 after a key: the window did not answer for %2 ms").arg(where).arg(ms, 0, 'f', 0);
      holds(QStringLiteral(" after a key"));
    }
    if (!pickersToo || !overlay->content()) return;
    for (const QString& key : openers(overlay->content())) {
      if (!key.startsWith(QLatin1String("picker|"))) continue;
      const int open = int(ModalOverlay::openOverlays().size());
      UiWatchdog watchdog;
      watchdog.start();
      if (!press(overlay->content(), key)) continue;
      settle();
      clock->advance(1000);
      settle();
      if (const double ms = watchdog.stopMs(); ms > kLongestBlockMs)
        found << QStringLiteral("%1 then \"%2\": the window did not answer for %3 ms").arg(where, key).arg(ms, 0, 'f', 0);
      if (ModalOverlay::openOverlays().size() > open) {
        checkOverlay(QStringLiteral("%1 then \"%2\"").arg(where, key), found, false);
        ModalOverlay::openOverlays().last()->dismiss();
        letGo();
      }
    }
  }

  // The page itself, inside its module's frame (whose menu only moves between pages).
  static QWidget* pageIn(QWidget* window) {
    auto* view = window->findChild<RouterView*>();
    if (!view || !view->currentPage()) return nullptr;
    if (auto* shell = view->currentPage()->findChild<AppShell*>(); shell && shell->child()) return shell->child();
    return view->currentPage();
  }

  // Opens every dialog and sheet behind the buttons of `location`, one at a time, each
  // held to what a page is held to.
  void visitDialogs(const QString& location, QStringList& found) {
    QWidget* window = openSettled(location);
    QPointer<QWidget> page = pageIn(window);
    const QStringList keys = page ? openers(page) : QStringList();
    for (const QString& key : keys) {
      // A press that went to another page (a row's details) leaves it for a new window.
      if (router->location() != location || !page) {
        for (ModalOverlay* o : ModalOverlay::openOverlays()) o->dismiss();
        windows.clear();
        letGo();
        window = openSettled(location);
        page = pageIn(window);
      }
      if (!page) break;
      const QString where = QStringLiteral("%1 after \"%2\"").arg(location, key.section(QLatin1Char('|'), 1).left(60));
      UiWatchdog watchdog;
      watchdog.start();
      if (!press(page, key)) continue;
      settle();
      clock->advance(1000);
      settle();
      const double ms = watchdog.stopMs();
      if (ModalOverlay::openOverlays().isEmpty()) continue;
      if (ms > kLongestBlockMs)
        found << QStringLiteral("%1: the window did not answer for %2 ms").arg(where).arg(ms, 0, 'f', 0);
      checkOverlay(where, found, true);
      for (ModalOverlay* o : ModalOverlay::openOverlays()) o->dismiss();
      letGo();
    }
    for (ModalOverlay* o : ModalOverlay::openOverlays()) o->dismiss();
    windows.clear();
    letGo();
  }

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
    checkTexts(window, page, found);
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
  QStringList figures;
  // MORVIA_HOSTILE_PAGES names the only pages to visit (locations, comma-separated), to
  // look at a few pages by hand.
  const QStringList only = qEnvironmentVariable("MORVIA_HOSTILE_PAGES").split(QLatin1Char(','), Qt::SkipEmptyParts);
  for (const QString& location : auditPageLocations()) {
    if (!only.isEmpty() && !only.contains(location)) continue;
    // The second visit finds what the first left kept (a list held by its provider, a
    // cache), and builds from it at once, inside the click that opens the page.
    const Visit first = visit(location, QStringLiteral("first"), faults);
    const Visit second = visit(location, QStringLiteral("second"), faults);
    visitDialogs(location, faults);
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
    if (left > 200) faults << QStringLiteral("%1: %2 widgets stay after the page is left").arg(location).arg(left);
  }
  EXPECT_GT(hostileAnswersGiven(), 0) << "no page asked for a list";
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
