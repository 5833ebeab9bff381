#pragma once
// The "Roles" section: the roles list and the editor that decides which modules, and
// which pages of each, a role may open.
#include "core/providers/scope.h"
#include "features/users/domain/role_access.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace morvia {

class AppRouter;
class GrowingTextBox;
class RoleCrudNotifier;
class SearchableList;
struct LabelledField;
template <class T>
class LoadedValueNotifier;

class RolesPage : public QWidget {
 public:
  RolesPage(Scope& scope, AppRouter& router, QWidget* parent = nullptr);
  // Opens the editor for the role, or for a new one; the list is fetched again when the
  // editor closes, however it closes.
  void openRoleForm(const std::optional<RoleEntity>& role = std::nullopt);
  SearchableList* list() const { return list_; }

 private:
  void render();

  Scope& scope_;
  std::shared_ptr<LoadedValueNotifier<QList<RoleEntity>>> roles_;
  SearchableList* list_ = nullptr;
};

class RoleFormPage : public QWidget {
 public:
  // `onClose(true)` after a successful save.
  RoleFormPage(Scope& scope, const std::optional<RoleEntity>& role, std::function<void(bool saved)> onClose,
               QWidget* parent = nullptr);
  ~RoleFormPage() override;

  const RoleAccess& access() const { return access_; }
  QPushButton* saveButton() const { return barSave_; }
  QPushButton* fullSaveButton() const { return fullSave_; }
  // Where typing goes when the form opens.
  QWidget* firstField() const;

 private:
  void renderModules();
  void refreshBusy();
  void save();

  std::optional<RoleEntity> role_;
  std::function<void(bool)> onClose_;
  std::shared_ptr<RoleCrudNotifier> crud_;
  RoleAccess access_;
  std::unique_ptr<LabelledField> name_;
  GrowingTextBox* description_ = nullptr;
  QLabel* refusal_ = nullptr;
  QVBoxLayout* modules_ = nullptr;
  QPushButton* barSave_ = nullptr;
  QWidget* barSpinner_ = nullptr;
  QPushButton* fullSave_ = nullptr;
  bool saving_ = false;
};

}  // namespace morvia
