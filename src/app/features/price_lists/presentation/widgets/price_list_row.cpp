/*
 * Shows one price-list item as an editable row and reports the user's actions through signals; it
 * stores no committed price itself, since `data_` is replaced only by setData(). build() creates
 * the widgets for the wide or the narrow layout, and render() then fills their texts and tones
 * from `data_`. Leaving the price field passes through eventFilter() to commit(), which emits a
 * price or keeps the text as a refusal in `refusedText_`. The table header uses the same widths,
 * margins and spacing as the wide rows, so both must change together.
 */
#include "features/price_lists/presentation/widgets/price_list_row.h"

#include "core/widgets/server_text.h"
#include "core/theme/app_theme.h"
#include "core/utils/peso_input.h"
#include "core/widgets/clp_price_field.h"
#include "features/price_lists/domain/price_arithmetic.h"
#include "features/price_lists/domain/price_row_figures.h"
#include "features/price_lists/presentation/widgets/price_widgets_support.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

// The suffix is joined with no separator, so it must bring its own space: " x" gives "Con IVA x".
QString fieldLabel(const PriceListRowData& d) {
  return (d.includeTax ? QStringLiteral("Con IVA") : QStringLiteral("Neto")) + d.item.unitSuffix;
}

// Callers pass only the horizontal side; the vertical centring is added here. The same label comes
// back so that the call can wrap its creation.
QLabel* column(QLabel* label, int width, Qt::Alignment align) {
  label->setFixedWidth(width);
  label->setAlignment(align | Qt::AlignVCenter);
  return label;
}

}  // namespace

PriceListRow::PriceListRow(const PriceListRowData& data, QWidget* parent) : QWidget(parent), data_(data) {
  setObjectName(QStringLiteral("PriceListRow"));
  // The outer layout outlives every rebuild: build() empties and refills it, so it has to exist
  // before the first call.
  outer_ = new QVBoxLayout(this);
  outer_->setContentsMargins(0, 0, 0, 0);
  outer_->setSpacing(0);
  build();
  render();
  // The unsaved mark is drawn in the primary colour inside the subtitle's text.
  redrawOnThemeChange(this, [this] { render(); });
}

