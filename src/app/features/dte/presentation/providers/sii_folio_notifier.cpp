/*
 * Loads the CAF ranges of one environment and registers new ones, publishing each outcome as a
 * folio state. An upload takes two requests: the registration, and then a fresh list in which the
 * server decides the order. Only the first one decides the boolean result, because a range that is
 * registered stays so when the list cannot be read again.
 */
#include "features/dte/presentation/providers/sii_folio_notifier.h"

#include "core/providers/on_ui.h"
#include "features/dte/data/cert_processor/sii_cert_processor_datasource.h"
#include "features/dte/data/repositories/sii_repository_impl.h"

#include <QtCore/QPromise>

namespace morvia {

namespace {

template <class T, class Start>
Future<T> startFolioCall(Start start) {
  // Turns an exception thrown while starting the request into a failed future, so the failure
  // handler given to onUi sees it and the loading or busy state is left again.
  try {
    return start();
  } catch (...) {
    return failedFuture<T>(std::current_exception());
  }
}

// Only the two domain exceptions carry text meant for the user; the rest get the general sentence.
QString cafActionMessage(const Failure& failure) {
  if (failure.is<CertProcessException>() || failure.is<SiiException>()) return failure.message();
  return QStringLiteral("Error inesperado al guardar el CAF.");
}

}  // namespace

SiiFolioNotifier::SiiFolioNotifier(ListSiiFolios list, UploadSiiCaf upload, QObject* parent)
    : Notifier<SiiFolioState>(SiiFolioLoading{}, parent), list_(std::move(list)), upload_(std::move(upload)) {}

// Replaces the list with the loading state first, so ranges of the previous environment are not
// shown as those of the new one.
Future<void> SiiFolioNotifier::load(const QString& environment) {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> done = promise->future();
  setState(SiiFolioLoading{});
  onUi(
      startFolioCall<QList<SiiFolioEntity>>([&] { return list_.call(environment); }), this,
      [this, promise](const QList<SiiFolioEntity>& folios) {
        setState(SiiFolioLoaded{.folios = folios});
        promise->finish();
      },
      [this, promise](const Failure& failure) {
        setState(SiiFolioFailure{failure.is<SiiException>() ? failure.message()
                                                            : QStringLiteral("Error inesperado al cargar los folios.")});
        promise->finish();
      });
  return done;
}

Future<bool> SiiFolioNotifier::uploadCaf(const QByteArray& bytes, const QString& environment, const QString& fileName,
                                          qint64 nextFolio) {
  auto promise = std::make_shared<QPromise<bool>>();
  promise->start();
  QFuture<bool> done = promise->future();
  const auto* loaded = std::get_if<SiiFolioLoaded>(&state());
  // Started from a loading or failed state, the upload builds on an empty list.
  const SiiFolioLoaded before = loaded ? *loaded : SiiFolioLoaded{};
  setState(before.copyWith(true));
  // Copied into the callbacks below, where a single path calls it: the promise gets one result and
  // is then finished.
  auto finish = [promise](bool value) {
    promise->addResult(value);
    promise->finish();
  };
  onUi(
      startFolioCall<SiiFolioEntity>([&] { return upload_.call(bytes, environment, fileName, nextFolio); }), this,
      [this, finish, before, environment](const SiiFolioEntity& created) {
        // The range is registered from here on: a failed reload does not undo that.
        onUi(
            startFolioCall<QList<SiiFolioEntity>>([&] { return list_.call(environment); }), this,
            [this, finish](const QList<SiiFolioEntity>& folios) {
              // Built anew from the server's list, which also resets the uploading flag and the
              // error.
              setState(SiiFolioLoaded{.folios = folios});
              finish(true);
            },
            [this, finish, before, created](const Failure& failure) {
              // Falls back on the list from before the upload. With two ranges shown, the new one
              // becomes the third, at the end, and the message names both the registration and the
              // failed reload.
              SiiFolioLoaded shown = before.copyWith(
                  false, QStringLiteral("El CAF quedó registrado, pero no se pudo recargar la lista: ") +
                             (failure.is<SiiException>() ? failure.message()
                                                         : QStringLiteral("Error inesperado al cargar los folios.")));
              shown.folios.append(created);
              setState(std::move(shown));
              finish(true);
            });
      },
      [this, finish, before](const Failure& failure) {
        // Nothing was registered, so the earlier list returns unchanged with the reason.
        setState(before.copyWith(false, cafActionMessage(failure)));
        finish(false);
      });
  return done;
}

// Both use cases share one repository, so the list and the upload talk to the same source.
std::shared_ptr<SiiFolioNotifier> makeSiiFolioNotifier(Scope& scope) {
  auto repository = scope.read(siiRepositoryProvider);
  return std::make_shared<SiiFolioNotifier>(ListSiiFolios(repository), UploadSiiCaf(repository));
}

}  // namespace morvia
