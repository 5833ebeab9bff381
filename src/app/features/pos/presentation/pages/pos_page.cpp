/*
 * Runs the selling screen: it builds the input bar, catalogue, cart, summary and top bar, and
 * connects them to the sale. Typed and scanned text goes to PosCodeEntry and charging goes to
 * PosCharging; both receive the page as their host and reach dialogs, messages, focus and routes
 * through the methods at the end. The constructor leaves the parts hidden, the first resize of the
 * body lays them out, and initPos restores the sale once terminal and session are known. relayout
 * moves the same parts between three arrangements, while the embedded checkout exists in the
 * market one alone.
 */
#include "features/pos/presentation/pages/pos_page.h"

#include "core/diagnostics/app_logger.h"
#include "core/providers/core_providers.h"
#include "core/providers/future_steps.h"
#include "core/router/app_router.h"
#include "core/session/session_provider.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/drop_shadow.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/search_text_field.h"
#include "core/widgets/snack_bar.h"
#include "features/cash/domain/cash_session_actions.h"
#include "features/cash/presentation/providers/cash_providers.h"
#include "features/cash/presentation/widgets/cash_icons.h"
#include "features/cash/presentation/widgets/cash_movement_sheet.h"
#include "features/cash/presentation/widgets/cash_status_chip.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/sync/domain/connectivity.h"
#include "features/pos/domain/checkout/checkout_entry.h"
#include "features/pos/domain/pos_shortcuts.h"
#include "features/pos/presentation/checkout/checkout_dialog.h"
#include "features/pos/presentation/checkout/checkout_totals.h"
#include "features/pos/presentation/pages/pos_catalog_panel.h"
#include "features/pos/presentation/pages/pos_dialogs.h"
#include "features/pos/presentation/pages/pos_shortcuts_help.h"
#include "features/pos/presentation/pages/pos_status_chips.h"
#include "features/pos/presentation/providers/pos_charging.h"
#include "features/pos/presentation/providers/pos_code_entry.h"
#include "features/pos/presentation/providers/pos_notifier.h"
#include "hardware/scanner/scanner_key_capture.h"
#include "features/pos/presentation/widgets/cart_panel.h"
#include "features/pos/presentation/widgets/pos_input_bar.h"
#include "features/pos/presentation/widgets/pos_search_modal.h"
#include "features/pos/presentation/widgets/quantity_dialogs.h"
#include "features/printing/domain/print_services.h"
#include "features/settings/presentation/providers/org_selling_settings_provider.h"
#include "features/sync/domain/sale_sync_services.h"

#include <QtCore/QPromise>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtGui/QShortcut>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace morvia {

namespace {

const char* const kPageKeyboardSvg =
    "<rect x='2' y='6' width='20' height='12' rx='2' stroke='C' fill='none'/>"
    "<path d='M6 10h.01M10 10h.01M14 10h.01M18 10h.01M7 14h10' stroke='C'/>";
const char* const kPageMoreSvg =
    "<circle cx='12' cy='5' r='1.6' fill='C'/><circle cx='12' cy='12' r='1.6' fill='C'/>"
    "<circle cx='12' cy='19' r='1.6' fill='C'/>";
const char* const kPageReceiptSvg =
    "<path d='M6 2h12v20l-3-2-3 2-3-2-3 2z' stroke='C' fill='none'/><path d='M9 7h6M9 11h6M9 15h4' stroke='C'/>";
const char* const kPageInvoiceSvg =
    "<path d='M14 2H6a2 2 0 0 0-2 2v16a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V8z' stroke='C' fill='none'/>"
    "<path d='M14 2v6h6M8 13h8M8 17h8' stroke='C' fill='none'/>";
const char* const kPageCreditSvg =
    "<path d='M14 2H6a2 2 0 0 0-2 2v16a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V8z' stroke='C' fill='none'/>"
    "<path d='M14 2v6h6M9 15h6' stroke='C' fill='none'/>";
const char* const kPageUpDownSvg = "<path d='M7 20V4M3 8l4-4 4 4M17 4v16M13 16l4 4 4-4' stroke='C' fill='none'/>";
const char* const kPageBackSvg = "<path d='M19 12H5M12 19l-7-7 7-7' stroke='C' fill='none'/>";
const char* const kPageHistorySvg =
    "<path d='M3 12a9 9 0 1 0 3-6.7L3 8M3 3v5h5M12 7v5l4 2' stroke='C' fill='none'/>";

// The colour is painted into the pixmap, so an icon does not follow a theme switch by itself:
// whoever keeps one on screen has to build it again, as followTheme does.
QIcon pageIcon(const char* svg, const QColor& colour, qreal ratio) {
  return QIcon(lineIconPixmap(QString::fromLatin1(svg), colour, 20, ratio));
}

// The cards' contents stay clear of their rounded corners (radius 24).
constexpr int kPosCardInsetX = 4;
constexpr int kPosCardInsetY = 12;

QFrame* posCard(QWidget* parent) {
  auto* card = new QFrame(parent);
  card->setProperty("card", true);
  card->setObjectName(QStringLiteral("PosCard"));
  // A shadow beside the card rather than a graphics effect on it: an effect would blur
  // the whole cart again on every change of a line or of the totals.
  new DropShadow(card, AppRadius::xl, [](const AppTheme& theme) { return AppShadows::soft(theme.brightness).value(0); });
  return card;
}

// The switch names each tone and has no default, so a compiler can warn when a new tone is left
// out. Neutral leaves the switch and shares the final return.
SnackBarKind snackKindFor(PosMessageTone tone) {
  switch (tone) {
    case PosMessageTone::success: return SnackBarKind::success;
    case PosMessageTone::warning: return SnackBarKind::warning;
    case PosMessageTone::error: return SnackBarKind::error;
    case PosMessageTone::neutral: break;
  }
  return SnackBarKind::neutral;
}

}  // namespace

