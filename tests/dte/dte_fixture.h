#pragma once
// The suite's fixture: a scope over a real database file, a real preference file, the
// gRPC test server on loopback, a signed-in session, an enrolled terminal, and the
// signing material (certificate and CAF made at test time) sealed in the emitter row.
#include "core/providers/failure.h"
#include "core/providers/scope.h"
#include "core/security/device_key_store.h"
#include "features/dte/data/services/dte_context.h"
#include "auth_fixture.h"
#include "platform/future.h"
#include "test_helpers.h"
#include "test_preferences.h"

#include <QtCore/QFuture>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace morvia::db {
class AppDatabase;
}

namespace morvia::test {

// The device key kept in memory.
class MemoryKeyStore final : public DeviceKeyStore {
 public:
  std::optional<QByteArray> key;
  Future<std::optional<QByteArray>> read() override;
  Future<void> write(const QByteArray& k) override;
};

class DteFixture : public AuthFixture {
 protected:
  static const QString kOrg;
  static const QString kDevice;

  void SetUp() override;

  // The first column of the first row of `sql` as a number.
  qint64 number(const QString& sql);

  void signIn(const QString& orgId = kOrg);
  void enrol(const QString& environment = QStringLiteral("production"), const QString& deviceId = kDevice);
  // The emitter row of the organisation with the test certificate sealed for it.
  void configureEmitter(const QString& orgId = kOrg);
  // From here the device key lives in the platform keychain (the fixture's fake), which
  // answers as a session bus without a Secret Service does.
  void keychainWithNoService();
  // A local lease of folios [start, end] of a type with its CAF made for that range.
  void addLease(const QString& id, int dteCode, qint64 start, qint64 end, qint64 next = -1,
                const QString& environment = QStringLiteral("production"));
  // The same with a CAF authorising another range (the signer then refuses the folio).
  void addLeaseWithCaf(const QString& id, int dteCode, qint64 start, qint64 end, qint64 cafStart, qint64 cafEnd);
  static QString cafB64(int dteCode, qint64 start, qint64 end);
  // A completed boleta sale with `lines` ordinary lines of 3 x $990 with $2.50 off.
  void addSale(const QString& saleId, int lines = 2);
  // Services over this scope.
  DteContext context();

  void writeLease(const QString& id, int dteCode, qint64 start, qint64 end, qint64 nextNum,
                  const QString& environment, const QString& caf);

  // LeaseFolios answers a lease "new-<start>" of [start, end] with this CAF (and an
  // environment of its own, which the terminal must not trust).
  void answerLeaseFolios(int start, int end, const std::string& caf);

  std::shared_ptr<MemoryKeyStore> keyStore = std::make_shared<MemoryKeyStore>();
};

// The same, signed in on an enrolled terminal whose emitter has its signing material.
class SigningTerminalFixture : public DteFixture {
 protected:
  void SetUp() override;
};

}  // namespace morvia::test
