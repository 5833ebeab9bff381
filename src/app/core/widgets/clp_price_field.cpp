/*
 * An amount field for pesos: a line edit behind a "$", framed with a label above and an error line
 * below. Each edit passes through ClpPriceFormatter, which rewrites the text as it is typed; the
 * change then reaches the textChanged handler, which decides whether to run validate() and refresh
 * the error. Formatter, handler, amount() and validate() all read the text through readPesos with
 * the same digit limit, so they agree on what counts as an amount.
 */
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

ClpPriceFormatter::ClpPriceFormatter(std::optional<int> maxDigits, QObject* parent)
    : QValidator(parent), maxDigits_(maxDigits) {}

QValidator::State ClpPriceFormatter::validate(QString& input, int& pos) const {
  // The line edit hands over its text already edited: the text before the edit is the
  // one this validator gave it last.
  const PesoEditValue edited = pesoEditUpdate(PesoEditValue{shown_, 0, 0}, PesoEditValue{input, pos, pos});
  input = edited.text;
  pos = edited.selectionEnd;
  shown_ = input;
  // Never Invalid, because QLineEdit would then undo the edit; a faulty text stays in place where
  // its message can explain it.
  return readPesos(input, maxDigits_).problem.isEmpty() ? Acceptable : Intermediate;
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
    // Copies the icon maker, since the lambda outlives the constructor's `options` reference.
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
  // With a validator set, QLineEdit holds back returnPressed until the text is Acceptable, so
  // Enter on an unreadable amount does not emit submitted. The caller's own options_.validator has
  // no part in that check.
  connect(edit_, &QLineEdit::returnPressed, this, [this] { Q_EMIT submitted(edit_->text()); });
  // A text that is not an amount says so at once; a field marked wrong is read again.
  connect(edit_, &QLineEdit::textChanged, this, [this] {
    if (frame_->hasError() || !readPesos(edit_->text(), options_.maxDigits).problem.isEmpty()) validate();
  });
}

QString ClpPriceField::display(int64_t pesos) { return pesoDisplayText(pesos); }

int64_t ClpPriceField::rawValue(const QLineEdit* controller) { return controller ? rawValue(controller->text()) : 0; }

int64_t ClpPriceField::rawValue(const QString& text) { return pesoRawValue(text); }

void ClpPriceField::setValue(int64_t pesos) { edit_->setText(display(pesos)); }

void ClpPriceField::setHintAmount(std::optional<int64_t> pesos) {
  options_.hintAmount = pesos;
  // A hint of 0 or less shows no placeholder.
  edit_->setPlaceholderText(pesos && *pesos >= 1 ? display(*pesos) : QString());
}

std::optional<int64_t> ClpPriceField::amount() const {
  // Blank text counts as 0, so this result cannot tell an empty field from a typed zero.
  if (edit_->text().trimmed().isEmpty()) return 0;
  return readPesos(edit_->text(), options_.maxDigits).pesos;
}

bool ClpPriceField::validate() {
  const QString problem = readPesos(edit_->text(), options_.maxDigits).problem;
  // The reading problem comes first, so the caller's validator sees just texts that read as an
  // amount.
  const std::optional<QString> message = !problem.isEmpty() ? std::optional<QString>(problem)
                                         : options_.validator ? options_.validator(edit_->text())
                                                              : std::nullopt;
  // This flag also makes the textChanged handler validate again on later edits, until the error
  // clears.
  frame_->setError(message.has_value());
  setFieldError(error_, message.value_or(QString()));
  return !message.has_value();
}

// isVisibleTo asks about the label itself, so the message is reported even before the window is
// shown.
QString ClpPriceField::errorText() const { return error_->isVisibleTo(this) ? error_->text() : QString(); }

void ClpPriceField::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (options_.autofocus && !focusedOnce_) {
    // Showing the field again later must not take the keyboard back.
    focusedOnce_ = true;
    QTimer::singleShot(0, edit_, [edit = edit_] { edit->setFocus(Qt::OtherFocusReason); });
  }
}

void ClpPriceField::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // isEnabled() also reflects a disabled parent, so the option follows the effective state.
  if (event->type() == QEvent::EnabledChange) options_.enabled = isEnabled();
}

}  // namespace morvia
