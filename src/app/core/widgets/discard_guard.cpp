#include "core/widgets/discard_guard.h"

#include "core/providers/on_ui.h"
#include "core/widgets/destructive_confirm.h"
#include "core/widgets/initial_focus.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/picker_fields.h"
#include "core/widgets/search_text_field.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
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

// What the user can change in `content`: its fields' values joined, or nothing for a
// content that is no form (fewer than two fields, or marked asksBeforeDiscard = false).
QString formValues(const QWidget* content, int fewest = 2) {
  if (!content || content->property("asksBeforeDiscard") == QVariant(false)) return {};
  QStringList values;
  for (QWidget* w : content->findChildren<QWidget*>()) {
    if (qobject_cast<SearchTextField*>(w) || qobject_cast<SearchTextField*>(w->parentWidget())) continue;
    // A lookup or a step's choice that holds nothing of the form (notAnEdit = true).
    if (w->property("notAnEdit").toBool() || (w->parentWidget() && w->parentWidget()->property("notAnEdit").toBool()))
      continue;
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
  if (values.size() < fewest) return {};
  return values.join(QChar(0x1F));
}

// Whether `content` holds a field the user types a value into (not a search, a secret or
// a lookup): a page of lists whose only fields are filters and choices of what to show
// holds nothing to lose.
bool holdsTypedField(const QWidget* content) {
  for (QWidget* w : content->findChildren<QWidget*>()) {
    if (qobject_cast<SearchTextField*>(w) || qobject_cast<SearchTextField*>(w->parentWidget())) continue;
    if (w->property("notAnEdit").toBool() || (w->parentWidget() && w->parentWidget()->property("notAnEdit").toBool()))
      continue;
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      if (edit->echoMode() == QLineEdit::Normal && !edit->isReadOnly() && !qobject_cast<QComboBox*>(w->parentWidget()))
        return true;
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
      if (!plain->isReadOnly()) return true;
    } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
      if (!rich->isReadOnly()) return true;
    }
  }
  return false;
}

// The window a page lives in: for an overlay laid over it (the side drawer, the account
// sheet), the window it is laid over.
QWidget* hostWindow(QWidget* within) {
  QWidget* window = within ? within->window() : nullptr;
  while (qobject_cast<ModalOverlay*>(window) && window->parentWidget()) window = window->parentWidget()->window();
  return window;
}

// "Cancelar" drops what it stands under as surely as the close button does.
bool isCancelButton(const QAbstractButton* button) {
  return button->text().remove(QLatin1Char('&')).trimmed() == QStringLiteral("Cancelar");
}

// The way back out of a page: its ← button.
bool isBackButton(const QAbstractButton* button) {
  return button->objectName().endsWith(QStringLiteral("BackButton")) || button->text().trimmed() == QStringLiteral("←") ||
         button->toolTip() == QStringLiteral("Volver");
}

// A press of a button: a left click, or Return, Enter or Space on it.
bool pressesButton(QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
  }
  return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
}

// Escape, Backspace and Alt+Left: what the router's view reads as back.
bool isBackKey(const QKeyEvent* key) {
  const Qt::KeyboardModifiers held = key->modifiers() & ~Qt::KeypadModifier;
  return ((key->key() == Qt::Key_Escape || key->key() == Qt::Key_Backspace) && held == Qt::NoModifier) ||
         (key->key() == Qt::Key_Left && held == Qt::AltModifier);
}

bool isUserInput(const QEvent* event) {
  const QEvent::Type type = event->type();
  return type == QEvent::KeyPress || type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
}

// Watches one overlay: a child of it, so it goes with it (and its filter with it).
class DiscardGuard : public QObject {
 public:
  explicit DiscardGuard(ModalOverlay* overlay) : QObject(overlay), overlay_(overlay) { qApp->installEventFilter(this); }

