/*
 * Lists the closed cash sessions as cards, each with its times, amounts, a badge for the
 * difference and a button that prints its ticket again. The page follows a notifier of closed
 * sessions and rebuilds its whole view on each change, as a spinner, an error, an empty message or
 * the cards. A card gets its session once, in the constructor, and afterwards only redraws its
 * colours with the theme. Reprinting goes through the print service the page hands to each card.
 */
#include "features/cash/presentation/pages/cash_history_page.h"

#include "core/providers/on_ui.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/snack_bar.h"
#include "features/cash/domain/cash_arqueo_print_service.h"
#include "features/cash/domain/cash_texts.h"
#include "features/cash/presentation/providers/cash_providers.h"
#include "features/cash/presentation/widgets/cash_icons.h"
#include "features/cash/presentation/widgets/cash_page_frame.h"
#include "features/cash/presentation/widgets/cash_print_action.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

struct BadgeLook {
  QString text;
  QColor background;
  QColor foreground;
};

// Picks text and colours together from the session's classification, so both always match. The
// card calls it again on each theme change for the colours alone.
BadgeLook badgeFor(const CashSessionEntity& session, const ColorScheme& colors) {
  const int64_t d = session.differenceCents.value_or(0);
  switch (session.difference()) {
    case CashDifference::cuadrada:
      return {QStringLiteral("Cuadra"), colors.primaryContainer, colors.onPrimaryContainer};
    case CashDifference::sobrante:
      return {QStringLiteral("+") + formatCLP(d), colors.tertiaryContainer, colors.onTertiaryContainer};
    case CashDifference::faltante:
      // d is negative in this case, so it is negated and the sign is written in front: -1500
      // becomes "−" followed by formatCLP(1500).
      return {QString(QChar(0x2212)) + formatCLP(-d), colors.errorContainer, colors.onErrorContainer};
    // Leaves the switch for the return below, which also gives the function a value on every path.
    case CashDifference::sinConteo: break;
  }
  return {QStringLiteral("Sin conteo"), colors.outlineVariant, colors.onSurface};
}

}  // namespace

CashHistoryCard::CashHistoryCard(std::shared_ptr<CashArqueoPrintService> printer, const CashSessionEntity& session,
                                 QWidget* parent)
    : QFrame(parent) {
  setProperty("card", true);
  setObjectName(QStringLiteral("CashHistoryCard"));
  // The colours are written into the style sheet as fixed names, so the sheet is built again when
  // the theme changes. The selector by object name keeps the border and radius off the card's
  // children.
  const auto paintCard = [this] {
    const auto theme = AppTheme::of(this);
    setStyleSheet(QStringLiteral("#CashHistoryCard { background: %1; border: 1px solid %2; border-radius: 16px; }")
                      .arg(theme.colors.surface.name(), theme.colors.outlineVariant.name()));
  };
  paintCard();
  redrawOnThemeChange(this, paintCard);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 12, 8, 12);
  row->setSpacing(12);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  // Without a closing time an invalid QDateTime is formatted, which yields an empty text after the
  // arrow.
  title_ = new QLabel(cashHistoryTitle(session.openedAt, session.closedAt.value_or(QDateTime())), this);
  title_->setFont(AppTextStyles::productName().font());
  texts->addWidget(title_);
  // Absent amounts are shown as 0; the badge is what tells a missing count from a count of zero.
  amounts_ = new QLabel(QStringLiteral("Contado ") + formatCLP(session.countedCashCents.value_or(0)) +
                            QStringLiteral(" · esperado ") + formatCLP(session.expectedCashCents.value_or(0)),
                        this);
  amounts_->setProperty("muted", true);
  texts->addWidget(amounts_);
  const QString notes = session.closingNotes.value_or(QString());
  if (!notes.isEmpty()) {
    notes_ = new QLabel(this);
    notes_->setTextFormat(Qt::PlainText);
    notes_->setProperty("muted", true);
    notes_->setFont(AppTextStyles::productSub().font());
    notes_->setWordWrap(true);
    // The tooltip holds the full notes, since the label may show only their beginning.
    notes_->setToolTip(notes);
    // At most two lines, cut with an ellipsis.
    const QFontMetrics metrics(notes_->font());
    // Takes the first two lines typed, which simplified() then joins with a space: "a\nb\nc" ends
    // as "a b".
    const QString firstTwo = notes.section(QLatin1Char('\n'), 0, 1);
    // The text is cut at 760 pixels, the length of two lines of 380, and word wrap then spreads it
    // over the label.
    notes_->setText(metrics.elidedText(firstTwo.simplified(), Qt::ElideRight, 2 * 380));
    // Limits the height to two lines plus 2 pixels, so that a narrower card cannot grow taller:
    // with a line spacing of 16 that is 34.
    notes_->setMaximumHeight(2 * metrics.lineSpacing() + 2);
    texts->addWidget(notes_);
  }
  row->addLayout(texts, 1);

  badge_ = new QLabel(badgeFor(session, AppTheme::of(this).colors).text, this);
  badge_->setObjectName(QStringLiteral("CashHistoryBadge"));
  // Both functions capture the session by value because they are called again on theme changes,
  // after the constructor's reference has ended.
  setThemedTextColor(
      badge_, [session](const AppTheme& theme) { return badgeFor(session, theme.colors).foreground; },
      [session](const AppTheme& theme) { return badgeFor(session, theme.colors).background; },
      QStringLiteral("border-radius: 10px; padding: 4px 10px; font-weight: 700;"));
  row->addWidget(badge_, 0, Qt::AlignVCenter);

  reprint_ = new QToolButton(this);
  setThemedCashIcon(reprint_, CashIcon::printer, [](const AppTheme& theme) { return theme.colors.onSurfaceVariant; }, 22);
  reprint_->setIconSize(QSize(22, 22));
  reprint_->setAutoRaise(true);
  reprint_->setToolTip(QStringLiteral("Reimprimir arqueo"));
  reprint_->setAccessibleName(QStringLiteral("Reimprimir arqueo"));
  const QString id = session.id;
  // The handler keeps its own hold on the print service and its own copy of the id, so it needs
  // nothing from the page.
  connect(reprint_, &QToolButton::clicked, this, [this, printer = std::move(printer), id] {
    onUi(
        printCashArqueo(printer, id), this,
        [this](PrintOutcome outcome) { SnackBar::show(this, cashPrintMessage(outcome)); },
        [this](const Failure&) { SnackBar::show(this, cashPrintMessage(PrintOutcome::failed)); });
  });
  row->addWidget(reprint_, 0, Qt::AlignVCenter);
}

