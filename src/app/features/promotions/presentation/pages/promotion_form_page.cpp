/*
 * Builds and runs the form that creates or edits one promotion. Everything the user enters ends up
 * in state_: switches, chips and buttons write to it directly, while typed texts live in their
 * fields until syncTexts() copies them over. A handler therefore syncs the texts, changes state_
 * and calls render(), which redraws the widgets from it. submit() checks the visible fields,
 * builds the promotion from state_ and hands it to the promotion list; the answer either closes
 * the page or fills the error banner. Fields must be filled from a loaded promotion before the
 * first sync, or the blank fields would overwrite it.
 */
#include "features/promotions/presentation/pages/promotion_form_page.h"

#include "core/providers/core_providers.h"
#include "core/providers/on_ui.h"
#include "core/session/session_provider.h"
#include "core/theme/app_theme.h"
#include "core/widgets/form_scroll_area.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/number_field.h"
#include "core/widgets/clp_price_field.h"
#include "core/widgets/form_row.h"
#include "core/widgets/overlays.h"
#include "core/widgets/pill_segmented_control.h"
#include "core/widgets/search_sheets.h"
#include "core/widgets/small_views.h"
#include "core/widgets/snack_bar.h"
#include "database/database_providers.h"
#include "domain/lookup_sources.h"
#include "features/promotions/data/promotion_repository.h"
#include "features/promotions/presentation/pages/promotion_form_widgets.h"
#include "features/catalog/presentation/providers/catalog_providers.h"
#include "features/catalog/presentation/providers/category_notifiers.h"
#include "features/promotions/presentation/providers/promotion_list_notifier.h"
#include "features/promotions/presentation/widgets/promotion_preview_note.h"
#include "features/settings/presentation/providers/org_selling_settings_provider.h"
#include "platform/ready_future.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QPropertyAnimation>
#include <QtCore/QTimer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace morvia {

using namespace promotion_ui;

namespace {

// Indexed by ISO weekday minus one, so Monday must stay first. The texts are UTF-8 and are read
// with fromUtf8, which the accents in "Mié" and "Sáb" need.
const char* const kDayLabels[] = {"Lun", "Mar", "Mié", "Jue", "Vie", "Sáb", "Dom"};

QString unexpectedSaveFailure() {
  return QStringLiteral("Error inesperado al guardar la promoción. Intenta de nuevo.");
}

}  // namespace

// Reads each provider once, here, so the page itself never needs the scope. The picker's lambda
// holds its own product source and clock and leaves the caller to supply only the parent widget,
// the organisation and the ids to leave out.
PromotionFormDeps PromotionFormDeps::from(Scope& scope) {
  return {.list = scope.read(promotionListProvider),
          .categories = scope.read(categoriesNotifierProvider),
          .selling = scope.read(orgSellingSettingsProvider),
          .session = scope.read(sessionProvider),
          .repository = scope.read(promotionRepositoryProvider),
          .listServices = scope.read(listServicesUseCaseProvider),
          .pickProduct = [products = scope.read(productPickerSourceProvider), clock = scope.read(clockProvider)](
                             QWidget* context, const QString& orgId, const QSet<QString>& excludeIds) {
            return openProductPicker(context, products, clock, orgId, excludeIds, /*excludePacks=*/false);
          }};
}

