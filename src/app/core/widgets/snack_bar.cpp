#include "core/widgets/snack_bar.h"

#include "core/theme/app_theme.h"
#include "core/widgets/drop_shadow.h"
#include "core/widgets/initial_focus.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <algorithm>

namespace morvia {

namespace {
constexpr int kMargin = 16;
constexpr int kButtonGap = 8;
}  // namespace

SnackBar::Colors SnackBar::colorsFor(SnackBarKind kind, bool dark) {
  const QColor white(Qt::white);
  switch (kind) {
    case SnackBarKind::success:
      return {QColor(0x0E, 0x7A, 0x57), white, white};
    case SnackBarKind::warning:
      return {QColor(0xB4, 0x53, 0x09), white, white};
    case SnackBarKind::error:
      // The scheme's error colour is a light salmon in the dark theme, unreadable under
      // light text: the error snack bar keeps the deep red in both themes.
      return {QColor(0xB3, 0x26, 0x1E), white, white};
    case SnackBarKind::neutral:
      break;
  }
  AppTheme theme = dark ? AppTheme::dark() : AppTheme::light();
  return {theme.snackBarBackground(), theme.snackBarText(), theme.snackBarAction()};
}

SnackBar::SnackBar(QWidget* window, const QString& text, SnackBarKind kind, std::optional<SnackBarAction> action)
    : QFrame(window), kind_(kind) {
  setObjectName(QStringLiteral("AppSnackBar"));
  const Colors colors = colorsFor(kind, AppTheme::of(window).isDark());
  setStyleSheet(QStringLiteral("QFrame#AppSnackBar { background-color: %1; border: none; border-radius: 14px; }"
                               "QLabel#AppSnackBarText { color: %2; font-size: 14px; }"
                               "QPushButton#AppSnackBarAction { background: transparent; border: none; color: %3;"
                               " font-size: 14px; font-weight: 700; padding: 6px 8px; border-radius: 8px; }"
                               "QPushButton#AppSnackBarAction:focus { background: rgba(255, 255, 255, 40); }")
                    .arg(colors.background.name(), colors.text.name(), colors.action.name()));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(16, 10, action ? 8 : 16, 10);
  layout->setSpacing(8);
  label_ = new QLabel(text, this);
  label_->setTextFormat(Qt::PlainText);
  label_->setObjectName(QStringLiteral("AppSnackBarText"));
  label_->setWordWrap(true);
  label_->setMinimumHeight(28);
  layout->addWidget(label_, 1);
  if (action) {
    actionButton_ = new QPushButton(action->label, this);
    actionButton_->setObjectName(QStringLiteral("AppSnackBarAction"));
    actionButton_->setCursor(Qt::PointingHandCursor);
    actionButton_->setAutoDefault(false);
    connect(actionButton_, &QPushButton::clicked, this, [this, onPressed = action->onPressed] {
      if (onPressed) onPressed();
      dismiss();
    });
    layout->addWidget(actionButton_, 0, Qt::AlignVCenter);
  }
  new DropShadow(this, AppRadius::lg, [](const AppTheme&) { return BoxShadow{QColor(0, 0, 0, 50), QPointF(0, 2), 8, 0}; });
  window->installEventFilter(this);
  // The keyboard put in a refused field after the message came, and that field scrolled
  // into view a turn later: the bar moves off it.
  // Placed from the event loop, never inside the change: the keyboard also moves while a
  // window deletes its children, when a search of them would read half-deleted widgets.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (!now || now->window() != parentWidget()) return;
    QTimer::singleShot(0, this, [this] { place(); });
  });
}

SnackBar* SnackBar::show(QWidget* context, const QString& text, std::optional<SnackBarAction> action, Clock* clock,
                         int durationMs) {
  return show(context, text, SnackBarKind::neutral, std::move(action), clock, durationMs);
}

SnackBar* SnackBar::show(QWidget* context, const QString& text, SnackBarKind kind,
                         std::optional<SnackBarAction> action, Clock* clock, int durationMs) {
  QWidget* window = context->window();
  if (SnackBar* old = current(window)) old->dismiss();
  auto* bar = new SnackBar(window, text, kind, std::move(action));
  bar->place();
  bar->QFrame::show();
  bar->raise();
  QPointer<SnackBar> guard(bar);
  const auto hide = [guard] {
    if (guard) guard->dismiss();
  };
  if (clock) {
    bar->timer_ = clock->after(durationMs, bar, hide);
  } else {
    SystemClock system;  // holds no state: the timer belongs to the bar
    bar->timer_ = system.after(durationMs, bar, hide);
  }
  return bar;
}

SnackBar* SnackBar::current(QWidget* context) {
  if (!context) return nullptr;
  for (auto* bar : context->window()->findChildren<SnackBar*>(QString(), Qt::FindDirectChildrenOnly))
    if (bar->property("dismissed").toBool() == false) return bar;
  return nullptr;
}

QString SnackBar::text() const { return label_->text(); }

void SnackBar::dismiss() {
  if (property("dismissed").toBool()) return;
  setProperty("dismissed", true);
  timer_.cancel();
  hide();
  deleteLater();
}

void SnackBar::place() {
  QWidget* window = parentWidget();
  const int width = std::max(0, std::min(kMaxWidth, window->width() - 2 * kMargin));
  const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
  QRect bar((window->width() - width) / 2, window->height() - kMargin - height, width, height);
  // Never over a button of the page or sheet it speaks for ("Guardar", "Cancelar"), nor
  // over the field the keyboard is in (a refused amount on a form's last line, which the
  // message is about): it rises above what it would cover, as far as the top margin.
  QList<QWidget*> covered;
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) covered << button;
  if (QWidget* typing = window->focusWidget(); typing && isTextField(typing)) covered << typing;
  for (int pass = 0; pass < 8; ++pass) {
    bool moved = false;
    for (QWidget* button : std::as_const(covered)) {
      if (isAncestorOf(button) || !button->isVisible()) continue;
      const QRect shown = button->visibleRegion().boundingRect();
      if (shown.isEmpty()) continue;
      const QRect area(button->mapTo(window, shown.topLeft()), shown.size());
      if (!area.intersects(bar)) continue;
      bar.moveBottom(area.top() - kButtonGap);
      moved = true;
    }
    if (!moved || bar.top() <= kMargin) break;
  }
  if (bar.top() < kMargin) bar.moveTop(kMargin);
  setGeometry(bar);
}

bool SnackBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  return QFrame::eventFilter(watched, event);
}

}  // namespace morvia
