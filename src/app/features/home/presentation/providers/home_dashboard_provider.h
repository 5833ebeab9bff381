#pragma once
// What the home dashboard shows: the user's first name, the organisation and the
// terminal's store. It follows the session, the enrolment record and the organisation
// record, and holds no figures of its own.
#include "core/providers/async_value.h"
#include "core/providers/notifier.h"
#include "core/providers/scope.h"
#include "core/session/session_provider.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace morvia {

struct HomeDashboardData {
  QString firstName;
  QString orgName;        // empty without an organisation record
  QString orgAvatarPath;  // a media path; empty when there is none
  QString storeName;
  QString storeAddress;
  bool operator==(const HomeDashboardData&) const = default;
};

// The terminal's store, as the home shows it.
struct HomeStoreInfo {
  QString name;
  QString address;
  bool operator==(const HomeStoreInfo&) const = default;
};
// The organisation record, as the home shows it.
struct HomeOrgInfo {
  QString name;
  QString avatarPath;
  bool operator==(const HomeOrgInfo&) const = default;
};

// A value owned by another feature: a notifier that publishes each change, and the
// value now (loading, a value or none, or an error).
template <class T>
struct WatchedValue {
  std::shared_ptr<NotifierBase> changes;
  std::function<AsyncValue<std::optional<T>>()> current;
};

// The values the dashboard follows. The session comes from the session provider; the
// enrolment record (device feature) and the organisation record (settings feature) are
// bound by their features at start-up.
struct HomeDashboardInputs {
  std::shared_ptr<SessionNotifier> session;
  WatchedValue<HomeStoreInfo> store;
  WatchedValue<HomeOrgInfo> org;
  // Throws away the organisation lookup's result so that it is asked for again.
  std::function<void()> reloadOrg;
};

// The session, the enrolment record of the device feature, and no organisation record
// until the settings feature binds its own (the page then shows the product name).
std::shared_ptr<HomeDashboardInputs> makeHomeDashboardInputs(Scope& scope);
inline const Provider<HomeDashboardInputs> homeDashboardInputsProvider{makeHomeDashboardInputs,
                                                                       "homeDashboardInputsProvider"};

// The first word of a user name: trimmed and split on runs of white space.
QString homeFirstName(const QString& userName);
// "Buenos días, " (0-11 h), "Buenas tardes, " (12-18 h) or "Buenas noches, " (19-23 h),
// the first name and a waving hand.
QString homeGreeting(const QString& firstName, const QDateTime& now);

using HomeDashboardState = AsyncValue<HomeDashboardData>;

// Loading while the session or the enrolment record has no value; an error when any
// followed value failed; otherwise the data. An organisation record still loading
// counts as none. Each home page makes its own from homeDashboardInputsProvider and
// drops it when it goes, so a new visit starts from the values of that moment.
class HomeDashboardNotifier : public Notifier<HomeDashboardState> {
  Q_OBJECT
 public:
  explicit HomeDashboardNotifier(std::shared_ptr<HomeDashboardInputs> inputs, QObject* parent = nullptr);

  // Loading again; the organisation is asked for anew.
  void retry();

  static HomeDashboardState compute(const HomeDashboardInputs& inputs);

 private:
  void recompute();
  std::shared_ptr<HomeDashboardInputs> inputs_;
};

}  // namespace morvia