// list_ and categories_ are taken from the member deps_, because the parameter has already been
// moved from; this relies on deps_ being declared before them. The body then runs in a fixed
// order: state, widgets, fields, first render, and only after that the signals that write back
// into state_.
PromotionFormPage::PromotionFormPage(PromotionFormDeps deps, std::optional<PromotionSyncItem> item, QWidget* parent)
    : QWidget(parent),
      deps_(std::move(deps)),
      item_(std::move(item)),
      list_(deps_.list),
      categories_(deps_.categories) {
  setObjectName(QStringLiteral("AppScaffold"));
  setAttribute(Qt::WA_StyledBackground);
  // Must precede the building of the cards: the reward selector takes its initial choice from
  // state_. Without an item, state_ keeps its defaults.
  if (item_) state_ = promotionFormStateFrom(*item_);
  const auto sells = deps_.selling;
  auto followSells = [this, sells] {
    orgSellsServices_ = sells->state().sells != OrgSells::products;
  };
  // The signal reports later changes only, so the current setting is read once by hand. Any value
  // other than products counts as selling services.
  followSells();
  connect(sells.get(), &NotifierBase::changed, this, [this, followSells] {
    followSells();
    render();
  });

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(buildHeader());

  // Asks for all its rows' height, so the dialog grows to the window before it scrolls.
  scroll_ = new FormScrollArea(this);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  auto* canvas = new QWidget;
  canvas->setObjectName(QStringLiteral("AppScaffold"));
  auto* centre = new QHBoxLayout(canvas);
  centre->setContentsMargins(16, 8, 16, 24);
  auto* content = new QWidget(canvas);
  content->setMaximumWidth(kMaxWidth);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  centre->addStretch(1);
  // Stretch 100 against 1 and 1 gives the content about 98% of the width until it reaches
  // kMaxWidth; from then on the two side stretches share the surplus and keep it centred.
  centre->addWidget(content, 100);
  centre->addStretch(1);

  name_ = new FormTextField(QStringLiteral("Nombre"), {}, 1, content);
  name_->setHelp(QStringLiteral("Es lo que se imprime en el ticket del cliente"));
  name_->setCheck(&validatePromotionName);
  description_ = new FormTextField(QStringLiteral("Descripción (opcional)"), {}, 1, content);
  column->addWidget(name_);
  column->addWidget(description_);
  column->addWidget(sectionTitle(QStringLiteral("Qué descuenta"), content));
  column->addWidget(buildRewardCard());
  column->addWidget(sectionTitle(QStringLiteral("Cuándo aplica"), content));
  column->addWidget(buildConditionsCard());
  column->addWidget(sectionTitle(QStringLiteral("Sobre qué se aplica"), content));
  QVBoxLayout* scopeColumn = nullptr;
  QFrame* scopeCard = card(&scopeColumn, content);
  scopeBox_ = new QWidget(scopeCard);
  scopeColumn->addWidget(scopeBox_);
  new QVBoxLayout(scopeBox_);
  scopeBox_->layout()->setContentsMargins(0, 0, 0, 0);
  column->addWidget(scopeCard);
  column->addWidget(sectionTitle(QStringLiteral("Comportamiento"), content));
  column->addWidget(buildBehaviourCard());
  stateSection_ = new QWidget(content);
  auto* stateColumn = new QVBoxLayout(stateSection_);
  stateColumn->setContentsMargins(0, 0, 0, 0);
  stateColumn->setSpacing(12);
  stateColumn->addWidget(sectionTitle(QStringLiteral("Estado"), stateSection_));
  stateColumn->addWidget(buildStateCard());
  // The section is hidden for a new promotion but still built, because render() sets activeSwitch_
  // in either case. A new promotion is saved with the value state_.active starts with.
  stateSection_->setVisible(!isNew());
  column->addWidget(stateSection_);

  banner_ = new QFrame(content);
  const AppTheme theme = AppTheme::of(this);
  // QLabel derives from QFrame, so the first rule also gives the icon and the text inside the
  // banner its background and rounding.
  banner_->setStyleSheet(QStringLiteral("QFrame { background-color: %1; border-radius: 12px; } QLabel { color: %2; }")
                             .arg(theme.colors.errorContainer.name(), theme.colors.onErrorContainer.name()));
  auto* bannerRow = new QHBoxLayout(banner_);
  bannerRow->setContentsMargins(14, 12, 14, 12);
  bannerRow->addWidget(iconLabel(PromoIcon::error, theme.colors.onErrorContainer, 20, banner_), 0, Qt::AlignTop);
  bannerText_ = new QLabel(banner_);
  bannerText_->setWordWrap(true);
  bannerRow->addWidget(bannerText_, 1);
  column->addWidget(banner_);

  auto* saveRow = new QHBoxLayout;
  saveRow->addStretch(1);
  save_ = new QPushButton(QStringLiteral("Guardar"), content);
  save_->setProperty("variant", QStringLiteral("filled"));
  save_->setMinimumWidth(140);
  save_->setCursor(Qt::PointingHandCursor);
  // The button gets a layout of its own so that the spinner sits in its centre, where render()
  // blanks the caption during a save. The minimum width set above keeps the button from collapsing
  // while it has no text.
  auto* busyLayout = new QHBoxLayout(save_);
  busyLayout->setContentsMargins(0, 0, 0, 0);
  saveBusy_ = new BusyIndicator(18, 2, save_);
  busyLayout->addWidget(saveBusy_, 0, Qt::AlignCenter);
  saveRow->addWidget(save_);
  column->addLayout(saveRow);
  column->addStretch(1);
  connect(save_, &QPushButton::clicked, this, &PromotionFormPage::submit);

  // The canvas goes in once its layout is complete, as QScrollArea requires of a widget with a
  // layout; the scroll area owns it from here on.
  scroll_->setWidget(canvas);
  outer->addWidget(scroll_, 1);

  // Drives the scroll bar's value property directly. One animation object is reused by
  // revealFirstError() for every refused save.
  reveal_ = new QPropertyAnimation(scroll_->verticalScrollBar(), "value", this);
  reveal_->setDuration(kRevealMs);
  reveal_->setEasingCurve(QEasingCurve::OutCubic);

  // The order matters: render() begins with syncTexts(), so rendering first would copy the empty
  // fields over the texts loaded into state_.
  fillFields();
  render();
  // The preview reads the fields as they are typed (a combo's price, a minimum amount),
  // not as the last choice of a switch or a chip left them.
  for (QLineEdit* edit : {percent_->lineEdit(), amount_->lineEdit(), buy_->lineEdit(), pay_->lineEdit(),
                          combo_->lineEdit(), minAmount_->lineEdit(), segments_->lineEdit()})
    connect(edit, &QLineEdit::textChanged, this, &PromotionFormPage::renderPreview);
  // The preview resolves category labels from this notifier's state, so categories that arrive or
  // change later need a fresh render.
  connect(categories_.get(), &NotifierBase::changed, this, &PromotionFormPage::render);
  // After the first frame: the categories, then the names of the edited promotion's items.
  QTimer::singleShot(0, this, [this] {
    // The page is the timer's context object, so this does not run if the page is destroyed before
    // the event loop reaches it.
    categories_->load();
    loadItemNames();
  });
}

