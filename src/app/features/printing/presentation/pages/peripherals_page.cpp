/*
 * Lays out the peripherals tab as a scrolled column of limited width, with the scale encoding card
 * above the printer card. The encoding card makes its own settings notifier, and each change of
 * that notifier runs render(), which lets the state view pick what to show and then sets the
 * segmented control. A pick on the control waits in `picked_` until save() sends it with the
 * loaded settings. The first load is queued by the constructor, after a first render.
 */
#include "features/printing/presentation/pages/peripherals_page.h"
#include "core/providers/on_ui.h"

#include "core/providers/core_providers.h"
#include "core/session/session_provider.h"
#include "core/theme/app_theme.h"
#include "core/widgets/pill_segmented_control.h"
#include "core/widgets/small_views.h"
#include "features/printing/presentation/widgets/printer_settings_card.h"
#include "features/settings/presentation/providers/settings_notifier.h"
#include "features/settings/presentation/widgets/settings_module_scaffold.h"
#include "features/settings/presentation/widgets/settings_save_button.h"
#include "features/settings/presentation/widgets/settings_state_view.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

ScaleEncodingCard::ScaleEncodingCard(Scope& scope, QWidget* parent)
    : QFrame(parent), notifier_(makeSettingsNotifier(scope)), clock_(scope.read(clockProvider)) {
  // The organisation is read once, here; the first load and the retry both use it. Without a
  // session it stays empty.
  const auto session = scope.read(sessionProvider)->session();
  orgId_ = session ? session->orgId : QString();
  // The stylesheet selects by this name. A plain QFrame rule would also draw the border on child
  // frames, and QLabel is one of them.
  setObjectName(QStringLiteral("scaleEncodingCard"));
  const auto paintCard = [this] {
    const AppTheme theme = AppTheme::of(this);
    setStyleSheet(QStringLiteral("QFrame#scaleEncodingCard { background: %1; border: 1px solid %2; border-radius: 16px; }")
                      .arg(theme.colors.surface.name(), theme.colors.outlineVariant.name()));
  };
  paintCard();
  redrawOnThemeChange(this, paintCard);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(12);
  // The state view gets the clock as a raw pointer. `clock_` is declared before `stateView_`, so
  // it is destroyed after it and the pointer stays valid.
  stateView_ = std::make_unique<SettingsStateView>(
      this, column,
      [this] {
        // The answer itself is ignored: a load shows its outcome through the notifier's state,
        // which render() reads.
        onNotifierAnswer(notifier_->load(orgId_), this, [](const auto&...) {});
      },
      clock_.get());
  QWidget* form = stateView_->form();
  stateView_->formColumn()->addWidget(new SectionLabel(QStringLiteral("BALANZA"), false, form));
  choice_ = new PillSegmentedControl({{QVariant(int(ScaleEncoding::price)), QStringLiteral("Precio"), std::nullopt},
                                      {QVariant(int(ScaleEncoding::weight)), QStringLiteral("Peso"), std::nullopt}},
                                     QVariant(int(ScaleEncoding::price)), form);
  // A pick is only remembered here; nothing goes to the server before save().
  connect(choice_, &PillSegmentedControl::changed, this,
          [this](const QVariant& value) { picked_ = static_cast<ScaleEncoding>(value.toInt()); });
  auto* choiceHolder = new QWidget(form);
  auto* choiceRow = new QHBoxLayout(choiceHolder);
  choiceRow->setContentsMargins(0, 0, 0, 0);
  choiceRow->addWidget(choice_);
  choiceRow->addStretch(1);
  stateView_->formColumn()->addWidget(new SettingRow(QStringLiteral("Codificación"), choiceHolder, form));
  save_ = stateView_->addSaveRow([this] { save(); });
  connect(notifier_.get(), &NotifierBase::changed, this, &ScaleEncodingCard::render);
  render();
  QPointer<ScaleEncodingCard> self(this);
  // Runs from the event loop, once the constructor has returned. With the card as context object,
  // the call is dropped if the card is destroyed first.
  QTimer::singleShot(0, this, [self] {
    if (self) onNotifierAnswer(self->notifier_->load(self->orgId_), self, [](const auto&...) {});
  });
}

ScaleEncodingCard::~ScaleEncodingCard() = default;

SettingsErrorView* ScaleEncodingCard::errorView() const { return stateView_->errorView(); }

QWidget* ScaleEncodingCard::loadingView() const { return stateView_->loadingView(); }

QWidget* ScaleEncodingCard::form() const { return stateView_->form(); }

// With weight stored and price picked this gives price; once a successful save has brought new
// values, the pick is gone and the stored price gives the same answer.
ScaleEncoding ScaleEncodingCard::shownEncoding() const {
  if (picked_) return *picked_;
  const SettingsLoaded* loaded = notifier_->loaded();
  return loaded ? loaded->settings.scaleEncoding : ScaleEncoding::price;
}

void ScaleEncodingCard::render() {
  const SettingsLoaded* loaded = stateView_->show(notifier_->state());
  // Without loaded settings the control and the pick stay as they are.
  if (!loaded) return;
  // The stored value replaces the choice only when new values arrived (a load, a
  // successful save): a save that starts or fails keeps what the user picked.
  if (shownRevision_ != notifier_->valuesRevision()) {
    shownRevision_ = notifier_->valuesRevision();
    picked_.reset();
  }
  choice_->setSelected(QVariant(int(shownEncoding())));
}

void ScaleEncodingCard::save() {
  const SettingsLoaded* loaded = notifier_->loaded();
  if (!loaded || loaded->isSaving) return;
  // A copy of the loaded settings with one field replaced, so the other organisation settings go
  // back as they were loaded. The pick is not cleared here; render() does that when the new values
  // arrive.
  OrgSettingsEntity settings = loaded->settings;
  settings.scaleEncoding = shownEncoding();
  onNotifierAnswer(notifier_->save(loaded->org, settings), this, [](const auto&...) {});
}

PeripheralsPage::PeripheralsPage(Scope& scope, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PeripheralsPage"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* body = new QWidget(scroll);
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(24, 24, 24, 24);
  auto* column = new QVBoxLayout;
  column->setSpacing(16);
  scale_ = new ScaleEncodingCard(scope, body);
  column->addWidget(scale_);
  printer_ = new PrinterSettingsCard(scope, body);
  column->addWidget(printer_);
  column->addStretch();
  auto* constrained = new QWidget(body);
  // setLayout() moves both cards from `body` to this widget, which puts them under its width
  // limit.
  constrained->setLayout(column);
  constrained->setMaximumWidth(800);
  // The column has the only stretch factor and grows first, up to 800; the two stretches then
  // share the rest and centre it. A body 1200 wide has 1152 inside its margins, which leaves about
  // 176 on each side.
  row->addStretch();
  row->addWidget(constrained, 1);
  row->addStretch();
  scroll->setWidget(body);
  outer->addWidget(scroll);
}

}  // namespace morvia
