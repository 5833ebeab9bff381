/*
 * Decides whether the terminal's local data can pass to the organisation signing in, and clears it
 * when it belonged to another. prepareFor drives the rest as a chain of futures: find the owners,
 * count the unsent records, empty the tables, clean the preferences, record the new owner. Each
 * step starts only once the one before it has succeeded, so a failure leaves the later steps
 * undone. Database work goes through AppDatabase, while the preferences are left to the UI thread.
 */
#include "features/auth/data/services/local_data_guard.h"

#include "database/app_database.h"
#include "core/providers/future_steps.h"
#include "database/tables/table_descriptor.h"
#include "features/auth/domain/entities/auth_exception.h"
#include "platform/preferences_service.h"

namespace morvia {

namespace {

// The tables that carry an organisation id, in the order the owners are looked up.
const QStringList& ownedTables() {
  // A table with an org_id column that is not listed here is invisible to inferOwners: foreign
  // rows found only there would not be noticed.
  static const QStringList tables{QStringLiteral("products"),        QStringLiteral("customers"),
                                  QStringLiteral("services"),        QStringLiteral("brands"),
                                  QStringLiteral("promotions"),      QStringLiteral("price_list_items"),
                                  QStringLiteral("sii_emisor_config"), QStringLiteral("manual_invoices_local")};
  return tables;
}

Failure preferencesMissing() { return Failure(QStringLiteral("No se pudo leer la configuración local.")); }

}  // namespace

LocalDataGuard::LocalDataGuard(std::shared_ptr<db::AppDatabase> database, platform::PreferencesService* preferences,
                               QObject* parent)
    : QObject(parent), database_(std::move(database)), preferences_(preferences) {}

LocalDataGuard::~LocalDataGuard() = default;

const QStringList& LocalDataGuard::pendingUploadQueries() {
  // A voided sale never leaves "pending": counting it would block every change of
  // organisation for good, and it has nothing to upload.
  static const QStringList queries{
      QStringLiteral("SELECT COUNT(*) AS n FROM local_sales WHERE sync_status != 'synced' AND status != 'voided'"),
      QStringLiteral("SELECT COUNT(*) AS n FROM local_shifts WHERE open_synced_at IS NULL OR (closed_at IS NOT NULL "
                     "AND close_synced_at IS NULL)"),
      QStringLiteral("SELECT COUNT(*) AS n FROM local_cash_movements WHERE synced_at IS NULL"),
      // A tax document issued here but not yet reported would be lost to the server too.
      QStringLiteral("SELECT COUNT(*) AS n FROM sii_dte_local WHERE status = 'pending' OR (status = 'issued' AND "
                     "reported = 0)"),
      QStringLiteral("SELECT COUNT(*) AS n FROM manual_invoices_local WHERE status = 'pending' OR (status = 'issued' "
                     "AND reported = 0)"),
  };
  return queries;
}

const QString& LocalDataGuard::inferOwnersQuery() {
  static const QString query = [] {
    // UNION drops repeats, so an owner comes back once however many rows and tables carry its id.
    // Table names cannot be bound as SQL parameters; they are joined in as text and come from the
    // fixed list above.
    QStringList selects;
    for (const QString& table : ownedTables()) selects << QStringLiteral("SELECT org_id FROM ") + table;
    return selects.join(QStringLiteral(" UNION "));
  }();
  return query;
}

const QStringList& LocalDataGuard::enrolmentKeys() {
  static const QStringList keys{QStringLiteral("device_id"), QStringLiteral("device_info_backup"),
                                QStringLiteral("active_store_id"), QStringLiteral("active_store_name"),
                                QStringLiteral("active_store_address")};
  return keys;
}

// Adds up the five counts: 3 sales, 1 shift, 0 movements, 2 tax documents and 0 manual invoices
// give 6. The queries do not filter by organisation, so the sum covers the whole database.
Future<qint64> LocalDataGuard::pendingUploads() {
  return database_->read([](db::SqliteConnection& c) {
    qint64 total = 0;
    for (const QString& sql : pendingUploadQueries()) {
      db::Statement st = c.prepare(sql);
      if (st.step()) total += st.int64(0);
    }
    return total;
  });
}

Future<QSet<QString>> LocalDataGuard::inferOwners() {
  return database_->read([](db::SqliteConnection& c) {
    QSet<QString> owners;
    db::Statement st = c.prepare(inferOwnersQuery());
    while (st.step()) owners.insert(st.text(0));
    return owners;
  });
}

Future<void> LocalDataGuard::wipe(platform::PreferencesService* preferences, const QSet<QString>& foreignIds) {
  db::TableSet tables;
  QStringList statements;
  for (const db::TableDescriptor* table : database_->allTables()) {
    const QString name = table->actualTableName();
    tables.insert(name);
    statements << QStringLiteral("DELETE FROM \"") + name + QLatin1Char('"');
  }
  // The preferences may be destroyed while the write is running; the pointer then reads null and
  // the next step fails instead of touching them.
  QPointer<platform::PreferencesService> store(preferences);
  return thenOnUi(database_->write(tables,
                                   [statements](db::SqliteConnection& c) {
                                     for (const QString& sql : statements) c.exec(sql);
                                   }),
                  this, [store, foreignIds] {
                    if (!store) throw preferencesMissing();
                    // An empty id is a substring of every key: it never selects one.
                    QStringList ids;
                    for (const QString& id : foreignIds)
                      if (!id.isEmpty()) ids << id;
                    // The list is taken once, before the loop starts removing entries.
                    const QStringList keys = store->keys();
                    for (const QString& key : keys) {
                      bool remove = enrolmentKeys().contains(key);
                      // The id may stand anywhere in the key: with the foreign id "org-a", a key
                      // "filter_org-a" goes and "filter_org-b" stays.
                      for (int i = 0; !remove && i < ids.size(); ++i) remove = key.contains(ids[i]);
                      if (remove) store->remove(key);
                    }
                    store->sync();
                  });
}

Future<bool> LocalDataGuard::prepareFor(const QString& orgId) {
  if (!preferences_) return failedFuture<bool>(preferencesMissing());
  const QString key = QString::fromLatin1(kOwnerKey);
  const bool hasRecord = preferences_->contains(key);
  const QString recorded = hasRecord ? preferences_->string(key) : QString();
  // Worked out before recordOwner overwrites the record. Recorded "A" and signing in as "A" gives
  // false; recorded "B", an empty record or none gives true.
  const bool changed = !hasRecord || recorded != orgId;

  // An empty record names no owner: the tables tell who owns the data.
  QFuture<QSet<QString>> owners = recorded.isEmpty() ? inferOwners() : readyFuture(QSet<QString>{recorded});
  return thenOnUi(owners, this, [this, orgId, changed](QSet<QString> foreign) -> Future<bool> {
    // What remains are the other owners. Recorded "A" and signing in as "A" leaves nothing, so no
    // table is touched; signing in as "B" leaves "A" and goes on to the count and the wipe.
    foreign.remove(orgId);
    if (foreign.isEmpty()) {
      recordOwner(orgId);
      return readyFuture(changed);
    }
    return thenOnUi(pendingUploads(), this, [this, orgId, changed, foreign](qint64 pending) -> Future<bool> {
      // Thrown inside the continuation, this becomes the failure of the returned future, before
      // anything has been deleted.
      if (pending > 0) throw LocalDataPendingException(pending);
      // The new owner is recorded last. If the wipe fails, an owner recorded earlier stays in
      // place and the next sign-in tries again.
      return thenOnUi(wipe(preferences_, foreign), this, [this, orgId, changed] {
        recordOwner(orgId);
        return changed;
      });
    });
  });
}

void LocalDataGuard::recordOwner(const QString& orgId) {
  // Checked again because the preferences may have gone since prepareFor looked at them.
  if (!preferences_) throw preferencesMissing();
  preferences_->setValue(QString::fromLatin1(kOwnerKey), orgId);
  // The flush must succeed: an owner that was not written down would make the sign-in fail rather
  // than go on unrecorded.
  if (!preferences_->flush()) throw Failure(QStringLiteral("No se pudo guardar el dueño de los datos locales."));
}

}  // namespace morvia
