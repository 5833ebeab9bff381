/*
 * Keeps the certificate state that the settings page shows: loading, loaded with its running flags
 * and action error, or failed. A load or an upload first publishes the server's answer, then runs
 * the mirror, and after it the terminal check, so the check looks at this terminal once the pull
 * has had its turn. A deactivation deletes on the server first and empties the local columns after
 * that. The futures handed out finish normally, with failures told through the state or a false
 * result.
 */
#include "features/dte/presentation/providers/sii_cert_notifier.h"

#include "core/providers/core_providers.h"
#include "core/providers/on_ui.h"
#include "database/app_database.h"
#include "database/daos/tax_document_daos.h"
#include "database/database_providers.h"
#include "features/dte/data/cert_processor/sii_cert_processor_datasource.h"
#include "features/device/domain/entity_sync_runner.h"
#include "core/providers/future_steps.h"
#include "core/security/security_providers.h"
#include "features/dte/data/repositories/sii_repository_impl.h"
#include "features/dte/data/services/terminal_signing_check.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QPromise>

namespace morvia {

namespace {

// A future that starts the work and never fails: a throw while starting counts as failed.
template <class T, class Start>
Future<T> startCertCall(Start start) {
  // Callers attach their failure handler to the returned future, so an exception thrown before a
  // future exists has to travel the same way; otherwise it would escape past a state already set
  // to loading or busy.
  try {
    return start();
  } catch (...) {
    return failedFuture<T>(std::current_exception());
  }
}

// Messages of the two domain exceptions are written for the user and pass through; another failure
// is replaced by the caller's general text.
QString certActionMessage(const Failure& failure, const QString& otherwise) {
  if (failure.is<CertProcessException>() || failure.is<SiiException>()) return failure.message();
  return otherwise;
}

// Settles a void promise whatever the future's outcome.
void finishCertStepAfter(QFuture<void> future, QObject* context, const std::shared_ptr<QPromise<void>>& promise) {
  // Success and failure end alike, so whoever waits on the promise goes on to the next step even
  // after a failed one.
  onUi(future, context, [promise] { promise->finish(); }, [promise](const Failure&) { promise->finish(); });
}

// The result has to be added before finish: a QPromise ignores results added once it has finished.
void finishCertCall(const std::shared_ptr<QPromise<bool>>& promise, bool value) {
  promise->addResult(value);
  promise->finish();
}

}  // namespace

// The state starts as loading although nothing has been requested yet; the first request is made
// by load.
SiiCertNotifier::SiiCertNotifier(ListSiiCerts list, UploadSiiCert upload, DeactivateSiiCert deactivate,
                                 std::shared_ptr<db::AppDatabase> database, std::shared_ptr<Clock> clock,
                                 SiiCertMirror mirror, SiiCertTerminalCheck terminalCheck, QObject* parent)
    : Notifier<SiiCertState>(SiiCertLoading{}, parent),
      list_(std::move(list)),
      upload_(std::move(upload)),
      deactivate_(std::move(deactivate)),
      database_(std::move(database)),
      clock_(std::move(clock)),
      mirror_(std::move(mirror)),
      terminalCheck_(std::move(terminalCheck)) {}

// The promise is shared because both callbacks hold it and QPromise itself cannot be copied. A
// failed check finishes it too and leaves terminalProblem as it was.
Future<void> SiiCertNotifier::checkTerminal(const QString& orgId) {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> done = promise->future();
  // Without a check the problem stays unknown, which the state shows in the same way as no
  // problem.
  if (!terminalCheck_) {
    promise->finish();
    return done;
  }
  onUi(
      startCertCall<std::optional<QString>>([&] { return terminalCheck_(orgId); }), this,
      [this, promise](const std::optional<QString>& problem) {
        // Only onto the certificate it was checked for: an upload or a deactivation
        // meanwhile has its own state.
        if (const auto* loaded = std::get_if<SiiCertLoaded>(&state()); loaded && loaded->cert) {
          // Works on a copy of the current state, so flags and an action error set while the check
          // ran are kept; only the problem changes.
          SiiCertLoaded next = *loaded;
          next.terminalProblem = problem;
          setState(next);
        }
        promise->finish();
      },
      [promise](const Failure&) { promise->finish(); });
  return done;
}

Future<void> SiiCertNotifier::mirrorCertLocal(const QString& orgId) {
  // A notifier built without a mirror skips the pull, and the steps after it still run.
  if (!mirror_) return readyFuture();
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> done = promise->future();
  finishCertStepAfter(startCertCall<void>([&] { return mirror_(orgId); }), this, promise);
  return done;
}

Future<void> SiiCertNotifier::load(const QString& orgId) {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> done = promise->future();
  // Drops whatever was shown, including an earlier action error, before the request starts.
  setState(SiiCertLoading{});
  onUi(
      startCertCall<QList<SiiCertEntity>>([&] { return list_.call(); }), this,
      [this, promise, orgId](const QList<SiiCertEntity>& certs) {
        // Stays empty when no certificate is active, which counts as a loaded state and not as a
        // failure. With the list inactive, active, active, the second entry is taken and the loop
        // ends there.
        std::optional<SiiCertEntity> active;
        for (const SiiCertEntity& cert : certs) {
          if (cert.active) {
            active = cert;
            break;
          }
        }
        // Published before the pull and the check, so the page shows the certificate at once; the
        // returned future finishes only after both.
        setState(SiiCertLoaded{.cert = active});
        if (!active) {
          promise->finish();
          return;
        }
        // The check has to wait for the mirror, since it judges what is stored on this terminal.
        onUi(mirrorCertLocal(orgId), this,
             [this, promise, orgId] { finishCertStepAfter(checkTerminal(orgId), this, promise); },
             [promise](const Failure&) { promise->finish(); });
      },
      [this, promise](const Failure& failure) {
        setState(SiiCertFailure{
            failure.is<SiiException>() ? failure.message() : QStringLiteral("Error inesperado al cargar el certificado.")});
        promise->finish();
      });
  return done;
}

Future<bool> SiiCertNotifier::uploadCertificate(const QByteArray& bytes, const QString& fileName, const QString& orgId,
                                                 const QString& password) {
  auto promise = std::make_shared<QPromise<bool>>();
  promise->start();
  QFuture<bool> done = promise->future();
  const auto* loaded = std::get_if<SiiCertLoaded>(&state());
  // An upload may start from a failed or still loading state; it then builds on an empty loaded
  // state, so a failure has somewhere to put its action error.
  const SiiCertLoaded before = loaded ? *loaded : SiiCertLoaded{};
  // Giving no error here also clears the one left by an earlier attempt.
  setState(before.copyWith(true, std::nullopt));
  onUi(
      startCertCall<SiiCertEntity>([&] { return upload_.call(bytes, fileName, password); }), this,
      [this, promise, orgId](const SiiCertEntity& cert) {
        // A fresh state resets the uploading flag, the action error and the terminal problem of
        // the previous certificate in one go.
        setState(SiiCertLoaded{.cert = cert});
        auto checked = thenOnUi(mirrorCertLocal(orgId), this, [this, orgId] { return checkTerminal(orgId); });
        // The server has the certificate by now, so both outcomes of the follow-up steps answer
        // true.
        onUi(checked, this, [promise] { finishCertCall(promise, true); },
             [promise](const Failure&) { finishCertCall(promise, true); });
      },
      [this, promise, before](const Failure& failure) {
        // Returns to the snapshot taken before the upload: the former certificate stays on show,
        // with the reason beside it.
        setState(before.copyWith(false, std::nullopt,
                                 certActionMessage(failure, QStringLiteral("Error inesperado al guardar el certificado."))));
        finishCertCall(promise, false);
      });
  return done;
}

Future<bool> SiiCertNotifier::deactivateCertificate() {
  const auto* loaded = std::get_if<SiiCertLoaded>(&state());
  // With no certificate on show there is no id to send, so the answer is false and the state is
  // left alone.
  if (!loaded || !loaded->cert) return readyFuture(false);
  const SiiCertLoaded before = *loaded;
  // Id and organisation are copied out now, because the state may have changed by the time the
  // server answers.
  const QString certId = before.cert->id;
  const QString orgId = before.cert->orgId;
  setState(before.copyWith(std::nullopt, true));

  auto promise = std::make_shared<QPromise<bool>>();
  promise->start();
  QFuture<bool> done = promise->future();
  // The server's deletion must reach the local row even when this screen's notifier is
  // gone by then: otherwise the terminal keeps signing with a certificate the manager
  // deactivated. So the outcome is followed from the application, not from `this`.
  QPointer<SiiCertNotifier> self(this);
  // The cast gives both branches a common pointer type. Without an application object the notifier
  // itself is the context.
  QObject* keeper = QCoreApplication::instance() ? static_cast<QObject*>(QCoreApplication::instance()) : this;
  // Taken as local copies so that the callbacks own them and never reach through a notifier that
  // may be gone.
  auto database = database_;
  auto clock = clock_;
  onUi(
      startCertCall<void>([&] { return deactivate_.call(certId); }), keeper,
      [self, promise, database, clock, orgId, keeper] {
        // The page shows no certificate as soon as the server has deleted it, before the local
        // clear has run.
        if (self) self->setState(SiiCertLoaded{});
        // A copy left on this terminal would still sign: a failed clear is not done.
        onUi(clearCertLocal(database, orgId, clock->now()), keeper,
             [promise, self] { finishCertCall(promise, !self.isNull()); },
             [promise, self](const Failure& failure) {
               reportFailure(QStringLiteral("[SII] borrar el certificado de este terminal"))(failure);
               if (self) {
                 self->setState(SiiCertLoaded{}.copyWith(
                     std::nullopt, std::nullopt,
                     QStringLiteral("El certificado se desactivó, pero no se pudo borrar de este terminal.")));
               }
               finishCertCall(promise, false);
             });
      },
      [self, promise, before](const Failure& failure) {
        // The server refused or could not be reached, so the certificate comes back on show and
        // the local row is not touched.
        if (self) {
          self->setState(before.copyWith(
              std::nullopt, false,
              failure.is<SiiException>() ? failure.message() : QStringLiteral("Error inesperado al desactivar el certificado.")));
        }
        finishCertCall(promise, false);
      });
  return done;
}

// A failure to write is returned as a failed future, which the deactivation turns into its own
// message and a false result.
Future<void> clearCertLocal(const std::shared_ptr<db::AppDatabase>& database, const QString& orgId,
                             const QDateTime& now) {
  // No database means no local copy to empty, which counts as done.
  if (!database) return readyFuture();
  db::SiiEmisorConfigCompanion row;
  row.orgId = orgId;
  row.certMaterialEnc = QString();
  row.certHolderName = QString();
  row.certHolderRut = QString();
  row.certValidFrom = std::nullopt;
  row.certValidUntil = std::nullopt;
  // The time comes from the caller, so the clock is read in one place and can be replaced.
  row.updatedAt = now;
  try {
    // The write may throw before it returns a future, and the catch turns that into the same kind
    // of failure.
    return database->siiEmisorConfigDao().upsert(row);
  } catch (...) {
    return failedFuture<void>(Failure::from(std::current_exception()));
  }
}

std::shared_ptr<SiiCertNotifier> makeSiiCertNotifier(Scope& scope) {
  auto repository = scope.read(siiRepositoryProvider);
  std::shared_ptr<EntitySyncRunner> runner = scope.read(entitySyncRunnerProvider);
  // The lambda owns the runner, which therefore lives as long as the notifier that holds the
  // mirror.
  auto mirror = [runner](const QString& orgId) { return runner->runEntity(QStringLiteral("sii_cert"), orgId); };
  auto database = scope.read(db::appDatabaseProvider);
  auto vault = scope.read(signingMaterialVaultProvider);
  auto terminalCheck = [database, vault](const QString& orgId) {
    // The raw pointer stays valid because the lambda owns the same vault through its capture.
    return certificateProblem(database, vault, orgId, vault.get());
  };
  return std::make_shared<SiiCertNotifier>(ListSiiCerts(repository), UploadSiiCert(repository),
                                           DeactivateSiiCert(repository), database, scope.read(clockProvider), mirror,
                                           terminalCheck);
}

}  // namespace morvia
