#pragma once
// The stores tab: one card per store of the organisation with its address and its
// active locations, and the store form (in a dialog) that creates, edits and deletes
// stores. Every change goes to the server at once; after each one the organisation's
// shared store list is fetched again, so every screen that lists stores shows it.
#include "core/providers/scope.h"
#include "features/administration/presentation/widgets/admin_form_parts.h"
#include "features/device/domain/entities/store_entity.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtWidgets/QFrame>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace morvia {

class AppRouter;
class Clock;
class PagedRowList;
class SettingsModuleScaffold;
class SettingsNotifier;
class SettingsErrorView;
class StoreLocationsQueue;
class SettingsSaveButton;

// The store writes of the page: the settings state holder's, each followed on success
// by a fresh fetch of the organisation's store list. Deleting the store this terminal
// is enrolled in is refused before anything is sent.
class StoreWrites {
 public:
  StoreWrites(Scope& scope, std::shared_ptr<SettingsNotifier> notifier);
  [[nodiscard]] Future<bool> create(const StoreEntity& store);
  [[nodiscard]] Future<bool> save(const StoreEntity& store);
  // Answers the refusal text instead when `id` is this terminal's store.
  std::optional<QString> refusalToDelete(const QString& id) const;
  [[nodiscard]] Future<bool> remove(const QString& id);

 private:
  Future<bool> refreshingLists(QFuture<bool> write);

  std::shared_ptr<SettingsNotifier> notifier_;
  std::function<void()> reloadLists_;
  std::function<QString()> ownStoreId_;
};

// The form of one store; without a store it creates one.
class StoreFormPage : public QWidget {
  Q_OBJECT
 public:
  StoreFormPage(Scope& scope, std::shared_ptr<StoreWrites> writes, std::optional<StoreEntity> store,
                std::function<void()> close, QWidget* parent = nullptr);

  AdminTextRow& field(int index) { return rows_[index]; }
  SettingsSaveButton* saveButton() const { return save_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* deleteButton() const { return delete_; }
  bool isBusy() const { return busy_; }

  enum Field { name, address, commune, city, fieldCount };

 private:
  void submit();
  void askDelete();
  void setBusy(bool busy);

  std::shared_ptr<StoreWrites> writes_;
  std::optional<StoreEntity> store_;
  std::function<void()> close_;
  std::shared_ptr<Clock> clock_;
  AdminTextRow rows_[fieldCount];
  SettingsSaveButton* save_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* delete_ = nullptr;
  bool busy_ = false;
};

// Opens the store form in a dialog at most 560 wide, as tall as its rows where the window
// has room; answers when it closed.
Future<void> openStoreForm(Scope& scope, QWidget* context, std::shared_ptr<StoreWrites> writes,
                            std::optional<StoreEntity> store);

class StoresPage : public QWidget {
  Q_OBJECT
 public:
  StoresPage(Scope& scope, AppRouter& router, QWidget* parent = nullptr);
  ~StoresPage() override;

  SettingsNotifier* notifier() const { return notifier_.get(); }
  // The store cards built so far, in list order.
  QList<QFrame*> cards() const;
  QLabel* emptyLabel() const { return empty_; }
  SettingsErrorView* errorView() const { return error_; }
  void openForm(const std::optional<StoreEntity>& store);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void render();
  void placeAction(bool loaded);
  // Reads the stores again (F5, Ctrl+R, ⟳), unless a read is running.
  void reloadStores();
  QFrame* storeCard(const StoreEntity& store);

  Scope& scope_;
  std::shared_ptr<SettingsNotifier> notifier_;
  std::shared_ptr<StoreWrites> writes_;
  std::shared_ptr<Clock> clock_;
  QString orgId_;
  SettingsModuleScaffold* scaffold_ = nullptr;
  AdminPageStack faces_;  // loading, error and the content faces
  SettingsErrorView* error_ = nullptr;
  // A page of store cards at a time: each card reads its store's locations, in turn.
  PagedRowList* list_ = nullptr;
  StoreLocationsQueue* locationsQueue_ = nullptr;
  QWidget* emptyPage_ = nullptr;
  QLabel* empty_ = nullptr;
  QPushButton* fab_ = nullptr;
  bool hasAction_ = false;
  int actionDesktop_ = -1;
  QList<StoreEntity> shown_;
  bool shownOnce_ = false;
};

}  // namespace morvia