// Gives an empty text when nobody is signed in.
QString PromotionFormPage::orgId() const {
  const auto session = deps_.session->session();
  return session ? session->orgId : QString();
}

QWidget* PromotionFormPage::buildHeader() {
  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("AppBar"));
  bar->setFixedHeight(56);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(8, 0, 16, 0);
  back_ = iconButton(PromoIcon::back, QStringLiteral("Volver"), bar);
  // The page does not close itself; it only emits the signal, here and after a successful save,
  // and leaves the closing to whoever listens.
  connect(back_, &QToolButton::clicked, this, &PromotionFormPage::closeRequested);
  auto* title = new QLabel(isNew() ? QStringLiteral("Nueva promoción") : QStringLiteral("Editar promoción"), bar);
  title->setProperty("role", QStringLiteral("headerTitle"));
  row->addWidget(back_);
  row->addWidget(title, 1);
  return bar;
}

// Builds the inputs of all four reward types at once, and render() shows those of the chosen one.
// Text typed under another type stays in its hidden field, which is why submit() picks the checks
// by reward type.
QWidget* PromotionFormPage::buildRewardCard() {
  QVBoxLayout* column = nullptr;
  QFrame* frame = card(&column, this);
  // Each pill carries its enumerator as an integer, which the handler casts back. The order of the
  // pills can change without touching the handler.
  rewardSelector_ = new PillSegmentedControl(
      {PillItem{static_cast<int>(PromotionRewardType::percentage), QStringLiteral("%"), std::nullopt},
       PillItem{static_cast<int>(PromotionRewardType::fixedAmount), QStringLiteral("Monto"), std::nullopt},
       PillItem{static_cast<int>(PromotionRewardType::freeItems), QStringLiteral("NxM"), std::nullopt},
       PillItem{static_cast<int>(PromotionRewardType::bundlePrice), QStringLiteral("Combo"), std::nullopt}},
      static_cast<int>(state_.rewardType), frame);
  connect(rewardSelector_, &PillSegmentedControl::changed, this,
          [this](const QVariant& value) { chooseReward(static_cast<PromotionRewardType>(value.toInt())); });
  column->addWidget(rewardSelector_, 0, Qt::AlignLeft);
  preview_ = new PromotionPreviewNote(frame);
  column->addWidget(preview_);

  percent_ = new FormTextField(QStringLiteral("Porcentaje"), {}, 1, frame);
  percent_->setSuffix(QStringLiteral("%"));
  // Typing follows the kit's decimal rule; the field's own "%" stays in its frame.
  new NumberField(percent_->lineEdit(), NumberField::Kind::Decimal, QString(), QStringLiteral("Entre 0 y 100"));
  percent_->setCheck(&validatePercentage);
  column->addWidget(percent_);

  amountBox_ = new QWidget(frame);
  auto* amountColumn = new QVBoxLayout(amountBox_);
  amountColumn->setContentsMargins(0, 0, 0, 0);
  amount_ = new ClpPriceField(
      ClpPriceField::Options{.label = QStringLiteral("Monto a descontar"), .validator = &validatePositiveAmount},
      amountBox_);
  per_ = new QComboBox(amountBox_);
  per_->addItem(QStringLiteral("Una vez por venta"), static_cast<int>(FixedAmountScope::sale));
  per_->addItem(QStringLiteral("Por cada producto distinto"), static_cast<int>(FixedAmountScope::line));
  per_->addItem(QStringLiteral("Por cada unidad"), static_cast<int>(FixedAmountScope::unit));
  // activated fires only when the user picks an entry, so the setCurrentIndex() in render() does
  // not come back here. The scope is read from the entry's data, not from its position, and falls
  // back to one discount per sale if there is no entry.
  connect(per_, &QComboBox::activated, this, [this](int index) {
    syncTexts();
    state_.per = index < 0 ? FixedAmountScope::sale : static_cast<FixedAmountScope>(per_->itemData(index).toInt());
    render();
  });
  amountColumn->addWidget(amount_);
  amountColumn->addWidget(muted(QStringLiteral("Se aplica"), amountBox_, true));
  amountColumn->addWidget(per_);
  column->addWidget(amountBox_);

  freeBox_ = new QWidget(frame);
  auto* freeColumn = new QVBoxLayout(freeBox_);
  freeColumn->setContentsMargins(0, 0, 0, 0);
  auto* freeRow = new QHBoxLayout;
  buy_ = new FormTextField(QStringLiteral("Lleva"), {}, 1, freeBox_);
  pay_ = new FormTextField(QStringLiteral("Paga"), {}, 1, freeBox_);
  // The two numbers are judged together, with buy_ read at the moment the check runs. buy_ has no
  // check of its own, so a bad pair is reported under pay_.
  pay_->setCheck([this](const QString& paga) { return validatePaga(buy_->text(), paga); });
  freeRow->addWidget(buy_, 1, Qt::AlignTop);
  freeRow->addWidget(pay_, 1, Qt::AlignTop);
  freeColumn->addLayout(freeRow);
  freeColumn->addWidget(muted(
      QStringLiteral("Quedan gratis las unidades más baratas de cada grupo. Los productos por peso no participan."),
      freeBox_, true));
  column->addWidget(freeBox_);

  comboBox_ = new QWidget(frame);
  auto* comboColumn = new QVBoxLayout(comboBox_);
  comboColumn->setContentsMargins(0, 0, 0, 0);
  combo_ = new ClpPriceField(
      ClpPriceField::Options{.label = QStringLiteral("Precio del combo completo"), .validator = &validatePositiveAmount},
      comboBox_);
  comboColumn->addWidget(combo_);
  comboColumn->addWidget(muted(QStringLiteral("Se arma con un grupo por cada parte del combo. Si el combo sale más caro "
                                              "que sus partes, no se aplica."),
                               comboBox_, true));
  column->addWidget(comboBox_);
  return frame;
}

