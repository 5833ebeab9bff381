/*
 * Builds the contents of two dialogs and turns a click into a future's result. A view only emits
 * the choice; it neither closes anything nor knows its dialog. The ask functions put the view in
 * an AppDialog, connect its signal to finishWith() and translate what presentForResult() delivers,
 * including the empty answer of a dialog that ended without a choice.
 */
#include "features/pos/presentation/pages/pos_dialogs.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/initial_focus.h"
#include "core/widgets/overlays.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

// A crossed-out wireless signal and a ticket, drawn as 24x24 line icons.
const char* const kPosWifiOffSvg =
    "<path d='M2 8.8a15 15 0 0 1 4.2-2.6M9.5 5.2A15 15 0 0 1 22 8.8M5 12.6a10 10 0 0 1 3.4-2M13 10.3a10 10 0 0 1 "
    "6 2.3M8.5 16.3a5 5 0 0 1 7 0' stroke='C' fill='none'/><circle cx='12' cy='20' r='1' fill='C'/>"
    "<path d='M3 3l18 18' stroke='C'/>";
const char* const kPosTicketSvg =
    "<path d='M3 7a2 2 0 0 1 2-2h14a2 2 0 0 1 2 2v3a2 2 0 0 0 0 4v3a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2v-3a2 2 0 0 0 "
    "0-4z' stroke='C' fill='none'/><path d='M13 5v2M13 11v2M13 17v2' stroke='C'/>";

// Shared by both views so their titles keep the same font and wrap alike.
QLabel* posDialogTitle(const QString& text, QWidget* parent) {
  auto* title = new QLabel(text, parent);
  title->setFont(AppTextStyles::headerTitle().font());
  title->setWordWrap(true);
  return title;
}

}  // namespace

PosQuestionView::PosQuestionView(const PosQuestion& question, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 20);
  column->setSpacing(12);
  title_ = posDialogTitle(question.title, this);
  column->addWidget(title_);
  text_ = new QLabel(question.text, this);
  text_->setWordWrap(true);
  column->addWidget(text_);
  auto* row = new QHBoxLayout;
  row->addStretch();
  no_ = new QPushButton(question.noLabel, this);
  no_->setProperty("variant", "text");
  yes_ = new QPushButton(question.yesLabel, this);
  yes_->setProperty("variant", "filled");
  if (question.destructive) {
    // The widget's own style sheet takes precedence over the application's, so the error colour
    // replaces the usual filled look for this one button.
    const QColor error = AppTheme::of(this).colors.error;
    yes_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; }").arg(error.name()));
    // What it does cannot be undone: the keyboard and Return wait on the way back.
    markDestructive(yes_);
  }
  row->addWidget(no_);
  row->addWidget(yes_);
  column->addSpacing(4);
  column->addLayout(row);
  // Both buttons report through the one signal, with the answer as its argument.
  connect(no_, &QPushButton::clicked, this, [this] { Q_EMIT answered(false); });
  connect(yes_, &QPushButton::clicked, this, [this] { Q_EMIT answered(true); });
  (question.destructive ? no_ : yes_)->setDefault(true);
}

PosFolioErrorView::PosFolioErrorView(const FolioErrorPrompt& prompt, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 20);
  column->setSpacing(12);
  auto* icon = new QLabel(this);
  // The offline flag picks only the icon; title and text come ready from the prompt. Passing the
  // device pixel ratio lets the icon be drawn for the screen's real resolution.
  icon->setPixmap(lineIconPixmap(QString::fromLatin1(prompt.offline ? kPosWifiOffSvg : kPosTicketSvg),
                                 AppTheme::of(this).colors.error, 32, devicePixelRatioF()));
  column->addWidget(icon);
  title_ = posDialogTitle(prompt.title, this);
  column->addWidget(title_);
  text_ = new QLabel(prompt.text, this);
  text_->setWordWrap(true);
  column->addWidget(text_);
  auto* row = new QHBoxLayout;
  row->addStretch();
  // The order matters beyond looks: the last entry becomes the default button below, and
  // askPosFolioError() focuses buttons().back(). An action added after "Reintentar" would take
  // over both roles.
  const std::pair<QString, FolioErrorAction> choices[] = {
      {QStringLiteral("Cancelar"), FolioErrorAction::cancel},
      {QStringLiteral("Cobrar igual"), FolioErrorAction::chargeAnyway},
      {QStringLiteral("Reintentar"), FolioErrorAction::retry},
  };
  for (const auto& [label, action] : choices) {
    auto* button = new QPushButton(label, this);
    button->setProperty("variant", action == FolioErrorAction::retry ? "filled" : "text");
    // The action is copied into the lambda under its own name, since a structured binding cannot
    // be captured directly before C++20 and the loop variable is gone by the time of the click.
    connect(button, &QPushButton::clicked, this, [this, action = action] { Q_EMIT chosen(action); });
    row->addWidget(button);
    buttons_ << button;
  }
  buttons_.back()->setDefault(true);
  column->addSpacing(4);
  column->addLayout(row);
}

// Focus goes to the same button the view made its default: "no" for a destructive question, "yes"
// otherwise. The two conditions have to change together, or the keyboard would point at one answer
// and the default at the other.
Future<bool> askPosQuestion(QWidget* context, const PosQuestion& question) {
  auto* content = new PosQuestionView(question);
  auto* dialog = new AppDialog(context, content, 480);
  QObject::connect(content, &PosQuestionView::answered, dialog, [dialog](bool yes) { dialog->finishWith(yes); });
  (question.destructive ? content->noButton() : content->yesButton())->setFocus();
  // Sync runs the conversion directly where the result is delivered, not in a thread pool. An
  // empty answer becomes false.
  return presentForResult<bool>(dialog).then(QtFuture::Launch::Sync,
                                             [](const std::optional<bool>& answer) { return answer.value_or(false); });
}

Future<std::optional<FolioErrorAction>> askPosFolioError(QWidget* context, const FolioErrorPrompt& prompt) {
  auto* content = new PosFolioErrorView(prompt);
  auto* dialog = new AppDialog(context, content, 520);
  // The action travels as an int, and presentForResult<int> below asks for that same type; the two
  // must stay matched.
  QObject::connect(content, &PosFolioErrorView::chosen, dialog,
                   [dialog](FolioErrorAction action) { dialog->finishWith(static_cast<int>(action)); });
  content->buttons().back()->setFocus();
  // Casts the int back to the action. "Cancelar" therefore arrives as FolioErrorAction::cancel,
  // while a dialog ended without a choice arrives as nullopt, so callers have to handle both.
  return presentForResult<int>(dialog).then(QtFuture::Launch::Sync, [](const std::optional<int>& answer) {
    return answer ? std::optional<FolioErrorAction>(static_cast<FolioErrorAction>(*answer)) : std::nullopt;
  });
}

}  // namespace morvia
