/*
 * Builds the set-up page once, with four stacked views of which one is visible, and redraws it
 * from the notifier's state. User actions go to the notifier through loadStores() and submit();
 * results come back through its changed signal to onStateChanged(), which renders first and then
 * navigates or shows an error. The page itself keeps just the listed stores, the chosen one and
 * the current view. The order in which views are added matters, because render() finds them by
 * index.
 */
#include "features/device/presentation/pages/device_setup_page.h"
#include "core/widgets/server_text.h"
#include "core/providers/on_ui.h"

#include "core/providers/core_providers.h"
#include "core/theme/app_theme.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/field_frame.h"
#include "core/widgets/initial_focus.h"
#include "core/widgets/once_per_intent.h"
#include "core/widgets/snack_bar.h"
#include "core/session/session_provider.h"
#include "features/device/presentation/widgets/auth_form_field.h"
#include "features/device/presentation/widgets/form_icons.h"
#include "features/device/presentation/providers/device_setup_notifier.h"

#include <QtCore/QTimer>
#include <QtGui/QIcon>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

// Plain text format shows the text literally, with no markup read into it.
QLabel* headline(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setProperty("role", "pageTitle");
  label->setFont(AppTextStyles::pageTitle().font());
  label->setWordWrap(true);
  return label;
}

}  // namespace