// Each optional condition is a switch with its inputs below. Turning a switch off only clears its
// flag in state_ and hides the inputs, so the hours, amount or segments entered before reappear
// when it is turned on again.
QWidget* PromotionFormPage::buildConditionsCard() {
  QVBoxLayout* column = nullptr;
  QFrame* frame = card(&column, this);
  column->addWidget(muted(QStringLiteral("Sin ninguna condición, aplica siempre."), frame));
  auto* days = new QHBoxLayout;
  days->setSpacing(6);
  // Days count from 1 to 7 as in the stored rule while the labels count from 0: day 1 takes label
  // 0, "Lun", and day 7 takes label 6, "Dom".
  for (int day = 1; day <= 7; ++day) {
    QPushButton* chip = makeFilterChip(QString::fromUtf8(kDayLabels[day - 1]), false, frame);
    // Listens to clicked, not toggled, because render() calls setChecked() on the chips and that
    // emits toggled but not clicked.
    connect(chip, &QPushButton::clicked, this, [this, day](bool on) {
      syncTexts();
      if (on) state_.weekdays.insert(day);
      else state_.weekdays.remove(day);
      render();
    });
    // The chips must be appended in weekday order: render() treats the chip at position i as day i
    // + 1.
    dayChips_.append(chip);
    days->addWidget(chip);
  }
  days->addStretch(1);
  column->addLayout(days);
  // On a card the chips' own fill does not show: an outline marks them.
  const QString chipOutline = QStringLiteral("QPushButton[chip=\"true\"] { border: 1px solid %1; }")
                                  .arg(AppTheme::of(this).colors.outlineVariant.name());
  for (QPushButton* chip : dayChips_) chip->setStyleSheet(chipOutline);

  // The blank subtitle is only a placeholder; render() writes the chosen hours into timeSubtitle_
  // and shows it while the switch is on.
  column->addWidget(switchRow(&timeSwitch_, QStringLiteral("Solo en un horario"), QStringLiteral(" "), &timeSubtitle_, frame));
  timeSwitch_->setIcon(promoIcon(PromoIcon::schedule, AppTheme::of(this).colors.onSurfaceVariant, 18));
  timeButtons_ = new QWidget(frame);
  auto* timeRow = new QHBoxLayout(timeButtons_);
  timeRow->setContentsMargins(26, 0, 0, 0);
  fromButton_ = new QPushButton(timeButtons_);
  toButton_ = new QPushButton(timeButtons_);
  for (QPushButton* b : {fromButton_, toButton_}) {
    b->setProperty("variant", QStringLiteral("outlined"));
    timeRow->addWidget(b);
  }
  timeRow->addStretch(1);
  connect(fromButton_, &QPushButton::clicked, this, [this] { pickTime(true); });
  connect(toButton_, &QPushButton::clicked, this, [this] { pickTime(false); });
  column->addWidget(timeButtons_);

  column->addWidget(switchRow(&minSwitch_, QStringLiteral("Solo sobre un monto de compra"), {}, nullptr, frame));
  minSwitch_->setIcon(promoIcon(PromoIcon::money, AppTheme::of(this).colors.onSurfaceVariant, 18));
  minAmount_ = new ClpPriceField(ClpPriceField::Options{QStringLiteral("Monto mínimo de la compra")}, frame);
  column->addWidget(minAmount_);

  column->addWidget(switchRow(&segmentsSwitch_, QStringLiteral("Solo para un segmento de clientes"),
                              QStringLiteral("El cliente se identifica por RUT al cobrar"), nullptr, frame));
  segmentsSwitch_->setIcon(promoIcon(PromoIcon::label, AppTheme::of(this).colors.onSurfaceVariant, 18));
  segments_ = new FormTextField(QStringLiteral("Segmentos"), {}, 1, frame);
  segments_->setHelp(QStringLiteral("Separados por coma: vip, mayorista"));
  column->addWidget(segments_);

  // Makes the slot for one switch from a pointer to its flag: toggled(&PromotionFormState::minOn)
  // returns a lambda that stores the new position in state_.minOn. The lambda keeps the pointer by
  // value, so it stays valid after this function returns.
  auto toggled = [this](bool PromotionFormState::*flag) {
    return [this, flag](bool on) {
      syncTexts();
      state_.*flag = on;
      render();
    };
  };
  connect(timeSwitch_, &QCheckBox::toggled, this, toggled(&PromotionFormState::timeOn));
  connect(minSwitch_, &QCheckBox::toggled, this, toggled(&PromotionFormState::minOn));
  connect(segmentsSwitch_, &QCheckBox::toggled, this, toggled(&PromotionFormState::segmentsOn));
  return frame;
}