// The limit itself still counts as narrow: a body exactly kWideAbove wide gets the narrow
// arrangement. The selling layout matters only above it, so changing that setting on a narrow
// window leaves the mode as it is.
PosBodyMode posBodyModeFor(int width, PosLayout layout) {
  if (width <= PosPage::kWideAbove) return PosBodyMode::narrow;
  return layout == PosLayout::market ? PosBodyMode::marketWide : PosBodyMode::cafeWide;
}

// Half the body, up to 500: a body of 900 gives 450, and from 1000 on the card stays at 500 while
// the catalogue takes the rest.
int posCartCardWidth(int width) { return std::min(width / 2, 500); }

// The product is cut to a whole pixel before the cap applies: 1101 gives 495.45 and so 495, while
// 1200 gives 540 and is held at 520.
int posCheckoutCardWidth(int width) { return std::min(static_cast<int>(width * 0.45), 520); }

PosPage::PosPage(Scope& scope, AppRouter& router, QWidget* parent)
    : QWidget(parent),
      router_(router),
      pos_(scope.read(posNotifierProvider)),
      selling_(scope.read(orgSellingSettingsProvider)),
      hooks_(scope.read(posPageHooksProvider)),
      session_(scope.read(sessionProvider)),
      device_(scope.read(deviceInfoProvider)),
      cashSession_(scope.read(currentCashSessionProvider)),
      cashActions_(scope.read(cashSessionActionsProvider)),
      boletaPrint_(scope.read(boletaPrintServiceProvider)),
      clock_(scope.read(clockProvider)),
      searchDeps_(std::make_unique<PosSearchModalDeps>(PosSearchModalDeps::from(scope))),
      checkoutDeps_(std::make_unique<CheckoutDialogDeps>(CheckoutDialogDeps::from(scope))) {
  setObjectName(QStringLiteral("AppScaffold"));
  setAttribute(Qt::WA_StyledBackground, true);

  // The order matters here: charging_ takes codeEntry_ by reference, so the code entry has to
  // exist first. Its own way into charging is therefore handed over afterwards, as a callback that
  // runs through openCheckout.
  codeEntry_ = new PosCodeEntry(posCodeEntryDeps(scope), *this, this);
  charging_ = new PosCharging(posChargingDeps(scope), *this, *codeEntry_, this);
  codeEntry_->setOpenCheckout([this] { openCheckout(); });
  // Looked up at each call and not captured once, because relayout creates and drops the embedded
  // checkout as the mode changes. Without one the answer is false.
  codeEntry_->setCheckoutEditing([this] { return embedded_ && embedded_->isEditing(); });

  // The capture is only built here; showEvent attaches it and hideEvent detaches it. Its callbacks
  // all lead to codeEntry_, which decides whether capturing is active and what a partial buffer, a
  // full code or an idle text means for the sale.
  scanner_ = new ScannerKeyCapture(
      ScannerKeyActions{.isActive = [this] { return codeEntry_->scannerCaptureActive(); },
                        .onBuffer = [this](const QString& text) { codeEntry_->onScanBuffer(text); },
                        .onScan =
                            [this](const QString& code) {
                              codeEntry_->runReported(codeEntry_->onScannedCode(code),
                                                      QStringLiteral("[POS] código escaneado"));
                            },
                        .onIdle = [this](const QString& text) { codeEntry_->onScanIdle(text); }},
      clock_, monotonicMsFor(clock_), this);

  inputBar_ = new PosInputBar(QMargins(24, 16, 24, 12), this);
  connect(inputBar_, &PosInputBar::changed, this, [this](const QString& text) { codeEntry_->onChanged(text); });
  connect(inputBar_, &PosInputBar::submitted, this, [this](const QString& text) {
    codeEntry_->runReported(codeEntry_->onSubmitted(text), QStringLiteral("[POS] código ingresado"));
  });
  // The filter lets eventFilter see a key before the field does, which is what allows an empty
  // field to give its editing keys to the cart.
  codeField()->installEventFilter(this);

  catalog_ = new PosCatalogPanel(
      scope,
      [this](const ProductEntity& p) {
        codeEntry_->runReported(codeEntry_->addProduct(p), QStringLiteral("[POS] no se pudo agregar el producto"));
      },
      this);
  cart_ = new CartPanel(scope,
                        CartPanelOptions{.onEditWeight = [this](int index) { editWeightAt(index); },
                                         .onVoidSale =
                                             [this](int64_t count) {
                                               codeEntry_->runReported(charging_->confirmVoid(count),
                                                                       QStringLiteral("[POS] no se pudo anular la venta"));
                                             },
                                         .onFailure = [this](const Failure& failure) { codeEntry_->showFailure(failure); }},
                        this);
  // The summary sits in a box of its own so that its padding travels with it: relayout moves the
  // box as one part, whichever container it goes into.
  summaryBox_ = new QWidget(this);
  auto* summaryPad = new QVBoxLayout(summaryBox_);
  summaryPad->setContentsMargins(20, 12, 20, 12);
  summary_ = new CheckoutSummary(
      scope, [this] { openCheckout(); }, [this] { showShortcutsHelp(); }, summaryBox_);
  summaryPad->addWidget(summary_);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(buildAppBar(scope));
  // The strip is optional twice over: the hook may be unset, and a hook that is set may still
  // return null. In both cases no padding is added, so no gap shows under the bar.
  if (QWidget* waiting = hooks_->waitingDocuments ? hooks_->waitingDocuments(this) : nullptr) {
    auto* pad = new QVBoxLayout;
    pad->setContentsMargins(24, 0, 24, 8);
    pad->addWidget(waiting);
    column->addLayout(pad);
  }
  body_ = new QWidget(this);
  auto* bodyLayout = new QVBoxLayout(body_);
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  column->addWidget(body_, 1);
  // The layout follows the body's width, so its parts never hold the window wider.
  body_->setMinimumWidth(1);
  body_->installEventFilter(this);
  // A change of the selling settings before the first layout needs no work, since the first
  // relayout reads the current setting itself. After that a change can switch a wide body between
  // café and market without any resize.
  connect(selling_.get(), &NotifierBase::changed, this, [this] {
    if (laidOut_) relayout();
  });
  // The parts are laid out when the body first gets its width (as the page is shown,
  // before it paints): laying them out now, at a width the page never has, would build
  // the narrow layout only to move every part again, and each move of a styled part
  // restyles all of it.
  for (QWidget* part : {static_cast<QWidget*>(inputBar_), static_cast<QWidget*>(catalog_),
                        static_cast<QWidget*>(cart_), summaryBox_})
    part->hide();

  // Bound after buildAppBar and the parts exist, because the handlers use them. embedded_ is
  // tested inside each handler, since it comes and goes with the mode.
  bindShortcuts();
  setFocusProxy(codeField());
  // The bar's icons and the summary's button are painted in the theme's colours: a theme
  // switch repaints them while the screen stays open.
  redrawOnThemeChange(this, [this] { followTheme(); });
  // The zero timer lets the constructor finish and control return to the event loop before the
  // sale is restored. With the page as context, the call is dropped if the page is destroyed
  // first.
  QTimer::singleShot(0, this, [this] { initPos(); });
}

