/*
 * Fills in providers that one part of the program reads with adapters made from another part's
 * notifiers, services and dialogs. All but the password prompt are bound as factories that do
 * their work on the scope handed to them, so binding one reads no other provider and the order
 * among these calls matters less than their all coming before the first read. The adapters hold
 * notifiers and the router by smart pointer, and the scope by raw pointer where a dialog or widget
 * needs it later.
 */
#include "window_shell_bindings.h"

#include "core/widgets/app_footer.h"
#include "core/widgets/window_title_bar.h"
#include "features/home/presentation/widgets/app_status_icon.h"
#include "features/home/presentation/providers/home_dashboard_provider.h"
#include "features/home/presentation/widgets/shell_placeholders.h"
#include "features/dte/presentation/widgets/credit_note_modal.h"
#include "features/dte/presentation/widgets/factura_preview_modal.h"
#include "features/dte/presentation/widgets/manual_invoice_modal.h"
#include "features/notifications/presentation/providers/notification_inbox_notifier.h"
#include "features/notifications/presentation/providers/notification_poller.h"
#include "features/notifications/presentation/providers/notification_providers.h"
#include "features/notifications/presentation/providers/desktop_notification_service.h"
#include "features/notifications/presentation/providers/push_notification_service.h"
#include "features/notifications/presentation/widgets/notification_shell_parts.h"
#include "features/pos/presentation/pages/pos_page_hooks.h"
#include "features/printing/domain/printer_providers.h"
#include "features/printing/presentation/ticket_preview_dialog.h"
#include "features/root/presentation/providers/router_provider.h"
#include "features/settings/presentation/providers/current_org_provider.h"
#include "features/sync_engine/data/schedule/background_sync_poller.h"
#include "features/sync_engine/data/schedule/connectivity_sync_trigger.h"
#include "features/sync_engine/data/schedule/sync_coordinator.h"
#include "features/sync_engine/data/stream/sync_watch_service.h"
#include "features/sync_engine/presentation/providers/sync_runner_providers.h"
#include "platform/ready_future.h"

