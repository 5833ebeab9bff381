// The scope card of the promotion form: the whole-purchase switch, the groups (the
// parts of a combo), the exceptions with their warnings, and the pickers that add to them.
#include "core/providers/future_steps.h"
#include "core/widgets/layout_clear.h"
#include "core/providers/on_ui.h"
#include "core/theme/app_theme.h"
#include "core/widgets/initial_focus.h"
#include "core/widgets/snack_bar.h"
#include "features/catalog/presentation/providers/category_notifiers.h"
#include "features/promotions/presentation/pages/promotion_form_page.h"
#include "features/promotions/presentation/pages/promotion_form_widgets.h"
#include "features/promotions/presentation/widgets/searchable_list_sheet.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace morvia {

using namespace promotion_ui;

namespace {

// Also the index of the empty column that chipGrid stretches, since chips take columns 0 to 2.
constexpr int kChipsPerRow = 3;

// Products fall to the default branch and get the box. Excluded entries don't come through here:
// targetChip gives them the block icon whatever their kind.
PromoIcon iconOf(PromotionMatchType kind) {
  switch (kind) {
    case PromotionMatchType::category: return PromoIcon::folder;
    case PromotionMatchType::service: return PromoIcon::services;
    default: return PromoIcon::box;
  }
}

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

}  // namespace

// Throws away the card's content and builds it again from state_, so a handler changes state_
// first and then asks for a redraw instead of patching widgets. scopeBox_ must already have a
// QVBoxLayout, as the cast below doesn't check it.
void PromotionFormPage::renderScope() {
  auto* column = static_cast<QVBoxLayout*>(scopeBox_->layout());
  clearLayout(column);
  column->setSpacing(12);
  // The old switch goes with the cleared layout, and a combo doesn't make a new one. Without this
  // reset the member, and wholePurchaseSwitch() with it, would keep pointing at the removed
  // widget.
  wholePurchase_ = nullptr;
  const bool combo = state_.rewardType == PromotionRewardType::bundlePrice;
  if (!combo) {
    column->addWidget(switchRow(&wholePurchase_, QStringLiteral("Toda la compra"),
                                QStringLiteral("Incluye productos y servicios"), nullptr, scopeBox_));
    // Set before the connection below. A new check box starts unchecked, so restoring a true value
    // emits toggled; if the handler were already connected, each redraw would queue the next one
    // without end.
    wholePurchase_->setChecked(state_.wholePurchase);
    connect(wholePurchase_, &QCheckBox::toggled, this, [this](bool on) {
      state_.wholePurchase = on;
      // Redrawn later: this switch is one of the widgets being replaced.
      QMetaObject::invokeMethod(this, &PromotionFormPage::render, Qt::QueuedConnection);
    });
  }
  // Switching to the whole purchase hides the groups but doesn't clear them: the toggle handler
  // writes just the flag, so the entries picked earlier are still in state_.groups.
  if (!state_.wholePurchase) {
    for (int i = 0; i < state_.groups.size(); ++i) column->addWidget(groupCard(i));
    if (combo) {
      QPushButton* addPart = textButton(QStringLiteral("Agregar parte del combo"), PromoIcon::plus, scopeBox_);
      connect(addPart, &QPushButton::clicked, this, [this] {
        // A new part starts without entries and with quantity 1, the value at which groupCard
        // disables the minus button.
        state_.groups.append(PromotionScopeGroup{1, {}});
        QMetaObject::invokeMethod(this, &PromotionFormPage::render, Qt::QueuedConnection);
      });
      column->addWidget(addPart, 0, Qt::AlignLeft);
    }
  }
  // Outside the condition above, because exceptions can be set for a whole purchase as well as for
  // groups.
  column->addWidget(exclusionsBlock());
}

