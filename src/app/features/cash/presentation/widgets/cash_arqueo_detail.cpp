/*
 * Lays out a cash count as label and amount rows, and paints the banner that says whether a
 * closing difference is even, over or short. The detail widget keeps the arqueo and the optional
 * count; render() discards the whole frame and builds a new one from them, so no row is updated in
 * place. The banner takes its word, icon and colours from the sign of the difference given at
 * construction. Both widgets keep their theme colours in a paint closure, run once while building
 * and registered for later theme changes.
 */
#include "features/cash/presentation/widgets/cash_arqueo_detail.h"
#include "core/utils/number_text.h"

#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/utils/search_text.h"
#include "features/cash/domain/cash_texts.h"
#include "features/cash/presentation/widgets/cash_icons.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <utility>

namespace morvia {

namespace {

enum class RowStyle { normal, strong, muted };

// The font `factor` times larger in the unit it is set in: the theme sets pixel sizes,
// whose point size reads -1 (and a negative point size is refused with a warning).
QFont scaledFont(QFont font, double factor) {
  // Pixel sizes are whole numbers, so the product is rounded: 14 px times 1.3 is 18.2 and becomes
  // 18.
  if (font.pixelSize() > 0) font.setPixelSize(qRound(font.pixelSize() * factor));
  else if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * factor);
  return font;
}

}  // namespace

CashArqueoDetail::CashArqueoDetail(const CashArqueo& arqueo, std::optional<int64_t> countedCents, QWidget* parent)
    : QWidget(parent), arqueo_(arqueo), counted_(countedCents) {
  // The layout has to be installed before render(), which fetches it through layout() and casts it
  // to QVBoxLayout.
  new QVBoxLayout(this);
  layout()->setContentsMargins(0, 0, 0, 0);
  render();
}

// An equal arqueo returns early and keeps the present widgets. Otherwise everything is rebuilt
// against the count given at construction, which this call leaves as it is, so the difference
// moves with the new expected cash.
void CashArqueoDetail::setArqueo(const CashArqueo& arqueo) {
  if (arqueo == arqueo_) return;
  arqueo_ = arqueo;
  render();
}

void CashArqueoDetail::render() {
  auto* column = static_cast<QVBoxLayout*>(layout());
  // takeAt() hands the layout item over, so it is deleted here; that does not delete its widget,
  // which goes separately through deleteLater() once control is back in the event loop.
  while (auto* item = column->takeAt(0)) {
    if (auto* w = item->widget()) w->deleteLater();
    delete item;
  }
  rows_.clear();
  auto* frame = new QFrame(this);
  frame->setObjectName(QStringLiteral("CashArqueoDetailFrame"));
  QList<QFrame*> separators;
  auto* rows = new QVBoxLayout(frame);
  rows->setContentsMargins(16, 12, 16, 12);
  rows->setSpacing(6);

  // Adds the visible row and its "label|amount" entry in rows_ together, so rowTexts() follows the
  // order of the calls below. It captures the locals by reference and may only be used inside
  // render().
  auto addRow = [&](const QString& label, const QString& amount, RowStyle style) {
    auto* row = new QWidget(frame);
    rows_.append(label + QLatin1Char('|') + amount);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* left = new QLabel(label, row);
    // Labels can come from the payment methods' data; plain text stops QLabel from reading markup
    // in them.
    left->setTextFormat(Qt::PlainText);
    left->setWordWrap(true);
    auto* right = new QLabel(amount, row);
    right->setTextFormat(Qt::PlainText);
    right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (style == RowStyle::strong) {
      QFont f = left->font();
      f.setBold(true);
      left->setFont(f);
      right->setFont(f);
    } else if (style == RowStyle::muted) {
      left->setProperty("muted", true);
      right->setProperty("muted", true);
    }
    line->addWidget(left, 1);
    line->addWidget(right);
    rows->addWidget(row);
  };
  auto addSeparator = [&] {
    auto* line = new QFrame(frame);
    line->setProperty("divider", true);
    line->setFixedHeight(1);
    separators.append(line);
    rows->addWidget(line);
  };

  addRow(QStringLiteral("Fondo inicial"), formatCLP(arqueo_.openingCashCents), RowStyle::normal);
  addRow(QStringLiteral("Ventas en efectivo"), formatCLP(arqueo_.cashSalesCents), RowStyle::normal);
  // Movements of zero get no row, while the opening float and the cash sales are listed even at
  // zero.
  if (arqueo_.cashInCents >= 1)
    addRow(QStringLiteral("Ingresos de efectivo"), formatCLP(arqueo_.cashInCents), RowStyle::normal);
  // Money taken out is held as a positive figure and negated for display: 500000 cents out is
  // formatted from -500000.
  if (arqueo_.cashOutCents > 0)
    addRow(QStringLiteral("Retiros y gastos"), formatSignedCLP(-arqueo_.cashOutCents), RowStyle::normal);
  addSeparator();
  const int64_t expected = arqueo_.expectedCashCents();
  addRow(QStringLiteral("Efectivo esperado"), formatCLP(expected), RowStyle::strong);
  // This tests whether a count was given, not its amount: a count of 0 still shows the counted
  // cash and the difference.
  if (counted_) {
    addRow(QStringLiteral("Efectivo contado"), formatCLP(*counted_), RowStyle::strong);
    addSeparator();
    // Counted minus expected, so a shortage is negative: 1150000 counted against 1200000 expected
    // gives -50000 cents.
    addRow(QStringLiteral("Diferencia"), formatSignedCLP(*counted_ - expected), RowStyle::strong);
  }
  // The section label, the method rows and the sales footer stand or fall together: with no
  // methods, the footer is left out too.
  if (!arqueo_.methods.isEmpty()) {
    rows->addSpacing(8);
    auto* section = new QLabel(QStringLiteral("Cobrado por medio de pago"), frame);
    section->setFont(AppTextStyles::sectionLabel().font());
    section->setProperty("muted", true);
    rows_.append(section->text() + QLatin1Char('|'));
    rows->addWidget(section);
    for (const auto& m : arqueo_.methods) {
      // A kind that counts as cash says so, unless its name already does ("Efectivo").
      const bool saysCash = foldSearch(m.label).contains(QLatin1String("efectivo"));
      // A cash equivalent named "Vale" is shown as "Vale (efectivo)"; other kinds keep their bare
      // name and are drawn muted.
      const QString label = m.isCashEquivalent && !saysCash ? m.label + QStringLiteral(" (efectivo)") : m.label;
      addRow(label, formatCLP(m.amountCents),
             m.isCashEquivalent ? RowStyle::normal : RowStyle::muted);
    }
    auto* footer = new QLabel(countText(arqueo_.saleCount, QStringLiteral("venta"), QStringLiteral("ventas")) + QStringLiteral(" · ") +
                                  formatCLP(arqueo_.salesTotalCents) + QStringLiteral(" en total"),
                              frame);
    footer->setProperty("muted", true);
    rows_.append(footer->text() + QLatin1Char('|'));
    rows->addWidget(footer);
  }
  // The frame pointer and the separator list are captured by value because this closure is used
  // again after render() has returned and its locals are gone.
  const auto paint = [frame, separators] {
    const auto theme = AppTheme::of(frame);
    // The object name selector keeps the background and border on the frame itself; a bare rule
    // would cascade to the labels and dividers inside it.
    frame->setStyleSheet(QStringLiteral("#CashArqueoDetailFrame { background: %1; border: 1px solid %2; "
                                        "border-radius: 16px; }")
                             .arg(theme.colors.surface.name(), theme.colors.outlineVariant.name()));
    for (QFrame* line : separators)
      line->setStyleSheet(QStringLiteral("background: %1;").arg(theme.dividerColor().name()));
  };
  paint();
  redrawOnThemeChange(frame, paint);
  column->addWidget(frame);
}