QWidget* PromotionFormPage::buildBehaviourCard() {
  QVBoxLayout* column = nullptr;
  QFrame* frame = card(&column, this);
  column->addWidget(switchRow(&exclusive_, QStringLiteral("Exclusiva"),
                              QStringLiteral("Ninguna otra promoción toca los productos que esta descuente"), nullptr,
                              frame));
  connect(exclusive_, &QCheckBox::toggled, this, [this](bool on) {
    syncTexts();
    state_.exclusive = on;
    render();
  });
  column->addWidget(muted(QStringLiteral("Prioridad"), frame, true));
  auto* pill = new QFrame(frame);
  // The name limits the style rule to this frame. A bare QFrame selector would also match the
  // QLabel with the number and draw a second border around it.
  pill->setObjectName(QStringLiteral("PriorityPill"));
  pill->setStyleSheet(QStringLiteral("QFrame#PriorityPill { border: 1px solid %1; border-radius: 20px; }")
                          .arg(AppTheme::of(this).colors.outlineVariant.name()));
  auto* pillRow = new QHBoxLayout(pill);
  pillRow->setContentsMargins(4, 2, 4, 2);
  priorityMinus_ = iconButton(PromoIcon::minus, QStringLiteral("Bajar prioridad"), pill);
  auto* plus = iconButton(PromoIcon::plus, QStringLiteral("Subir prioridad"), pill);
  priorityValue_ = new QLabel(pill);
  priorityValue_->setMinimumWidth(36);
  priorityValue_->setAlignment(Qt::AlignCenter);
  applyTextStyle(priorityValue_, AppTextStyles::price());
  pillRow->addWidget(priorityMinus_);
  pillRow->addWidget(priorityValue_);
  pillRow->addWidget(plus);
  column->addWidget(pill, 0, Qt::AlignLeft);
  column->addWidget(muted(QStringLiteral("Se resuelven de mayor a menor prioridad. Importa cuando dos promociones tocan "
                                         "el mismo producto."),
                          frame, true));
  // Shared by both buttons. The number on screen is never edited directly: the step changes
  // state_.priority, and render() writes the new value into the label.
  auto step = [this](int delta) {
    syncTexts();
    state_.priority += delta;
    render();
  };
  connect(priorityMinus_, &QToolButton::clicked, this, [step] { step(-1); });
  connect(plus, &QToolButton::clicked, this, [step] { step(+1); });
  return frame;
}

