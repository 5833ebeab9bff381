/*
 * Turns the text of the code field into a cart change, a search window or a message, by chaining
 * asynchronous lookups whose steps run with this object as their context. A step either ends the
 * chain or passes the code on; a failure it throws travels down the returned future. Successful
 * and abandoned adds both end in resetInput, while a failed local read leaves the code in the
 * field. Typing, submitting and resetting share one debounce timer and its pending flag, and each
 * cancels the running wait before doing anything else.
 */
#include "features/pos/presentation/providers/pos_code_entry.h"

#include "core/providers/core_providers.h"
#include "core/providers/future_steps.h"
#include "core/session/session_provider.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/pos/data/pos_catalog_lookup.h"
#include "features/pos/data/pos_price_list_resolver.h"
#include "features/pos/data/pos_remote_catalog.h"
#include "features/pos/domain/sale_quantity.h"
#include "features/pos/domain/scale_label.h"
#include "features/pos/presentation/providers/pos_notifier.h"
#include "features/pos/presentation/providers/pos_screen_host.h"
#include "features/settings/presentation/providers/org_selling_settings_provider.h"

namespace morvia {

namespace {

// "^\d+$": ASCII digits only, at least one.
bool isBareNumberForCodeEntry(const QString& text) {
  // Without this test the loop would have nothing to reject and an empty text would count as a
  // number.
  if (text.isEmpty()) return false;
  for (const QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

constexpr int kScaleMessageMs = 4000;

// A local lookup's failure as the counter tells it: a price list in its own words, any
// other read as the catalogue that could not be read.
std::optional<ProductEntity> unreadableCatalogue(const Failure& failure) {
  // Both paths throw, so the recovery never yields an empty optional, which the lookup chain would
  // read as "no such product" and carry on to the next step.
  if (failure.is<PriceListUnreadable>() || failure.is<LocalCatalogueUnreadable>()) throw failure;
  // The original message and detail go into the new failure's detail; the cashier sees only the
  // fixed text.
  throw LocalCatalogueUnreadable(failure.message() + QLatin1Char(' ') + failure.detail());
}

}  // namespace

LocalCatalogueUnreadable::LocalCatalogueUnreadable(QString detail)
    : Failure(QStringLiteral("No se pudo leer el catálogo de este terminal: el código no se buscó. Vuelve a "
                             "intentarlo; si se repite, reinicia el programa."),
              0, std::move(detail)) {}

PosMessage cartFailureMessage(const Failure& failure) {
  // These say in their own words what happened and what to do.
  const bool ownWords = failure.is<SaleQuantityTooLarge>() || failure.is<PriceListUnreadable>() ||
                        failure.is<LocalCatalogueUnreadable>() || failure.is<PromotionsUnreadable>();
  const QString text = ownWords ? failure.message() : QStringLiteral("No se pudo actualizar la venta: ") + failure.message();
  return PosMessage{.text = text, .tone = PosMessageTone::error};
}

PosCodeEntryDeps posCodeEntryDeps(Scope& scope) {
  return PosCodeEntryDeps{
      .pos = scope.read(posNotifierProvider),
      .catalog = scope.read(posCatalogLocalDatasourceProvider),
      .prices = scope.read(posPriceListResolverProvider),
      .remote = scope.read(posRemoteCatalogProvider),
      .device = scope.read(deviceInfoProvider),
      .session = scope.read(sessionProvider),
      .selling = scope.read(orgSellingSettingsProvider),
      .clock = scope.read(clockProvider),
  };
}

// `device`, `session` and `selling` may be null and are tested before use; the other dependencies
// are dereferenced directly and must be set. The host is held by reference and has to outlive this
// object.
PosCodeEntry::PosCodeEntry(PosCodeEntryDeps deps, PosScreenHost& host, QObject* parent)
    : QObject(parent), deps_(std::move(deps)), host_(host) {}

PosCodeEntry::~PosCodeEntry() { searchDebounce_.cancel(); }

// Read afresh on each call. Empty stands for no device notifier, no record or no store in it, and
// makes onSubmitted skip the local catalogue.
QString PosCodeEntry::storeId() const {
  const auto record = deps_.device ? deps_.device->record() : std::nullopt;
  return record ? record->storeId : QString();
}

QString PosCodeEntry::orgId() const {
  const auto session = deps_.session ? deps_.session->session() : std::nullopt;
  return session ? session->orgId : QString();
}

void PosCodeEntry::cancelSearch() {
  searchDebounce_.cancel();
  searchPending_ = false;
}

void PosCodeEntry::onChanged(const QString& text) {
  cancelSearch();
  // The earlier wait is already cancelled here, so shortening "pan" to "p" drops its search. A
  // bare number such as "780123" starts none: it is left for Enter or the scanner to submit.
  if (text.trimmed().size() < kSearchMinLength || isBareNumberForCodeEntry(text)) return;
  searchPending_ = true;
  searchDebounce_ = deps_.clock->after(kSearchDebounceMs, this, [this] {
    searchPending_ = false;
    // The field is read again because it may have been set by the program since the keystroke; the
    // length is tested again for the same reason.
    const QString current = host_.inputText().trimmed();
    if (current.size() >= kSearchMinLength) openSearchModal(current);
  });
}

Future<void> PosCodeEntry::onSubmitted(const QString& text) {
  // Otherwise Enter pressed within the 400 ms would be followed by a search window for a code
  // already being looked up.
  cancelSearch();
  const QString code = text.trimmed();
  if (code.isEmpty()) {
    if (openCheckout_) openCheckout_();
    return readyFuture();
  }
  if (storeId().isEmpty()) return afterLocalMiss(code);

  // A local read that failed is said, never taken for a code the catalogue lacks: the
  // code stays in the field for another try. A price list that cannot be read is said
  // in its own words: the item is not sold at another price.
  auto bySku = thenOnUi(
      recoverOnUi(deps_.catalog->findByBarcode(code), this, unreadableCatalogue), this,
      [this, code](std::optional<ProductEntity> found) -> Future<std::optional<ProductEntity>> {
        if (found) return readyFuture(std::move(found));
        // This second read needs its own recovery: the one above covers only the barcode read.
        return recoverOnUi(deps_.catalog->findBySku(code), this, unreadableCatalogue);
      });
  return thenOnUi(bySku, this, [this, code](std::optional<ProductEntity> found) -> Future<void> {
    if (found) return addProduct(*found);
    // The answer tells whether the code was a scale label, not whether an item was added, so a
    // label with an unknown PLU stops here and is not sent to the server.
    return thenOnUi(addFromScaleLabel(code), this, [this, code](bool wasLabel) -> Future<void> {
      if (wasLabel) return readyFuture();
      return afterLocalMiss(code);
    });
  });
}

Future<void> PosCodeEntry::afterLocalMiss(const QString& code) {
  // Without the settings notifier the code goes on towards the server, as for an organisation that
  // sells products.
  if (deps_.selling && deps_.selling->state().sells == OrgSells::services) {
    openSearchModal(code);
    return readyFuture();
  }
  if (orgId().isEmpty()) return readyFuture();  // dropped; the code stays in the field
  return remoteLookup(code);
}

Future<void> PosCodeEntry::remoteLookup(const QString& code) {
  // The server out of reach leaves the search window, which looks again with the typed
  // words; a product it found whose list price cannot be read is said, not sought again.
  auto toSearch = [this, code](const Failure& failure) {
    if (failure.is<PriceListUnreadable>()) throw failure;
    openSearchModal(code);
  };
  auto priced = thenOnUi(attempt([&] { return deps_.remote->lookupProducts(code); }), this,
                         [this](QList<ProductEntity> products) { return deps_.prices->products(products); });
  return thenOnUi(
      priced, this,
      [this, code](QList<ProductEntity> products) -> Future<void> {
        // A single answer is not enough: if "78" brings back only the SKU "7801", the search
        // window opens instead. Two or more answers open it as well, even when one of them matches
        // exactly.
        if (products.size() == 1) {
          const auto& only = products.front();
          if (only.sku == code || (only.barcode && *only.barcode == code)) return addProduct(only);
        }
        openSearchModal(code);
        return readyFuture();
      },
      toSearch);
}

Future<bool> PosCodeEntry::addFromScaleLabel(const QString& code) {
  const auto label = parseScaleLabel(code);
  if (!label) return readyFuture(false);
  auto product = recoverOnUi(deps_.catalog->findByScalePlu(label->plu), this, unreadableCatalogue);
  return thenOnUi(product, this, [this, label = *label](std::optional<ProductEntity> found) -> Future<bool> {
    const auto encoding = deps_.selling ? deps_.selling->state().scaleEncoding : ScaleEncoding::price;
    // Stays empty for an unknown product or one not sold by weight, which leads to the message
    // below instead of the cart.
    const auto qty = found && found->isWeighable() ? scaleLabelQty(label, *found, encoding) : std::nullopt;
    if (found && qty && *qty > 0) {
      // Shared by success and failure. The failure is shown here and the future still answers
      // true, so the caller neither reports it again nor looks the label up elsewhere.
      auto done = [this] {
        resetInput();
        return true;
      };
      return thenOnUi(deps_.pos->addWeighableProduct(*found, *qty), this, done, [this, done](const Failure& failure) {
        showFailure(failure);
        return done();
      });
    }
    const QString text =
        found ? QStringLiteral("Etiqueta de balanza: «") + found->name + QStringLiteral("» no se vende por peso")
              : QStringLiteral("Etiqueta de balanza: ningún producto con el PLU ") + label.plu;
    host_.showMessage(PosMessage{.text = text, .durationMs = kScaleMessageMs});
    resetInput();
    return readyFuture(true);
  });
}

// The field is ready for the next code at once; the cart change runs on in the
// notifier's queue and reports its own failure.
Future<void> PosCodeEntry::addProduct(const ProductEntity& product) {
  if (!product.isWeighable()) {
    runReported(deps_.pos->addProduct(product), QStringLiteral("[POS] no se pudo agregar el producto"));
    resetInput();
    return readyFuture();
  }
  // The product is copied into the continuation because the caller's reference may be gone by the
  // time the weight is given. No weight adds nothing but still clears the field.
  return thenOnUi(host_.askWeight(product, std::nullopt), this,
                  [this, product](std::optional<double> weight) {
                    if (weight)
                      runReported(deps_.pos->addWeighableProduct(product, *weight),
                                  QStringLiteral("[POS] no se pudo agregar el producto"));
                    resetInput();
                  });
}

Future<void> PosCodeEntry::addService(const ServiceEntity& service) {
  if (!service.isHourly()) {
    runReported(deps_.pos->addService(service), QStringLiteral("[POS] no se pudo agregar el servicio"));
    resetInput();
    return readyFuture();
  }
  return thenOnUi(host_.askHours(service, std::nullopt), this, [this, service](std::optional<double> hours) {
    if (hours)
      runReported(deps_.pos->addHourlyService(service, *hours), QStringLiteral("[POS] no se pudo agregar el servicio"));
    resetInput();
  });
}

void PosCodeEntry::openSearchModal(const QString& text) {
  // A chosen item leaves the reset to addProduct or addService, which may first ask for a weight
  // or hours; a closed or failed window resets at once.
  onUi(
      host_.openSearch(text, storeId()), this,
      [this](std::optional<PosSearchHit> hit) {
        if (!hit) {
          resetInput();
        } else if (const auto* product = hit->product()) {
          // This reports a failure while asking the weight. The cart change inside addProduct is
          // reported there and is not part of this future, so no message appears twice.
          runReported(addProduct(*product), QStringLiteral("[POS] no se pudo agregar el producto"));
        } else if (const auto* service = hit->service()) {
          runReported(addService(*service), QStringLiteral("[POS] no se pudo agregar el servicio"));
        }
      },
      [this](const Failure&) { resetInput(); });
}

void PosCodeEntry::resetInput() {
  // A wait left running would fire on whatever is typed next.
  cancelSearch();
  host_.setInputText(QString());
  host_.focusInput();
}

void PosCodeEntry::showFailure(const Failure& failure) { host_.showMessage(cartFailureMessage(failure)); }

void PosCodeEntry::runReported(QFuture<void> work, const QString& what) {
  runUnawaited(std::move(work), this, what, [this](const Failure& failure) { showFailure(failure); });
}

bool PosCodeEntry::scannerCaptureActive() const {
  // With the focus in the code field, typed text already lands there, and capturing it as well
  // would handle it twice.
  if (!host_.isCurrentRoute() || host_.inputHasFocus()) return false;
  return !(checkoutEditing_ && checkoutEditing_());
}

void PosCodeEntry::onScanBuffer(const QString& text) { host_.setInputText(text); }

Future<void> PosCodeEntry::onScannedCode(const QString& code) {
  // The code is put in the field first so that it is still there to retry if a local read fails.
  onScanBuffer(code);
  return onSubmitted(code);
}

void PosCodeEntry::onScanIdle(const QString& text) {
  onScanBuffer(text);
  host_.focusInput();
  // Called by hand because the change callback answers only to user edits, and the text was set by
  // the program. Left-over text such as "pan" thus starts the usual delayed search.
  onChanged(text);
}

}  // namespace morvia
