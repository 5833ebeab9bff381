/*
 * Turns the loaded terminals into a scrolling list of cards grouped by store, and switches the
 * page between its loading, error, empty and list faces. The constructor builds the faces,
 * connects render() to the notifier's change signal and then draws the current state; from then on
 * the notifier's state decides which face is shown. Pulling the list, the refresh action and the
 * retry button just ask the notifier to reload. render() flattens the store groups into numbered
 * rows, and the paged list calls back for the widget of a row, which makeTerminalCard() builds
 * from the terminal and its folio summaries.
 */
#include "features/administration/presentation/pages/terminals_page.h"
#include "core/utils/number_text.h"

#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_shell/shell_icons.h"
#include "core/widgets/elided_text.h"
#include "core/widgets/paged_rows.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/server_text.h"
#include "core/widgets/small_views.h"
#include "features/administration/presentation/providers/terminals_provider.h"
#include "features/administration/presentation/widgets/admin_form_parts.h"
#include "features/dte/data/datasources/sii_exception.h"
#include "features/dte/presentation/widgets/folio_free_badge.h"
#include "features/settings/presentation/widgets/settings_module_scaffold.h"

#include <QtGui/QWheelEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

// Plain text format keeps Qt from reading markup characters in the value as rich text.
QLabel* text(const QString& value, QWidget* parent, const QString& style = {}) {
  auto* label = new QLabel(value, parent);
  label->setTextFormat(Qt::PlainText);
  if (!style.isEmpty()) label->setStyleSheet(style);
  return label;
}

// Figures of equal width, so the numbers of the rows line up.
void setTabular(QWidget* w) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
  // QFont::setFeature exists from Qt 6.7 on; with an older Qt the widget keeps its font and the
  // digits their natural widths.
  QFont font = w->font();
  font.setFeature(QFont::Tag("tnum"), 1);
  w->setFont(font);
#else
  Q_UNUSED(w);
#endif
}

// At level none the badge says so in words instead of showing a zero count.
QString freeBadgeText(const TerminalFolioSummary& summary) {
  return summary.level() == FolioFreeLevel::none ? QStringLiteral("Sin folios libres")
                                                 : formatThousands(summary.free()) + QStringLiteral(" libres");
}

// Spells out at most two open blocks and sums up the rest, so a row stays short however many
// blocks a terminal holds. With five open blocks it shows two block lines and then "+3 bloques
// más".
QWidget* documentRow(const TerminalFolioSummary& summary, QWidget* parent) {
  auto* row = new QWidget(parent);
  row->setObjectName(QStringLiteral("TerminalDocumentRow"));
  auto* column = new QVBoxLayout(row);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  auto* heading = new QHBoxLayout;
  heading->addWidget(text(dteDocumentLabel(summary.dteCode), row, QStringLiteral("font-weight: 600;")), 1);
  auto* badge = new FolioFreeBadge(summary.level(), freeBadgeText(summary), row);
  setTabular(badge);
  heading->addWidget(badge);
  column->addLayout(heading);
  const QString muted = QStringLiteral("font-size: 12px;");
  auto* consumed = text(QStringLiteral("Consumidos ") + formatThousands(summary.consumed()), row, muted);
  consumed->setProperty("muted", true);
  setTabular(consumed);
  column->addWidget(consumed);
  const QList<TerminalFolioBlock> open = summary.openBlocks();
  for (qsizetype i = 0; i < open.size() && i < 2; ++i) {
    auto* line = text(openBlockText(open[i]), row, muted);
    line->setProperty("muted", true);
    setTabular(line);
    column->addWidget(line);
  }
  if (open.size() > 2) {
    auto* more = text(moreBlocksText(open.size() - 2), row, QStringLiteral("font-size: 12px;"));
    more->setProperty("muted", true);
    column->addWidget(more);
  }
  // Without exhausted blocks the line is left out rather than shown with a zero.
  if (summary.exhaustedBlocks() > 0) {
    auto* exhausted = text(exhaustedBlocksText(summary.exhaustedBlocks()), row, QStringLiteral("font-size: 12px;"));
    exhausted->setProperty("muted", true);
    column->addWidget(exhausted);
  }
  return row;
}

}  // namespace

QString strandedFoliosText(qint64 free) {
  return countText(free, QStringLiteral("folio sin usar"), QStringLiteral("folios sin usar")) +
         QStringLiteral(" en un terminal dado de baja");
}

QString moreBlocksText(qint64 more) {
  return QStringLiteral("+") + countText(more, QStringLiteral("bloque más"), QStringLiteral("bloques más"));
}

QString exhaustedBlocksText(qint64 count) {
  return countText(count, QStringLiteral("bloque agotado"), QStringLiteral("bloques agotados"));
}

QString openBlockText(const TerminalFolioBlock& block) {
  return formatThousands(block.leaseStart) + QStringLiteral("–") + formatThousands(block.leaseEnd) +
         QStringLiteral("  ·  siguiente ") + formatThousands(block.nextFolio);
}