DeviceSetupPage::DeviceSetupPage(Scope& scope, std::function<void(const QString&)> navigate, QWidget* parent)
    : QWidget(parent),
      session_(scope.read(sessionProvider)),
      navigate_(std::move(navigate)),
      notifier_(scope.read(deviceSetupNotifierProvider)),
      clock_(scope.read(clockProvider)) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* centre = new QWidget(scroll);
  auto* centreLayout = new QVBoxLayout(centre);
  centreLayout->setContentsMargins(24, 32, 24, 32);
  // Only the current view is visible, so the column takes exactly its height (the
  // form grows when an error line appears under a field) and the page scrolls when
  // the window is shorter.
  views_ = new QWidget(centre);
  views_->setObjectName(QStringLiteral("DeviceSetupViews"));
  views_->setMaximumWidth(kMaxWidth);
  views_->setMinimumWidth(std::min(kMaxWidth, 320));
  views_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* viewsColumn = new QVBoxLayout(views_);
  viewsColumn->setContentsMargins(0, 0, 0, 0);

  // Loading the stores.
  auto* loading = new QWidget(views_);
  auto* loadingColumn = new QVBoxLayout(loading);
  loadingColumn->addWidget(headline(QStringLiteral("Configurando dispositivo"), loading), 0, Qt::AlignHCenter);
  loadingColumn->addSpacing(16);
  loadingColumn->addWidget(new BusyIndicator(40, 4, loading), 0, Qt::AlignHCenter);
  auto* loadingText = new QLabel(QStringLiteral("Cargando tiendas disponibles…"), loading);
  loadingText->setProperty("muted", true);
  loadingColumn->addWidget(loadingText, 0, Qt::AlignHCenter);
  viewsColumn->addWidget(loading);
  // Position 0, matching Shown::loading. The appends must keep the order of Shown (loading, error,
  // form, empty), or render() would reveal the wrong view.
  viewList_.append(loading);

  // A failed load.
  auto* error = new QWidget(views_);
  auto* errorColumn = new QVBoxLayout(error);
  auto* cloud = new QLabel(error);
  cloud->setPixmap(formIconPixmap(FormIcon::cloudOff, AppTheme::of(this).colors.error, 64));
  errorColumn->addWidget(cloud, 0, Qt::AlignHCenter);
  errorText_ = new QLabel(error);
  // The failure message is shown literally; automatic detection could otherwise read it as rich
  // text.
  errorText_->setTextFormat(Qt::PlainText);
  errorText_->setAlignment(Qt::AlignCenter);
  errorText_->setWordWrap(true);
  errorColumn->addWidget(errorText_);
  retry_ = new QPushButton(QStringLiteral("Reintentar"), error);
  retry_->setIcon(QIcon(formIconPixmap(FormIcon::refresh, AppTheme::of(this).colors.onPrimary)));
  retry_->setProperty("variant", "filled");
  connect(retry_, &QPushButton::clicked, this, [this] { loadStores(); });
  errorColumn->addWidget(retry_, 0, Qt::AlignHCenter);
  viewsColumn->addWidget(error);
  viewList_.append(error);

  // The form.
  auto* form = new QWidget(views_);
  auto* formColumn = new QVBoxLayout(form);
  formColumn->setSpacing(12);
  formColumn->addWidget(headline(QStringLiteral("Configurar dispositivo"), form));
  auto* sub = new QLabel(QStringLiteral("Asigna un nombre a esta caja y selecciona su sucursal."), form);
  sub->setProperty("muted", true);
  sub->setWordWrap(true);
  formColumn->addWidget(sub);
  name_ = new AuthFormField(QStringLiteral("Nombre del dispositivo"), form);
  name_->setLeadingIcon(formIconPixmap(FormIcon::pointOfSale, AppTheme::of(this).colors.onSurfaceVariant));
  // A name of blanks alone fails too, in line with submit(), which sends the trimmed text.
  name_->setCheck([](const QString& t) -> std::optional<QString> {
    if (t.trimmed().isEmpty()) return QStringLiteral("Ingresa un nombre");
    return std::nullopt;
  });
  name_->lineEdit()->setPlaceholderText(QStringLiteral("Ej: Caja 1"));
  name_->lineEdit()->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhPreferUppercase);
  formColumn->addWidget(name_);
  formColumn->addWidget(makeFieldLabel(QStringLiteral("Tienda"), form));
  stores_ = new QComboBox(form);
  stores_->setProperty("field", true);
  stores_->setMinimumHeight(48);
  stores_->setAccessibleName(QStringLiteral("Tienda"));
  stores_->setPlaceholderText(QStringLiteral("Tienda"));
  stores_->setIconSize(QSize(18, 18));
  fitServerChoices(stores_);
  formColumn->addWidget(stores_);
  storeError_ = makeFieldError(form);
  formColumn->addWidget(storeError_);
  // Enter in the name field moves on to the store box rather than submitting the form.
  connect(name_->lineEdit(), &QLineEdit::returnPressed, this, [this] { stores_->setFocus(); });
  // QComboBox emits activated for the user's choices, not for setCurrentIndex(), so refilling the
  // box in fillStores() does not come through here. The index is looked up in shownStores_, which
  // has to stay in step with the box's items.
  connect(stores_, &QComboBox::activated, this, [this](int index) {
    if (index >= 0 && index < shownStores_.size()) {
      chosen_ = shownStores_.at(index);
      setFieldError(storeError_, QString());
    }
  });
  register_ = new QPushButton(QStringLiteral("Registrar dispositivo"), form);
  markOncePerIntent(register_);
  register_->setProperty("variant", "filled");
  register_->setMinimumHeight(48);
  // The button itself carries a layout so that the spinner sits in its middle; render() blanks the
  // label while the spinner shows.
  auto* spinnerRow = new QHBoxLayout(register_);
  spinnerRow->setContentsMargins(0, 0, 0, 0);
  spinner_ = new BusyIndicator(18, 2, register_);
  spinnerRow->addWidget(spinner_, 0, Qt::AlignCenter);
  connect(register_, &QPushButton::clicked, this, [this] { submit(); });
  formColumn->addWidget(register_);
  viewsColumn->addWidget(form);
  viewList_.append(form);

  auto* leaving = new QWidget(views_);  // shown while the page leaves
  viewsColumn->addWidget(leaving);
  viewList_.append(leaving);

  // Up to 480 wide, centred.
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  // The large stretch gives the column nearly all the width until its maximum stops it. In a 1000
  // wide area, the margins leave 952, the column takes 480, and the side stretches share the other
  // 472, about 236 each.
  row->addWidget(views_, 100);
  row->addStretch(1);
  centreLayout->addStretch(1);
  centreLayout->addLayout(row);
  // Spare height is split 1 to 2, so the column sits above the middle: 300 spare pixels put 100
  // above it and 200 below.
  centreLayout->addStretch(2);
  scroll->setWidget(centre);
  outer->addWidget(scroll);

  // Connected before the first render(), which draws whatever state the notifier already has.
  connect(notifier_.get(), &NotifierBase::changed, this, [this] { onStateChanged(); });
  render();
  // The stores load once the page is on screen.
  QTimer::singleShot(0, this, [this] { loadStores(); });
}

// Serves both the first load and the retry button. Without a session the organisation id passed on
// is empty. The answer's callback is empty because the page learns the outcome from the notifier's
// state.
void DeviceSetupPage::loadStores() {
  const auto session = session_->session();
  onNotifierAnswer(notifier_->loadStores(session ? session->orgId : QString()), this, [](const auto&...) {});
}