// Draws one entry with its remove button. The chip doesn't know which list it stands in: onRemove
// takes the entry out of state_, and the chip then queues the redraw. It is made without a parent
// and gets one when chipGrid adds it to its layout.
QWidget* PromotionFormPage::targetChip(const PromotionScopeEntry& entry, bool exclusion, std::function<void()> onRemove) {
  const AppTheme theme = AppTheme::of(this);
  auto* chip = new QFrame;
  chip->setObjectName(QStringLiteral("PromotionTargetChip"));
  // The selector names the object because QLabel derives from QFrame: a plain QFrame rule would
  // draw the same border around the labels inside the chip.
  chip->setStyleSheet(QStringLiteral("QFrame#PromotionTargetChip { border: 1px solid %1; border-radius: 8px; }")
                          .arg(theme.colors.outlineVariant.name()));
  auto* row = new QHBoxLayout(chip);
  row->setContentsMargins(8, 2, 2, 2);
  row->setSpacing(6);
  row->addWidget(iconLabel(exclusion ? PromoIcon::block : iconOf(entry.kind), theme.colors.onSurfaceVariant, 16, chip));
  auto* label = new QLabel(entryLabel(entry, state_, categories_->state()), chip);
  label->setObjectName(QStringLiteral("PromotionTargetChipLabel"));
  row->addWidget(label);
  QToolButton* remove = iconButton(PromoIcon::close, QStringLiteral("Quitar"), chip);
  markDestructive(remove);
  remove->setIconSize(QSize(14, 14));
  // The removal happens at once but the redraw is queued, since the clicked button belongs to the
  // chip that the redraw replaces and its signal is still being delivered.
  connect(remove, &QToolButton::clicked, this, [this, onRemove = std::move(onRemove)] {
    onRemove();
    QMetaObject::invokeMethod(this, &PromotionFormPage::render, Qt::QueuedConnection);
  });
  row->addWidget(remove);
  return chip;
}

namespace {
// Fills the grid row by row: with three per row, the chip at index 4 goes to row 1, column 1.
// Adding the chips to the layout makes box their parent.
QWidget* chipGrid(const QList<QWidget*>& chips) {
  auto* box = new QWidget;
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(6);
  for (int i = 0; i < chips.size(); ++i) grid->addWidget(chips[i], i / kChipsPerRow, i % kChipsPerRow, Qt::AlignLeft);
  // No chip is put in this column. It takes the spare width, so the chips stay together on the
  // left instead of spreading over the card.
  grid->setColumnStretch(kChipsPerRow, 1);
  return box;
}
}  // namespace