// The card is parented to stateSection_, so that widget must exist before this is called.
QWidget* PromotionFormPage::buildStateCard() {
  QVBoxLayout* column = nullptr;
  QFrame* frame = card(&column, stateSection_);
  column->addWidget(switchRow(&activeSwitch_, QStringLiteral("Activa"),
                              QStringLiteral("Apagarla la deja de aplicar en los terminales al sincronizar"), nullptr,
                              frame));
  connect(activeSwitch_, &QCheckBox::toggled, this, [this](bool on) {
    syncTexts();
    state_.active = on;
    render();
  });
  return frame;
}

// Writes the loaded texts into the fields, once, from the constructor. It must run before
// textChanged is connected to renderPreview(): otherwise setting percent_ would trigger
// syncTexts() while amount_ is still empty, and state_.amountText would be wiped before its turn
// came.
void PromotionFormPage::fillFields() {
  name_->setText(state_.name);
  description_->setText(state_.description);
  percent_->setText(state_.pctText);
  amount_->lineEdit()->setText(state_.amountText);
  buy_->setText(state_.buyText);
  pay_->setText(state_.payText);
  combo_->lineEdit()->setText(state_.comboText);
  minAmount_->lineEdit()->setText(state_.minText);
  segments_->setText(state_.segmentsText);
}

// The fields hold the current text and state_ a copy of it, so call this before reading state_ or
// redrawing. A new text field needs a line here and one in fillFields(); with only one of them its
// text is lost on loading or on saving.
void PromotionFormPage::syncTexts() {
  state_.name = name_->text();
  state_.description = description_->text();
  state_.pctText = percent_->text();
  state_.amountText = amount_->lineEdit()->text();
  state_.buyText = buy_->text();
  state_.payText = pay_->text();
  state_.comboText = combo_->lineEdit()->text();
  state_.minText = minAmount_->lineEdit()->text();
  state_.segmentsText = segments_->text();
}

// Logically a read, but the typed texts have to be copied into state_ first, hence the const_cast.
// The caller gets a copy that later typing does not change.
PromotionFormState PromotionFormPage::formState() const {
  auto* self = const_cast<PromotionFormPage*>(this);
  self->syncTexts();
  return state_;
}

// Uses the same builder as submit() but does not run the field checks or touch the banner.
std::optional<PromotionEntity> PromotionFormPage::build() const { return buildPromotion(formState(), item_); }

void PromotionFormPage::chooseReward(PromotionRewardType type) {
  // Comes first so that chooseRewardType() works on the texts as they stand now, not as the last
  // render left them.
  syncTexts();
  chooseRewardType(state_, type);
  render();
}

// Runs on every keystroke in the fields that affect the preview, so it refreshes the note alone
// and leaves the remaining widgets to render().
void PromotionFormPage::renderPreview() {
  syncTexts();
  preview_->setPromotion(previewPromotion(state_, item_), resolvedLabels(state_, categories_->state()));
}

