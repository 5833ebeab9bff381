#pragma once
// The page of "/device-setup": loads the organisation's stores and enrols this machine
// as a terminal of the chosen one under a typed name; a successful enrolment goes home.
#include "core/providers/clock.h"
#include "core/providers/scope.h"
#include "features/device/domain/entities/store_entity.h"

#include <QtCore/QList>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace morvia {

class AuthFormField;
class DeviceSetupNotifier;
class SessionNotifier;

class DeviceSetupPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxWidth = 480;
  enum class Shown { loading, error, form, empty };

  // `navigate` takes the location to go to (the router's `go`).
  DeviceSetupPage(Scope& scope, std::function<void(const QString&)> navigate, QWidget* parent = nullptr);

  Shown shown() const { return shown_; }
  AuthFormField* nameField() const { return name_; }
  QComboBox* storeBox() const { return stores_; }
  QLabel* storeError() const { return storeError_; }
  QPushButton* registerButton() const { return register_; }
  QPushButton* retryButton() const { return retry_; }
  QLabel* errorMessage() const { return errorText_; }
  std::optional<StoreEntity> chosenStore() const { return chosen_; }

 private:
  void loadStores();
  void submit();
  void onStateChanged();
  void render();
  void fillStores(const QList<StoreEntity>& stores);

  std::shared_ptr<SessionNotifier> session_;
  std::function<void(const QString&)> navigate_;
  std::shared_ptr<DeviceSetupNotifier> notifier_;
  std::shared_ptr<Clock> clock_;

  QWidget* views_ = nullptr;
  QList<QWidget*> viewList_;  // by Shown
  QLabel* errorText_ = nullptr;
  QPushButton* retry_ = nullptr;
  AuthFormField* name_ = nullptr;
  QComboBox* stores_ = nullptr;
  QLabel* storeError_ = nullptr;
  QPushButton* register_ = nullptr;
  QWidget* spinner_ = nullptr;

  QList<StoreEntity> shownStores_;
  std::optional<StoreEntity> chosen_;
  Shown shown_ = Shown::loading;
};

}  // namespace morvia