// Builds the card of one group. Its handlers keep the index, not a reference to the group, and
// look the group up on click. An index holds until the groups change: after part 0 of three is
// removed, the former parts 1 and 2 are 0 and 1, and the redraw makes cards with the new numbers.
QWidget* PromotionFormPage::groupCard(int index) {
  const bool combo = state_.rewardType == PromotionRewardType::bundlePrice;
  const PromotionScopeGroup& group = state_.groups[index];
  auto* frame = new QFrame(scopeBox_);
  frame->setObjectName(QStringLiteral("PromotionScopeGroup"));
  frame->setStyleSheet(QStringLiteral("QFrame#PromotionScopeGroup { border: 1px solid %1; border-radius: 16px; }")
                           .arg(AppTheme::of(this).colors.outlineVariant.name()));
  auto* column = new QVBoxLayout(frame);
  column->setContentsMargins(16, 12, 12, 12);
  column->setSpacing(8);
  auto* header = new QHBoxLayout;
  auto* title = new QLabel(combo ? QStringLiteral("Parte %1 del combo").arg(index + 1) : QStringLiteral("Aplica a"), frame);
  applyTextStyle(title, AppTextStyles::productName());
  header->addWidget(title, 1);
  // The last remaining part gets no remove button, so a combo can't be left without parts from
  // here.
  if (combo && state_.groups.size() > 1) {
    QToolButton* close = iconButton(PromoIcon::close, QStringLiteral("Quitar parte"), frame);
    markDestructive(close);
    connect(close, &QToolButton::clicked, this, [this, index] {
      state_.groups.removeAt(index);
      QMetaObject::invokeMethod(this, &PromotionFormPage::render, Qt::QueuedConnection);
    });
    header->addWidget(close);
  }
  column->addLayout(header);
  QList<QWidget*> chips;
  // Each chip remembers its group and its position in it. Removing entry 0 shifts the later ones
  // down, so the chips have to be rebuilt before their positions are right again.
  for (int e = 0; e < group.entries.size(); ++e)
    chips.append(targetChip(group.entries[e], false, [this, index, e] { state_.groups[index].entries.removeAt(e); }));
  if (!chips.isEmpty()) column->addWidget(chipGrid(chips));
  column->addWidget(addButtons(index));
  if (combo) {
    auto* quantity = new QHBoxLayout;
    quantity->addWidget(new QLabel(QStringLiteral("Cantidad"), frame));
    QToolButton* minus = iconButton(PromoIcon::minus, QStringLiteral("Menos"), frame);
    // Keeps the quantity from being stepped down from 1: at 2 a click gives 1, and the redrawn
    // button is disabled.
    minus->setEnabled(group.minQty > 1);
    // minQty is a double, and the fraction is dropped just for display. A stored 2.5 shows as 2,
    // and one step up makes it 3.5, shown as 3.
    auto* value = new QLabel(QString::number(static_cast<qint64>(std::trunc(group.minQty))), frame);
    value->setObjectName(QStringLiteral("PromotionGroupQuantity"));
    value->setAlignment(Qt::AlignCenter);
    value->setMinimumWidth(28);
    QToolButton* plus = iconButton(PromoIcon::plus, QStringLiteral("Más"), frame);
    auto step = [this, index](double delta) {
      state_.groups[index].minQty += delta;
      QMetaObject::invokeMethod(this, &PromotionFormPage::render, Qt::QueuedConnection);
    };
    connect(minus, &QToolButton::clicked, this, [step] { step(-1); });
    connect(plus, &QToolButton::clicked, this, [step] { step(+1); });
    quantity->addWidget(minus);
    quantity->addWidget(value);
    quantity->addWidget(plus);
    quantity->addStretch(1);
    column->addLayout(quantity);
  }
  return frame;
}

// Builds the exceptions and, below them, a warning for each include that an exception cancels. The
// exclusions are one list for the whole promotion, which the add buttons and addEntry know as list
// -1.
QWidget* PromotionFormPage::exclusionsBlock() {
  auto* box = new QWidget(scopeBox_);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 4, 0, 0);
  column->setSpacing(8);
  auto* title = new QLabel(QStringLiteral("Excepto"), box);
  applyTextStyle(title, AppTextStyles::productName());
  column->addWidget(title);
  column->addWidget(muted(state_.rewardType == PromotionRewardType::bundlePrice
                              ? QStringLiteral("Vale para todas las partes del combo. Una categoría incluye sus subcategorías.")
                              : QStringLiteral("Lo que se excluye nunca recibe el descuento. Una categoría incluye sus "
                                               "subcategorías."),
                          box, true));
  QList<QWidget*> chips;
  for (int e = 0; e < state_.exclusions.size(); ++e)
    chips.append(targetChip(state_.exclusions[e], true, [this, e] { state_.exclusions.removeAt(e); }));
  if (!chips.isEmpty()) column->addWidget(chipGrid(chips));
  column->addWidget(addButtons(-1));

  // Collected again on each redraw along with the labels, so warnings_ matches the lines on screen
  // and doesn't pile up old ones.
  warnings_.clear();
  const AppTheme theme = AppTheme::of(this);
  // Each result pairs an include with the exclusion that covers it, and the text names both. The
  // check works from the categories loaded at this moment.
  for (const auto& swallowed : annulledIncludes(state_, loadedCategories(categories_->state()))) {
    const QString text = quoted(entryLabel(swallowed.include, state_, categories_->state())) +
                         QStringLiteral(" está dentro de la excepción ") +
                         quoted(entryLabel(swallowed.exclusion, state_, categories_->state())) +
                         QStringLiteral(": no va a recibir el descuento.");
    warnings_.append(text);
    auto* row = new QHBoxLayout;
    row->addWidget(iconLabel(PromoIcon::warning, theme.colors.error, 16, box), 0, Qt::AlignTop);
    auto* label = new QLabel(text, box);
    label->setWordWrap(true);
    label->setProperty("role", QStringLiteral("error"));
    row->addWidget(label, 1);
    column->addLayout(row);
  }
  return box;
}

