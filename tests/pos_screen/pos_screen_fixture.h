#pragma once
// The selling screen's suite: a scope over a real SQLite file with a small catalogue, an
// enrolled terminal in a store, a signed-in organisation, a fake clock, the project's
// gRPC test server as the server, and recording stand-ins for the printer, the folios
// and the tax documents (those belong to other features and need hardware or a signer).
#include "domain/catalog_entities.h"
#include "features/dte/domain/dte_services.h"
#include "features/pos/presentation/providers/pos_screen_host.h"
#include "features/printing/domain/print_services.h"
#include "grpc/grpc_test_server.h"
#include "platform/connectivity_service.h"
#include "platform/future.h"
#include "terminal/terminal_scope_fixture.h"

#include <QtCore/QFuture>
#include <QtCore/QPromise>

#include <deque>
#include <memory>
#include <optional>

namespace morvia::test {

template <class T>
std::optional<Failure> posFailureOf(QFuture<T> future) {
  return failureOf(std::move(future));
}

// A printer whose answers the test sets; it records what it was asked.
struct ScreenPrinter final : BoletaPrintService {
  QStringList printed;
  int reprints = 0;
  PrintOutcome answer = PrintOutcome::printed;
  PrintOutcome reprintAnswer = PrintOutcome::printed;
  std::optional<QString> lastSale;
  bool reprintThrows = false;
  bool lastSaleUnreadable = false;
  Future<PrintOutcome> printForSale(const QString& saleId) override;
  Future<PrintOutcome> reprintLast() override;
  Future<std::optional<QString>> lastCompletedSaleId() override;
};

// Folio checks answered from a queue (ok when it is empty); a held check stays open.
struct ScreenFolios final : FolioOrchestrator {
  std::deque<FolioCheck> answers;
  QList<int> asked;
  std::shared_ptr<QPromise<FolioCheck>> held;
  bool hold = false;
  Future<FolioCheck> ensureFoliosFor(int dteCode) override;
  Future<void> maybeRecharge(int) override;
};

struct ScreenBoletas final : BoletaEmissionService {
  QStringList issued;
  Future<BoletaEmissionResult> emitForSale(const QString& saleId) override;
};

class ScreenConnectivity final : public platform::ConnectivityService {
 public:
  bool isOnline() const override { return online_; }
  void setOnline(bool online) {
    online_ = online;
    Q_EMIT onlineChanged(online);
  }

 private:
  bool online_ = true;
};

struct SeedProduct {
  QString id;
  QString name;
  qint64 priceCents = 100000;
  QString sku = QString();
  std::optional<QString> barcode = std::nullopt;
  QString saleType = QStringLiteral("unit");
  QString priceUnit = QStringLiteral("unit");
  std::optional<QString> scalePlu = std::nullopt;
  bool pinned = false;
  std::optional<QString> categoryName = std::nullopt;
};

class PosScreenFixture : public TerminalScopeFixture {
 protected:
  void SetUp() override;

  void exec(const QString& sql);

  void enrol(const QString& deviceId = QStringLiteral("d1"), const QString& storeId = QStringLiteral("st1"));
  void signIn(const QString& orgId = QStringLiteral("o1"));
  void seed(const QList<SeedProduct>& products);
  void seedService(const QString& id, const QString& name, qint64 priceCents, bool hourly);
  // The organisation's emitter row with its selling choices ("" keeps the default).
  void sellingSettings(const QString& sells, const QString& layout = QString(), const QString& rut = QStringLiteral("76.123.456-7"));
  void addPaymentKind(const QString& code, const QString& label, bool requiresChange, bool cashEquivalent);

  std::shared_ptr<ScreenPrinter> printer = std::make_shared<ScreenPrinter>();
  std::shared_ptr<ScreenFolios> folios = std::make_shared<ScreenFolios>();
  std::shared_ptr<ScreenBoletas> boletas = std::make_shared<ScreenBoletas>();
  std::shared_ptr<ScreenConnectivity> connectivity = std::make_shared<ScreenConnectivity>();
  GrpcTestServer server;
};

// The screen's host for the logic tests: it records what the logic shows and answers
// its dialogs from what the test queued (a dialog without a queued answer stays open
// until the test answers it).
class RecordingScreenHost final : public PosScreenHost {
 public:
  QString text;
  bool focused = false;
  bool current = true;
  int focusCalls = 0;
  QList<PosMessage> messages;
  QList<PosQuestion> questions;
  QStringList searches;  // the starting text of every search window
  QStringList searchStores;
  QStringList weightsAsked;  // product ids
  QStringList hoursAsked;    // service ids
  QStringList pushed;
  QStringList went;

  std::deque<bool> answers;
  std::deque<std::optional<PosSearchHit>> searchAnswers;
  std::deque<std::optional<double>> quantityAnswers;
  std::shared_ptr<QPromise<std::optional<PosSearchHit>>> openSearchPromise;

  QString inputText() const override { return text; }
  void setInputText(const QString& t) override { text = t; }
  void focusInput() override {
    focused = true;
    ++focusCalls;
  }
  bool isCurrentRoute() const override { return current; }
  bool inputHasFocus() const override { return focused; }
  void showMessage(const PosMessage& message) override { messages << message; }
  Future<bool> ask(const PosQuestion& question) override;
  Future<std::optional<PosSearchHit>> openSearch(const QString& text, const QString& storeId) override;
  Future<std::optional<double>> askWeight(const ProductEntity& product, std::optional<double> initial) override;
  Future<std::optional<double>> askHours(const ServiceEntity& service, std::optional<double> initial) override;
  bool embedded = false;
  int entriesApplied = 0;
  int checkoutDialogs = 0;
  std::function<Future<ChargeAttempt>()> checkoutSubmit;  // the open dialog's submit callback
  std::shared_ptr<QPromise<std::optional<SubmitResult>>> checkoutDialog;
  QList<std::pair<SubmitResult, bool>> completedSheets;  // with the print-notes flag
  QList<TicketPreviewRequest> previews;
  std::deque<TicketPreviewAnswer> previewAnswers;
  QList<FolioErrorPrompt> folioPrompts;
  std::deque<std::optional<FolioErrorAction>> folioAnswers;

  bool checkoutEmbedded() const override { return embedded; }
  Future<void> applyCheckoutEntry(const CheckoutEntry& entry) override;
  Future<std::optional<SubmitResult>> showCheckoutDialog(const CheckoutEntry& entry,
                                                          std::function<Future<ChargeAttempt>()> submit) override;
  // Closes the open checkout dialog.
  void closeCheckout(std::optional<SubmitResult> result);
  Future<void> showSaleCompletedSheet(const SubmitResult& result, bool showPrintNotes) override;
  Future<TicketPreviewAnswer> showTicketPreview(const TicketPreviewRequest& request) override;
  Future<std::optional<FolioErrorAction>> askFolioError(const FolioErrorPrompt& prompt) override;
  void go(const QString& location) override { went << location; }
  Future<void> pushAndWait(const QString& location) override;

  QString lastMessage() const { return messages.isEmpty() ? QString() : messages.back().text; }
};

}  // namespace morvia::test
