#include "core/widgets/field_frame.h"

#include "core/theme/app_text_styles.h"
#include "core/widgets/focus_rules.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QFocusEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStyle>

namespace morvia {

FieldFrame::FieldFrame(QWidget* parent) : QFrame(parent) {
  setProperty("field", true);
  setProperty("focused", false);
  setProperty("error", false);
  setAttribute(Qt::WA_StyledBackground);
  row_ = new QHBoxLayout(this);
  row_->setSpacing(12);
  setDense(false);
}

void FieldFrame::setDense(bool dense) {
  setProperty("dense", dense);
  // Inner spacing 20 x 14 (dense: 8 x 10), less the 2 pixels of outline and padding.
  // Taller than twice the corner radius (24, dense 20), so the ends stay round.
  if (dense) {
    row_->setContentsMargins(6, 8, 6, 8);
    setMinimumHeight(42);
  } else {
    row_->setContentsMargins(18, 12, 18, 12);
    setMinimumHeight(50);
  }
  repolish();
}

void FieldFrame::setError(bool error) {
  // A refusal repeated with the field already red still puts the keyboard in it.
  if (error) keyboardToRefusedField(this);
  if (error_ == error) return;
  error_ = error;
  setProperty("error", error);
  repolish();
}

QLineEdit* FieldFrame::embeddedLineEdit(QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setProperty("embedded", true);
  edit->setFrame(false);
  return edit;
}

void FieldFrame::setFocused(bool focused) {
  if (focused_ == focused) return;
  focused_ = focused;
  setProperty("focused", focused);
  repolish();
}

void FieldFrame::repolish() {
  style()->unpolish(this);
  style()->polish(this);
  update();
}

void FieldFrame::watch(QObject* child) {
  if (auto* w = qobject_cast<QWidget*>(child)) {
    w->installEventFilter(this);
    for (auto* grandChild : w->findChildren<QWidget*>()) grandChild->installEventFilter(this);
  }
}

void FieldFrame::childEvent(QChildEvent* event) {
  QFrame::childEvent(event);
  if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished) watch(event->child());
}

bool FieldFrame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    setFocused(true);
  } else if (event->type() == QEvent::FocusOut) {
    QWidget* now = QApplication::focusWidget();
    setFocused(now && isAncestorOf(now));
  }
  return QFrame::eventFilter(watched, event);
}

void FieldFrame::focusInEvent(QFocusEvent* event) {
  QFrame::focusInEvent(event);
  setFocused(true);
}

void FieldFrame::focusOutEvent(QFocusEvent* event) {
  QFrame::focusOutEvent(event);
  QWidget* now = QApplication::focusWidget();
  setFocused(now && (now == this || isAncestorOf(now)));
}

void FieldFrame::changeEvent(QEvent* event) {
  QFrame::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) repolish();
}

QLabel* makeFieldLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setProperty("muted", true);
  label->setFont(AppTextStyles::bodyMedium().withSize(12).withWeight(500).font());
  label->setContentsMargins(12, 0, 12, 0);
  label->setVisible(!text.isEmpty());
  return label;
}

QLabel* makeFieldError(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setProperty("role", QStringLiteral("error"));
  label->setFont(AppTextStyles::bodyMedium().withSize(12).font());
  label->setContentsMargins(12, 0, 12, 0);
  label->setWordWrap(true);
  label->hide();
  return label;
}

namespace {
// The field an error line stands under: the item before it in its layout, passing over
// the lines of text between them (a help line).
QWidget* fieldAbove(QLayout* layout, const QWidget* errorLabel) {
  if (!layout) return nullptr;
  QWidget* before = nullptr;
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (item->widget() == errorLabel) return before;
    if (QWidget* found = fieldAbove(item->layout(), errorLabel)) return found;
    if (item->widget() && !item->widget()->isHidden() && !qobject_cast<QLabel*>(item->widget())) before = item->widget();
  }
  return nullptr;
}

// The line of text that names a field: the last label before it in its layout.
QLabel* labelAbove(QLayout* layout, const QWidget* field, QLabel** last) {
  if (!layout) return nullptr;
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (item->widget() == field) return *last;
    if (item->layout())
      if (QLabel* found = labelAbove(item->layout(), field, last)) return found;
    if (auto* label = qobject_cast<QLabel*>(item->widget()); label && !label->isHidden() && !label->text().isEmpty())
      *last = label;
  }
  return nullptr;
}

