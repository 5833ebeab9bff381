/*
 * Shows the stores the user can pick and moves the terminal to the one pressed. The constructor
 * builds the widgets and starts load(), which reads the terminal's record and then the stores, and
 * ends in showStores() or in an error text. A pressed row goes through choose(), which may ask
 * about unsaved changes, to switchTo(), which closes the sheet on success. Every change of view
 * passes through setShown(). Answers arrive later, so the callbacks hold a QPointer and do nothing
 * once the sheet is gone.
 */
#include "features/device/presentation/widgets/store_picker_sheet.h"

#include "core/providers/core_providers.h"
#include "core/providers/on_ui.h"
#include "core/widgets/discard_guard.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/overlays.h"
#include "core/widgets/snack_bar.h"
#include "features/device/domain/entities/device_exception.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/device/presentation/providers/store_switcher.h"
#include "features/device/presentation/widgets/form_icons.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QIcon>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

// The content is built before the overlay that holds it, so attach() has to follow, and it comes
// before present() so that the close button and setShown() can reach the overlay from the start.
// The constructor has already called setShown() and load() by then, which is why overlay_ is
// tested for null wherever it is used.
StorePickerSheet* StorePickerSheet::show(QWidget* context, Scope& scope) {
  auto* content = new StorePickerSheet(scope);
  auto* sheet = new BottomSheet(context, content, std::nullopt);
  content->attach(sheet);
  sheet->present();
  return content;
}

StorePickerSheet::StorePickerSheet(Scope& scope, QWidget* parent)
    : QWidget(parent),
      deviceInfo_(scope.read(deviceInfoProvider)),
      stores_(scope.read(selectableStoresProvider)),
      switcher_(scope.read(storeSwitcherProvider)),
      clock_(scope.read(clockProvider)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 8, 20, 20);
  column->setSpacing(12);

  auto* header = new QHBoxLayout();
  auto* titles = new QVBoxLayout();
  auto* title = new QLabel(QStringLiteral("Seleccionar sucursal"), this);
  title->setProperty("role", "headerTitle");
  titles->addWidget(title);
  auto* subtitle = new QLabel(QStringLiteral("Elige la sucursal con la que vas a trabajar"), this);
  subtitle->setProperty("muted", true);
  QFont small = subtitle->font();
  small.setPixelSize(12);
  subtitle->setFont(small);
  titles->addWidget(subtitle);
  header->addLayout(titles, 1);
  close_ = new QPushButton(this);
  close_->setIcon(QIcon(iconPixmap(AppIcon::close, AppTheme::of(this).colors.onSurface, 20)));
  close_->setProperty("variant", "text");
  close_->setToolTip(QStringLiteral("Cerrar"));
  close_->setAccessibleName(QStringLiteral("Cerrar"));
  connect(close_, &QPushButton::clicked, this, [this] {
    if (overlay_) overlay_->dismiss();
  });
  header->addWidget(close_, 0, Qt::AlignTop);
  column->addLayout(header);

  spinner_ = new BusyIndicator(40, 4, this);
  column->addWidget(spinner_, 0, Qt::AlignHCenter);
  message_ = new QLabel(this);
  // Failure texts are shown as they come; plain text keeps any markup in them from being rendered.
  message_->setTextFormat(Qt::PlainText);
  message_->setWordWrap(true);
  column->addWidget(message_);
  list_ = new QWidget(this);
  listLayout_ = new QVBoxLayout(list_);
  listLayout_->setContentsMargins(0, 0, 0, 0);
  listLayout_->setSpacing(0);
  column->addWidget(list_);

  // The loading view is set before load() starts, so that it cannot overwrite a view set by an
  // answer.
  setShown(Shown::loading);
  load();
}

void StorePickerSheet::attach(ModalOverlay* overlay) { overlay_ = overlay; }

void StorePickerSheet::load() {
  // The terminal's record first (its store stands out), then the stores.
  QPointer<StorePickerSheet> self(this);
  // Shared by both routes to the store list below. The role and muted properties only take effect
  // on screen when setShown() polishes the label again, so they are set before that call.
  auto onFailure = [self](const Failure& failure) {
    if (!self) return;
    self->message_->setText(QStringLiteral("Error cargando sucursales: ") + failure.message());
    self->message_->setProperty("role", "error");
    self->message_->setProperty("muted", false);
    self->message_->setAlignment(Qt::AlignLeft);
    self->setShown(Shown::error);
  };
  onUi(
      deviceInfo_->future(), this,
      [self, onFailure](const std::optional<DeviceInfoEntity>& record) {
        if (!self) return;
        // Set before the stores are asked for, because showStores() compares each store with it
        // while building the rows. With no record it stays empty and no row is marked.
        if (record) self->currentStoreId_ = record->storeId;
        onUi(
            self->stores_->load(), self.data(),
            [self](const QList<StoreEntity>& stores) {
              if (self) self->showStores(stores);
            },
            onFailure);
      },
      [self, onFailure](const Failure&) {
        // Without a readable record no row stands out; the list still loads.
        if (!self) return;
        onUi(
            self->stores_->load(), self.data(),
            [self](const QList<StoreEntity>& stores) {
              if (self) self->showStores(stores);
            },
            onFailure);
      });
}

