#pragma once
// The settings tab "Notificaciones": the notification groups as cards, a banner with
// the event kinds that reach nobody, and "Nuevo grupo". Loads the groups each time it
// opens.
#include "core/providers/scope.h"
#include "features/notifications/domain/notification_entities.h"
#include "features/notifications/presentation/widgets/activatable_frame.h"

#include <QtCore/QPointer>
#include <QtWidgets/QFrame>

#include <memory>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace morvia {

class AppRouter;
class NotificationGroupsNotifier;
class PagedRowList;
class SettingsErrorView;
class SettingsModuleScaffold;

class NotificationGroupCard : public ActivatableFrame {
  Q_OBJECT
 public:
  NotificationGroupCard(const NotificationGroup& group, const QString& members, const QString& events,
                        QWidget* parent = nullptr);
  const NotificationGroup& group() const { return group_; }
  QString membersText() const;
  QString eventsText() const;

  // "Sin miembros", "1 persona", "3 personas".
  static QString membersLabel(int count);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  NotificationGroup group_;
  QLabel* members_ = nullptr;
  QLabel* events_ = nullptr;
};

class NotificationGroupsPage : public QWidget {
  Q_OBJECT
 public:
  enum class Shown { loading, failed, list };

  NotificationGroupsPage(Scope& scope, AppRouter& router, QWidget* parent = nullptr);

  Shown shown() const { return shown_; }
  SettingsModuleScaffold* scaffold() const { return scaffold_; }
  QList<NotificationGroupCard*> cards() const;
  // The banner's text, empty when every event kind has a group.
  QString bannerText() const;
  QLabel* emptyLabel() const { return empty_; }
  SettingsErrorView* errorView() const { return error_; }
  bool showsPrimaryAction() const { return hasAction_; }
  void openEditor(const std::optional<NotificationGroup>& group);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void render();
  void placeAction(bool loaded);

  std::shared_ptr<NotificationGroupsNotifier> groups_;
  SettingsModuleScaffold* scaffold_ = nullptr;
  Shown shown_ = Shown::loading;
  QStackedWidget* body_ = nullptr;
  QWidget* errorHolder_ = nullptr;
  SettingsErrorView* error_ = nullptr;
  // The banner, the groups a page at a time, or the empty text.
  PagedRowList* list_ = nullptr;
  QLabel* banner_ = nullptr;
  QLabel* empty_ = nullptr;
  QPointer<QPushButton> fab_;
  bool hasAction_ = false;
  int actionDesktop_ = -1;
};

}  // namespace morvia