// Detached here and not left to hideEvent: once this destructor has run, the base class no longer
// calls the override, and the scanner's callbacks reach codeEntry_, which is destroyed along with
// the page's other children.
PosPage::~PosPage() { scanner_->detach(); }

SearchTextField* PosPage::codeField() const { return inputBar_->field(); }

// Besides returning the bar it sets the button and chip members. followTheme and openActionsMenu
// use those without creating them, so the bar has to be built before either can run.
QWidget* PosPage::buildAppBar(Scope& scope) {
  const AppTheme theme = AppTheme::of(this);
  auto* bar = new QWidget(this);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(8);
  // The way out of the selling screen; it never takes the focus from the code field.
  backButton_ = new QToolButton(bar);
  backButton_->setIcon(pageIcon(kPageBackSvg, theme.colors.onSurface, devicePixelRatioF()));
  backButton_->setIconSize(QSize(22, 22));
  backButton_->setAutoRaise(true);
  backButton_->setFocusPolicy(Qt::NoFocus);
  backButton_->setToolTip(QStringLiteral("Volver"));
  backButton_->setAccessibleName(QStringLiteral("Volver"));
  // With a page underneath, back returns to it. When the screen was reached with nothing to pop,
  // it goes home instead, so the button leads somewhere in both cases.
  connect(backButton_, &QToolButton::clicked, this, [this] {
    if (router_.canPop()) router_.pop();
    else router_.go(QStringLiteral("/home"));
  });
  row->addWidget(backButton_);
  auto* title = new QLabel(QStringLiteral("Punto de Venta"), bar);
  applyTextStyle(title, AppTextStyles::pageTitle());
  row->addWidget(title);
  row->addStretch(1);

  connectionChip_ = new PosConnectionChip(bar);
  auto online = scope.read(isOnlineProvider);
  connectionChip_->setOnline(online->isOnline());
  // The chip is the context, so the connection ends with it. The raw pointer to the notifier is
  // enough because the lambda runs only when that same notifier emits. The pending count below
  // follows the same pattern.
  connect(online.get(), &NotifierBase::changed, connectionChip_,
          [chip = connectionChip_, online = online.get()] { chip->setOnline(online->isOnline()); });
  row->addWidget(connectionChip_);

  cashChip_ = new CashStatusChip(scope, [this](const QString& location) { router_.push(location); }, bar);
  row->addWidget(cashChip_);

  syncChip_ = new PosSyncChip(bar);
  auto pending = scope.read(pendingSyncCountProvider);
  // A count that is not known yet is shown as 0, here and on each later change.
  syncChip_->setPending(pending->count().value_or(0));
  connect(pending.get(), &NotifierBase::changed, syncChip_,
          [chip = syncChip_, pending = pending.get()] { chip->setPending(pending->count().value_or(0)); });
  row->addWidget(syncChip_);

  printerChip_ = new PosPrinterChip(bar);
  // Both printer hooks are optional. Without selectedPrinter the chip is told there is no printer;
  // without watchPrinter it keeps the value set here, as nothing else updates it.
  auto printer = [hooks = hooks_] { return hooks->selectedPrinter ? hooks->selectedPrinter() : std::nullopt; };
  printerChip_->setPrinter(printer());
  if (hooks_->watchPrinter) hooks_->watchPrinter(printerChip_, [chip = printerChip_, printer] { chip->setPrinter(printer()); });
  connect(printerChip_, &QToolButton::clicked, this, [this] { router_.go(QStringLiteral("/settings/peripherals")); });
  row->addWidget(printerChip_);

  auto* divider = new QFrame(bar);
  divider->setFrameShape(QFrame::VLine);
  divider->setFixedHeight(24);
  divider->setStyleSheet(QStringLiteral("color: %1;").arg(theme.dividerColor().name()));
  row->addWidget(divider);

  helpButton_ = new QToolButton(bar);
  helpButton_->setIcon(pageIcon(kPageKeyboardSvg, theme.colors.onSurface, devicePixelRatioF()));
  helpButton_->setIconSize(QSize(22, 22));
  helpButton_->setAutoRaise(true);
  helpButton_->setToolTip(QStringLiteral("Atajos de teclado (F1)"));
  connect(helpButton_, &QToolButton::clicked, this, [this] { showShortcutsHelp(); });
  row->addWidget(helpButton_);

  actionsButton_ = new QToolButton(bar);
  actionsButton_->setIcon(pageIcon(kPageMoreSvg, theme.colors.onSurface, devicePixelRatioF()));
  actionsButton_->setIconSize(QSize(22, 22));
  actionsButton_->setAutoRaise(true);
  actionsButton_->setToolTip(QStringLiteral("Más acciones (F10)"));
  connect(actionsButton_, &QToolButton::clicked, this, [this] { openActionsMenu(); });
  row->addWidget(actionsButton_);
  return bar;
}

