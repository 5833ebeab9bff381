#include "core/widgets/picker_fields.h"

#include "core/widgets/elided_text.h"
#include "core/widgets/plain_text.h"

#include "core/diagnostics/app_logger.h"
#include "core/providers/core_providers.h"
#include "core/providers/future_steps.h"
#include "core/providers/on_ui.h"
#include "core/theme/app_theme.h"
#include "core/widgets/search_sheets.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {
// Opening fails only when the sheet cannot be built; the sheet shows load failures
// (an unavailable source among them) itself.
void logOpenFailure(const Failure& failure) {
  AppLogger::error(QStringLiteral("widgets"), QStringLiteral("no se pudo abrir el buscador: ") + failure.message());
}
}  // namespace

PickerField::PickerField(const QString& label, AppIcon icon, const QString& placeholder, QWidget* parent)
    : QWidget(parent), icon_(icon), placeholder_(placeholder) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  if (!label.isEmpty()) column->addWidget(makeFieldLabel(label, this));
  frame_ = new FieldFrame(this);
  frame_->setFocusPolicy(Qt::StrongFocus);
  frame_->setCursor(Qt::PointingHandCursor);
  frame_->setAccessibleName(label.isEmpty() ? placeholder : label);
  frame_->installEventFilter(this);
  iconLabel_ = new QLabel(frame_);
  iconLabel_->setFixedSize(20, 20);
  text_ = new QLabel(frame_);
  // The chosen value is often the server's (a giro, a brand): plain, one line, elided.
  text_->setTextFormat(Qt::PlainText);
  text_->setProperty(kServerLabelProperty, true);
  text_->setMinimumWidth(40);
  text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  searchIcon_ = new QLabel(frame_);
  searchIcon_->setFixedSize(20, 20);
  clear_ = new QToolButton(frame_);
  clear_->setAutoRaise(true);
  clear_->setIconSize(QSize(18, 18));
  clear_->setFocusPolicy(Qt::NoFocus);
  clear_->setToolTip(QStringLiteral("Quitar"));
  clear_->setAccessibleName(QStringLiteral("Quitar"));
  frame_->row()->addWidget(iconLabel_);
  frame_->row()->addWidget(text_, 1);
  frame_->row()->addWidget(searchIcon_);
  frame_->row()->addWidget(clear_);
  column->addWidget(frame_);
  setFocusProxy(frame_);
  connect(clear_, &QToolButton::clicked, this, &PickerField::clearRequested);
  paint();
}

void PickerField::setValueText(const QString& text) {
  value_ = text;
  paint();
}

QString PickerField::displayedText() const { return value_.isEmpty() ? placeholder_ : value_; }

void PickerField::paint() {
  const ColorScheme c = AppTheme::of(this).colors;
  const qreal dpr = devicePixelRatioF();
  iconLabel_->setPixmap(iconPixmap(icon_, c.onSurfaceVariant, 20, dpr));
  searchIcon_->setPixmap(iconPixmap(AppIcon::search, c.onSurfaceVariant, 20, dpr));
  clear_->setIcon(appIcon(AppIcon::close, c.onSurfaceVariant, 18));
  const bool empty = value_.isEmpty();
  // One line, cut with an ellipsis to the room there is.
  const int room = std::max(40, text_->width());
  text_->setText(empty ? placeholder_ : text_->fontMetrics().elidedText(oneLineHead(value_), Qt::ElideRight, room));
  text_->setToolTip(empty ? QString() : plainToolTip(value_));
  text_->setProperty("muted", empty);
  text_->style()->unpolish(text_);
  text_->style()->polish(text_);
  // A field that cannot be changed (a read-only form) offers neither search nor "Quitar".
  const bool editable = isEnabled();
  searchIcon_->setVisible(empty && editable);
  clear_->setVisible(!empty && editable);
}

bool PickerField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == frame_) {
    if (event->type() == QEvent::MouseButtonRelease) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton && frame_->rect().contains(mouse->position().toPoint())) {
        Q_EMIT activated();
        return true;
      }
    } else if (event->type() == QEvent::KeyPress) {
      auto* keyEvent = static_cast<QKeyEvent*>(event);
      const int key = keyEvent->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        Q_EMIT activated();
        return true;
      }
      // Typing on the field opens its search with what was typed, as a text field would
      // have taken it.
      const QString typed = keyEvent->text();
      const bool plain = !(keyEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
      if (plain && !typed.isEmpty() && typed.at(0).isPrint() && isEnabled()) {
        Q_EMIT activated();
        handOnTyped(typed);
        return true;
      }
    } else if (event->type() == QEvent::Resize) {
      paint();
    }
  }
  return QWidget::eventFilter(watched, event);
}

