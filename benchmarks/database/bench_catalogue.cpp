/*
 * Generates products purely from their index and writes them to temporary database files, one for
 * each size asked for. The first request for a size creates the schema and fills the file in one
 * transaction; later requests get the kept path back. The function-local statics hold the files
 * and the application object for the whole process, with no locking around the map of paths.
 */
#include "bench_catalogue.h"

#include "database/daos/products_dao.h"
#include "database/schema_setup.h"

#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <map>

namespace morvia::bench {

using namespace morvia::db;

QCoreApplication& app() {
  // QCoreApplication keeps references to argc and argv, so both have to outlive it.
  static int argc = 1;
  static char name[] = "morvia_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* instance = new QCoreApplication(argc, argv);
  return *instance;
}

QList<ProductsCompanion> generated(int revision, int count, int first) {
  static const char* nouns[] = {"Leche", "Yogur", "Queso", "Jugo", "Galletas", "Arroz", "Fideos", "Aceite",
                                "Café", "Té", "Pan", "Mantequilla", "Harina", "Azúcar", "Sal", "Atún",
                                "Jabón", "Champú", "Detergente", "Cereal"};
  static const char* adjectives[] = {"Entera", "Descremada", "Natural", "Light", "Integral", "Clásico", "Premium",
                                     "Familiar", "Orgánico", "Picante", "Dulce", "Suave", "Intenso", "Casero",
                                     "Tostado", "Fino", "Grueso", "Extra", "Mini", "Max"};
  static const char* categories[] = {"Lácteos / Leches", "Despensa / Granos", "Bebidas / Jugos", "Aseo / Hogar",
                                     "Desayuno / Cereales"};
  const QDateTime t(QDate(2026, 1, 1), QTime(8, 0));
  QList<ProductsCompanion> rows;
  rows.reserve(count);
  for (int i = first; i < first + count; ++i) {
    ProductsCompanion c;
    c.id = QStringLiteral("p-%1").arg(i);
    c.orgId = kOrg;
    c.sku = QStringLiteral("SKU-%1").arg(i);
    // Index 21 gives "Yogur Descremada 121g". Noun and adjective repeat after 400 products and the
    // size after 900, so a whole name recurs every 3,600.
    c.name = QStringLiteral("%1 %2 %3g").arg(QString::fromUtf8(nouns[i % 20]), QString::fromUtf8(adjectives[(i / 20) % 20]))
                 .arg(100 + i % 900);
    c.barcode = QStringLiteral("78%1").arg(i, 11, 10, QLatin1Char('0'));
    // Only the price depends on the revision, so upserting another revision changes existing rows
    // without adding any.
    c.unitPriceCents = 1000 + i % 5000 + revision;
    c.categoryPath = QString::fromUtf8(categories[i % 5]);
    c.createdAt = t;
    c.updatedAt = t;
    rows << c;
  }
  return rows;
}

// One file per catalogue size, made once per run.
const QString& catalogueFile(int count) {
  static QTemporaryDir dir;
  static std::map<int, QString> paths;
  // A new size gets an empty entry, which marks its file as not yet made.
  QString& path = paths[count];
  if (path.isEmpty()) {
    path = dir.filePath(QStringLiteral("catalogue-%1.sqlite").arg(count));
    SqliteConnection c(path);
    prepareSchema(c);
    // Written as a pull writes a catalogue: in chunks, indexed together at the end.
    c.exec(QStringLiteral("BEGIN IMMEDIATE"));
    // The value returned here must reach endBulkProductIndexing, after the last chunk and before
    // the commit.
    const auto bound = beginBulkProductIndexing(c);
    constexpr int kChunk = 50000;
    // 120,000 products go in as 50,000, 50,000 and 20,000, so at most one chunk of rows is in
    // memory.
    for (int first = 0; first < count; first += kChunk)
      ProductsDao::upsertAll(c, generated(0, std::min(kChunk, count - first), first));
    endBulkProductIndexing(c, bound);
    c.exec(QStringLiteral("COMMIT"));
  }
  return path;
}

}  // namespace morvia::bench