namespace morvia {

// The home follows the organisation record of the settings feature: its name and
// avatar, its failure (the error strip) and its reload ("Reintentar").
void bindHomeOrganisation(Scope& scope) {
  // Starts from the home feature's own inputs and replaces just the organisation parts, so
  // whatever else makeHomeDashboardInputs sets is kept.
  scope.overrideFactory(homeDashboardInputsProvider, Provider<HomeDashboardInputs>::Factory([](Scope& s) {
                          auto inputs = makeHomeDashboardInputs(s);
                          std::shared_ptr<CurrentOrgNotifier> org = s.read(currentOrgProvider);
                          // The two callbacks below hold the notifier weakly, so they do not
                          // prolong its life. Once it is gone, the current organisation reads as
                          // loading and a reload does nothing.
                          std::weak_ptr<CurrentOrgNotifier> weak = org;
                          inputs->org.changes = org;
                          inputs->org.current = [weak]() -> AsyncValue<std::optional<HomeOrgInfo>> {
                            using Value = AsyncValue<std::optional<HomeOrgInfo>>;
                            const auto notifier = weak.lock();
                            if (!notifier) return Value::loading();
                            const CurrentOrgState& state = notifier->state();
                            // The order of these checks decides what the home shows. An error wins
                            // even if the state is also loading or still holds an older value, and
                            // loading wins over a held value. What is left is a finished answer,
                            // where an absent record becomes data with nullopt, which the home can
                            // tell apart from loading.
                            if (state.hasError()) return Value::error(state.error());
                            if (state.isLoading() || !state.hasValue()) return Value::loading();
                            if (!state.value()) return Value::data(std::nullopt);
                            return Value::data(HomeOrgInfo{state.value()->name, state.value()->avatarPath});
                          };
                          inputs->reloadOrg = [weak] {
                            // Invalidating acts on the shared notifier itself, so other readers of
                            // the organisation record see the reload too.
                            if (const auto notifier = weak.lock()) notifier->invalidate();
                          };
                          return inputs;
                        }));
}

void bindWindowShellParts(Scope& scope) {
  // The parts live in the scope, so it outlives every call through them. Each reads what
  // it shows when the bar asks for it (once signed in), so it follows the session then.
  scope.overrideFactory(windowBarPartsProvider, Provider<WindowBarParts>::Factory([](Scope& s) {
                          Scope* owner = &s;
                          return std::make_shared<WindowBarParts>(WindowBarParts{
                              [owner](QWidget* parent) -> QWidget* { return new AppStatusIcon(*owner, parent); },
                              [owner](QWidget* parent) -> QWidget* { return makeNotificationBell(*owner, parent); },
                              [owner](QWidget* context) { UserPreferencesSheet::show(*owner, context); },
                          });
                        }));
  // Bound as a ready value because the dialog needs only the widget it opens over and nothing from
  // the scope.
  scope.overrideValue(devToolsPasswordPromptProvider,
                      std::make_shared<DevToolsPasswordPrompt>(
                          DevToolsPasswordPrompt{[](QWidget* context) { showDevToolsPasswordDialog(context); }}));
}

void bindNotifications(Scope& scope) {
  // Routes of notices and push messages go onto the root router.
  scope.overrideFactory(notificationRouteOpenerProvider, Provider<NotificationRouteOpener>::Factory([](Scope& s) {
                          // Held weakly so that the opener does not keep the router alive; a route
                          // that arrives after the router is gone is dropped.
                          std::weak_ptr<AppRouter> router = s.read(routerProvider);
                          return std::make_shared<NotificationRouteOpener>(NotificationRouteOpener{[router](const QString& route) {
                            if (auto r = router.lock()) r->push(route);
                          }});
                        }));
  // A change of the organisation's notices on the change stream reloads the inbox, which
  // follows the session's organisation by itself.
  scope.overrideFactory(entityEffectsProvider, Provider<EntityEffects>::Factory([](Scope& s) {
                          std::weak_ptr<NotificationInboxNotifier> inbox = s.read(notificationInboxProvider);
                          // Handlers are keyed by the entity's name. This one ignores its string
                          // argument because it reloads the whole inbox, whatever changed.
                          auto effects = std::make_shared<EntityEffects>();
                          (*effects)[QStringLiteral("notifications")] = [inbox](const QString&) -> QFuture<bool> {
                            auto notifier = inbox.lock();
                            // Answers false at once when the inbox no longer exists, and true
                            // after a refresh that finished. If the refresh future fails or is
                            // cancelled, the continuation is skipped and the returned future
                            // carries that outcome instead of true.
                            if (!notifier) return readyFuture(false);
                            return notifier->refresh().then([] { return true; });
                          };
                          return effects;
                        }));
}

void bindOrgBackgroundServices(Scope& scope) {
  // The root view starts and stops these with the session's organisation, in this order:
  // the sync engine's four, then the inbox poller and the desktop and push services.
  scope.overrideFactory(orgBackgroundServicesProvider, Provider<OrgBackgroundServices>::Factory([](Scope& s) {
                          // A braced list is evaluated from left to right, so the services are
                          // also read from the scope in the order listed. A service added here
                          // takes its place in the start order from its position.
                          return std::make_shared<OrgBackgroundServices>(OrgBackgroundServices{
                              s.read(syncCoordinatorProvider), s.read(syncWatchServiceProvider),
                              s.read(backgroundSyncPollerProvider), s.read(connectivitySyncTriggerProvider),
                              s.read(notificationPollerProvider), s.read(desktopNotificationServiceProvider),
                              s.read(pushNotificationServiceProvider)});
                        }));
}

namespace {

// Translates the preview's result into the selling screen's own type. A preview that ended without
// a result and one that ended with `done` both give the default answer. The code travels only with
// `scanned`: a scanned "A12" becomes {scanned, "A12"}, while a reprint becomes {reprint, ""}.
TicketPreviewAnswer posTicketPreviewAnswerFor(const std::optional<TicketPreviewResult>& result) {
  if (!result) return {};
  switch (result->kind) {
    case TicketPreviewResult::Kind::scanned: return {TicketPreviewAnswer::Kind::scanned, result->code};
    case TicketPreviewResult::Kind::reprint: return {TicketPreviewAnswer::Kind::reprint, {}};
    case TicketPreviewResult::Kind::configurePrinter: return {TicketPreviewAnswer::Kind::configurePrinter, {}};
    case TicketPreviewResult::Kind::done: break;
  }
  // Reached through `done`. The switch has no default label, so the compiler can warn when a new
  // kind is added without a case; until it gets one, that kind would end here as the default
  // answer.
  return {};
}

}  // namespace

void bindPosPageHooks(Scope& scope) {
  // The hooks live in the scope, so the scope outlives every call through them.
  scope.overrideFactory(posPageHooksProvider, Provider<PosPageHooks>::Factory([](Scope& s) {
                          Scope* owner = &s;
                          // Captured by shared pointer in the two printer hooks, so the notifier
                          // lives at least as long as they do.
                          std::shared_ptr<SelectedPrinterNotifier> printer = s.read(selectedPrinterProvider);
                          auto hooks = std::make_shared<PosPageHooks>();
                          // Reads the notifier's state on each call and copies the name and label
                          // out, so the caller gets the printer selected at that moment, or
                          // nullopt when there is none, and holds no reference into the state.
                          hooks->selectedPrinter = [printer]() -> std::optional<PosPrinterInfo> {
                            const auto& device = printer->state();
                            if (!device) return std::nullopt;
                            return PosPrinterInfo{device->name, device->label};
                          };
                          hooks->watchPrinter = [printer](QObject* context, std::function<void()> changed) {
                            // `context` is the receiver, so Qt removes the connection when that
                            // object is destroyed and the callback cannot run after it. The
                            // callback is given no value; it has to ask selectedPrinter for the
                            // new one.
                            QObject::connect(printer.get(), &NotifierBase::changed, context, std::move(changed));
                          };
                          // The request is unpacked before the dialog opens and is not captured by
                          // the continuation. Launch::Sync runs the conversion in the thread that
                          // finishes the dialog's future, or right here if it has already
                          // finished, without a trip through a thread pool.
                          hooks->ticketPreview = [owner](QWidget* context, const TicketPreviewRequest& request) {
                            return showTicketPreview(*owner, context, request.saleId, request.outcome,
                                                     request.dtePending, request.title)
                                .then(QtFuture::Launch::Sync, posTicketPreviewAnswerFor);
                          };
                          // This hook and the two after it return the modal's own result
                          // unconverted. Their modals take the widget before the scope, the
                          // reverse of showTicketPreview.
                          hooks->manualInvoice = [owner](QWidget* context, const QString& orgId) {
                            return showManualInvoiceModal(context, *owner, orgId);
                          };
                          hooks->creditNote = [owner](QWidget* context, const QString& orgId) {
                            return showCreditNoteModal(context, *owner, orgId);
                          };
                          hooks->facturaPreview = [owner](QWidget* context, const FacturaDraft& document) {
                            return showFacturaPreviewModal(context, *owner, document);
                          };
                          return hooks;
                        }));
}

}  // namespace morvia