  bool changed() const { return start_ && *start_ != formValues(overlay_->content()); }
  ModalOverlay* question() const { return asking_; }
  // What the fields hold now is the starting point (a record filled them).
  void restart() {
    if (start_) start_ = formValues(overlay_->content());
  }

  void ask(std::function<void()> discard) {
    if (asking_) return;
    const QList<ModalOverlay*> before = ModalOverlay::openOverlays();
    QFuture<bool> answer = confirmDiscardChanges(overlay_);
    for (ModalOverlay* o : ModalOverlay::openOverlays())
      if (!before.contains(o)) asking_ = o;
    onAnswer(answer, this, [this, discard = std::move(discard)](bool yes) {
      asking_ = nullptr;
      if (yes) discard();
    });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!isUserInput(event)) return false;
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != overlay_) return false;
    if (!start_) start_ = formValues(overlay_->content());
    return holdsCloseButton(watched, event);
  }

 private:
  // A click, Return or Space on the content's close or "Cancelar" button while the form
  // has changes.
  bool holdsCloseButton(QObject* watched, QEvent* event) {
    auto* button = qobject_cast<QAbstractButton*>(watched);
    QWidget* content = overlay_->content();
    if (!button || closing_ || !content || !content->isAncestorOf(button)) return false;
    // A form laid over the page with its own ← (the promotion editor) leaves by it too.
    if (!isDismissButton(button) && !isCancelButton(button) && !isBackButton(button)) return false;
    if (!pressesButton(event) || !changed()) return false;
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

// Watches one page: a child of it, so it goes with it (and its filter with it).
class PageDiscardGuard : public QObject {
 public:
  PageDiscardGuard(QWidget* page, PageEdits edits, bool byDefault = false)
      : QObject(page),
        byDefault_(byDefault),
        page_(page),
        form_(edits.form ? edits.form : page),
        state_(std::move(edits.state)),
        modelChanged_(std::move(edits.changed)),
        alsoChanged_(std::move(edits.alsoChanged)) {
    for (QWidget* part : edits.parts)
      if (part) parts_.append({part, std::nullopt});
    qApp->installEventFilter(this);
  }

  bool changed() const {
    if (dormant()) return false;
    if (alsoChanged_ && alsoChanged_()) return true;
    if (modelChanged_) return modelChanged_();
    if (!parts_.isEmpty()) {
      for (const Part& part : parts_)
        if (part.widget && part.start && *part.start != formValues(part.widget, 1)) return true;
      // What no part's field holds (a pack's components) counts beside them.
      return state_ && stateStart_ && *stateStart_ != state_();
    }
    return start_ && form_ && *start_ != values();
  }
  // The watch every page of the router gets steps aside for the page's own (which knows
  // which part of it is a form, or holds a model), and for a page that holds no field the
  // user types a value into.
  bool dormant() const {
    if (!byDefault_) return false;
    if (page_->property("asksBeforeDiscard") == QVariant(false)) return true;
    for (QObject* child : page_->findChildren<QObject*>())
      if (auto* other = dynamic_cast<PageDiscardGuard*>(child); other && other != this) return true;
    return !holdsTypedField(page_);
  }
  QWidget* page() const { return page_; }
  void restart() {
    if (form_) start_ = values();
    for (Part& part : parts_)
      if (part.widget) part.start = formValues(part.widget, 1);
    if (state_ && !parts_.isEmpty()) stateStart_ = state_();
  }
  // One part's new starting point (a card that saved); the others keep theirs.
  void restart(QWidget* widget) {
    for (Part& part : parts_)
      if (part.widget == widget) part.start = formValues(part.widget, 1);
  }

  // Leaves by `leave` once the page holds no changes or the user chose "Descartar". A
  // field that hands its value over as it loses the keyboard does so first.
  void leaveThen(std::function<void()> leave) {
    if (asking_) return;
    // A way out the guard already asked about, passed on to the button that leaves.
    if (passing_) {
      leave();
      return;
    }
    QPointer<QWidget> field = QApplication::focusWidget();
    if (!field || !page_->isAncestorOf(field) || !isTextField(field)) field = nullptr;
    if (field && modelChanged_) {
      field->clearFocus();
      QTimer::singleShot(0, this, [this, field, leave = std::move(leave)]() mutable { decide(std::move(leave), field); });
      return;
    }
    decide(std::move(leave), field);
  }

  // A route change (a button or link outside the page, a notice, a key the window reads)
  // asks as the page's own ways out do; one the page makes itself (it saved, it was
  // deleted) leaves at once: the last press or key in the page's window was in the page
  // (a dialog the page opened, over it, leaves that as it was).
  void leaveRoute(std::function<void()> leave) {
    if (passing_) {
      leave();
      return;
    }
    if (asking_) return;
    if (!inputOutside_) {
      leave();
      return;
    }
    leaveThen(std::move(leave));
  }
  bool passing() const { return passing_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    noteInput(watched, event);
    if (passing_ || asking_ || !isUserInput(event) || !watched->isWidgetType() || !page_->isVisible()) return false;
    // A page shown in a dialog is the dialog's form: the dialog's own guard asks.
    if (qobject_cast<ModalOverlay*>(page_->window())) return false;
    if (dormant()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!start_ && form_ && (widget == form_ || form_->isAncestorOf(widget))) start_ = values();
    for (Part& part : parts_)
      if (!part.start && part.widget && (widget == part.widget || part.widget->isAncestorOf(widget)))
        part.start = formValues(part.widget, 1);
    if (state_ && !parts_.isEmpty() && !stateStart_ && (widget == page_ || page_->isAncestorOf(widget)))
      stateStart_ = state_();
    // A back key nothing in the page took, on its way to what holds the page.
    if (event->type() == QEvent::KeyPress && widget != page_ && widget->isAncestorOf(page_)) {
      auto* key = static_cast<QKeyEvent*>(event);
      // The keyboard in the page, or on what holds it (the page's removed control gave it
      // there): back from here leaves the page.
      QWidget* focused = QApplication::focusWidget();
      if (!isBackKey(key) || !focused || (focused != page_ && !page_->isAncestorOf(focused) && !focused->isAncestorOf(page_)))
        return false;
      if (!mayHoldChanges()) return false;
      QPointer<QWidget> receiver = widget;
      const int code = key->key();
      const Qt::KeyboardModifiers modifiers = key->modifiers();
      leaveThen([this, receiver, code, modifiers] {
        if (!receiver) return;
        QKeyEvent copy(QEvent::KeyPress, code, modifiers);
        passing_ = true;
        QApplication::sendEvent(receiver, &copy);
        passing_ = false;
      });
      return true;
    }
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || !page_->isAncestorOf(button) || !pressesButton(event)) return false;
    if (!isBackButton(button) && !isDismissButton(button) && !isCancelButton(button)) return false;
    if (!mayHoldChanges()) return false;
    QPointer<QAbstractButton> pressed = button;
    leaveThen([this, pressed] {
      if (!pressed) return;
      // The button leaves as it always does (its page may do more than go back).
      passing_ = true;
      pressed->click();
      passing_ = false;
    });
    return true;
  }

 private:
  // Where the last press or key of the user went in the page's window: in the page, or
  // beside it (the title bar, the menu, a card of another page). One press passed on from
  // a control to what holds it is counted once, where it was made.
  void noteInput(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::Shortcut)
      return;
    QWidget* target = watched->isWidgetType() ? static_cast<QWidget*>(watched) : qobject_cast<QWidget*>(watched->parent());
    if (!target || !page_ || target->window() != page_->window()) return;
    const quint64 time = event->isInputEvent() ? static_cast<QInputEvent*>(event)->timestamp() : 0;
    if (type == lastType_ && time == lastTime_ && lastTarget_ && target->isAncestorOf(lastTarget_)) return;
    lastType_ = type;
    lastTime_ = time;
    lastTarget_ = target;
    inputOutside_ = target != page_ && !page_->isAncestorOf(target);
  }

  // Whether the way out must wait: the page holds changes, or a field still holds a value
  // its model has not taken yet.
  bool mayHoldChanges() const {
    if (changed()) return true;
    QWidget* focused = QApplication::focusWidget();
    return modelChanged_ && focused && page_->isAncestorOf(focused) && isTextField(focused);
  }

  void decide(std::function<void()> leave, QPointer<QWidget> field) {
    if (!changed()) {
      leavePassing(leave);
      return;
    }
    asking_ = true;
    onAnswer(confirmDiscardChanges(page_), this, [this, field, leave = std::move(leave)](bool yes) {
      asking_ = false;
      if (yes) {
        leavePassing(leave);
        return;
      }
      // Back where the user was typing, once the question has given the window back.
      if (field)
        QTimer::singleShot(0, field.data(), [field] {
          if (field && field->isVisible()) field->setFocus(Qt::OtherFocusReason);
        });
    });
  }

  // A way out already decided on: the route change it makes is not asked about again.
  void leavePassing(const std::function<void()>& leave) {
    QPointer<PageDiscardGuard> self = this;
    const bool was = passing_;
    passing_ = true;
    leave();
    if (self) passing_ = was;
  }

  QString values() const { return formValues(form_) + QChar(0x1E) + (state_ ? state_() : QString()); }

  bool byDefault_ = false;
  QWidget* page_;
  QPointer<QWidget> form_;
  std::function<QString()> state_;
  std::optional<QString> stateStart_;
  std::function<bool()> modelChanged_;
  std::function<bool()> alsoChanged_;
  std::optional<QString> start_;
  // Parts with starting points of their own (cards that save on their own), each taken at
  // the first key or click in it.
  struct Part {
    QPointer<QWidget> widget;
    std::optional<QString> start;
  };
  QList<Part> parts_;
  bool asking_ = false;
  bool passing_ = false;
  bool inputOutside_ = false;
  QEvent::Type lastType_ = QEvent::None;
  quint64 lastTime_ = 0;
  QPointer<QWidget> lastTarget_;
};