// The buttons carry the list number through the picker to addEntry, so groups and exclusions share
// the same three pickers.
QWidget* PromotionFormPage::addButtons(int list) {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  QPushButton* category = textButton(QStringLiteral("Categoría"), PromoIcon::folder, box);
  QPushButton* product = textButton(QStringLiteral("Producto"), PromoIcon::box, box);
  connect(category, &QPushButton::clicked, this, [this, list] { pickCategory(list); });
  connect(product, &QPushButton::clicked, this, [this, list] { pickProduct(list); });
  row->addWidget(category);
  row->addWidget(product);
  // Governs adding alone: service entries already in the promotion are still drawn as chips and
  // can be removed.
  if (orgSellsServices_) {
    QPushButton* service = textButton(QStringLiteral("Servicio"), PromoIcon::services, box);
    connect(service, &QPushButton::clicked, this, [this, list] { pickService(list); });
    row->addWidget(service);
  }
  row->addStretch(1);
  return box;
}

// Where the pickers end up. It doesn't look for duplicates; the pickers leave out the ids already
// chosen before they offer anything. A group index past the end adds no entry, which covers a
// group that has gone by the time the answer arrives.
void PromotionFormPage::addEntry(int list, const PromotionScopeEntry& entry, const QString& name) {
  syncTexts();
  // Products and services come with the name just picked, kept by id. Categories come without one,
  // and targetChip passes the category state for labelling them.
  if (!name.isEmpty()) state_.itemNames.insert(entry.id, name);
  if (list < 0) state_.exclusions.append(entry);
  else if (list < state_.groups.size()) state_.groups[list].entries.append(entry);
  render();
}

// The choices are gathered once, when the sheet opens, from the categories loaded by then and not
// yet chosen. Closing without a choice gives an empty answer and changes nothing.
void PromotionFormPage::pickCategory(int list) {
  QList<SheetItem> offered;
  const auto chosen = chosenIds(state_);
  for (const auto& c : loadedCategories(categories_->state()))
    if (!chosen.contains(c.id)) offered.append({c.id, categoryLabel(c)});
  onAnswer(
      pickFromList(this, QStringLiteral("Elegir categoría"), QStringLiteral("Esta organización todavía no tiene categorías."),
                   offered),
      this,
      [this, list](const std::optional<SheetItem>& picked) {
        if (picked) addEntry(list, {PromotionMatchType::category, picked->id});
      });
}

void PromotionFormPage::pickProduct(int list) {
  onAnswer(
      deps_.pickProduct(this, orgId(), chosenIds(state_)), this,
      [this, list](const std::optional<ProductEntity>& picked) {
        if (picked) addEntry(list, {PromotionMatchType::product, picked->id}, picked->name);
      });
}

void PromotionFormPage::pickService(int list) {
  // The services are read a first page per query, from the local database: a list of any
  // size costs the sheet kMostServices rows.
  auto search = [this](const QString& query) -> Future<QList<SheetItem>> {
    // Read anew for each query and copied into the continuation, which runs after this function
    // has returned and couldn't use a reference to the local set.
    const QSet<QString> chosen = chosenIds(state_);
    return attempt([&] { return (*deps_.listServices)(orgId(), query, 0, kMostServices); })
        .then([chosen](const ServiceListing& services) {
          QList<SheetItem> offered;
          // Chosen services are dropped after the read, so they count towards the limit: if 5 of
          // the 100 rows read are already chosen, 95 are offered.
          for (const auto& s : services.services)
            if (!chosen.contains(s.id)) offered.append({s.id, s.name});
          return offered;
        });
  };
  onAnswer(pickFromSearch(this, QStringLiteral("Elegir servicio"),
                          QStringLiteral("Esta organización todavía no tiene servicios."), std::move(search)),
           this, [this, list](const std::optional<SheetItem>& picked) {
             if (picked) addEntry(list, {PromotionMatchType::service, picked->id}, picked->label);
           });
}

}  // namespace morvia