// Redraws the widgets from state_ and can be called at any time, since it first saves what has
// been typed. It never writes to the text fields, so the cursor and half-typed input survive a
// render caused by a switch or by categories arriving.
void PromotionFormPage::render() {
  syncTexts();
  const PromotionFormState& s = state_;
  // This blocker and those below last until the function returns. Without them, setting a switch
  // from state_ would emit toggled, whose handler calls render() again in the middle of this one.
  const QSignalBlocker blockSelector(rewardSelector_);
  rewardSelector_->setSelected(static_cast<int>(s.rewardType));
  percent_->setVisible(s.rewardType == PromotionRewardType::percentage);
  amountBox_->setVisible(s.rewardType == PromotionRewardType::fixedAmount);
  freeBox_->setVisible(s.rewardType == PromotionRewardType::freeItems);
  comboBox_->setVisible(s.rewardType == PromotionRewardType::bundlePrice);
  // Looks the entry up by its stored enumerator, so it does not depend on the order in which the
  // entries were added.
  per_->setCurrentIndex(per_->findData(static_cast<int>(s.per)));
  renderPreview();

  for (int i = 0; i < dayChips_.size(); ++i) dayChips_[i]->setChecked(s.weekdays.contains(i + 1));
  const QSignalBlocker blockTime(timeSwitch_);
  const QSignalBlocker blockMin(minSwitch_);
  const QSignalBlocker blockSegments(segmentsSwitch_);
  const QSignalBlocker blockExclusive(exclusive_);
  const QSignalBlocker blockActive(activeSwitch_);
  timeSwitch_->setChecked(s.timeOn);
  timeSubtitle_->setText(formatClock(s.from) + QStringLiteral(" a ") + formatClock(s.to));
  timeSubtitle_->setVisible(s.timeOn);
  timeButtons_->setVisible(s.timeOn);
  fromButton_->setText(QStringLiteral("Desde ") + formatClock(s.from));
  toButton_->setText(QStringLiteral("Hasta ") + formatClock(s.to));
  minSwitch_->setChecked(s.minOn);
  minAmount_->setVisible(s.minOn);
  segmentsSwitch_->setChecked(s.segmentsOn);
  segments_->setVisible(s.segmentsOn);

  renderScope();

  // Still covered by the blockers created above, as is activeSwitch_ below.
  exclusive_->setChecked(s.exclusive);
  priorityValue_->setText(QString::number(s.priority));
  activeSwitch_->setChecked(s.active);

  banner_->setVisible(error_.has_value());
  bannerText_->setText(error_.value_or(QString()));
  // saving_ alone decides the button's look: while it is set the button is disabled, its caption
  // is blank and the spinner shows.
  save_->setEnabled(!saving_);
  save_->setText(saving_ ? QString() : QStringLiteral("Guardar"));
  saveBusy_->setVisible(saving_);
}

QString PromotionFormPage::errorBannerText() const { return error_.value_or(QString()); }
QStringList PromotionFormPage::warningTexts() const { return warnings_; }

// Passes through three gates before anything is sent: the checks of the visible fields, a
// promotion that can be built, and the scope check against the loaded categories. The first two
// lead to the failing field, the last to the banner.
void PromotionFormPage::submit() {
  if (saving_) return;
  syncTexts();
  // Only the fields on screen are validated: a percentage left from another choice of
  // reward is never refused.
  bool valid = name_->validate();
  // validate() stands to the left of && so that it runs even after an earlier failure. With an
  // empty name and a bad percentage both fields get their message in one go; written as valid &&
  // validate(), the second would be skipped.
  if (state_.rewardType == PromotionRewardType::percentage) valid = percent_->validate() && valid;
  if (state_.rewardType == PromotionRewardType::freeItems) valid = pay_->validate() && valid;
  // An amount the promotion depends on that does not read stops the save with its
  // message: it is never sent as $0.
  if (state_.rewardType == PromotionRewardType::fixedAmount) valid = amount_->validate() && valid;
  if (state_.rewardType == PromotionRewardType::bundlePrice) valid = combo_->validate() && valid;
  if (state_.minOn) valid = minAmount_->validate() && valid;
  const std::optional<PromotionEntity> promotion = buildPromotion(state_, item_);
  if (!valid || !promotion) {
    revealFirstError();
    return;
  }
  // This problem belongs to the scope as a whole and not to one text field, so its message goes to
  // the banner.
  if (const auto blocked = groupAnnulledError(state_, loadedCategories(categories_->state()))) {
    error_ = blocked;
    render();
    return;
  }
  // Set before the save starts, so a second click meets the guard at the top; the render also
  // removes the banner of the previous attempt.
  saving_ = true;
  error_.reset();
  render();
  // An edited promotion hands its stored validity dates back unchanged; a new one goes with
  // default-constructed ones.
  const PromotionValidity validity = item_ ? PromotionValidity{item_->validFrom, item_->validTo} : PromotionValidity{};
  onUi(
      list_->save(state_.active, isNew(), *promotion, validity), this,
      [this](const std::optional<QString>& message) {
        // No message means the save succeeded. saving_ then stays true on purpose of the flow: the
        // button remains disabled until the page is gone, so the same promotion cannot be
        // submitted twice.
        if (!message) {
          Q_EMIT closeRequested();
          return;
        }
        saving_ = false;
        // A message is a refusal: it goes to the banner, and the button works again with
        // everything typed still in place.
        error_ = message;
        render();
      },
      [this](const Failure&) {
        // Not a refusal of the promotion service: the form must stay usable all the same.
        saving_ = false;
        error_ = unexpectedSaveFailure();
        render();
      });
}

