#include "core/widgets/discard_guard.h"

#include "core/providers/on_ui.h"
#include "core/widgets/destructive_confirm.h"
#include "core/widgets/initial_focus.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/picker_fields.h"
#include "core/widgets/search_text_field.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

#include <optional>

namespace morvia {

namespace {

// Watches one overlay: a child of it, so it goes with it (and its filter with it).
class DiscardGuard : public QObject {
 public:
  explicit DiscardGuard(ModalOverlay* overlay) : QObject(overlay), overlay_(overlay) { qApp->installEventFilter(this); }

  bool changed() const { return start_ && *start_ != formValues(); }
  ModalOverlay* question() const { return asking_; }

  void ask(std::function<void()> discard) {
    if (asking_) return;
    DestructiveConfirm confirm;
    confirm.title = QStringLiteral("Descartar cambios");
    confirm.text = QStringLiteral("Hay cambios sin guardar. ¿Cerrar sin guardarlos?");
    confirm.confirmText = QStringLiteral("Descartar");
    confirm.dialogName = QStringLiteral("DiscardChangesConfirm");
    confirm.confirmName = QStringLiteral("DiscardChangesConfirmButton");
    const QList<ModalOverlay*> before = ModalOverlay::openOverlays();
    QFuture<bool> answer = confirmDestructive(overlay_, confirm);
    for (ModalOverlay* o : ModalOverlay::openOverlays())
      if (!before.contains(o)) asking_ = o;
    onAnswer(answer, this, [this, discard = std::move(discard)](bool yes) {
      asking_ = nullptr;
      if (yes) discard();
    });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick) return false;
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != overlay_) return false;
    if (!start_) start_ = formValues();
    return holdsCloseButton(watched, event);
  }

 private:
  QString formValues() const {
    QWidget* content = overlay_->content();
    if (!content || content->property("asksBeforeDiscard") == QVariant(false)) return {};
    QStringList values;
    for (QWidget* w : content->findChildren<QWidget*>()) {
      if (qobject_cast<SearchTextField*>(w) || qobject_cast<SearchTextField*>(w->parentWidget())) continue;
      if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        if (edit->echoMode() == QLineEdit::Normal && !edit->isReadOnly()) values << edit->text();
      } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        if (!plain->isReadOnly()) values << plain->toPlainText();
      } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
        if (!rich->isReadOnly()) values << rich->toPlainText();
      } else if (auto* box = qobject_cast<QComboBox*>(w)) {
        values << QString::number(box->currentIndex());
      } else if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->isCheckable()) {
        values << QString::number(button->isChecked());
      } else if (auto* picker = qobject_cast<PickerField*>(w)) {
        values << picker->valueText();
      }
    }
    if (values.size() < 2) return {};
    return values.join(QChar(0x1F));
  }

  // A click, Return or Space on the content's close button while the form has changes.
  bool holdsCloseButton(QObject* watched, QEvent* event) {
    auto* button = qobject_cast<QAbstractButton*>(watched);
    QWidget* content = overlay_->content();
    if (!button || closing_ || !content || !content->isAncestorOf(button) || !isDismissButton(button)) return false;
    bool pressing = false;
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      pressing = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    } else {
      pressing = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    }
    if (!pressing || !changed()) return false;
    QPointer<QAbstractButton> close = button;
    ask([this, close] {
      if (!close) return;
      // The button closes as it always does (its page may do more than dismiss).
      closing_ = true;
      close->click();
      closing_ = false;
    });
    return true;
  }

  ModalOverlay* overlay_;
  std::optional<QString> start_;
  QPointer<ModalOverlay> asking_;
  bool closing_ = false;
};

DiscardGuard* guardOf(const ModalOverlay* overlay) {
  if (!overlay) return nullptr;
  for (QObject* child : overlay->children())
    if (auto* guard = dynamic_cast<DiscardGuard*>(child)) return guard;
  return nullptr;
}

}  // namespace

void watchForDiscard(ModalOverlay* overlay) {
  if (overlay && !guardOf(overlay)) new DiscardGuard(overlay);
}

bool hasUnsavedChanges(const ModalOverlay* overlay) {
  const DiscardGuard* guard = guardOf(overlay);
  return guard && guard->changed();
}

void requestDismiss(ModalOverlay* overlay) {
  DiscardGuard* guard = guardOf(overlay);
  if (!guard || !guard->changed()) {
    overlay->dismiss();
    return;
  }
  QPointer<ModalOverlay> guarded = overlay;
  guard->ask([guarded] {
    if (guarded) guarded->dismiss();
  });
}

ModalOverlay* discardQuestion(const ModalOverlay* overlay) {
  const DiscardGuard* guard = guardOf(overlay);
  return guard ? guard->question() : nullptr;
}

}  // namespace morvia