// Stacks the card from top to bottom: heading, notice of stranded folios, then either the note
// that nothing is reserved or one row per folio summary. The widgets are children of the card, so
// deleting the card frees them.
QWidget* makeTerminalCard(const TerminalEntity& terminal, bool showStore, QWidget* parent) {
  auto* card = makeAdminCard(parent);
  card->setObjectName(QStringLiteral("TerminalCard"));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(16, 14, 16, 14);
  column->setSpacing(10);

  auto* heading = new QHBoxLayout;
  heading->setSpacing(12);
  auto* tile = new QLabel(card);
  tile->setFixedSize(40, 40);
  tile->setAlignment(Qt::AlignCenter);
  // The colours are baked into the style sheet and the pixmap, so both have to be made again when
  // the theme changes. The lambda therefore reads the theme afresh on each call and runs once now
  // and again through redrawOnThemeChange().
  const auto paintTile = [tile] {
    const AppTheme now = AppTheme::of(tile);
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(now.colors.primaryContainer.name()));
    tile->setPixmap(
        shellIconPixmap(QStringLiteral("point_of_sale"), now.colors.onPrimaryContainer, 22, tile->devicePixelRatioF()));
  };
  paintTile();
  redrawOnThemeChange(tile, paintTile);
  heading->addWidget(tile, 0, Qt::AlignTop);
  auto* names = new QVBoxLayout;
  names->setSpacing(2);
  auto* name = serverLine(terminal.name, card);
  name->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600;"));
  name->setObjectName(QStringLiteral("TerminalName"));
  names->addWidget(name);
  // Only parts that have a value are collected, so the joined line has no stray separators. A
  // terminal without a creation date and with the store hidden shows just its system, and one with
  // no parts gets no line at all.
  QStringList parts;
  if (showStore && !terminal.storeName.isEmpty()) parts << terminal.storeName;
  if (!terminal.os.isEmpty()) parts << terminal.os;
  if (terminal.createdAt) parts << QStringLiteral("Registrado ") + formatDateDmy(terminal.createdAt->date());
  if (!parts.isEmpty()) {
    auto* line = serverLine(parts.join(QStringLiteral(" · ")), card);
    line->setStyleSheet(QStringLiteral("font-size: 12px;"));
    line->setObjectName(QStringLiteral("TerminalDetails"));
    line->setProperty("muted", true);
    names->addWidget(line);
  }
  // The stretch gives the names the spare width, which pushes the chip of a retired terminal to
  // the right edge.
  heading->addLayout(names, 1);
  if (!terminal.active) {
    auto* chip = text(QStringLiteral("DADO DE BAJA"), card);
    setThemedTextColor(
        chip, [](const AppTheme& t) { return t.colors.onSurfaceVariant; },
        [](const AppTheme& t) { return t.colors.outlineVariant; },
        QStringLiteral("border-radius: 8px; padding: 2px 8px; font-size: 11px; font-weight: 600;"));
    chip->setObjectName(QStringLiteral("TerminalRetired"));
    heading->addWidget(chip, 0, Qt::AlignTop);
  }
  column->addLayout(heading);

  if (terminal.hasStrandedFolios()) {
    auto* notice = new QFrame(card);
    notice->setObjectName(QStringLiteral("StrandedFolios"));
    // The selector names the frame, so the amber background is not inherited by the icon and label
    // inside it.
    notice->setStyleSheet(QStringLiteral("QFrame#StrandedFolios { background: rgba(245, 158, 11, 0.16); border-radius: 8px; }"));
    auto* row = new QHBoxLayout(notice);
    row->setContentsMargins(10, 6, 10, 6);
    auto* icon = new QLabel(notice);
    icon->setPixmap(iconPixmap(AppIcon::info, QColor(0xB4, 0x53, 0x09), 18, card->devicePixelRatioF()));
    row->addWidget(icon);
    auto* label = text(strandedFoliosText(terminal.totalFree()), notice, QStringLiteral("font-size: 12px;"));
    label->setObjectName(QStringLiteral("StrandedFoliosText"));
    row->addWidget(label, 1);
    column->addWidget(notice);
  }
  if (terminal.blocks.isEmpty()) {
    auto* none = text(QStringLiteral("Sin folios reservados todavía. Se reservan al emitir el primer documento."), card,
                      QStringLiteral("font-size: 12px;"));
    none->setWordWrap(true);
    none->setProperty("muted", true);
    column->addWidget(none);
  }
  for (const TerminalFolioSummary& summary : terminal.folioSummaries()) column->addWidget(documentRow(summary, card));
  return card;
}

// ---- the page

namespace {

// Pulling the list down past its top (the wheel, or dragging) asks for a refresh, also
// when the list is shorter than the page.
class PullToRefreshArea : public PagedRowList {
 public:
  explicit PullToRefreshArea(std::function<void()> refresh) : refresh_(std::move(refresh)) {}

 protected:
  void wheelEvent(QWheelEvent* event) override {
    // A positive delta is the wheel turned up. A list that fits the page has its minimum as its
    // only scroll position, so there each upward turn asks for a refresh. The event is accepted
    // here and not passed on, while the other wheel events scroll as usual.
    if (event->angleDelta().y() > 0 && verticalScrollBar()->value() == verticalScrollBar()->minimum()) {
      refresh_();
      event->accept();
      return;
    }
    PagedRowList::wheelEvent(event);
  }

