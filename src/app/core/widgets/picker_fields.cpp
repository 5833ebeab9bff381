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
        // Kept before the search opens: the keys that follow are kept behind this one.
        handOnTyped(*keyEvent);
        Q_EMIT activated();
        return true;
      }
    } else if (event->type() == QEvent::Resize) {
      paint();
    }
  }
  return QWidget::eventFilter(watched, event);
}

namespace {
// The keys typed on a picker field while the search its first key opened is on its way
// (built, shown, given the keyboard: under a window manager a turn or more, and a search
// that reads its data first takes longer). The keys after the first come 5-30 ms apart from
// a barcode reader or a fast typist, before the search's field holds the keyboard: Qt hands
// them to the field that opened it (which would open the search again), or to whatever
// the still active window has. From the first key until the search's field holds the
// keyboard, every key typed anywhere in the program is kept here, in order (Return and
// Backspace among them), and then handed to that field as typed there: none is lost or
// reordered, and Return runs the search of the whole text before it picks.
class TypedAhead : public QObject {
 public:
  TypedAhead(QWidget* frame, const QKeyEvent& first) : QObject(frame), frame_(frame) {
    setObjectName(QStringLiteral("TypedAhead"));
    keep(first);
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { landed(now); });
    // A search that never opens (it failed to build) lets the keys go where they go.
    QTimer::singleShot(kGiveUpMs, this, [this] { deleteLater(); });
    // The search may hold the keyboard already (opened and focused within the first key).
    landed(QApplication::focusWidget());
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || handing_) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!kept(*key)) return false;
    // Seen once, whichever receiver comes first (the window, then the widget with the
    // keyboard): the key goes no further.
    keep(*key);
    return true;
  }

 private:
  static constexpr int kGiveUpMs = 1000;

  // The keys that belong to what is being typed: text, its corrections and its end.
  static bool kept(const QKeyEvent& key) {
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const int code = key.key();
    if (code == Qt::Key_Return || code == Qt::Key_Enter || code == Qt::Key_Backspace) return true;
    const QString text = key.text();
    return !text.isEmpty() && text.at(0).isPrint();
  }

  void keep(const QKeyEvent& key) { keys_.append({key.key(), key.modifiers(), key.text()}); }

  // The search's field: a text field in another window than the picker's (the sheet).
  QLineEdit* searchField(QWidget* w) const {
    auto* edit = qobject_cast<QLineEdit*>(w);
    if (!frame_ || !edit || edit->window() == frame_->window() || !edit->isVisible() || edit->isReadOnly()) return nullptr;
    return edit;
  }

  void landed(QWidget* now) {
    QLineEdit* edit = searchField(now);
    if (!edit || target_) return;
    target_ = edit;
    // After the rest of the opening, which may select the field's text as it focuses it;
    // keys typed meanwhile still come here, behind the first.
    QMetaObject::invokeMethod(this, [this] { handOver(); }, Qt::QueuedConnection);
  }

  void handOver() {
    if (target_ && target_->hasFocus()) {
      target_->deselect();
      target_->end(false);
      handing_ = true;
      for (const Key& k : keys_) {
        if (!target_) break;
        QKeyEvent press(QEvent::KeyPress, k.code, k.modifiers, k.text);
        QCoreApplication::sendEvent(target_, &press);
      }
      handing_ = false;
    }
    deleteLater();
  }

  struct Key {
    int code;
    Qt::KeyboardModifiers modifiers;
    QString text;
  };
  QPointer<QWidget> frame_;
  QPointer<QLineEdit> target_;
  QList<Key> keys_;
  bool handing_ = false;
};
}  // namespace

void PickerField::handOnTyped(const QKeyEvent& typed) {
  // One hand-off at a time: keys typed while one waits are already kept by it.
  if (frame_->findChild<QObject*>(QStringLiteral("TypedAhead"), Qt::FindDirectChildrenOnly)) return;
  new TypedAhead(frame_, typed);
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
