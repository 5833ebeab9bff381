/*
 * Lays out the update state as cards of selectable text: the start-up result, the build's feed
 * settings and a manual check. The settings are read once in the constructor, while the start-up
 * line follows its notifier. If whyUpdatesDisabled gives a reason, a note replaces the button, and
 * button_, spinner_ and note_ stay null, which check() relies on when it tests the button.
 * Otherwise a click runs the shared ManualUpdateCheck, and its text comes back to one finish step
 * that restores the button and shows the result.
 */
#include "features/dev_tools/presentation/pages/updater_status_page.h"

#include "core/providers/app_version_provider.h"
#include "core/theme/app_theme.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/small_views.h"
#include "features/dev_tools/domain/support_texts.h"
#include "features/dev_tools/presentation/providers/dev_tools_providers.h"
#include "features/dev_tools/presentation/widgets/dev_tools_widgets.h"
#include "features/updates/data/feed_signing_keys.h"
#include "features/updates/data/release_feed_guard.h"
#include "features/updates/presentation/providers/velopack_startup_notifier.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

// Plain text format shows a value holding something like "<b>" literally instead of rendering it.
// Mouse selection lets the value be copied out.
QLabel* selectable(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setWordWrap(true);
  return label;
}

// A card with a title and, per row, the label in small type above its value.
QFrame* section(const QString& title, const QList<std::pair<QString, QLabel*>>& rows, QWidget* parent) {
  auto* card = new QFrame(parent);
  card->setProperty("card", true);
  card->setObjectName(QStringLiteral("UpdaterSection"));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(20, 16, 20, 16);
  column->setSpacing(4);
  auto* heading = new QLabel(title, card);
  applyTextStyle(heading, AppTextStyles::headerTitle());
  column->addWidget(heading);
  for (const auto& [label, value] : rows) {
    column->addSpacing(6);
    auto* name = new QLabel(label, card);
    name->setProperty("muted", true);
    applyTextStyle(name, AppTextStyles::productSub());
    column->addWidget(name);
    // The caller makes the value labels under another parent; from here on the card owns them and
    // deletes them with itself.
    value->setParent(card);
    // Keeps the row's label on its value as a property, which is how valueOf finds it: "Canal"
    // leads to the label with the base URL.
    value->setProperty("rowLabel", label);
    applyTextStyle(value, AppTextStyles::bodyMedium());
    column->addWidget(value);
  }
  return card;
}

// A tinted box with rounded corners holding selectable small text.
QLabel* note(const QString& text, const AppTheme& theme, QWidget* parent) {
  auto* label = selectable(text, parent);
  label->setObjectName(QStringLiteral("UpdaterNote"));
  label->setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: %2; border-radius: 12px; padding: 12px; }")
                           .arg(theme.colors.secondaryContainer.name(), theme.colors.onSecondaryContainer.name()));
  applyTextStyle(label, AppTextStyles::productSub());
  return label;
}

}  // namespace