 private:
  std::function<void()> refresh_;
};

}  // namespace

// The faces are created without a parent and get one when they are added to the stack. render() is
// called once at the end because the signal reports later changes only, not the state the notifier
// already has.
TerminalsPage::TerminalsPage(Scope& scope, AppRouter& router, QWidget* parent)
    : QWidget(parent), notifier_(makeTerminalsNotifier(scope)) {
  setObjectName(QStringLiteral("TerminalsPage"));
  faces_ = makeAdminPageStack();
  emptyPage_ = new QWidget;
  auto* emptyColumn = new QVBoxLayout(emptyPage_);
  empty_ = new QLabel(QStringLiteral("Aún no hay terminales registrados"), emptyPage_);
  empty_->setProperty("muted", true);
  empty_->setAlignment(Qt::AlignCenter);
  emptyColumn->addWidget(empty_);
  faces_.stack->addWidget(emptyPage_);
  auto* area = new PullToRefreshArea([this] { refresh(); });
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->widget()->setObjectName(QStringLiteral("AppScaffold"));
  area->column()->setContentsMargins(16, 16, 16, 16);
  area->column()->setSpacing(10);
  // Both members point to the same widget: list_ is used to fill the rows, listPage_ to switch the
  // stack and to answer list().
  list_ = area;
  listPage_ = area;
  faces_.stack->addWidget(listPage_);

  // F5, Ctrl+R and ⟳ read the terminals again, as pulling the list does.
  frameAdminPage(this, router, SettingsTab::terminales, faces_.stack, {refreshAction(this, [this] { refresh(); })});
  connect(notifier_.get(), &NotifierBase::changed, this, &TerminalsPage::render);
  render();
}

TerminalsPage::~TerminalsPage() = default;

// Requests made while a read is running are dropped, so several wheel steps in a row start one
// read and not one each.
void TerminalsPage::refresh() {
  if (!notifier_->state().isLoading()) notifier_->reload();
}

// The order of the checks matters. An error is shown first, even if the state also holds a value;
// without a value the loading face is shown; and only then is a running refresh told apart, which
// leaves the current face alone. Past these checks the value is present and settled.
void TerminalsPage::render() {
  const auto& state = notifier_->state();
  if (state.hasError()) {
    const Failure& failure = state.error();
    // Deletion is put off to the event loop because the old view may be the one whose retry button
    // led to this call.
    if (error_) error_->deleteLater();
    // Only the message of a SiiException reaches the user; other failures get a fixed text.
    error_ = new SettingsErrorView(failure.is<SiiException>() ? failure.message()
                                                             : QStringLiteral("No se pudieron cargar los terminales."),
                                   [this] { notifier_->reload(); }, faces_.errorHolder);
    faces_.errorHolder->layout()->addWidget(error_);
    faces_.stack->setCurrentWidget(faces_.errorHolder);
    return;
  }
  if (!state.hasValue()) {
    faces_.stack->setCurrentWidget(faces_.loading);
    return;
  }
  if (state.isLoading()) return;  // a refresh keeps the list until the answer arrives
  const QList<TerminalEntity>& terminals = state.value();
  if (terminals.isEmpty()) {
    faces_.stack->setCurrentWidget(emptyPage_);
    return;
  }
  // One row per store heading and per terminal, a page of them at a time.
  struct Row {
    QString heading;
    int terminal = -1;
  };
  const QList<TerminalStoreGroup> groups = groupTerminalsByStore(terminals);
  // With a single group the headings are dropped and each card names its store instead, so the
  // store appears in one place or the other.
  const bool labelled = groups.size() > 1;
  // The row builder below can run after render() has returned, when the list builds a further
  // page. It therefore shares ownership of these copies instead of referring to the notifier's
  // state, which a reload may replace.
  auto shown = std::make_shared<QList<TerminalEntity>>();
  auto rows = std::make_shared<QList<Row>>();
  for (const TerminalStoreGroup& group : groups) {
    if (labelled) rows->append(Row{group.storeName.toUpper(), -1});
    for (const TerminalEntity& terminal : group.terminals) {
      // The size is read before the append, so it is the index the terminal is about to get. Two
      // stores with two terminals and one give the rows heading, 0, 1, heading, 2: five rows for
      // three terminals.
      rows->append(Row{QString(), int(shown->size())});
      shown->append(terminal);
    }
  }
  list_->setRows(int(rows->size()), [this, rows, shown, labelled](int index) -> QWidget* {
    const Row& row = (*rows)[index];
    if (row.terminal < 0) {
      // The store's name is the kit's one cut line: a heading as wide as a long name made
      // the whole list that wide, and every card's marks sat out of sight.
      auto* heading = new SectionLabel(QString(), true, list_->rowsWidget());
      setServerText(heading->label(), row.heading);
      return heading;
    }
    return makeTerminalCard((*shown)[row.terminal], !labelled, list_->rowsWidget());
  });
  list_->finishBuilding();
  faces_.stack->setCurrentWidget(listPage_);
}

}  // namespace morvia