void DeviceSetupPage::submit() {
  // Ignores a further submit while an enrolment is running, so one form does not enrol twice at
  // once.
  if (notifier_->state().kind == DeviceSetupState::Kind::Registering) return;
  // The result is kept rather than returned on at once, so a blank name and a missing store are
  // both marked in the same attempt.
  const bool nameValid = name_->validate();
  setFieldError(storeError_, chosen_ ? QString() : QStringLiteral("Selecciona una tienda"));
  if (!nameValid || !chosen_) return;
  // Never fails: the outcome, a failure too, is the state.
  onNotifierAnswer(
      notifier_->registerDevice(name_->text().trimmed(), *chosen_, notifier_->state().stores.value_or(shownStores_)),
      this, [](const auto&...) {});
}

void DeviceSetupPage::onStateChanged() {
  // A copy, so that a state change during render() or navigation cannot alter the kind and message
  // used below.
  const DeviceSetupState state = notifier_->state();
  render();
  if (state.kind == DeviceSetupState::Kind::Success) {
    if (navigate_) navigate_(QStringLiteral("/home"));
  } else if (state.kind == DeviceSetupState::Kind::Failure) {
    SnackBar::show(this, state.message, SnackBarKind::error, std::nullopt, clock_.get());
  }
}

void DeviceSetupPage::fillStores(const QList<StoreEntity>& stores) {
  // An unchanged list is left alone, as render() comes here on each state change that carries
  // stores and a refill would rebuild the box each time. The count also confirms that the box
  // really holds that list.
  if (stores == shownStores_ && stores_->count() == stores.size()) return;
  shownStores_ = stores;
  stores_->clear();
  const QIcon storeIcon(formIconPixmap(FormIcon::store, AppTheme::of(this).colors.onSurfaceVariant));
  for (const StoreEntity& s : stores) stores_->addItem(storeIcon, serverChoice(s.name), s.id);
  // Keep the chosen store when it is still listed.
  int index = -1;
  if (chosen_) {
    // Matches by id, so a renamed store is still found: with "b" chosen and a, b, c listed, index
    // becomes 1. If an id is listed twice, the last one wins.
    for (int i = 0; i < stores.size(); ++i) {
      if (stores.at(i).id == chosen_->id) index = i;
    }
  }
  // A store that is no longer listed cannot be submitted; index -1 then leaves the box without a
  // selection, showing its placeholder.
  if (index < 0) chosen_.reset();
  stores_->setCurrentIndex(index);
}

void DeviceSetupPage::render() {
  const DeviceSetupState& state = notifier_->state();
  using Kind = DeviceSetupState::Kind;
  switch (state.kind) {
    case Kind::LoadingStores:
      shown_ = Shown::loading;
      break;
    case Kind::Success:
      shown_ = Shown::empty;
      break;
    case Kind::Failure:
      // Stores in the state mean there is still something to choose from, so the form stays with
      // what was typed and the message appears in the snack bar. Without them only the error view
      // and its retry button make sense.
      shown_ = state.stores ? Shown::form : Shown::error;
      break;
    // Covers the remaining kinds, Registering among them, so the form stays visible with its
    // controls disabled.
    default:
      shown_ = Shown::form;
  }
  for (int i = 0; i < viewList_.size(); ++i) viewList_[i]->setVisible(i == static_cast<int>(shown_));
  // Skipped during registration, when the name field is disabled and could not take the focus.
  if (shown_ == Shown::form && state.kind != Kind::Registering) {
    // Typing goes to the name once the form is on screen.
    QTimer::singleShot(0, this, [this] {
      // Tested again because the timer fires later: by then the view may have changed, the page
      // may be hidden, or the user may already be in the name field.
      if (shown_ == Shown::form && !name_->lineEdit()->hasFocus() && isVisible()) focusFirstField(this);
    });
  }
  errorText_->setText(state.kind == Kind::Failure ? state.message : QString());
  if (state.stores) fillStores(*state.stores);
  const bool registering = state.kind == Kind::Registering;
  name_->lineEdit()->setEnabled(!registering);
  stores_->setEnabled(!registering);
  // Enabled again as soon as the state leaves Registering, so a failed enrolment can be retried
  // from the same form.
  register_->setEnabled(!registering);
  register_->setText(registering ? QString() : QStringLiteral("Registrar dispositivo"));
  spinner_->setVisible(registering);
}

}  // namespace morvia