// Replaces the whole body, so the typed text and the focus are lost here; setData() saves both
// around the call. The field's label, hint and text are taken from `data_`, which must already
// hold the new values.
void PriceListRow::build() {
  builtWide_ = data_.wide;
  if (body_) body_->deleteLater();
  // takeAt() hands over the layout item but not its widget, so each is disposed of separately. The
  // loop also removes the old divider, which is a child of the row and not of the body.
  while (auto* item = outer_->takeAt(0)) {
    if (auto* w = item->widget()) w->deleteLater();
    delete item;
  }
  body_ = new QWidget(this);
  check_ = new QCheckBox(body_);
  // A toggle that only matches the row's data is not a change and is not reported.
  connect(check_, &QCheckBox::toggled, this, [this](bool on) {
    if (on != data_.selected) Q_EMIT selectionToggled(on);
  });
  name_ = priceLabel(data_.item.name, AppTextStyles::productName(), body_);
  subtitle_ = priceLabel(QString(), AppTextStyles::productSub(), body_);
  subtitle_->setMinimumWidth(40);
  // A long category path wraps under the name rather than running under the price.
  subtitle_->setWordWrap(true);
  ClpPriceField::Options options;
  options.label = fieldLabel(data_);
  options.dense = true;
  options.textAlignment = Qt::AlignRight;
  // The general price is converted to the terms the field asks for, with or without tax. Anything
  // below 1 peso leaves the field without a hint.
  const int64_t hint = generalPesosInListTerms(data_.item, data_.includeTax);
  if (hint >= 1) options.hintAmount = hint;
  field_ = new ClpPriceField(options, body_);
  field_->lineEdit()->setText(data_.ownPesos ? ClpPriceField::display(*data_.ownPesos) : QString());
  // The row has no other way to learn that the line edit lost the focus or received Enter.
  field_->lineEdit()->installEventFilter(this);
  // Only one layout's labels are created below. The others must be null, both to drop pointers
  // into the old body and because the text getters test them to tell which layout is shown.
  general_ = other_ = diff_ = margin_ = notes1_ = notes2_ = nullptr;

  auto* row = new QHBoxLayout(body_);
  if (data_.wide) {
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(12);
    row->addWidget(check_);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(name_);
    names->addWidget(subtitle_);
    // The names take all the width the fixed columns leave. Those add up to 88 + 150 + 96 + 64 +
    // 124 = 522, plus six gaps of 12 and 16 of margins: 610 before the check box.
    row->addLayout(names, 1);
    general_ = column(priceLabel(QString(), AppTextStyles::bodyMedium().tabular(), body_), price_columns::kGeneral, Qt::AlignRight);
    row->addWidget(general_);
    field_->setFixedWidth(price_columns::kPrice);
    row->addWidget(field_);
    other_ = column(priceLabel(QString(), AppTextStyles::bodyMedium().tabular(), body_), price_columns::kOther, Qt::AlignRight);
    row->addWidget(other_);
    diff_ = column(priceLabel(QString(), AppTextStyles::bodyMedium().tabular(), body_), price_columns::kDiff, Qt::AlignRight);
    row->addWidget(diff_);
    margin_ = column(priceLabel(QString(), AppTextStyles::productSub(), body_), price_columns::kMargin, Qt::AlignLeft);
    row->addWidget(margin_);
  } else {
    row->setContentsMargins(8, 10, 8, 10);
    row->setSpacing(8);
    // Aligned to the top so that the box stays beside the name when the wrapped texts make the
    // column taller.
    row->addWidget(check_, 0, Qt::AlignTop);
    auto* col = new QVBoxLayout;
    col->setSpacing(4);
    col->addWidget(name_);
    col->addWidget(subtitle_);
    col->addWidget(field_);
    notes1_ = priceLabel(QString(), AppTextStyles::productSub(), body_);
    notes2_ = priceLabel(QString(), AppTextStyles::productSub(), body_);
    notes1_->setWordWrap(true);
    notes2_->setWordWrap(true);
    col->addWidget(notes1_);
    col->addWidget(notes2_);
    row->addLayout(col, 1);
  }
  outer_->addWidget(body_);
  outer_->addWidget(priceDivider(this));
}

void PriceListRow::setData(const PriceListRowData& data) {
  const auto oldOwn = data_.ownPesos;
  const bool rebuild = data.wide != builtWide_;
  // These values feed the field's label and hint, which are handed over when the field is
  // constructed, so a change in one of them needs a new field.
  const bool labelChanged = data.includeTax != data_.includeTax || data.item.unitSuffix != data_.item.unitSuffix ||
                            data.item.generalPriceCents != data_.item.generalPriceCents ||
                            data.item.taxRate != data_.item.taxRate;
  data_ = data;
  if (rebuild || labelChanged) {
    // Read before build(), which points `field_` at a new, refilled field.
    const QString typed = field_->lineEdit()->text();
    const bool focused = field_->lineEdit()->hasFocus();
    build();
    // Someone typing keeps the text and the focus. The old field's late focus-out commits nothing,
    // because eventFilter() compares against the new line edit.
    if (focused) {
      field_->lineEdit()->setText(typed);
      field_->lineEdit()->setFocus();
    } else {
      restoreRefusedText(refusedText_);
    }
  } else if (data.ownPesos != oldOwn && !field_->lineEdit()->hasFocus() && refusedText_.isEmpty()) {
    // Reached only when the own price changed, nobody is typing and no refused text is waiting, so
    // a refresh cannot wipe out input. A price that went away empties the field.
    field_->lineEdit()->setText(data.ownPesos ? ClpPriceField::display(*data.ownPesos) : QString());
  }
  render();
}

