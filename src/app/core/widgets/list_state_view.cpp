/*
 * Shows one of four pages in a stack: loading, failure, empty or loaded. ListStateView keeps
 * shown_ in step with the stack's current page, and hands the words of a failure or an empty list
 * to a StateMessageView, which updates the same labels and button in place for each message. Text
 * given without a message struct is wrapped in one with only its text set, so both ways in follow
 * the same path.
 */
#include "core/widgets/list_state_view.h"

#include "core/theme/app_theme.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/elided_text.h"
#include "core/widgets/server_text.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {
constexpr int kStateIconSize = 48;
constexpr int kStateTextWidth = 520;
}  // namespace

// Builds every part once, with the labels hidden until setMessage gives them something to show.
// The kind fixes the object names and who owns the button's action: a failure keeps onRetry for
// good, while an empty view ignores onRetry and takes its action from each message.
StateMessageView::StateMessageView(Kind kind, std::function<void()> onRetry, QWidget* parent)
    : QWidget(parent), kind_(kind) {
  const QString name = kind == Kind::failure ? QStringLiteral("ListFailure") : QStringLiteral("ListEmpty");
  setObjectName(name + QStringLiteral("View"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(32, 32, 32, 32);
  column->setSpacing(8);
  column->addStretch(1);
  icon_ = new QLabel(this);
  icon_->setAlignment(Qt::AlignCenter);
  icon_->hide();
  column->addWidget(icon_);
  title_ = centredLabel(name + QStringLiteral("Title"));
  title_->setProperty("role", QStringLiteral("headerTitle"));
  addCentredText(column, title_, kStateTextWidth);
  text_ = centredLabel(name + QStringLiteral("Text"));
  addCentredText(column, text_, kStateTextWidth);
  note_ = centredLabel(name + QStringLiteral("Note"));
  note_->setProperty("muted", true);
  addCentredText(column, note_, kStateTextWidth);
  column->addSpacing(4);
  button_ = new QPushButton(this);
  button_->setProperty("variant", QStringLiteral("outlined"));
  button_->setAutoDefault(false);
  button_->setCursor(Qt::PointingHandCursor);
  if (kind == Kind::failure) {
    button_->setObjectName(QStringLiteral("ListRetryButton"));
    button_->setText(QStringLiteral("Reintentar"));
    action_ = std::move(onRetry);
  } else {
    button_->setObjectName(QStringLiteral("ListEmptyAction"));
    button_->hide();
  }
  connect(button_, &QPushButton::clicked, this, [this] {
    // A copy: the action may show another message, which replaces it.
    if (auto action = action_) action();
  });
  column->addWidget(button_, 0, Qt::AlignHCenter);
  column->addStretch(2);
  // Covers later theme changes only; a new message draws its own icon through setMessage.
  redrawOnThemeChange(this, [this] { drawIcon(); });
}

StateMessageView::StateMessageView(Kind kind, const ListStateMessage& message, std::function<void()> onRetry,
                                   QWidget* parent)
    : StateMessageView(kind, std::move(onRetry), parent) {
  // Runs after the delegated constructor has finished, so the labels and the button that
  // setMessage writes to already exist.
  setMessage(message);
}

void StateMessageView::setMessage(const ListStateMessage& message) {
  iconOf_ = message.icon;
  drawIcon();
  title_->setText(message.title);
  title_->setVisible(!message.title.isEmpty());
  // Failure texts may carry the server's words: plain, and cut to what a panel shows.
  text_->setText(serverText(message.text, kServerNoteLimit));
  text_->setVisible(!message.text.isEmpty());
  // With no title, the text is the whole failure and takes the error colour: showFailure("Sin
  // red") gives role "error" and muted false. With a title above it, the role is cleared and muted
  // is true.
  const bool error = kind_ == Kind::failure && message.title.isEmpty();
  text_->setProperty("role", error ? QStringLiteral("error") : QString());
  text_->setProperty("muted", !error);
  // Changing a dynamic property does not restyle a widget that is already polished; unpolishing
  // and polishing makes the style sheet's property selectors apply again.
  text_->style()->unpolish(text_);
  text_->style()->polish(text_);
  note_->setText(message.note);
  note_->setVisible(!message.note.isEmpty());
  // A failure skips this, so an action or actionText in its message is ignored and the retry
  // button stays as built. For an empty view, a message without actionText hides the button left
  // by the previous one.
  if (kind_ == Kind::empty) {
    action_ = message.action;
    button_->setText(message.actionText);
    button_->setVisible(!message.actionText.isEmpty());
  }
}

QLabel* StateMessageView::centredLabel(const QString& name) {
  auto* label = new QLabel(this);
  label->setObjectName(name);
  // Keeps any markup in a message as literal characters instead of letting QLabel detect and
  // render it as rich text.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  label->hide();
  return label;
}

void StateMessageView::drawIcon() {
  // Without an icon function the old pixmap stays in the label, which is hidden by the next line.
  if (iconOf_) icon_->setPixmap(iconOf_(AppTheme::of(this), kStateIconSize, devicePixelRatioF()));
  icon_->setVisible(bool(iconOf_));
}

ListStateView::ListStateView(QWidget* loaded, const QString& emptyText, std::function<void()> onRetry,
                             QWidget* parent)
    : QWidget(parent), loaded_(loaded), emptyText_(emptyText) {
  setObjectName(QStringLiteral("ListStateView"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  stack_ = new QStackedWidget(this);
  outer->addWidget(stack_);

  loading_ = new QWidget(stack_);
  (new QVBoxLayout(loading_))->addWidget(new BusyIndicator(40, 4, loading_), 0, Qt::AlignCenter);
  stack_->addWidget(loading_);
  failure_ = new StateMessageView(StateMessageView::Kind::failure, std::move(onRetry), stack_);
  stack_->addWidget(failure_);
  empty_ = new StateMessageView(StateMessageView::Kind::empty, {}, stack_);
  stack_->addWidget(empty_);
  // The stack becomes the parent of the caller's view and deletes it along with itself, so the
  // caller must not delete it separately.
  stack_->addWidget(loaded_);
  // Agrees with the initial value of shown_, so shown() is right before any show call.
  stack_->setCurrentWidget(loading_);
}

void ListStateView::showLoading() {
  shown_ = Shown::loading;
  stack_->setCurrentWidget(loading_);
}

void ListStateView::showFailure(const QString& message) { showFailure(ListStateMessage{{}, {}, message, {}, {}, {}}); }

void ListStateView::showFailure(const ListStateMessage& message) {
  shown_ = Shown::failure;
  // Filled before the switch, so the page comes up with the new words rather than those of the
  // last failure.
  failure_->setMessage(message);
  stack_->setCurrentWidget(failure_);
}

void ListStateView::showEmpty() { showEmpty(ListStateMessage{{}, {}, emptyText_, {}, {}, {}}); }

void ListStateView::showEmpty(const ListStateMessage& message) {
  shown_ = Shown::empty;
  empty_->setMessage(message);
  stack_->setCurrentWidget(empty_);
}

void ListStateView::showLoaded() {
  shown_ = Shown::loaded;
  stack_->setCurrentWidget(loaded_);
}

void ListStateView::setEmptyText(const QString& text) {
  emptyText_ = text;
  // Goes through showEmpty() so the visible words change at once; in any other state the text is
  // only stored, and the next showEmpty() without a message uses it.
  if (shown_ == Shown::empty) showEmpty();
}

// These labels and buttons are created once and reused, so a pointer stays good for the life of
// this view while its text and visibility change with each message.
QLabel* ListStateView::failureTitle() const { return failure_->title(); }
QLabel* ListStateView::failureText() const { return failure_->text(); }
QLabel* ListStateView::failureNote() const { return failure_->note(); }
QPushButton* ListStateView::retryButton() const { return failure_->button(); }
QLabel* ListStateView::emptyTitle() const { return empty_->title(); }
QLabel* ListStateView::emptyLabel() const { return empty_->text(); }
QPushButton* ListStateView::emptyAction() const { return empty_->button(); }

}  // namespace morvia