// Adds rows without clearing earlier ones, which holds because load() runs once, from the
// constructor. An empty list gives a centred, muted text instead of rows.
void StorePickerSheet::showStores(const QList<StoreEntity>& stores) {
  if (stores.isEmpty()) {
    message_->setText(QStringLiteral("No hay sucursales disponibles"));
    message_->setProperty("muted", true);
    message_->setAlignment(Qt::AlignCenter);
    setShown(Shown::empty);
    return;
  }
  const AppTheme theme = AppTheme::of(this);
  for (int i = 0; i < stores.size(); ++i) {
    const StoreEntity store = stores.at(i);
    // Dividers go between rows only: three stores get two dividers. They are not added to rows_,
    // so the index there matches the store's index in the list.
    if (i > 0) {
      auto* divider = new QFrame(list_);
      divider->setProperty("divider", true);
      divider->setFrameShape(QFrame::HLine);
      listLayout_->addWidget(divider);
    }
    const bool current = currentStoreId_ && *currentStoreId_ == store.id;
    auto* row = new QPushButton(list_);
    row->setProperty("variant", "text");
    row->setProperty("storeId", store.id);
    row->setAccessibleName(store.name);
    row->setCursor(Qt::PointingHandCursor);
    // A row with an address has two lines of text and needs the extra height: 60 pixels against
    // 48.
    row->setMinimumHeight(store.address.isEmpty() ? 48 : 60);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(12, 6, 12, 6);
    auto* icon = new QLabel(row);
    icon->setPixmap(formIconPixmap(FormIcon::store, current ? theme.colors.primary : theme.colors.onSurfaceVariant));
    rowLayout->addWidget(icon);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* name = new QLabel(store.name, row);
    name->setTextFormat(Qt::PlainText);
    name->setObjectName(QStringLiteral("StoreName"));
    QFont nameFont = name->font();
    nameFont.setBold(current);
    name->setFont(nameFont);
    texts->addWidget(name);
    if (!store.address.isEmpty()) {
      auto* address = new QLabel(store.address, row);
      address->setTextFormat(Qt::PlainText);
      address->setProperty("muted", true);
      texts->addWidget(address);
    }
    rowLayout->addLayout(texts, 1);
    if (current) {
      auto* check = new QLabel(row);
      check->setObjectName(QStringLiteral("CurrentCheck"));
      check->setPixmap(formIconPixmap(FormIcon::checkCircle, theme.colors.primary));
      rowLayout->addWidget(check);
    }
    // The labels cover most of the button; letting mouse events pass through them makes the whole
    // row react as one button.
    for (QLabel* label : row->findChildren<QLabel*>()) label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The store is captured by value, since the list it came from need not outlive this call.
    connect(row, &QPushButton::clicked, this, [this, store] { choose(store); });
    listLayout_->addWidget(row);
    rows_ << row;
  }
  setShown(Shown::list);
}

// Switches at once when nothing is unsaved; otherwise the switch waits for the answer. Anything
// but a yes leaves the sheet open and the store unchanged.
void StorePickerSheet::choose(const StoreEntity& store) {
  // Another store shows the pages afresh: what is typed in the open one and not saved is
  // asked about first.
  if (holdsUnsavedChanges(this)) {
    QPointer<StorePickerSheet> self(this);
    onAnswer(confirmDiscardChanges(this), this, [self, store](bool yes) {
      if (self && yes) self->switchTo(store);
    });
    return;
  }
  switchTo(store);
}

void StorePickerSheet::switchTo(const StoreEntity& store) {
  QPointer<StorePickerSheet> self(this);
  onUi(
      switcher_->switchTo(store), this,
      [self] {
        // The overlay is checked apart from the sheet, because either may have been destroyed
        // while the switch was running.
        if (self && self->overlay_) self->overlay_->dismiss();
      },
      [self](const Failure& failure) {
        if (!self) return;
        // A failure never dismisses the sheet, so another store can be tried. Only these two kinds
        // have their message put in a snack bar.
        if (StoreSwitchBlockedException::isStoreSwitchBlocked(failure) || DeviceException::isDeviceException(failure)) {
          SnackBar::show(self, failure.message(), std::nullopt, self->clock_.get());
        }
      });
}

// Shows exactly one of the spinner, the message and the list; error and empty share the message
// label. Callers set the label's text and properties first, because the polishing below is what
// makes them visible.
void StorePickerSheet::setShown(Shown shown) {
  shown_ = shown;
  spinner_->setVisible(shown == Shown::loading);
  message_->setVisible(shown == Shown::error || shown == Shown::empty);
  list_->setVisible(shown == Shown::list);
  // A style sheet does not look again at selectors on dynamic properties when they change, so the
  // label is unpolished and polished to pick up its new role and muted values.
  message_->style()->unpolish(message_);
  message_->style()->polish(message_);
  updateGeometry();
  // A sheet sized to its content places its panel on resize only; the content has
  // just changed height, so have it placed again.
  if (overlay_) {
    // The old and new sizes are equal: the event only triggers the overlay's placing code.
    // sendEvent delivers it before returning, so an event on the stack is enough.
    QResizeEvent resize(overlay_->size(), overlay_->size());
    QCoreApplication::sendEvent(overlay_, &resize);
  }
}

}  // namespace morvia