PageDiscardGuard* pageGuardOf(const QWidget* page) {
  if (!page) return nullptr;
  for (QObject* child : page->children())
    if (auto* guard = dynamic_cast<PageDiscardGuard*>(child)) return guard;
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

void discardStartsHere(QWidget* inForm) {
  if (!inForm) return;
  if (DiscardGuard* guard = guardOf(qobject_cast<ModalOverlay*>(inForm->window()))) guard->restart();
}

void fillKeepingStart(QWidget* inForm, const std::function<void()>& fill) {
  if (!inForm) {
    fill();
    return;
  }
  QPointer<DiscardGuard> overlayGuard = guardOf(qobject_cast<ModalOverlay*>(inForm->window()));
  QPointer<PageDiscardGuard> pageGuard;
  for (QWidget* w = inForm; w && !pageGuard; w = w->parentWidget()) pageGuard = pageGuardOf(w);
  const bool overlayChanged = overlayGuard && overlayGuard->changed();
  const bool pageChanged = pageGuard && pageGuard->changed();
  fill();
  if (overlayGuard && !overlayChanged) overlayGuard->restart();
  if (pageGuard && !pageChanged) pageGuard->restart();
}

void watchPageForDiscard(QWidget* page, PageEdits edits) {
  if (page && !pageGuardOf(page)) new PageDiscardGuard(page, std::move(edits));
}

bool pageHasUnsavedChanges(const QWidget* page) {
  const PageDiscardGuard* guard = pageGuardOf(page);
  return guard && guard->changed();
}

bool pageIsWatchedForDiscard(const QWidget* page) { return pageGuardOf(page) != nullptr; }

void restartPageEdits(QWidget* page) {
  if (PageDiscardGuard* guard = pageGuardOf(page)) guard->restart();
}

void restartPageEdits(QWidget* page, QWidget* part) {
  if (PageDiscardGuard* guard = pageGuardOf(page)) guard->restart(part);
}

void leaveAfterAsking(QWidget* page, std::function<void()> leave) {
  if (PageDiscardGuard* guard = pageGuardOf(page)) guard->leaveThen(std::move(leave));
  else leave();
}

namespace {

// The watches that count in `window`'s pages (a page's own, else the one it has by default).
QList<PageDiscardGuard*> activeGuardsIn(QWidget* root) {
  QList<PageDiscardGuard*> out;
  if (!root) return out;
  if (auto* guard = pageGuardOf(root); guard && !guard->dormant()) out << guard;
  for (QObject* child : root->findChildren<QObject*>())
    if (auto* guard = dynamic_cast<PageDiscardGuard*>(child); guard && !guard->dormant() && !out.contains(guard))
      out << guard;
  return out;
}

PageDiscardGuard* shownGuardIn(QWidget* window) {
  for (PageDiscardGuard* guard : activeGuardsIn(window))
    if (guard->page()->isVisible()) return guard;
  return nullptr;
}

}  // namespace

void leaveShownPageAfterAsking(QWidget* within, std::function<void()> leave) {
  if (PageDiscardGuard* guard = shownGuardIn(hostWindow(within))) guard->leaveThen(std::move(leave));
  else leave();
}

void leaveRouteAfterAsking(QWidget* within, std::function<void()> leave) {
  if (PageDiscardGuard* guard = shownGuardIn(hostWindow(within))) guard->leaveRoute(std::move(leave));
  else leave();
}

void leaveRouteAfterAsking(QWidget* within, const QList<QWidget*>& dropped, std::function<void()> leave) {
  QList<PageDiscardGuard*> guards;
  for (QWidget* page : dropped)
    for (PageDiscardGuard* guard : activeGuardsIn(page))
      if (!guards.contains(guard)) guards << guard;
  // Pages under the shown one that the change drops too (a page pushed over an edit, left
  // by the menu): what they hold is asked about whoever made the change.
  bool hiddenChanged = false;
  PageDiscardGuard* shown = nullptr;
  for (PageDiscardGuard* guard : guards) {
    if (guard->page()->isVisible()) shown = guard;
    else hiddenChanged = hiddenChanged || guard->changed();
  }
  QPointer<QWidget> context = hostWindow(within);
  auto afterShown = [hiddenChanged, context, leave = std::move(leave)]() mutable {
    if (!hiddenChanged || !context) {
      leave();
      return;
    }
    onAnswer(confirmDiscardChanges(context), context.data(), [leave = std::move(leave)](bool yes) {
      if (yes) leave();
    });
  };
  if (shown) shown->leaveRoute(std::move(afterShown));
  else afterShown();
}

bool holdsUnsavedChanges(QWidget* within) {
  for (PageDiscardGuard* guard : activeGuardsIn(hostWindow(within)))
    if (guard->changed()) return true;
  return false;
}

void watchPageByDefault(QWidget* page) {
  if (page && !pageGuardOf(page)) new PageDiscardGuard(page, {}, true);
}

Future<bool> confirmDiscardChanges(QWidget* context) {
  DestructiveConfirm confirm;
  confirm.title = QStringLiteral("Descartar cambios");
  confirm.text = QStringLiteral("Hay cambios sin guardar. ¿Cerrar sin guardarlos?");
  confirm.confirmText = QStringLiteral("Descartar");
  confirm.dialogName = QStringLiteral("DiscardChangesConfirm");
  confirm.confirmName = QStringLiteral("DiscardChangesConfirmButton");
  return confirmDestructive(context, confirm);
}

}  // namespace morvia