// Works from `data_` alone and can be repeated at will, as a theme switch does. It leaves the
// price field untouched, so no typed text is lost by it.
void PriceListRow::render() {
  const auto& d = data_;
  // One line, cut with an ellipsis where the row is narrow, whole in its tool tip.
  setServerText(name_, d.item.name);
  setPriceTone(name_, PriceTone::normal);
  QString sub = serverText(d.item.subtitle);
  // The narrow layout has no column for the general price, so the subtitle carries it.
  if (!d.wide) sub += QStringLiteral(" · General ") + generalPriceText(d.item);
  subtitle_->setText(sub);
  setPriceTone(subtitle_, PriceTone::muted);
  if (d.unsaved) {
    // The " · sin guardar" mark in the primary colour after the muted subtitle.
    subtitle_->setTextFormat(Qt::RichText);
    // The label reads markup here, so the server's text is escaped first; otherwise a "<" or "&"
    // in a category would be taken as HTML.
    subtitle_->setText(sub.toHtmlEscaped() + QStringLiteral("<span style=\"color:%1\"> · sin guardar</span>")
                                                  .arg(priceToneColor(this, PriceTone::primary).name()));
  } else {
    // The label is reused, so the format has to go back to plain once the row is no longer
    // unsaved.
    subtitle_->setTextFormat(Qt::PlainText);
  }
  {
    // setChecked() emits toggled; the blocker keeps that from reaching other listeners of
    // checkBox() as if the user had clicked.
    const QSignalBlocker block(check_);
    check_->setChecked(d.selected);
  }
  // Stays empty while the item charges the general price; each text below has its own wording for
  // that case.
  std::optional<PriceRowFigures> f;
  if (d.ownPesos) {
    f = d.ownCents ? PriceRowFigures::ofCents(d.item, *d.ownCents, d.includeTax)
                   : PriceRowFigures::of(d.item, *d.ownPesos, d.includeTax);
  }
  if (d.wide) {
    general_->setText(generalPriceText(d.item));
    setPriceTone(general_, PriceTone::muted);
    other_->setText(f ? f->otherSideText() : QStringLiteral("—"));
    setPriceTone(other_, PriceTone::normal);
    const QString diff = f ? f->diffText() : QString();
    // A dash stands both for no own price and for a price whose difference text is empty.
    diff_->setText(diff.isEmpty() ? QStringLiteral("—") : diff);
    setPriceTone(diff_, PriceTone::muted);
    margin_->setText(f ? f->marginText() : QStringLiteral("Cobra el general"));
    if (f && f->belowCost()) {
      setPriceTone(margin_, PriceTone::error, true);
    } else {
      setPriceTone(margin_, PriceTone::muted);
    }
  } else {
    if (!f) {
      notes1_->setText(QStringLiteral("Cobra el precio general"));
      // notesText() tells one note from two by this hidden state, so hide() and show() must follow
      // the branch taken.
      notes2_->hide();
    } else {
      // Names the side the field does not ask for: a list with tax shows "Neto A · B vs general",
      // where A is the other side and B the difference, and without B it ends after A.
      QString first = (d.includeTax ? QStringLiteral("Neto ") : QStringLiteral("Con IVA ")) + f->otherSideText();
      if (!f->diffText().isEmpty()) first += QStringLiteral(" · ") + f->diffText() + QStringLiteral(" vs general");
      notes1_->setText(first);
      notes2_->setText(f->marginText() + (d.unsaved ? QStringLiteral(" · sin guardar") : QString()));
      notes2_->show();
      // A price below cost outranks the unsaved mark: a row that is both is painted in the error
      // colour.
      setPriceTone(notes2_, f->belowCost() ? PriceTone::error : d.unsaved ? PriceTone::primary : PriceTone::muted);
    }
    setPriceTone(notes1_, PriceTone::muted);
  }
}

// Signals only a change: leaving the field twice with the same refused text emits once, and
// mending it emits an empty text.
void PriceListRow::setRefused(const QString& text) {
  if (text == refusedText_) return;
  refusedText_ = text;
  Q_EMIT refusalChanged(text);
}

// Sets `refusedText_` directly instead of through setRefused(), so putting a text back emits no
// refusalChanged. An empty text leaves the field as it is.
void PriceListRow::restoreRefusedText(const QString& text) {
  if (text.isEmpty()) return;
  field_->lineEdit()->setText(text);
  field_->validate();
  refusedText_ = text;
}

