#pragma once
// The suite's fixture: the auth suite's scope (real database file, real preferences,
// the test gRPC server, a recording sync runner) with a fake clock, a repository whose
// calls wait until the test answers them, and a file picker that hands back what the
// test sets.
#include "auth_fixture.h"
#include "core/providers/clock.h"
#include "core/providers/core_providers.h"
#include "core/widgets/modal_overlay.h"
#include "features/dte/data/datasources/sii_exception.h"
#include "features/dte/data/repositories/sii_repository_impl.h"
#include "features/dte/presentation/widgets/sii_upload_dialogs.h"
#include "platform/future.h"
#include "test_helpers.h"
#include "ui_test_support.h"
#include "screens/test_windows.h"

#include <QtCore/QDir>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

namespace morvia::test {

// A failure that keeps its own kind when a fake call fails with it (a plain copy into
// the future would keep only the base Failure).
template <class E>
Failure kept(E error) {
  return Failure::from(std::make_exception_ptr(std::move(error)));
}

// The tax-authority service's refusal of a call that found no connection, or that ran
// out of time.
inline Failure siiUnavailable() {
  return kept(SiiException(GrpcError::unavailableMessage(), GrpcError(14, {}, QStringLiteral("/sii.SiiService/ListCerts"))));
}
inline Failure siiTimeout() {
  return kept(SiiException(GrpcError::timeoutMessage(), GrpcError(4, {}, QStringLiteral("/sii.SiiService/ListCerts"))));
}

class FakeSiiRepository final : public SiiRepository {
 public:
  PendingCalls<QList<SiiCertEntity>> listCertsCalls;
  PendingCalls<SiiCertEntity> uploadCertCalls;
  PendingCalls<bool> deactivateCalls;
  PendingCalls<QList<SiiFolioEntity>> listFoliosCalls;
  PendingCalls<SiiFolioEntity> uploadCafCalls;

  Future<QList<SiiCertEntity>> listCerts() override { return listCertsCalls.add({}); }
  Future<SiiCertEntity> uploadCertificate(const QByteArray& bytes, const QString& fileName,
                                           const QString& password) override {
    return uploadCertCalls.add({QString::fromUtf8(bytes), fileName, password});
  }
  Future<void> deactivateCertificate(const QString& certId) override {
    return deactivateCalls.add({certId}).then([](bool) {});
  }
  Future<QList<SiiFolioEntity>> listFolios(const QString& environment) override {
    return listFoliosCalls.add({environment});
  }
  Future<SiiFolioEntity> uploadCaf(const QByteArray& bytes, const QString& environment, const QString& fileName,
                                    qint64 nextFolio) override {
    return uploadCafCalls.add({QString::fromUtf8(bytes), environment, fileName, QString::number(nextFolio)});
  }
};

// Hands back `next` (or fails with `error`) each time the picker opens.
struct ScriptedPicker {
  std::optional<PickedSiiFile> next;
  std::optional<QString> error;
  int opened = 0;
  SiiFilePicker picker() {
    return SiiFilePicker{[this](QWidget*, const QStringList&) -> Future<std::optional<PickedSiiFile>> {
      ++opened;
      if (error) return failedFuture<std::optional<PickedSiiFile>>(std::make_exception_ptr(std::runtime_error(error->toStdString())));
      return readyFuture(next);
    }};
  }
};

class DtePagesFixture : public AuthFixture {
 protected:
  void SetUp() override {
    AuthFixture::SetUp();
    scope.overrideValue<Clock>(clockProvider, clock);
    scope.overrideValue<SiiRepository>(siiRepositoryProvider, repository);
    auto* scripted = &picker;
    scope.overrideFactory(siiFilePickerProvider,
                          [scripted](Scope&) { return std::make_shared<SiiFilePicker>(scripted->picker()); });
  }
  void TearDown() override {
    for (ModalOverlay* overlay : ModalOverlay::openOverlays()) overlay->dismiss();
    flushEvents();
    windows.clear();
    flushEvents();
    AuthFixture::TearDown();
  }

  // Shows `page` in a themed window of the given size.
  QWidget* host(QWidget* page, int width = 1024, int height = 700) {
    return windows.host(page, width, height);
  }

  static QString screenshotFolder() {
    const QString folder =
        qEnvironmentVariable("MORVIA_TEST_TMP", QDir::tempPath()) + QStringLiteral("/dte-screens");
    QDir().mkpath(folder);
    return folder;
  }

  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<FakeSiiRepository> repository = std::make_shared<FakeSiiRepository>();
  ScriptedPicker picker;
  TestWindows windows;
};

}  // namespace morvia::test
