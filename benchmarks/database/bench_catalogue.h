#pragma once
// The generated catalogue of 100,000 products that the database benchmarks read (or of
// another size, for the benchmarks that show how a path grows), made once per run and
// size in a temporary file, and the round trip through the worker and back to
// the event loop.
#include "core/providers/on_ui.h"
#include "database/tables/schema.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace morvia::bench {

constexpr int kProducts = 100000;
inline const QString kOrg = QStringLiteral("org-1");

QCoreApplication& app();
// The products "p-<first>" ... "p-<first + count - 1>" of kOrg, with barcodes "78" and 11 digits of the
// index.
QList<db::ProductsCompanion> generated(int revision = 0, int count = kProducts, int first = 0);
const QString& catalogueFile(int count = kProducts);

template <class T>
T roundTrip(QFuture<T> future) {
  QEventLoop loop;
  std::optional<T> value;
  QObject context;
  onUi(
      future, &context,
      [&](T v) {
        value = std::move(v);
        loop.quit();
      },
      [&](const Failure&) { loop.quit(); });
  loop.exec();
  return *value;
}

}  // namespace morvia::bench