void PickerField::handOnTyped(const QString& typed) {
  // The key goes into the search's field, once the search has given it the keyboard
  // (the search may open later, once its data is read): now, or on the next focus change
  // to a text field elsewhere, given up after a moment.
  const QPointer<QWidget> frame = frame_;
  const auto takes = [frame](QWidget* w) {
    auto* edit = qobject_cast<QLineEdit*>(w);
    return frame && edit && edit != frame && !frame->isAncestorOf(edit) ? edit : nullptr;
  };
  const auto put = [typed](QLineEdit* edit) {
    edit->deselect();
    edit->insert(typed);
  };
  if (QLineEdit* edit = takes(QApplication::focusWidget())) {
    put(edit);
    return;
  }
  auto* waiting = new QObject(this);
  connect(qApp, &QApplication::focusChanged, waiting, [waiting, takes, put](QWidget*, QWidget* now) {
    QLineEdit* edit = takes(now);
    if (!edit) return;
    waiting->deleteLater();
    QObject::disconnect(qApp, nullptr, waiting, nullptr);
    // After the rest of the opening, which may select the field's text as it focuses it.
    QMetaObject::invokeMethod(edit, [edit = QPointer<QLineEdit>(edit), put] { if (edit) put(edit); }, Qt::QueuedConnection);
  });
  QTimer::singleShot(1000, waiting, [waiting] { waiting->deleteLater(); });
}

void PickerField::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange ||
      event->type() == QEvent::EnabledChange)
    paint();
}

ProductPickerField::ProductPickerField(Scope& scope, QString orgId, QWidget* parent)
    : PickerField(QStringLiteral("Producto"), AppIcon::inventory, QStringLiteral("Buscar producto…"), parent),
      source_(scope, productPickerSourceProvider),
      clock_(scope, clockProvider),
      orgId_(std::move(orgId)) {
  connect(this, &PickerField::activated, this, [this] {
    onUi(
        attempt([&] { return openProductPicker(this, source_.get(), clock_.get(), orgId_, {}, true); }), this,
        [this](const std::optional<ProductEntity>& product) {
          if (product) Q_EMIT productChosen(*product);
        },
        logOpenFailure);
  });
}

void ProductPickerField::setProduct(const std::optional<ProductEntity>& product) {
  setValueText(product ? product->name : QString());
}

CustomerPickerField::CustomerPickerField(Scope& scope, QString orgId, QWidget* parent)
    : PickerField(QStringLiteral("Cliente"), AppIcon::personSearch, QStringLiteral("Buscar cliente…"), parent),
      source_(scope, customerPickerSourceProvider),
      clock_(scope, clockProvider),
      orgId_(std::move(orgId)) {
  connect(this, &PickerField::activated, this, [this] {
    onUi(
        attempt([&] { return openCustomerPicker(this, source_.get(), clock_.get(), orgId_); }), this,
        [this](const std::optional<CustomerEntity>& customer) {
          if (customer) Q_EMIT customerChosen(*customer);
        },
        logOpenFailure);
  });
}

void CustomerPickerField::setCustomer(const std::optional<CustomerEntity>& customer) {
  setValueText(customer ? customer->name : QString());
}

ActecoPickerField::ActecoPickerField(Scope& scope, QWidget* parent)
    : PickerField(QString(), AppIcon::work, QStringLiteral("Seleccionar giro…"), parent),
      catalog_(scope, actecoCatalogProvider) {
  connect(this, &PickerField::activated, this, [this] {
    onUi(
        attempt([&] { return openActecoPicker(this, catalog_.get()); }), this,
        [this](const std::optional<ActecoEntity>& acteco) {
          if (acteco) Q_EMIT actecoChosen(acteco->code, acteco->description);
        },
        logOpenFailure);
  });
}

void ActecoPickerField::setText(const QString& text) { setValueText(text); }

}  // namespace morvia
