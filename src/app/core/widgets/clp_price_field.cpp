#include "core/widgets/clp_price_field.h"

#include "core/theme/app_theme.h"
#include "core/widgets/field_frame.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {
// A value the rule never returns (it only returns digits and dots), to tell a refusal.
const PesoEditValue kRefusedMarker{QStringLiteral("\uFFFF"), 0, 0};
}  // namespace

ClpPriceFormatter::ClpPriceFormatter(std::optional<int> maxDigits, QObject* parent)
    : QValidator(parent), maxDigits_(maxDigits) {}

PesoEditValue ClpPriceFormatter::formatEditUpdate(const PesoEditValue& oldValue, const PesoEditValue& newValue) const {
  return pesoEditUpdate(oldValue, newValue, maxDigits_);
}

QValidator::State ClpPriceFormatter::validate(QString& input, int& pos) const {
  const PesoEditValue edited = formatEditUpdate(kRefusedMarker, PesoEditValue{input, pos, pos});
  if (edited == kRefusedMarker) return Invalid;
  input = edited.text;
  pos = edited.selectionEnd;
  return Acceptable;
}

ClpPriceField::ClpPriceField(const Options& options, QWidget* parent) : QWidget(parent), options_(options) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  label_ = makeFieldLabel(options.label, this);
  column->addWidget(label_);

  frame_ = new FieldFrame(this);
  frame_->setDense(options.dense);
  if (options.prefixIcon) {
    auto* icon = new QLabel(frame_);
    const auto paintIcon = [icon, make = options.prefixIcon] {
      icon->setPixmap(make(AppTheme::of(icon)).pixmap(20, 20));
    };
    paintIcon();
    redrawOnThemeChange(icon, paintIcon);
    frame_->row()->addWidget(icon);
  }
  auto* dollar = new QLabel(QStringLiteral("$"), frame_);
  dollar->setObjectName(QStringLiteral("ClpPricePrefix"));
  frame_->row()->addWidget(dollar);
  frame_->row()->setSpacing(options.prefixIcon ? 8 : 4);
  edit_ = FieldFrame::embeddedLineEdit(frame_);
  edit_->setValidator(new ClpPriceFormatter(options.maxDigits, edit_));
  edit_->setInputMethodHints(Qt::ImhDigitsOnly);
  edit_->setAlignment(options.textAlignment | Qt::AlignVCenter);
  edit_->setAccessibleName(options.label.isEmpty() ? QStringLiteral("Monto") : options.label);
  frame_->row()->addWidget(edit_, 1);
  column->addWidget(frame_);

  error_ = makeFieldError(this);
  column->addWidget(error_);

  setFocusProxy(edit_);
  setEnabled(options.enabled);
  setHintAmount(options.hintAmount);
  connect(edit_, &QLineEdit::returnPressed, this, [this] { Q_EMIT submitted(edit_->text()); });
  connect(edit_, &QLineEdit::textChanged, this, [this] {
    if (frame_->hasError()) validate();
  });
}

QString ClpPriceField::display(int64_t pesos) { return pesoDisplayText(pesos); }

int64_t ClpPriceField::rawValue(const QLineEdit* controller) { return controller ? rawValue(controller->text()) : 0; }

int64_t ClpPriceField::rawValue(const QString& text) { return pesoRawValue(text); }

void ClpPriceField::setValue(int64_t pesos) { edit_->setText(display(pesos)); }

void ClpPriceField::setHintAmount(std::optional<int64_t> pesos) {
  options_.hintAmount = pesos;
  edit_->setPlaceholderText(pesos && *pesos >= 1 ? display(*pesos) : QString());
}

bool ClpPriceField::validate() {
  const std::optional<QString> message = options_.validator ? options_.validator(edit_->text()) : std::nullopt;
  frame_->setError(message.has_value());
  setFieldError(error_, message.value_or(QString()));
  return !message.has_value();
}

QString ClpPriceField::errorText() const { return error_->isVisibleTo(this) ? error_->text() : QString(); }

void ClpPriceField::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (options_.autofocus && !focusedOnce_) {
    focusedOnce_ = true;
    QTimer::singleShot(0, edit_, [edit = edit_] { edit->setFocus(Qt::OtherFocusReason); });
  }
}

void ClpPriceField::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) options_.enabled = isEnabled();
}

}  // namespace morvia