// Repaints what keeps its pixmap between uses. The actions menu is left out because
// buildActionsMenu reads the theme's colour each time it makes one.
void PosPage::followTheme() {
  const QColor colour = AppTheme::of(this).colors.onSurface;
  const qreal ratio = devicePixelRatioF();
  backButton_->setIcon(pageIcon(kPageBackSvg, colour, ratio));
  helpButton_->setIcon(pageIcon(kPageKeyboardSvg, colour, ratio));
  actionsButton_->setIcon(pageIcon(kPageMoreSvg, colour, ratio));
  summary_->restyleCharge();
}

// The context covers the page and its children, so a key works while the code field, the cart or
// the embedded checkout has the focus, but not from a separate window. Each handler is connected
// with the page as context and so may use its members.
void PosPage::bindShortcuts() {
  auto bind = [this](int key, std::function<void()> run) {
    auto* shortcut = new QShortcut(QKeySequence(key), this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    shortcut->setAutoRepeat(true);
    connect(shortcut, &QShortcut::activated, this, std::move(run));
  };
  bind(Qt::Key_F1, [this] { showShortcutsHelp(); });
  // F2 acts only in market mode. In the other two arrangements the key is bound but the handler
  // does nothing.
  bind(Qt::Key_F2, [this] {
    if (checkoutEmbedded()) openCheckout(CheckoutEntry{.cash = true});
  });
  const int payKeys[] = {Qt::Key_F3, Qt::Key_F4, Qt::Key_F5};
  const auto& table = paymentKeyTable();
  // Pairs the payment table's rows with F3, F4 and F5 in order and stops at whichever runs out
  // first. With two rows F3 and F4 are bound and F5 stays free; a fourth row would get no key.
  // Code and label are copied into the handler, so it does not depend on the table later.
  for (int i = 0; i < table.size() && i < 3; ++i) {
    const auto [code, label] = table[i];
    bind(payKeys[i], [this, code = code, label = label] {
      openCheckout(CheckoutEntry{.kindCode = code, .keyLabel = label});
    });
  }
  bind(Qt::Key_F6, [this] { openCheckout(CheckoutEntry{.otherKinds = true}); });
  // With the checkout on screen the customer step opens in place; otherwise the checkout is opened
  // with the customer asked for. F8 splits the same way, except that without an embedded checkout
  // it opens a plain one and cycles nothing.
  bind(Qt::Key_F7, [this] {
    if (embedded_) embedded_->openCustomer();
    else openCheckout(CheckoutEntry{.customer = true});
  });
  bind(Qt::Key_F8, [this] {
    if (embedded_) embedded_->cycleDoc();
    else openCheckout();
  });
  bind(Qt::Key_F10, [this] {
    if (actionsButton_) openActionsMenu();
  });
  // In market mode Escape is given to the checkout to release; in the other modes it clears the
  // code entry.
  bind(Qt::Key_Escape, [this] {
    if (embedded_) embedded_->release();
    else codeEntry_->resetInput();
  });
}

// Works in a fixed order: the terminal is read first, then the session has to be past loading, and
// only then is the sale restored. A terminal that cannot be read is reported and the later steps
// do not run.
void PosPage::initPos() {
  std::shared_ptr<SessionNotifier> session = session_;
  onUi(
      device_->future(), this,
      [this, session](std::optional<DeviceInfoEntity> terminal) {
        auto start = [this, session, terminal] {
          const auto current = session->session();
          // Restoring needs both an organisation and a terminal with an id. If either is absent
          // the page stays open without restoring a sale and without a message.
          if (!current || current->orgId.isEmpty() || !terminal || terminal->id.isEmpty()) return;
          codeEntry_->runReported(pos_->init(terminal->id, terminal->storeId),
                                  QStringLiteral("[POS] no se pudo restaurar la venta"));
          // Not chained to the result of init, so a failed restore does not hold back this notice.
          // Its own failure is only logged and does not interrupt the counter.
          onUi(charging_->announceUnshownSale(), this, [] {}, [](const Failure& f) {
            AppLogger::error(QStringLiteral("PosPage"), QStringLiteral("aviso de la última venta falló: ") + f.message());
          });
        };
        if (!session->state().isLoading()) {
          start();
          return;
        }
        // The handler has to disconnect itself, but its connection exists only once connect has
        // returned; the shared holder lets it read the value later. Changes that leave the session
        // loading are passed over, and the first one that does not runs start, once.
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(session.get(), &NotifierBase::changed, this, [session, start, once] {
          if (session->state().isLoading()) return;
          QObject::disconnect(*once);
          start();
        });
      },
      reportFailure(QStringLiteral("[POS] no se pudo leer el terminal")));
}

// Called for each resize of the body and each change of the selling settings. As long as the mode
// stays the same only the card widths are adjusted; the containers are rebuilt just when a limit
// or the setting moves the page to another mode.
void PosPage::relayout() {
  const int width = body_->width();
  const PosBodyMode mode = posBodyModeFor(width, selling_->state().posLayout);
  if (laidOut_ && mode == mode_) {
    applyCardWidths();
    return;
  }
  // Read before anything is hidden, because hiding the field takes its focus away. The end of the
  // method gives it back, so someone typing a code while the window changes size can go on.
  const bool hadFocus = codeField()->hasFocus();
  laidOut_ = true;
  mode_ = mode;

  // The kept parts leave the old containers before these go.
  for (QWidget* kept : {static_cast<QWidget*>(inputBar_), static_cast<QWidget*>(catalog_),
                        static_cast<QWidget*>(cart_), summaryBox_}) {
    kept->hide();
    // Deleting the frame deletes whatever is still inside it, so a part found there is moved to
    // the body first. With no frame yet there is nothing to rescue, and the new layouts take the
    // parts from where they are.
    if (frame_ && frame_->isAncestorOf(kept)) kept->setParent(body_);
  }
  // The embedded checkout belongs to market mode alone. With the pointer cleared, the function
  // keys, the scanner's editing test and routeCartKey treat the page as having none.
  if (embedded_ && mode != PosBodyMode::marketWide) {
    embedded_->hide();
    embedded_->deleteLater();
    embedded_ = nullptr;
  }
  if (embedded_) embedded_->setParent(body_);
  // The two cards were children of this frame, so their pointers are cleared together with it;
  // applyCardWidths relies on null to know which card the current mode has.
  delete frame_;
  cartCard_ = nullptr;
  checkoutCard_ = nullptr;
  frame_ = new QWidget(body_);
  body_->layout()->addWidget(frame_);

  cart_->setWide(mode != PosBodyMode::narrow);
  cart_->setTableMode(mode == PosBodyMode::marketWide);

  // In the narrow and café arrangements the catalogue carries the input bar. Market leaves the
  // catalogue and the summary hidden, puts the bar above the cart, and gives the right-hand card
  // to the embedded checkout.
  switch (mode) {
    case PosBodyMode::narrow: {
      auto* col = new QVBoxLayout(frame_);
      col->setContentsMargins(0, 0, 0, 0);
      col->setSpacing(0);
      catalog_->setParent(frame_);
      catalog_->setInputBar(inputBar_);
      catalog_->setWide(false);
      col->addWidget(catalog_);
      col->addWidget(cart_, 1);
      col->addWidget(summaryBox_);
      catalog_->show();
      summaryBox_->show();
      break;
    }
    case PosBodyMode::cafeWide: {
      auto* row = new QHBoxLayout(frame_);
      row->setContentsMargins(0, 0, 24, 24);
      row->setSpacing(0);
      catalog_->setParent(frame_);
      catalog_->setInputBar(inputBar_);
      catalog_->setWide(true);
      row->addWidget(catalog_, 1);
      cartCard_ = posCard(frame_);
      auto* col = new QVBoxLayout(cartCard_);
      // No inset at the bottom: summaryBox_ is the last item of this card and brings 12 pixels of
      // padding of its own.
      col->setContentsMargins(kPosCardInsetX, kPosCardInsetY, kPosCardInsetX, 0);
      col->setSpacing(0);
      col->addWidget(cart_, 1);
      auto* divider = new QFrame(cartCard_);
      divider->setProperty("divider", true);
      divider->setFixedHeight(1);
      col->addWidget(divider);
      col->addWidget(summaryBox_);
      auto* cartColumn = new QVBoxLayout;
      cartColumn->setContentsMargins(0, 16, 0, 0);
      cartColumn->addWidget(cartCard_);
      row->addLayout(cartColumn);
      catalog_->show();
      summaryBox_->show();
      break;
    }
    case PosBodyMode::marketWide: {
      auto* row = new QHBoxLayout(frame_);
      row->setContentsMargins(0, 0, 24, 24);
      row->setSpacing(16);
      auto* left = new QVBoxLayout;
      left->setSpacing(0);
      left->addWidget(inputBar_);
      auto* card = posCard(frame_);
      auto* cardCol = new QVBoxLayout(card);
      cardCol->setContentsMargins(kPosCardInsetX, kPosCardInsetY, kPosCardInsetX, kPosCardInsetY);
      cardCol->addWidget(cart_);
      auto* cardBox = new QHBoxLayout;
      cardBox->setContentsMargins(24, 0, 0, 0);
      cardBox->addWidget(card);
      left->addLayout(cardBox, 1);
      row->addLayout(left, 1);
      checkoutCard_ = posCard(frame_);
      auto* checkoutCol = new QVBoxLayout(checkoutCard_);
      checkoutCol->setContentsMargins(0, 0, 0, 0);
      if (!embedded_) {
        // This checkout submits through charging_ and passes its result to charging_->afterSale.
        // The future returned there is already finished, so the checkout has nothing further to
        // wait for, and its reset clears the code entry as well.
        embedded_ = new CheckoutDialog(
            *checkoutDeps_,
            CheckoutDialog::Options{.submit = [this] { return charging_->submitSale(); },
                                    .entry = CheckoutEntry{},
                                    .embedded = true,
                                    .afterSale =
                                        [this](const SubmitResult& result) {
                                          charging_->afterSale(result);
                                          return readyFuture();
                                        },
                                    .reset = [this] { codeEntry_->resetInput(); }},
            checkoutCard_);
      }
      embedded_->setParent(checkoutCard_);
      checkoutCol->addWidget(embedded_);
      embedded_->show();
      auto* checkoutColumn = new QVBoxLayout;
      // The same 16 that the input bar was given as its top margin in the constructor; changing
      // one alone would shift the two columns against each other.
      checkoutColumn->setContentsMargins(0, 16, 0, 0);
      checkoutColumn->addWidget(checkoutCard_);
      row->addLayout(checkoutColumn);
      inputBar_->show();
      break;
    }
  }
  // Each part was hidden explicitly above, and Qt keeps such a widget hidden when it joins a
  // layout, so a part has to be shown again by name. These two are visible in all three modes.
  cart_->show();
  inputBar_->show();
  // Has to follow the switch, which creates the cards whose widths are set here.
  applyCardWidths();
  if (hadFocus) focusInput();
}

// At most one of the two cards exists at a time, and in narrow mode neither does. The fixed width
// leaves the rest of the row to the stretching side: in a body of 1200 the café cart gets 500 and
// the market checkout 520.
void PosPage::applyCardWidths() {
  const int width = body_->width();
  if (cartCard_) cartCard_->setFixedWidth(posCartCardWidth(width));
  if (checkoutCard_) checkoutCard_->setFixedWidth(posCheckoutCardWidth(width));
}

bool PosPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == body_ && event->type() == QEvent::Resize) {
    relayout();
  } else if (watched == codeField() && event->type() == QEvent::KeyPress) {
    // The cart's keys that also edit text (Delete, "+", "-", "*", Control+Z) belong to the
    // cart while the field is empty.
    auto* key = static_cast<QKeyEvent*>(event);
    // Meta counts beside Control because Qt by default reports the macOS Command key as Control
    // and the Control key as Meta.
    const bool command = key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    // The event is swallowed only if the cart really took the key; otherwise it goes on to the
    // field as usual. With "12" typed, "-" is left to the field; with the field empty it is
    // offered to the cart first.
    if (codeField()->text().isEmpty() && cartKeyActionFor(*key, command, true) && routeCartKey(key)) return true;
  }
  return QWidget::eventFilter(watched, event);
}

