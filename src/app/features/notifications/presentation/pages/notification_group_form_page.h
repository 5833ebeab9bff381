#pragma once
// The editor of one notification group, shown as a dialog at most 560 by 760: its name,
// the event kinds its members receive and its members. Saving and deleting go through
// the groups notifier; a failure keeps the editor open and shows the returned text.
#include "features/notifications/domain/notification_entities.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace morvia {

class NotificationGroupsNotifier;
class TickList;

class NotificationGroupFormPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxWidth = 560;
  static constexpr int kMaxHeight = 760;

  NotificationGroupFormPage(std::shared_ptr<NotificationGroupsNotifier> groups, std::optional<NotificationGroup> group,
                            QWidget* parent = nullptr);

  bool isSaving() const { return saving_; }
  QLineEdit* nameField() const { return name_; }
  QLabel* nameError() const { return nameError_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* cancelButton() const { return cancel_; }
  QToolButton* deleteButton() const { return delete_; }
  QLabel* membersSubtitle() const { return membersSubtitle_; }
  // The ticks of the event kinds and of the users: searched, a page of boxes built at a
  // time (each box names its item in "eventKey" or "userId").
  TickList* eventList() const { return events_; }
  TickList* userList() const { return users_; }
  QList<QCheckBox*> eventBoxes() const;
  QList<QCheckBox*> userBoxes() const;
  QStringList selectedEvents() const { return eventKeys_; }
  QStringList selectedUsers() const { return userIds_; }

  // "Guardar": validates, then saves.
  void submit();
  // The delete icon: asks, then deletes.
  void requestDelete();

  QSize sizeHint() const override;

 Q_SIGNALS:
  void closeRequested();

 private:
  void render();
  void buildForm();
  void setSaving(bool saving);
  void finish(const std::optional<QString>& error);

  std::shared_ptr<NotificationGroupsNotifier> groups_;
  std::optional<NotificationGroup> group_;
  QStringList eventKeys_;
  QStringList userIds_;
  bool saving_ = false;
  bool built_ = false;
  QStackedWidget* stack_ = nullptr;
  QVBoxLayout* formColumn_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLabel* nameError_ = nullptr;
  QLabel* membersSubtitle_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QToolButton* delete_ = nullptr;
  TickList* events_ = nullptr;
  TickList* users_ = nullptr;
};

// Opens the editor for that group (or a new one) over the window of `context`; a click
// outside closes it. Completes when it closes.
Future<void> openNotificationGroupForm(QWidget* context, std::shared_ptr<NotificationGroupsNotifier> groups,
                                        std::optional<NotificationGroup> group);

// Asks "Eliminar grupo"; true only for "Eliminar".
Future<bool> confirmDeleteNotificationGroup(QWidget* context, const QString& name);

}  // namespace morvia
