#pragma once
// The bottom sheet that moves the terminal to another store the user may work in. A
// refused move (local rules, the server, no connection) is told in a snack bar and the
// sheet stays open; a move that went through closes it.
#include "core/providers/clock.h"
#include "core/providers/failure.h"
#include "core/providers/scope.h"
#include "features/device/domain/entities/store_entity.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace morvia {

class DeviceInfoNotifier;
class ModalOverlay;
class SelectableStores;
class StoreSwitcher;

class StorePickerSheet : public QWidget {
  Q_OBJECT
 public:
  enum class Shown { loading, error, empty, list };

  // Opens the sheet over `context`, sized to its content; it gives no result.
  static StorePickerSheet* show(QWidget* context, Scope& scope);

  StorePickerSheet(Scope& scope, QWidget* parent = nullptr);

  Shown shown() const { return shown_; }
  QPushButton* closeButton() const { return close_; }
  QLabel* messageLabel() const { return message_; }
  // The rows, in the list's order (one per store).
  QList<QPushButton*> rows() const { return rows_; }
  // The store whose row stands out as the terminal's own, if any.
  std::optional<QString> currentStoreId() const { return currentStoreId_; }

 private:
  void attach(ModalOverlay* overlay);
  void load();
  void showStores(const QList<StoreEntity>& stores);
  void choose(const StoreEntity& store);
  void switchTo(const StoreEntity& store);
  void setShown(Shown shown);

  std::shared_ptr<DeviceInfoNotifier> deviceInfo_;
  std::shared_ptr<SelectableStores> stores_;
  std::shared_ptr<StoreSwitcher> switcher_;
  std::shared_ptr<Clock> clock_;
  QPointer<ModalOverlay> overlay_;
  QPushButton* close_ = nullptr;
  QLabel* message_ = nullptr;
  QWidget* spinner_ = nullptr;
  QWidget* list_ = nullptr;
  QVBoxLayout* listLayout_ = nullptr;
  QList<QPushButton*> rows_;
  std::optional<QString> currentStoreId_;
  Shown shown_ = Shown::loading;
};

}  // namespace morvia