// True means the cart used the key and the caller must stop it there. While the embedded checkout
// is being edited the cart gets nothing, so keys meant for its fields cannot change a line.
bool PosPage::routeCartKey(QKeyEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  if (!cart_ || (embedded_ && embedded_->isEditing())) return false;
  return cart_->handleKey(*event, codeField()->text().isEmpty());
}

// Qt passes a key up to the page when the focused child has ignored it, so this catches cart keys
// that neither the field nor another child wanted. Those the field would use as editing keys are
// dealt with earlier, in eventFilter.
void PosPage::keyPressEvent(QKeyEvent* event) {
  if (routeCartKey(event)) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

// Attaching follows visibility, so scans are captured for this page only while it is shown. Show
// and hide can repeat during the page's life, and each pair attaches and detaches again.
void PosPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  scanner_->attach();
}

void PosPage::hideEvent(QHideEvent* event) {
  scanner_->detach();
  QWidget::hideEvent(event);
}

void PosPage::editWeightAt(int index) {
  editCartLineQuantity(
      this, pos_, index,
      [page = QPointer<PosPage>(this)] {
        if (page) page->codeEntry_->resetInput();
      },
      [this](const Failure& failure) { codeEntry_->showFailure(failure); });
}

// The button, the function keys and the code entry all come through here, so a failure to open is
// reported in one way. charging_ can then use checkoutEmbedded, applyCheckoutEntry and
// showCheckoutDialog below for the form that fits the mode.
void PosPage::openCheckout(const CheckoutEntry& entry) {
  charging_->runReported(charging_->openCheckout(entry), QStringLiteral("[POS] no se pudo abrir el cobro"));
}

