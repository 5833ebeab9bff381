#pragma once
// The frame pieces every settings tab page uses: the page frame with its page bar, the
// error panel with "Reintentar", and the label-and-field row of the settings forms.
#include "core/widgets/form_row.h"
#include "core/widgets/page_skeleton.h"

#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace morvia {

class AppRouter;
class AppShellPageBar;

// The settings module's tabs, in menu order.
enum class SettingsTab { compania, preferencias, sucursales, terminales, notificaciones, sii, mediosDePago, perifericos };

// The tab's label ("Notificaciones", "SII", ...), which titles its page bar.
QString settingsTabLabel(SettingsTab tab);

// A tab's page: a page bar titled by the tab holding the actions, and the body centred
// at most 800 wide on a transparent background. The actions can be replaced later (a
// page whose primary action depends on its state).
class SettingsModuleScaffold : public PageSkeleton {
  Q_OBJECT
 public:
  static constexpr int kMaxBodyWidth = 800;

  SettingsModuleScaffold(AppRouter& router, SettingsTab tab, QWidget* body, const QList<QWidget*>& actions = {},
                         QWidget* parent = nullptr);
};

// A failed load: an error icon (48, error colour), the message and a tonal "Reintentar".
class SettingsErrorView : public QWidget {
  Q_OBJECT
 public:
  SettingsErrorView(const QString& message, std::function<void()> retry, QWidget* parent = nullptr);
  QLabel* messageLabel() const { return message_; }
  QPushButton* retryButton() const { return retry_; }

 private:
  QLabel* message_ = nullptr;
  QPushButton* retry_ = nullptr;
};

// One row of a settings form: the kit's form row with its label beside the field.
class SettingRow : public FormRow {
  Q_OBJECT
 public:
  SettingRow(const QString& label, QWidget* field, QWidget* parent = nullptr)
      : FormRow(label, field, Label::beside, parent) {}
};

}  // namespace morvia