// Scrolls to the topmost visible field whose check failed. It reads the error texts left by the
// checks in submit(), so it must run after them.
void PromotionFormPage::revealFirstError() {
  revealed_ = nullptr;
  // In the order they stand on the page.
  const auto failing = [](QWidget* field, const QString& error) {
    // isVisibleTo() asks whether the field itself or a container between it and the window is
    // hidden. A message left in the inputs of a reward type that is not selected is thereby passed
    // over.
    return field->isVisibleTo(field->window()) && !error.isEmpty();
  };
  // The first match wins, so a new field with a check must be inserted at its position on the
  // page. buy_ is absent because its errors appear under pay_.
  const std::pair<QWidget*, QString> fields[] = {
      {name_, name_->errorText()},     {percent_, percent_->errorText()}, {amount_, amount_->errorText()},
      {pay_, pay_->errorText()},       {combo_, combo_->errorText()},     {minAmount_, minAmount_->errorText()}};
  for (const auto& [field, error] : fields) {
    if (!failing(field, error)) continue;
    revealed_ = field;
    break;
  }
  if (!revealed_) return;
  QScrollBar* bar = scroll_->verticalScrollBar();
  // Measured in the coordinates of the scrolled canvas, the same scale as the scroll bar's value.
  const int y = revealed_->mapTo(scroll_->widget(), QPoint(0, 0)).y();
  // Leaves a fifth of the viewport above the field. With a viewport of 500, a field at 900 scrolls
  // to 800; one at 50 would give -50 and is clamped to the top.
  const int target = std::clamp(y - static_cast<int>(0.2 * scroll_->viewport()->height()), bar->minimum(), bar->maximum());
  // A reveal still running is stopped first, so the new one starts from where the bar is now.
  reveal_->stop();
  reveal_->setStartValue(bar->value());
  reveal_->setEndValue(target);
  reveal_->start();
}

// One dialog serves both ends of the time range; from selects which bound is shown and, on
// acceptance, replaced.
void PromotionFormPage::pickTime(bool from) {
  ClockTime current = from ? state_.from : state_.to;
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 24, 24, 16);
  auto* title = new QLabel(from ? QStringLiteral("Desde") : QStringLiteral("Hasta"), content);
  title->setProperty("role", QStringLiteral("headerTitle"));
  // QTime rejects values outside the day, such as hour 24, and the editor then opens at 00:00.
  auto* edit = new QTimeEdit(QTime(current.hour, current.minute).isValid() ? QTime(current.hour, current.minute) : QTime(0, 0),
                             content);
  edit->setDisplayFormat(QStringLiteral("HH:mm"));
  column->addWidget(title);
  column->addWidget(edit);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancelar"), content);
  cancel->setProperty("variant", QStringLiteral("text"));
  auto* accept = new QPushButton(QStringLiteral("Aceptar"), content);
  accept->setProperty("variant", QStringLiteral("text"));
  buttons->addWidget(cancel);
  buttons->addWidget(accept);
  column->addLayout(buttons);
  auto* dialog = new AppDialog(this, content, 320);
  connect(cancel, &QPushButton::clicked, dialog, &ModalOverlay::dismiss);
  // Accepting closes the dialog with the time as its answer, while cancelling dismisses it without
  // one.
  connect(accept, &QPushButton::clicked, dialog, [dialog, edit] { dialog->finishWith(edit->time()); });
  onAnswer(
      presentForResult<QTime>(dialog), this,
      [this, from](const std::optional<QTime>& chosen) {
        // No answer leaves the stored bound as it was.
        if (!chosen) return;
        syncTexts();
        (from ? state_.from : state_.to) = ClockTime{chosen->hour(), chosen->minute()};
        render();
      });
}

// Fetches the display names of the items an edited promotion already targets; a new promotion has
// none to look up.
void PromotionFormPage::loadItemNames() {
  if (!item_) return;
  onUi(
      deps_.repository->itemNames(item_->promotion.targets), this,
      [this](const QMap<QString, QString>& names) {
        // Merged into the names already held instead of replacing them, so those of items picked
        // while the request was running are kept.
        for (auto it = names.begin(); it != names.end(); ++it) state_.itemNames.insert(it.key(), it.value());
        // Set even if some ids came back without a name: it records that the request has finished,
        // not that each name was found.
        state_.itemNamesLoaded = true;
        syncTexts();
        render();
      },
      // Unreadable names leave "Cargando…" on the chips that have none, and say why.
      reportFailure(QStringLiteral("[Promociones] nombres de los artículos"), [this](const Failure& failure) {
        SnackBar::show(this, failure.message(), SnackBarKind::error);
      }));
}

}  // namespace morvia
