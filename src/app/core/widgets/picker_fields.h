#pragma once
// Read-only picker fields of the back-office forms: a decorated field that shows the
// current choice (or a muted placeholder) and opens its search sheet when clicked (or
// on Enter or Space). The owner keeps the choice: the field emits what was chosen and
// what the clear button asks, and is told the current choice with set*. A field takes
// its search source when it is built; an unbound source fails the opening, not the build.
#include "core/providers/clock.h"
#include "core/providers/resolved.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/field_frame.h"
#include "domain/lookup_sources.h"

#include <QtCore/QFuture>

#include <optional>

class QKeyEvent;
class QLabel;
class QToolButton;

namespace morvia {

class PickerField : public QWidget {
  Q_OBJECT
 public:
  PickerField(const QString& label, AppIcon icon, const QString& placeholder, QWidget* parent = nullptr);

  // Shows a value, or the placeholder when it is empty.
  void setValueText(const QString& text);
  QString valueText() const { return value_; }
  QString displayedText() const;
  QToolButton* clearButton() const { return clear_; }
  FieldFrame* frame() const { return frame_; }

 Q_SIGNALS:
  void activated();
  void clearRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void paint();
  // Puts the key typed on the field, and every key typed after it until the search its
  // activation opened holds the keyboard, into that search's field, in order.
  void handOnTyped(const QKeyEvent& typed);

  AppIcon icon_;
  QString placeholder_;
  QString value_;
  FieldFrame* frame_ = nullptr;
  QLabel* iconLabel_ = nullptr;
  QLabel* text_ = nullptr;
  QLabel* searchIcon_ = nullptr;
  QToolButton* clear_ = nullptr;
};

class ProductPickerField : public PickerField {
  Q_OBJECT
 public:
  ProductPickerField(Scope& scope, QString orgId, QWidget* parent = nullptr);
  void setProduct(const std::optional<ProductEntity>& product);

 Q_SIGNALS:
  void productChosen(const morvia::ProductEntity& product);

 private:
  Resolved<ProductPickerSource> source_;
  Resolved<Clock> clock_;
  QString orgId_;
};

class CustomerPickerField : public PickerField {
  Q_OBJECT
 public:
  CustomerPickerField(Scope& scope, QString orgId, QWidget* parent = nullptr);
  void setCustomer(const std::optional<CustomerEntity>& customer);

 Q_SIGNALS:
  void customerChosen(const morvia::CustomerEntity& customer);

 private:
  Resolved<CustomerPickerSource> source_;
  Resolved<Clock> clock_;
  QString orgId_;
};

class ActecoPickerField : public PickerField {
  Q_OBJECT
 public:
  explicit ActecoPickerField(Scope& scope, QWidget* parent = nullptr);
  // The text of the current choice; empty shows the placeholder.
  void setText(const QString& text);

 Q_SIGNALS:
  void actecoChosen(const QString& code, const QString& description);

 private:
  Resolved<ActecoCatalog> catalog_;
};

}  // namespace morvia