UpdaterStatusPage::UpdaterStatusPage(Scope& scope, AppRouter& router, QWidget* parent)
    : QWidget(parent),
      startup_state_(scope.read(startupUpdateProvider)),
      manual_(scope.read(manualUpdateCheckProvider)) {
  setObjectName(QStringLiteral("UpdaterStatusPage"));
  const AppTheme theme = AppTheme::of(this);
  // The local pointer keeps the guard alive while config, a reference obtained from it, is in use.
  auto guard = scope.read(releaseFeedGuardProvider);
  const ReleaseFeedConfig& config = guard->config();
  auto version = scope.read(appVersionProvider);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* list = new QWidget;
  auto* items = new QVBoxLayout(list);
  items->setContentsMargins(16, 12, 16, 16);
  items->setSpacing(12);

  // Filled at once, because the notifier may already have its final state when the page opens and
  // would then send no further change. The connection below covers changes that come later.
  startup_ = selectable(describeStartup(startup_state_->state()), list);
  startup_->setObjectName(QStringLiteral("StartupResult"));
  items->addWidget(section(QStringLiteral("Última compuerta de arranque"), {{QStringLiteral("Resultado"), startup_}}, list));
  connect(startup_state_.get(), &NotifierBase::changed, this,
          [this] { startup_->setText(describeStartup(startup_state_->state())); });

  // The ids serve twice: they are listed in the settings card and decide below whether a check is
  // offered.
  const QStringList keyIds = pinnedKeyIds(config.pinnedKeys);
  // Read once: the dash stands in when the version has no value at this moment.
  const QString versionText = version->hasValue() ? version->value() : QStringLiteral("—");
  // This build's own feed: the index is the one of the channel it was built for.
  items->addWidget(section(
      QStringLiteral("Configuración de este build"),
      {{QStringLiteral("Versión instalada"), selectable(versionText, list)},
       {QStringLiteral("Canal"), selectable(config.baseUrl, list)},
       {QStringLiteral("Índice"), selectable(QStringLiteral("releases.%1.json").arg(config.channel), list)},
       {QStringLiteral("packId"), selectable(QStringLiteral("Morvia"), list)},
       {QStringLiteral("Claves pinneadas"),
        selectable(keyIds.isEmpty() ? QStringLiteral("(ninguna)") : keyIds.join(QStringLiteral(", ")), list)}},
      list));

  // The reason note is not stored in note_, so checkNote() as well as checkButton() returns null
  // in this branch.
  if (const auto why = whyUpdatesDisabled(keyIds)) {
    items->addWidget(note(*why, theme, list));
  } else {
    button_ = new QPushButton(QStringLiteral("Buscar ahora"), list);
    button_->setObjectName(QStringLiteral("CheckNowButton"));
    button_->setProperty("variant", QStringLiteral("outlined"));
    button_->setIcon(devIcon(DevIcon::refresh, theme.colors.primary, 20));
    button_->setAutoDefault(false);
    // The layout sits on the button itself, which centres the spinner on its face. check() empties
    // the text and icon so that they do not show beneath it.
    auto* spinnerRow = new QHBoxLayout(button_);
    spinnerRow->setContentsMargins(0, 0, 0, 0);
    spinner_ = new BusyIndicator(18, 2, button_);
    spinner_->hide();
    spinnerRow->addWidget(spinner_, 0, Qt::AlignCenter);
    connect(button_, &QPushButton::clicked, this, &UpdaterStatusPage::check);
    items->addWidget(button_, 0, Qt::AlignLeft);
    // Created empty and hidden; finish fills and shows it, so the page has no blank box before the
    // first check.
    note_ = note(QString(), theme, list);
    note_->hide();
    items->addWidget(note_);
  }
  items->addStretch(1);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(new DesktopConstrained(list, 720));
  column->addWidget(devPage(router, QStringLiteral("Actualizaciones"), scroll, {}, QStringLiteral("/dev")), 1);
}

// Searches all labels below the page for the property set by section() and returns the first
// match, or null when no row has that label. Labels without the property read as an empty string,
// so only a non-empty rowLabel makes sense.
QLabel* UpdaterStatusPage::valueOf(const QString& rowLabel) const {
  for (auto* label : findChildren<QLabel*>())
    if (label->property("rowLabel").toString() == rowLabel) return label;
  return nullptr;
}

void UpdaterStatusPage::check() {
  // The button's enabled state doubles as the busy flag: a call made from code while a check is
  // running stops here until finish enables the button again.
  if (!button_ || !button_->isEnabled()) return;
  button_->setEnabled(false);
  button_->setText(QString());
  button_->setIcon(QIcon());
  spinner_->show();
  // The former result goes away first, so an old outcome never stands beside a running check.
  note_->clear();
  note_->hide();
  // The page is the context: a check still running when it closes finishes unseen.
  const auto finish = [this](const QString& text) {
    spinner_->hide();
    button_->setText(QStringLiteral("Buscar ahora"));
    button_->setIcon(devIcon(DevIcon::refresh, AppTheme::of(this).colors.primary, 20));
    button_->setEnabled(true);
    note_->setText(text);
    note_->show();
  };
  // Both outcomes end in finish, so the button becomes usable again either way. run already turns
  // failures of its steps into text; the second handler takes a failure that still arrives as one.
  onUi(manual_->run(this), this, finish,
       [finish](const Failure& failure) { finish(manual_check::failure(failure.message())); });
}

}  // namespace morvia
