/*
 * Builds the developer tools' objects out of the scope. The make functions read what they need
 * once and hand it on, mostly inside lambdas that share ownership, so the results do not hold the
 * scope itself. The terminal reset walks through a list of steps one after another, and the manual
 * update check chains channel query, signed feed and comparison into a single text.
 */
#include "features/dev_tools/presentation/providers/dev_tools_providers.h"

#include "core/providers/future_steps.h"
#include "core/providers/preferences_provider.h"
#include "core/session/api_clients.h"
#include "core/session/session_provider.h"
#include "database/database_providers.h"
#include "features/dev_tools/domain/support_texts.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/updates/data/release_feed_guard.h"
#include "features/updates/data/updater.h"
#include "platform/preferences_service.h"
#include "platform/ready_future.h"

namespace morvia {

std::shared_ptr<DevToolsGrpcDatasource> makeDevToolsDatasource(Scope& scope) {
  return std::make_shared<DevToolsGrpcDatasource>(scope.read(apiClientsProvider));
}

std::shared_ptr<DbInspector> makeDbInspector(Scope& scope) {
  return std::make_shared<DbInspector>(scope.read(db::appDatabaseProvider));
}

std::shared_ptr<DbTablesNotifier> makeDbTables(Scope& scope) {
  auto inspector = scope.read(dbInspectorProvider);
  return std::make_shared<DbTablesNotifier>([inspector] { return inspector->listTables(); });
}

std::shared_ptr<DbTableRowsNotifier> makeDbTableRows(Scope& scope, const QString& table) {
  auto inspector = scope.read(dbInspectorProvider);
  // The table name is copied into the fetch, so each reload of this notifier reads the same table
  // again.
  return std::make_shared<DbTableRowsNotifier>([inspector, table] { return inspector->readTable(table); });
}

// Recursion takes the place of a loop, because each step must finish before the next starts. With
// four steps run() goes through indexes 0 to 3, and index 4 ends the chain with a ready future; an
// empty list is ready at once. Steps are started through attempt because one may throw instead of
// returning a future, as the preferences step does.
Future<void> TerminalReset::runFrom(qsizetype index) {
  if (index >= steps_.size()) return readyFuture();
  return thenOnUi(attempt(steps_[index]), this, [this, index] { return runFrom(index + 1); });
}

std::shared_ptr<TerminalReset> makeTerminalReset(Scope& scope) {
  auto inspector = scope.read(dbInspectorProvider);
  auto session = scope.read(sessionProvider);
  auto device = scope.read(deviceInfoProvider);
  auto preferences = scope.read(preferencesServiceProvider);
  // Every step has to yield Future<void>: the deleted row count is dropped by an empty
  // continuation, which may run on whichever thread finishes the clearing, and steps that finish
  // on the spot return a ready future.
  return std::make_shared<TerminalReset>(QList<TerminalReset::Step>{
      [inspector] { return inspector->clearAllTables().then(QtFuture::Launch::Sync, [](qint64) {}); },
      [session] {
        session->clear();
        return readyFuture();
      },
      [device] { return device->clear(); },
      [preferences] {
        // clear() reports failure by its result, so it is turned into a Failure here; otherwise
        // the reset would end as a success.
        if (!preferences->clear())
          throw Failure(QStringLiteral("No se pudieron borrar las preferencias de este programa."));
        return readyFuture();
      },
  });
}

std::shared_ptr<ManualUpdateCheck> makeManualUpdateCheck(Scope& scope) {
  auto updater = scope.read(updaterProvider);
  auto guard = scope.read(releaseFeedGuardProvider);
  return std::make_shared<ManualUpdateCheck>(ManualUpdateCheck{[updater, guard](QObject* context) {
    const ReleaseFeedConfig& config = guard->config();
    // The updater reads the channel of this build; initialising it again is harmless.
    QFuture<std::optional<UpdateInfo>> offered =
        thenOnUi(attempt([&] { return updater->initialize(config.channel, config.baseUrl); }), context,
                 [updater] { return updater->checkForUpdates(); });
    QFuture<QString> text =
        thenOnUi(offered, context, [guard, context](const std::optional<UpdateInfo>& update) -> Future<QString> {
          // Without an offer the signed feed is not fetched at all.
          if (!update) return readyFuture(manual_check::upToDate());
          return thenOnUi(guard->fetchAndVerify(), context, [update](const VerifiedFeed& feed) {
            // The offered version must also appear in the verified feed. If it does, both hashes
            // go into the text, the feed's and the channel's.
            const std::optional<FeedAsset> asset = feed.fullFor(update->version);
            if (!asset) return manual_check::notInSignedFeed(update->version);
            return manual_check::offered(update->version, feed.keyId, asset->sha256, update->sha256);
          });
        });
    // A failure in any step above skips the rest and lands here, where a breach of feed trust gets
    // a different text from other failures.
    return recoverOnUi(text, context, [](const Failure& failure) {
      return FeedTrustException::is(failure) ? manual_check::trustFailure(failure.message())
                                             : manual_check::failure(failure.message());
    });
  }});
}

}  // namespace morvia
