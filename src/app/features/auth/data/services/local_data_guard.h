#pragma once
#include "platform/future.h"
#include <QtCore/QFuture>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

namespace morvia::db {
class AppDatabase;
}
namespace morvia::platform {
class PreferencesService;
}

namespace morvia {

// One terminal keeps one organisation's data. Before a sign-in is stored, the guard
// finds out whether the local database and the preference store hold another
// organisation's data; if so it refuses the sign-in while that organisation still has
// unsent records, or else empties every table and removes the preference keys of the
// enrolment and of the other organisation. Then it records the new owner.
// Made for one sign-in; all its work starts on the UI thread, which owns `preferences`.
class LocalDataGuard : public QObject {
 public:
  static constexpr const char* kOwnerKey = "local_data_org_id";

  LocalDataGuard(std::shared_ptr<db::AppDatabase> database, platform::PreferencesService* preferences,
                 QObject* parent = nullptr);
  ~LocalDataGuard() override;

  // True when the recorded owner differs from `orgId` (no recorded owner counts as
  // different), after any wipe. Fails with LocalDataPendingException, changing nothing,
  // when another organisation still has unsent records.
  [[nodiscard]] Future<bool> prepareFor(const QString& orgId);
  // The records still to be uploaded: unsent sales (voided ones aside), cash sessions
  // and movements, pending tax documents and manual invoices.
  [[nodiscard]] Future<qint64> pendingUploads();
  // The organisation ids found in the tables that carry one.
  [[nodiscard]] Future<QSet<QString>> inferOwners();
  // Empties every table in one transaction, then removes the enrolment's keys and
  // every key naming one of `foreignIds`.
  [[nodiscard]] Future<void> wipe(platform::PreferencesService* preferences, const QSet<QString>& foreignIds);

  // The statements behind pendingUploads and inferOwners, as issued.
  static const QStringList& pendingUploadQueries();
  static const QString& inferOwnersQuery();
  // The keys that go with the enrolment, wherever they are found.
  static const QStringList& enrolmentKeys();

 private:
  void recordOwner(const QString& orgId);

  std::shared_ptr<db::AppDatabase> database_;
  QPointer<platform::PreferencesService> preferences_;
};

}  // namespace morvia