void PosPage::showShortcutsHelp() {
  onAnswer(
      showPosShortcutsHelp(this), this, [this] { codeEntry_->resetInput(); });
}

// Returns the menu without showing it. The page is its parent and it deletes itself on closing, so
// the result must not be kept beyond that. Whether entries are enabled is fixed by the two
// arguments; a later change shows in the next menu.
QMenu* PosPage::buildActionsMenu(bool hasLastSale, bool hasOpenSession) {
  if (menu_) menu_->deleteLater();
  menu_ = new QMenu(this);
  menu_->setAttribute(Qt::WA_DeleteOnClose);
  const QColor colour = AppTheme::of(this).colors.onSurface;
  const qreal ratio = devicePixelRatioF();
  struct Entry {
    PosAction action;
    const char* icon;
    QString label;
    bool enabled;
  };
  // Five rows make six items: the loop adds the item that opens or closes the cash right after the
  // credit note. An entry that cannot be used is disabled and not left out, so the others keep
  // their places.
  const Entry entries[] = {
      {PosAction::reprint, kPageReceiptSvg, QStringLiteral("Reimprimir última boleta"), hasLastSale},
      {PosAction::manualInvoice, kPageInvoiceSvg, QStringLiteral("Factura manual"), true},
      {PosAction::creditNote, kPageCreditSvg, QStringLiteral("Nota de crédito"), true},
      {PosAction::cashMovement, kPageUpDownSvg, QStringLiteral("Retiro o ingreso de caja"), hasOpenSession},
      {PosAction::cashHistory, kPageHistorySvg, QStringLiteral("Cajas de este terminal"), true},
  };
  for (const auto& entry : entries) {
    auto* item = menu_->addAction(pageIcon(entry.icon, colour, ratio), entry.label);
    item->setEnabled(entry.enabled);
    connect(item, &QAction::triggered, this, [this, action = entry.action] { runAction(action); });
    // The drawer opens and closes from here too, so the whole shift runs from the keyboard.
    if (entry.action == PosAction::creditNote) {
      const PosAction drawer = hasOpenSession ? PosAction::closeCash : PosAction::openCash;
      auto* cash = menu_->addAction(cashIcon(hasOpenSession ? CashIcon::lock : CashIcon::lockOpen, colour, 20),
                                    hasOpenSession ? QStringLiteral("Cerrar caja") : QStringLiteral("Abrir caja"));
      connect(cash, &QAction::triggered, this, [this, drawer] { runAction(drawer); });
    }
  }
  return menu_;
}