// Scrolls every scroll area that holds the refused field so that its label, the field
// and its message show whole (the label first, where the view is too short for all),
// once the layouts have placed the message: scrolled to the field alone, a field near
// the view's edge came half into sight with its label out of it.
void revealRefusedField(QWidget* field, QLabel* message) {
  QLabel* none = nullptr;
  QPointer<QWidget> first = message->parentWidget() ? labelAbove(message->parentWidget()->layout(), field, &none) : nullptr;
  if (!first) first = field;
  QPointer<QWidget> guardedField = field;
  QPointer<QLabel> last = message;
  QTimer::singleShot(0, field, [first, guardedField, last] {
    if (!first || !guardedField || !last) return;
    // Only the field the keyboard went to (a save refuses several fields at once).
    QWidget* focused = QApplication::focusWidget();
    if (!focused || (focused != guardedField && !guardedField->isAncestorOf(focused))) return;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (!first || !last) return;
    for (QWidget* p = first->parentWidget(); p; p = p->parentWidget()) {
      auto* area = qobject_cast<QScrollArea*>(p);
      if (!area || !area->widget() || !area->widget()->isAncestorOf(first)) continue;
      QWidget* content = area->widget();
      const QRect top(first->mapTo(content, QPoint(0, 0)), first->size());
      QWidget* bottom = last->isVisible() ? static_cast<QWidget*>(last.data()) : guardedField.data();
      const QRect whole = top.united(QRect(bottom->mapTo(content, QPoint(0, 0)), bottom->size()));
      area->ensureVisible(whole.center().x(), whole.bottom(), 0, 12);
      area->ensureVisible(whole.center().x(), whole.top(), 0, 12);
    }
  });
}

// Takes a field's message away once the user mends the field (types, chooses, checks),
// unless what handled the change set a message again (a field checked as it is typed).
// A child of the message, made again for each message shown.
class MendWatch final : public QObject {
 public:
  MendWatch(QLabel* message, QWidget* field)
      : QObject(message), message_(message), field_(field), shown_(message->property("errorStamp").toInt()) {
    setObjectName(QStringLiteral("FieldMendWatch"));
    const auto changed = [this] { fieldChanged(); };
    QList<QWidget*> parts = field->findChildren<QWidget*>();
    parts.prepend(field);
    for (QWidget* part : parts) {
      if (auto* edit = qobject_cast<QLineEdit*>(part)) connect(edit, &QLineEdit::textEdited, this, changed);
      else if (auto* plain = qobject_cast<QPlainTextEdit*>(part)) connect(plain, &QPlainTextEdit::textChanged, this, changed);
      else if (auto* box = qobject_cast<QComboBox*>(part)) connect(box, &QComboBox::activated, this, changed);
      else if (auto* check = qobject_cast<QAbstractButton*>(part); check && check->isCheckable())
        connect(check, &QAbstractButton::toggled, this, changed);
    }
  }

  static void dropWatches(QLabel* message, bool now) {
    for (QObject* child : message->children())
      if (auto* watch = dynamic_cast<MendWatch*>(child)) {
        if (now) delete watch;
        else watch->deleteLater();
      }
  }

  static void stamp(QLabel* message) { message->setProperty("errorStamp", message->property("errorStamp").toInt() + 1); }

 private:
  void fieldChanged() {
    const int before = shown_;
    QPointer<QLabel> message = message_;
    QPointer<QWidget> field = field_;
    // After the field's own handlers: one of them may have said something new.
    QTimer::singleShot(0, message, [message, field, before] {
      if (!message || message->property("errorStamp").toInt() != before || message->isHidden()) return;
      message->clear();
      message->hide();
      if (auto* frame = qobject_cast<FieldFrame*>(field.data())) frame->setError(false);
      // The red outline goes with the message, whatever drew it: a field marked in error
      // itself (error = true on a line edit) or any of its parts.
      if (field) {
        QList<QWidget*> parts = field->findChildren<QWidget*>();
        parts.prepend(field.data());
        for (QWidget* part : parts)
          if (part->property("error").toBool() && !qobject_cast<FieldFrame*>(part)) {
            part->setProperty("error", false);
            part->style()->unpolish(part);
            part->style()->polish(part);
            part->update();
          }
      }
      // The watch goes with the message it watched for.
      dropWatches(message, false);
    });
  }

  QLabel* message_;
  QPointer<QWidget> field_;
  int shown_;  // the message's stamp when it was shown
};

}  // namespace

void setFieldError(QLabel* errorLabel, const QString& text) {
  MendWatch::stamp(errorLabel);
  MendWatch::dropWatches(errorLabel, true);
  errorLabel->setText(text);
  errorLabel->setVisible(!text.isEmpty());
  if (text.isEmpty() || !errorLabel->parentWidget()) return;
  // Every refusal, the same message again too, puts the keyboard in the field in error.
  QWidget* field = fieldAbove(errorLabel->parentWidget()->layout(), errorLabel);
  if (!field) return;
  new MendWatch(errorLabel, field);
  keyboardToRefusedField(field);
  revealRefusedField(field, errorLabel);
}

}  // namespace morvia
