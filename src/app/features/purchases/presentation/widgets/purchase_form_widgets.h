#pragma once
// Small pieces of the purchase and supplier forms: the title bar of a form shown in a
// dialog, and a button that shows a progress ring while its action runs.
#include "core/theme/app_theme.h"
#include "features/purchases/presentation/widgets/purchase_icons.h"

#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QToolButton;

namespace morvia {

class BusyIndicator;

// The colour an icon takes from the theme in force.
using PurchaseIconTone = std::function<QColor(const AppTheme&)>;

// Gives `button` the icon drawn in `tone`, now and after every theme switch.
void setPurchaseButtonIcon(QAbstractButton* button, PurchaseIcon icon, PurchaseIconTone tone, int size);
// Gives `label` the icon drawn in `tone` as its picture, now and after every theme switch.
void followThemeWithIcon(QLabel* label, PurchaseIcon icon, PurchaseIconTone tone, int size);

QToolButton* purchaseBarButton(PurchaseIcon icon, PurchaseIconTone tone, const QString& tip, QWidget* parent);

// A bar with a close button, the title and trailing actions.
struct DialogTitleBar {
  QWidget* bar = nullptr;
  QToolButton* close = nullptr;
  QLabel* title = nullptr;
};
DialogTitleBar makeDialogTitleBar(const QString& title, QWidget* parent, const QList<QWidget*>& actions = {});

// A button whose icon gives way to a small progress ring while busy.
class BusyButton : public QPushButton {
  Q_OBJECT
 public:
  BusyButton(const QString& text, const QString& variant, std::optional<PurchaseIcon> icon, QWidget* parent = nullptr);
  void setBusy(bool busy);
  bool isBusy() const { return busy_; }

 private:
  std::optional<PurchaseIcon> icon_;
  BusyIndicator* ring_ = nullptr;
  bool busy_ = false;
};

}  // namespace morvia