CashHistoryPage::CashHistoryPage(Scope& scope, std::function<void()> leave, QWidget* parent)
    : QWidget(parent),
      sessions_(makeClosedCashSessions(scope)),
      printer_(scope.read(cashArqueoPrintServiceProvider)) {
  frame_ = CashPageFrame::fill(this, QStringLiteral("Cajas de este terminal"), kMaxWidth, std::move(leave));
  frame_->column()->addStretch();
  connect(sessions_.get(), &NotifierBase::changed, this, &CashHistoryPage::render);
  // Draws the state the notifier already has; later states arrive through the connection above.
  render();
}

// Builds a new view for the current state and puts it in place of the old one. Nothing is updated
// in place, so no card outlives a change of the list.
void CashHistoryPage::render() {
  if (view_) view_->deleteLater();
  // The cards and the error label are children of the old view, so the pointers are dropped before
  // it is destroyed.
  cards_.clear();
  error_ = nullptr;
  const auto& state = sessions_->state();
  auto* view = new QWidget(frame_->body());
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  // Loading is tested first, so a reload shows the spinner even if an earlier list is held. The
  // value is read only once loading and error are ruled out.
  if (state.isLoading()) {
    shown_ = Shown::loading;
    column->addSpacing(64);
    column->addWidget(new BusyIndicator(40, 4, view), 0, Qt::AlignHCenter);
  } else if (state.hasError()) {
    shown_ = Shown::error;
    column->addSpacing(64);
    error_ = new QLabel(state.error().message(), view);
    error_->setWordWrap(true);
    error_->setAlignment(Qt::AlignCenter);
    column->addWidget(error_);
  } else if (state.value().isEmpty()) {
    shown_ = Shown::empty;
    column->addSpacing(64);
    auto* icon = new QLabel(view);
    setThemedCashIcon(icon, CashIcon::history, [](const AppTheme& theme) { return theme.colors.onSurfaceVariant; }, 48);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* title = new QLabel(QStringLiteral("Todavía no se ha cerrado ninguna caja"), view);
    title->setFont(AppTextStyles::headerTitle().font());
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    column->addWidget(title);
    auto* text = new QLabel(QStringLiteral("Al cerrar una, queda acá para poder reimprimir su arqueo."), view);
    text->setProperty("muted", true);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
  } else {
    shown_ = Shown::list;
    // The cards follow the order in which the notifier gives the sessions; nothing is sorted here.
    for (const auto& session : state.value()) {
      auto* card = new CashHistoryCard(printer_, session, view);
      cards_.append(card);
      column->addWidget(card);
    }
  }
  view_ = view;
  // Index 0 keeps the view above the stretch added in the constructor, which holds it at the top
  // of the page.
  frame_->column()->insertWidget(0, view);
}

}  // namespace morvia