// The cash state is taken at once, while the last sale arrives through a future, so the menu
// appears only when that answer is in.
void PosPage::openActionsMenu() {
  const auto session = cashSession_->state().valueOrNull();
  // The outer optional says whether the provider has a value at all, the inner one whether a
  // session is open. While the state is still unknown it counts as not open, so the menu offers to
  // open the cash.
  const bool hasOpenSession = session && session->has_value();
  auto lastSale = attempt([&] { return boletaPrint_->lastCompletedSaleId(); });
  auto show = [this, hasOpenSession](bool hasLastSale) {
    auto* menu = buildActionsMenu(hasLastSale, hasOpenSession);
    menu->popup(actionsButton_->mapToGlobal(QPoint(0, actionsButton_->height())));
  };
  onUi(
      lastSale, this, [show](std::optional<QString> id) { show(id.has_value()); },
      // The menu still opens, without "Reimprimir", and the counter says why.
      reportFailure(QStringLiteral("[POS] lectura de la última venta"), [this, show](const Failure&) {
        charging_->showError(QStringLiteral("No se pudo leer la última venta: «Reimprimir última boleta» no está "
                                            "disponible. Vuelve a abrir el menú para intentarlo de nuevo."));
        show(false);
      }));
}

// The cash pages are pushed on top of this one, so leaving them can lead back to the sale.
// Reprinting goes through charging_, and the remaining actions open their dialogs over the page.
void PosPage::runAction(PosAction action) {
  switch (action) {
    case PosAction::reprint:
      charging_->runReported(charging_->reprintLastBoleta(), QStringLiteral("[POS] reimpresión falló"));
      break;
    case PosAction::manualInvoice: openInvoiceModal(false); break;
    case PosAction::creditNote: openInvoiceModal(true); break;
    case PosAction::openCash: router_.push(QStringLiteral("/cash/open")); break;
    case PosAction::closeCash: router_.push(QStringLiteral("/cash/close")); break;
    case PosAction::cashMovement: openCashMovementSheet(); break;
    case PosAction::cashHistory: router_.push(QStringLiteral("/cash/history")); break;
  }
}

void PosPage::openCashMovementSheet() {
  const auto session = cashSession_->state().valueOrNull();
  // Checked again although the menu disables this entry without a session: the menu's state dates
  // from when it was built, and the session's id is needed below in any case.
  if (!session || !session->has_value()) {
    charging_->showError(QStringLiteral("No hay una caja abierta donde registrar el movimiento."));
    return;
  }
  // The sheet records the movement and shows its own failures; whether it did changes
  // nothing on the counter.
  runUnawaited(showCashMovementSheet(this, cashActions_, (*session)->id), this,
               QStringLiteral("[POS] hoja de movimiento de caja"), {});
}

namespace {
// What the counter says when a factura's (or credit note's) preview could not be shown.
QString facturaPreviewFailureText(bool creditNote, const Failure& failure) {
  // The failure's own text lands in the middle, so it should read as a full sentence. For a credit
  // note and the message "Sin papel." the result begins "No se pudo mostrar la nota de crédito
  // antes de emitirla: Sin papel. No se emitió nada" and then names the menu entry to open again.
  return (creditNote ? QStringLiteral("No se pudo mostrar la nota de crédito antes de emitirla: ")
                     : QStringLiteral("No se pudo mostrar la factura antes de emitirla: ")) +
         failure.message() + QStringLiteral(" No se emitió nada: vuelve a abrir «") +
         (creditNote ? QStringLiteral("Nota de crédito") : QStringLiteral("Factura manual")) +
         QStringLiteral("» desde el menú para intentarlo de nuevo.");
}
}  // namespace

// Runs in two stages: the form yields a draft, and the draft goes to the preview. Without an
// organisation neither starts and the counter says so; without a hook for the chosen kind nothing
// opens.
void PosPage::openInvoiceModal(bool creditNote) {
  const auto session = session_->session();
  const QString org = session ? session->orgId : QString();
  if (org.isEmpty()) {
    charging_->showError(QStringLiteral("Sesión no disponible."));
    return;
  }
  const auto& open = creditNote ? hooks_->creditNote : hooks_->manualInvoice;
  if (!open) return;
  // However the dialogs end, the keyboard comes back to the code field: the function
  // keys and the scanner work again at once.
  auto backToCode = [page = QPointer<PosPage>(this)] {
    if (page) page->focusInput();
  };
  onUi(
      attempt([&] { return open(this, org); }), this,
      [this, backToCode, creditNote](std::optional<FacturaDraft> document) {
        // No document means the form ended without one, so there is nothing to preview. Without a
        // preview hook the flow ends here as well, and the focus still returns to the code field.
        if (!document || !hooks_->facturaPreview) {
          backToCode();
          return;
        }
        onUi(
            attempt([&] { return hooks_->facturaPreview(this, *document); }), this, backToCode,
            // Nothing was issued: the counter says so, rather than dropping the document
            // without a word.
            reportFailure(QStringLiteral("[POS] vista previa del documento"),
                          [this, backToCode, creditNote](const Failure& failure) {
                            charging_->showError(facturaPreviewFailureText(creditNote, failure));
                            backToCode();
                          }));
      },
      // A form that could not open (not offered on this terminal yet) says so on the counter.
      reportFailure(QStringLiteral("[POS] formulario de documento"),
                    [this, backToCode](const Failure& failure) {
                      charging_->showError(failure.message());
                      backToCode();
                    }));
}