// Turns the field's text into one of three outcomes. With an own price of 1000, typing 1000 emits
// nothing, 1200 emits 1200, and a text that reads without problem but yields no price emits none.
void PriceListRow::commit() {
  const QString text = field_->lineEdit()->text();
  // A text that is no amount is never swapped for the stored price without a word: it
  // stays as typed, its refusal under the field, and the editor holds the save.
  if (!readPesos(text).problem.isEmpty()) {
    field_->validate();
    setRefused(text);
    return;
  }
  // Clears an earlier refusal before any price is emitted, so listeners hear that the field is
  // readable first.
  setRefused(QString());
  const auto typed = readTypedPesos(text);
  if (typed) {
    if (data_.ownPesos && *data_.ownPesos == *typed) return;
    Q_EMIT priceCommitted(typed);
    return;
  }
  // The stored price is shown again until the owner answers. If it accepts the removal, setData()
  // sees `ownPesos` change and empties the field.
  field_->lineEdit()->setText(data_.ownPesos ? ClpPriceField::display(*data_.ownPesos) : QString());
  Q_EMIT priceCommitted(std::nullopt);
}

bool PriceListRow::eventFilter(QObject* watched, QEvent* event) {
  if (field_ && watched == field_->lineEdit()) {
    if (event->type() == QEvent::FocusOut) {
      commit();
    } else if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter commits by giving up the focus, so the focus-out branch above stays the single way
        // into commit() and the price is not emitted twice.
        field_->lineEdit()->clearFocus();
        // Consumed here, so the key does not travel on to the line edit or its parents.
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Composed again from `data_` because the label's own text may hold markup. Keep the wording in
// step with render().
QString PriceListRow::subtitleText() const {
  QString sub = data_.item.subtitle;
  if (!data_.wide) sub += QStringLiteral(" · General ") + generalPriceText(data_.item);
  return sub + (data_.unsaved ? QStringLiteral(" · sin guardar") : QString());
}
QString PriceListRow::otherSideText() const { return other_ ? other_->text() : QString(); }
QString PriceListRow::diffText() const { return diff_ ? diff_->text() : QString(); }
QString PriceListRow::marginText() const { return margin_ ? margin_->text() : QString(); }
QString PriceListRow::notesText() const {
  if (!notes1_) return {};
  // isHidden() tells whether the note itself was hidden, so the answer also holds while the row is
  // not on screen.
  return !notes2_->isHidden() ? notes1_->text() + QLatin1Char('\n') + notes2_->text() : notes1_->text();
}

PriceListTableHeader::PriceListTableHeader(bool includeTax, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PriceListTableHeader"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 4, 8, 4);
  row->setSpacing(12);
  check_ = new QCheckBox(this);
  connect(check_, &QCheckBox::toggled, this, &PriceListTableHeader::selectAllToggled);
  row->addWidget(check_);
  // A width of 0 leaves the label unfixed, as the product title needs in order to stretch like the
  // names in the rows.
  const auto label = [this](const QString& text, int width, Qt::Alignment align) {
    auto* l = priceLabel(text, AppTextStyles::sectionLabel(), this);
    if (width > 0) column(l, width, align);
    return l;
  };
  row->addWidget(label(QStringLiteral("PRODUCTO"), 0, Qt::AlignLeft), 1);
  row->addWidget(label(QStringLiteral("GENERAL"), price_columns::kGeneral, Qt::AlignRight));
  price_ = label(QString(), price_columns::kPrice, Qt::AlignRight);
  row->addWidget(price_);
  other_ = label(QString(), price_columns::kOther, Qt::AlignRight);
  row->addWidget(other_);
  row->addWidget(label(QStringLiteral("DIF."), price_columns::kDiff, Qt::AlignRight));
  row->addWidget(label(QStringLiteral("MARGEN"), price_columns::kMargin, Qt::AlignLeft));
  // Fills the two titles left empty above, so it must come after both labels exist.
  setState(false, true, includeTax);
}

void PriceListTableHeader::setState(bool allSelected, bool enabled, bool includeTax) {
  // Only a user's click may reach selectAllToggled; ticking the box from here must not select
  // every row again.
  const QSignalBlocker block(check_);
  check_->setChecked(allSelected);
  check_->setEnabled(enabled);
  price_->setText(includeTax ? QStringLiteral("PRECIO CON IVA") : QStringLiteral("PRECIO NETO"));
  // Always the opposite of the price column: a list priced with tax shows the net amount here.
  other_->setText(includeTax ? QStringLiteral("NETO") : QStringLiteral("CON IVA"));
}

}  // namespace morvia
