#pragma once
// The "Personas" section: the users list and the form that creates or edits a user and
// sends a provisional password.
#include "core/providers/scope.h"
#include "features/users/domain/user_entities.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace morvia {

class AppRouter;
class SearchableList;
class UserCrudNotifier;
struct LabelledField;
template <class T>
class LoadedValueNotifier;
struct StoreEntity;

class UsersPage : public QWidget {
 public:
  UsersPage(Scope& scope, AppRouter& router, QWidget* parent = nullptr);
  // Opens the form for the user, or for a new one; the list is fetched again when the
  // form closes, however it closes.
  void openUserForm(const std::optional<UserEntity>& user = std::nullopt);
  SearchableList* list() const { return list_; }

 private:
  void render();

  Scope& scope_;
  std::shared_ptr<LoadedValueNotifier<QList<UserEntity>>> users_;
  SearchableList* list_ = nullptr;
};

class UserFormPage : public QWidget {
 public:
  // `onClose(true)` after a successful save.
  UserFormPage(Scope& scope, const std::optional<UserEntity>& user, std::function<void(bool saved)> onClose,
               QWidget* parent = nullptr);
  ~UserFormPage() override;

  QPushButton* saveButton() const { return barSave_; }
  QPushButton* fullSaveButton() const { return fullSave_; }
  // Where typing goes when the form opens.
  QWidget* firstField() const;
  QPushButton* resetButton() const { return reset_; }

 private:
  void renderRoles();
  void renderStores();
  void save();
  void resetPassword();
  void refreshBusy();
  void fixTabOrder();

  std::optional<UserEntity> user_;
  std::function<void(bool)> onClose_;
  std::shared_ptr<UserCrudNotifier> crud_;
  std::shared_ptr<LoadedValueNotifier<QList<RoleEntity>>> roles_;
  std::shared_ptr<LoadedValueNotifier<QList<StoreEntity>>> stores_;
  std::unique_ptr<LabelledField> name_, email_, password_, confirmation_;
  QWidget* roleHolder_ = nullptr;
  QComboBox* roleBox_ = nullptr;
  QLabel* roleMessage_ = nullptr;
  QVBoxLayout* storesColumn_ = nullptr;
  QWidget* storesHolder_ = nullptr;
  QCheckBox* activeSwitch_ = nullptr;
  QPushButton* reset_ = nullptr;
  QPushButton* barSave_ = nullptr;
  QWidget* barSpinner_ = nullptr;
  QPushButton* fullSave_ = nullptr;
  QString chosenRole_;
  QStringList chosenStores_;
  bool saving_ = false;
  bool resetting_ = false;
};

}  // namespace morvia