// The sign picks the icon and word here and the colours in tones; zero keeps the defaults set
// first.
CashDifferenceBanner::CashDifferenceBanner(int64_t differenceCents, QWidget* parent) : QFrame(parent) {
  CashIcon icon = CashIcon::checkCircle;
  QString word = QStringLiteral("La caja cuadra");
  if (differenceCents > 0) {
    icon = CashIcon::trendingUp;
    word = QStringLiteral("Sobrante");
  } else if (differenceCents < 0) {
    icon = CashIcon::trendingDown;
    word = QStringLiteral("Faltante");
  }
  // Container and ink of the difference: even, over or short.
  const auto tones = [differenceCents](const AppTheme& theme) {
    const auto& c = theme.colors;
    if (differenceCents > 0) return std::pair{c.tertiaryContainer, c.onTertiaryContainer};
    if (differenceCents < 0) return std::pair{c.errorContainer, c.onErrorContainer};
    return std::pair{c.primaryContainer, c.onPrimaryContainer};
  };
  setObjectName(QStringLiteral("CashDifferenceBanner"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 18, 20, 18);
  column->setSpacing(4);
  column->setAlignment(Qt::AlignHCenter);
  auto* iconLabel = new QLabel(this);
  // The style sheet colours the text labels, but a pixmap has its ink baked in, so the icon is
  // drawn again with each repaint.
  const auto paint = [this, iconLabel, icon, tones] {
    const auto [background, foreground] = tones(AppTheme::of(this));
    setStyleSheet(QStringLiteral("#CashDifferenceBanner { background: %1; border-radius: 16px; } "
                                 "#CashDifferenceBanner QLabel { color: %2; }")
                      .arg(background.name(), foreground.name()));
    iconLabel->setPixmap(cashIconPixmap(icon, foreground, 36));
  };
  paint();
  redrawOnThemeChange(this, paint);
  column->addWidget(iconLabel, 0, Qt::AlignHCenter);
  title_ = new QLabel(word, this);
  QFont f = scaledFont(title_->font(), 1.3);
  f.setBold(true);
  title_->setFont(f);
  column->addWidget(title_, 0, Qt::AlignHCenter);
  amount_ = new QLabel(this);
  // Starts from the title's font, already enlarged and bold, so the factors multiply: a 14 px base
  // gives an 18 px title and a 29 px amount.
  QFont big = scaledFont(title_->font(), 1.6);
  big.setWeight(QFont::ExtraBold);
  amount_->setFont(big);
  // The word above already says over or short, so the amount is shown without a sign.
  if (differenceCents != 0) amount_->setText(formatCLP(differenceCents < 0 ? -differenceCents : differenceCents));
  amount_->setVisible(differenceCents != 0);
  column->addWidget(amount_, 0, Qt::AlignHCenter);
}

}  // namespace morvia
