/*
 * Wires the dashboard's inputs and reduces them to one loading, error or data state.
 * makeHomeDashboardInputs supplies the session and a reader over the device record; the notifier
 * subscribes to whichever change sources exist, and each change runs compute again over all inputs
 * rather than patching the old state. Session and store are required before any data appears,
 * while the organisation only adds to it. The two free functions turn a user name and a time into
 * greeting text.
 */
#include "features/home/presentation/providers/home_dashboard_provider.h"

#include "features/device/presentation/providers/device_info_provider.h"

#include <QtCore/QRegularExpression>

namespace morvia {

std::shared_ptr<HomeDashboardInputs> makeHomeDashboardInputs(Scope& scope) {
  auto inputs = std::make_shared<HomeDashboardInputs>();
  inputs->session = scope.read(sessionProvider);
  std::shared_ptr<DeviceInfoNotifier> device = scope.read(deviceInfoProvider);
  // The reader closure holds the notifier weakly; the strong reference is the one in
  // store.changes. Should the notifier be gone by the time of a call, the store reads as loading.
  std::weak_ptr<DeviceInfoNotifier> weakDevice = device;
  inputs->store.changes = device;
  inputs->store.current = [weakDevice]() -> AsyncValue<std::optional<HomeStoreInfo>> {
    const auto notifier = weakDevice.lock();
    if (!notifier) return AsyncValue<std::optional<HomeStoreInfo>>::loading();
    const DeviceInfoState& state = notifier->state();
    // The error is tested before loading, so a state that carries both is reported as failed.
    if (state.hasError()) return AsyncValue<std::optional<HomeStoreInfo>>::error(state.error());
    if (state.isLoading() || !state.hasValue()) return AsyncValue<std::optional<HomeStoreInfo>>::loading();
    // A loaded but absent record is passed on as data without a value, not as loading; compute is
    // what turns that case into a loading dashboard.
    if (!state.value()) return AsyncValue<std::optional<HomeStoreInfo>>::data(std::nullopt);
    return AsyncValue<std::optional<HomeStoreInfo>>::data(
        HomeStoreInfo{state.value()->storeName, state.value()->storeAddress});
  };
  inputs->org.current = [] { return AsyncValue<std::optional<HomeOrgInfo>>::data(std::nullopt); };
  return inputs;
}

QString homeFirstName(const QString& userName) {
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  const QString trimmed = userName.trimmed();
  if (trimmed.isEmpty()) return QString();
  // "  Ana María " is trimmed to "Ana María" and gives "Ana".
  return trimmed.split(blanks, Qt::SkipEmptyParts).value(0);
}

QString homeGreeting(const QString& firstName, const QDateTime& now) {
  // The hour is taken in local time, so a UTC value is converted first. 12:00 already gives the
  // afternoon greeting and 19:00 the evening one.
  const int hour = now.toLocalTime().time().hour();
  QString salute;
  if (hour < 12)
    salute = QStringLiteral("Buenos días, ");
  else if (hour < 19)
    salute = QStringLiteral("Buenas tardes, ");
  else
    salute = QStringLiteral("Buenas noches, ");
  return salute + firstName + QStringLiteral(" \U0001F44B");
}

HomeDashboardNotifier::HomeDashboardNotifier(std::shared_ptr<HomeDashboardInputs> inputs, QObject* parent)
    : Notifier<HomeDashboardState>(HomeDashboardState::loading(), parent), inputs_(std::move(inputs)) {
  // The cast on the first element gives the list a single pointer type. Sources may be null, as
  // org.changes is until something binds it, and those are skipped.
  for (NotifierBase* source : {static_cast<NotifierBase*>(inputs_->session.get()), inputs_->store.changes.get(),
                               inputs_->org.changes.get()})
    if (source) connect(source, &NotifierBase::changed, this, [this] { recompute(); });
  recompute();
}

void HomeDashboardNotifier::retry() {
  // Loading is published before the reload so that listeners see the retry even when recompute
  // settles at once. Without a reloadOrg function only the recompute remains.
  setState(HomeDashboardState::loading());
  if (inputs_->reloadOrg) inputs_->reloadOrg();
  recompute();
}

void HomeDashboardNotifier::recompute() { setState(compute(*inputs_)); }

HomeDashboardState HomeDashboardNotifier::compute(const HomeDashboardInputs& inputs) {
  // An input without a reader counts as loaded with no value: for the session or the store that
  // ends in loading, for the organisation in empty fields.
  const SessionState session = inputs.session ? inputs.session->state() : SessionState::data(std::nullopt);
  const auto store = inputs.store.current ? inputs.store.current()
                                          : AsyncValue<std::optional<HomeStoreInfo>>::data(std::nullopt);
  const auto org = inputs.org.current ? inputs.org.current() : AsyncValue<std::optional<HomeOrgInfo>>::data(std::nullopt);

  // A failure of any followed value fails the dashboard.
  if (session.hasError()) return HomeDashboardState::error(session.error());
  if (store.hasError()) return HomeDashboardState::error(store.error());
  if (org.hasError()) return HomeDashboardState::error(org.error());

  // Nobody signed in, or the terminal not enrolled (or either still loading): nothing
  // to show yet.
  if (session.isLoading() || !session.hasValue() || !session.value()) return HomeDashboardState::loading();
  if (store.isLoading() || !store.hasValue() || !store.value()) return HomeDashboardState::loading();

  HomeDashboardData data;
  data.firstName = homeFirstName(session.value()->name);
  // An organisation still loading or absent leaves both fields empty; the data is published
  // anyway.
  if (!org.isLoading() && org.hasValue() && org.value()) {
    data.orgName = org.value()->name;
    data.orgAvatarPath = org.value()->avatarPath;
  }
  data.storeName = store.value()->name;
  data.storeAddress = store.value()->address;
  return HomeDashboardState::data(data);
}

}  // namespace morvia
