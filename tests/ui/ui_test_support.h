/*
 * Gives widget tests a themed window and sources that answer on command. A fake records the
 * arguments of a call in PendingCalls and returns an unfinished future; the test then resolves or
 * fails that call and uses settle() to let the queued delivery reach the widget. UiTest prepares
 * the fonts, the light theme, a fake clock and the window, while the fakes have to be put into the
 * scope by the test that needs them.
 */
#pragma once
// Fixtures of the UI kit suite: an in-memory preference store, lookups whose answers
// the test gives by hand, and a themed host window.
#include "core/providers/core_providers.h"
#include "core/providers/failure.h"
#include "core/providers/on_ui.h"
#include "core/theme/app_theme.h"
#include "core/widgets/customer_create_sheet.h"
#include "domain/lookup_sources.h"
#include "platform/future.h"
#include "platform/preferences_service.h"
#include "test_helpers.h"
#include "test_preferences.h"

#include <QtCore/QMap>
#include <QtCore/QPromise>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

#include <memory>

// Readable colours and rectangles in failure messages.
inline void PrintTo(const QColor& c, std::ostream* os) { *os << c.name(QColor::HexArgb).toStdString(); }
// GoogleTest finds PrintTo by the argument's namespace, so these stay outside morvia::test, in the
// global one where the Qt types live.
inline void PrintTo(const QRect& r, std::ostream* os) {
  *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}

namespace morvia::test {

// Calls that wait until the test answers them.
template <class T>
class PendingCalls {
 public:
  // QPromise can be moved but not copied, so it is held by a shared pointer: copies of a Call in
  // the list all answer the same promise. Answer each call once, with either resolve or fail.
  struct Call {
    QStringList args;
    std::shared_ptr<QPromise<T>> promise;
    void resolve(T value) const {
      promise->addResult(std::move(value));
      promise->finish();
    }
    // The exception must be stored before finish(); whoever reads the future's result then gets
    // the Failure thrown.
    void fail(const Failure& failure) const {
      promise->setException(std::make_exception_ptr(failure));
      promise->finish();
    }
  };

  Future<T> add(QStringList args) {
    auto promise = std::make_shared<QPromise<T>>();
    // Started before the future is handed out, so the caller sees a running call that has no
    // result yet.
    promise->start();
    calls.append(Call{std::move(args), promise});
    return promise->future();
  }
  // Needs at least one recorded call, and the reference may dangle after the next add().
  const Call& last() const { return calls.constLast(); }
  int count() const { return static_cast<int>(calls.size()); }

  // Kept in order of arrival and open to the tests, so that an older call can be answered after a
  // newer one. Destroying an unanswered promise cancels its future.
  QList<Call> calls;
};

class FakeProductSource : public ProductPickerSource {
 public:
  PendingCalls<QList<ProductEntity>> pending;
  // The arguments are recorded in the order of the signature, so args[1] is the search text.
  Future<QList<ProductEntity>> productsForPicker(const QString& orgId, const QString& query) override {
    return pending.add({orgId, query});
  }
};

class FakeCustomerSource : public CustomerPickerSource {
 public:
  PendingCalls<QList<CustomerEntity>> pending;
  Future<QList<CustomerEntity>> customersForPicker(const QString& orgId, const QString& query) override {
    return pending.add({orgId, query});
  }
};

class FakeActecoCatalog : public ActecoCatalog {
 public:
  PendingCalls<QList<ActecoEntity>> pending;
  Future<QList<ActecoEntity>> all() override { return pending.add({}); }
};

class FakeCustomerLookup : public CustomerLookupService {
 public:
  PendingCalls<CustomerLookup> byRut;
  PendingCalls<QList<CustomerEntity>> searches;
  QList<CustomerEntity> cached;
  // While this is set, cacheLocally fails at once and leaves the cached list untouched; otherwise
  // it succeeds at once, unlike the two lookups, which wait for the test.
  std::optional<Failure> cacheFailure;

  Future<CustomerLookup> findByRut(const QString& orgId, const QString& text) override { return byRut.add({orgId, text}); }
  Future<QList<CustomerEntity>> search(const QString& orgId, const QString& text) override {
    return searches.add({orgId, text});
  }
  Future<void> cacheLocally(const CustomerEntity& customer) override {
    if (cacheFailure) return failedFuture<void>(*cacheFailure);
    cached.append(customer);
    return readyFuture();
  }
};

class FakeCreateSheet : public CustomerCreateSheet {
 public:
  PendingCalls<std::optional<CustomerEntity>> opened;
  // Only the RUT is recorded and the parent widget is dropped. An empty optional is a valid answer
  // too.
  Future<std::optional<CustomerEntity>> open(QWidget*, const QString& rut) override { return opened.add({rut}); }
};

class FakeImageSource : public ProductImageSource {
 public:
  PendingCalls<QImage> pending;
  // Arguments are stored as text, so a bucket of 128 is found as "128".
  Future<QImage> load(const QString& path, int bucket) override { return pending.add({path, QString::number(bucket)}); }
};

inline ProductEntity product(const QString& id, const QString& name, const QString& sku = QString(), int64_t cents = 0,
                             bool pack = false) {
  ProductEntity p;
  p.id = id;
  p.name = name;
  p.sku = sku;
  p.unitPriceCents = cents;
  p.isPack = pack;
  return p;
}

// The id comes from the RUT, "1-9" giving "id-1-9", so two customers with the same RUT also share
// an id.
inline CustomerEntity customer(const QString& name, const QString& rut, const QString& type = QStringLiteral("person"),
                               std::optional<QString> giro = std::nullopt) {
  return CustomerEntity{
      .id = QStringLiteral("id-") + rut, .orgId = QStringLiteral("org-1"), .clientType = type, .rut = rut, .name = name,
      .giro = std::move(giro)};
}

// A shown, themed host window and a scope with a fake clock.
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    loadAppFonts();
    // Applied before the window exists, so each test starts light even if the one before ended
    // dark.
    applyAppTheme(AppTheme::light());
    clock = std::make_shared<FakeClock>();
    scope.overrideValue<Clock>(clockProvider, clock);
    window = std::make_unique<QWidget>();
    window->resize(1200, 800);
    window->show();
  }
  void TearDown() override {
    // The window goes first, while the scope and the clock its widgets may use are still alive;
    // the flush then clears what was queued.
    window.reset();
    flushEvents();
  }

  // Lets queued deliveries (onUi) run.
  void settle() { flushEvents(); }

  std::shared_ptr<FakeClock> clock;
  Scope scope;
  std::unique_ptr<QWidget> window;
};

}  // namespace morvia::test