// ---- PosScreenHost ----

QString PosPage::inputText() const { return codeField()->text(); }

// The cursor goes to the end so that further typing continues the text that was put in.
void PosPage::setInputText(const QString& text) {
  codeField()->setText(text);
  codeField()->setCursorPosition(text.size());
}

void PosPage::focusInput() {
  // Back from a dialog the window itself may not be active again yet.
  if (isVisible() && !isActiveWindow() && ModalOverlay::openOverlays().isEmpty() &&
      !QApplication::activeModalWidget() && !QApplication::activePopupWidget())
    window()->activateWindow();
  // Set even if the window is not active: Qt remembers the focus widget and gives it the keyboard
  // when the window becomes active.
  codeField()->setFocus(Qt::OtherFocusReason);
}

// Stricter than a comparison of routes: anything open above the page, even its own actions menu,
// makes the answer false. When the router has no current route, being visible and uncovered is
// enough.
bool PosPage::isCurrentRoute() const {
  if (!isVisible()) return false;
  if (!ModalOverlay::openOverlays().isEmpty() || QApplication::activeModalWidget() ||
      QApplication::activePopupWidget())
    return false;
  const auto* current = router_.state().current();
  return !current || current->matchedLocation == QStringLiteral("/pos");
}

bool PosPage::inputHasFocus() const { return codeField()->hasFocus(); }

void PosPage::showMessage(const PosMessage& message) {
  std::optional<SnackBarAction> action;
  if (message.action) action = SnackBarAction{message.action->label, message.action->run};
  SnackBar::show(this, message.text, snackKindFor(message.tone), action, clock_.get(), message.durationMs);
}

Future<bool> PosPage::ask(const PosQuestion& question) { return askPosQuestion(this, question); }

Future<std::optional<PosSearchHit>> PosPage::openSearch(const QString& text, const QString& storeId) {
  return showPosSearchModal(this, *searchDeps_, text, storeId);
}

Future<std::optional<double>> PosPage::askWeight(const ProductEntity& product, std::optional<double> initial) {
  // The dialog hands over the number through a callback and its future ends separately, so the
  // value lives in shared storage that outlasts this function. Closing without a number leaves it
  // empty, and the caller gets nullopt, not the initial weight.
  auto typed = std::make_shared<std::optional<double>>();
  return showWeightInputDialog(this, product, [typed](double value) { *typed = value; }, initial)
      .then(QtFuture::Launch::Sync, [typed](bool) { return *typed; });
}

Future<std::optional<double>> PosPage::askHours(const ServiceEntity& service, std::optional<double> initial) {
  // Works as in askWeight: the result is what the callback stored, and stays empty if it was not
  // called.
  auto typed = std::make_shared<std::optional<double>>();
  return showServiceHoursInputDialog(this, service, [typed](double value) { *typed = value; }, initial)
      .then(QtFuture::Launch::Sync, [typed](bool) { return *typed; });
}

// Answers from the mode of the last relayout, so a new setting counts only once the parts have
// been arranged for it.
bool PosPage::checkoutEmbedded() const { return mode_ == PosBodyMode::marketWide; }

Future<void> PosPage::applyCheckoutEntry(const CheckoutEntry& entry) {
  // Without an embedded checkout there is nothing to fill in, and the finished future lets the
  // caller carry on.
  if (!embedded_) return readyFuture();
  return embedded_->applyEntry(entry);
}

Future<std::optional<SubmitResult>> PosPage::showCheckoutDialog(const CheckoutEntry& entry,
                                                                 std::function<Future<ChargeAttempt>()> submit) {
  // The namespace has to be written out: the member of the same name hides the free function
  // inside this class. The sale sheet below needs it for the same reason.
  return morvia::showCheckoutDialog(this, *checkoutDeps_, entry, std::move(submit));
}

Future<void> PosPage::showSaleCompletedSheet(const SubmitResult& result, bool showPrintNotes) {
  return morvia::showSaleCompletedSheet(this, result, showPrintNotes);
}

Future<TicketPreviewAnswer> PosPage::showTicketPreview(const TicketPreviewRequest& request) {
  // With no preview hook the caller receives a default answer at once, so it does not wait for a
  // dialog that will not come.
  if (!hooks_->ticketPreview) return readyFuture(TicketPreviewAnswer{});
  return hooks_->ticketPreview(this, request);
}

Future<std::optional<FolioErrorAction>> PosPage::askFolioError(const FolioErrorPrompt& prompt) {
  return askPosFolioError(this, prompt);
}

void PosPage::go(const QString& location) { router_.go(location); }

// Finishes when the pushed page has been left, judged by the size of the router's stack. The depth
// is read and the connection made before the push, so the change caused by the push itself is
// already seen by the handler.
Future<void> PosPage::pushAndWait(const QString& location) {
  const auto depth = router_.state().stack.size();
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  auto back = std::make_shared<QMetaObject::Connection>();
  *back = connect(&router_, &NotifierBase::changed, this, [this, depth, promise, back] {
    // With a depth of 1 the push makes it 2 and the handler keeps waiting; a pop back to 1
    // finishes the promise. A jump that shortens the stack further ends the wait too, and
    // disconnecting first keeps finish to a single call.
    if (router_.state().stack.size() > depth) return;
    QObject::disconnect(*back);
    promise->finish();
  });
  router_.push(location);
  return promise->future();
}

}  // namespace morvia
