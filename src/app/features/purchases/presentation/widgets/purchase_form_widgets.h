#pragma once
// Small pieces of the purchase and supplier forms: a labelled text field with its check,
// the title bar of a form shown in a dialog, and a button that shows a progress ring
// while its action runs.
#include "features/purchases/presentation/widgets/purchase_icons.h"

#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace morvia {

class BusyIndicator;
class FieldFrame;

class PurchaseTextField : public QWidget {
  Q_OBJECT
 public:
  using Check = std::function<std::optional<QString>(const QString&)>;

  // `lines` above 1 makes a plain-text box of that many lines.
  PurchaseTextField(const QString& label, const QString& hint = {}, int lines = 1, QWidget* parent = nullptr);

  QLineEdit* lineEdit() const { return edit_; }
  QPlainTextEdit* textBox() const { return box_; }
  QString text() const;
  void setText(const QString& text);
  void setCheck(Check check) { check_ = std::move(check); }
  // Runs the check and shows or clears its message; true when there is none.
  bool validate();
  QString errorText() const;

 private:
  FieldFrame* frame_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QPlainTextEdit* box_ = nullptr;
  QLabel* error_ = nullptr;
  Check check_;
};

QToolButton* purchaseBarButton(PurchaseIcon icon, const QColor& color, const QString& tip, QWidget* parent);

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
