/*
 * Turns stock data into Qt widgets: themed pills, a store strip, a notice, a titled card, location
 * rows, a location picker and a paged list body. stockQtyText writes the quantity for both the
 * location rows and the picker, and locationTypeIcon draws the icon of the strip and of the
 * notice. Pill colours are passed as functions of the theme, while the strip and the notice's icon
 * are painted once in the constructor and registered with redrawOnThemeChange, so neither needs a
 * rebuild on a theme switch. The picker hands a chosen code to its callback.
 */
#include "features/stock/presentation/widgets/stock_views.h"

#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/elided_text.h"
#include "core/widgets/server_text.h"

#include <QtCore/QEvent>
#include <QtCore/QAbstractListModel>
#include <QtCore/QTimer>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>


namespace morvia {

namespace {

// A location picker's choices as two lists of texts: what each row shows and the code it
// stands for (an item object per choice cost a moment per thousand locations).
class LocationChoices final : public QAbstractListModel {
 public:
  // The two lists run in parallel: row i shows texts[i] and stands for codes[i]. They must have
  // the same length, because data() checks the row against texts_ only.
  LocationChoices(QStringList texts, QStringList codes, QObject* parent)
      : QAbstractListModel(parent), texts_(std::move(texts)), codes_(std::move(codes)) {}

  // A valid parent is itself a row, and the rows of a flat list have no children, hence the 0.
  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : int(texts_.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= texts_.size()) return {};
    // The tooltip repeats the row's text, so a choice too wide for the popup can still be read on
    // hover.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return texts_.at(index.row());
    // The code sits under Qt::UserRole because that is the role QComboBox::itemData reads by
    // default.
    if (role == Qt::UserRole) return codes_.at(index.row());
    return {};
  }

 private:
  QStringList texts_;
  QStringList codes_;
};

}  // namespace

namespace {

const char* kPin = "<path d='M12 21s-7-6.3-7-11a7 7 0 0 1 14 0c0 4.7-7 11-7 11z' stroke='C' fill='none'/>"
                   "<circle cx='12' cy='10' r='2.5' stroke='C' fill='none'/>";

// The match is exact and case-sensitive, so "Cold" or an empty type falls through to the pin. The
// bodies carry 'C' as their stroke; the real colour goes to lineIconPixmap beside the body.
QString iconBody(const QString& type) {
  if (type == QLatin1String("warehouse"))
    return QStringLiteral("<path d='M3 21V9l9-5 9 5v12' stroke='C' fill='none'/><path d='M7 21v-8h10v8M7 17h10' stroke='C' fill='none'/>");
  if (type == QLatin1String("floor"))
    return QStringLiteral("<path d='M4 10v11h16V10M3 4h18l-1 6H4z' stroke='C' fill='none'/><path d='M9 21v-6h6v6' stroke='C' fill='none'/>");
  if (type == QLatin1String("cold"))
    return QStringLiteral("<rect x='6' y='3' width='12' height='18' rx='2' stroke='C' fill='none'/><path d='M6 10h12M9 6v2M9 13v3' stroke='C' fill='none'/>");
  if (type == QLatin1String("display"))
    return QStringLiteral("<path d='M2 12s4-7 10-7 10 7 10 7-4 7-10 7S2 12 2 12z' stroke='C' fill='none'/><circle cx='12' cy='12' r='3' stroke='C' fill='none'/>");
  return QString::fromLatin1(kPin);
}

QLabel* pill(const QString& text, std::function<QColor(const AppTheme&)> background,
            std::function<QColor(const AppTheme&)> foreground, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  applyTextStyle(label, AppTextStyles::labelSmall().withWeight(700));
  return paintPill(label, std::move(background), std::move(foreground));
}

}  // namespace

QPixmap locationTypeIcon(const QString& type, const QColor& color, int size, qreal devicePixelRatio) {
  return lineIconPixmap(iconBody(type), color, size, devicePixelRatio, 1.8);
}

// The theme is looked up once, at the call. The result is a plain copy of colours, so a caller
// that outlives a theme switch has to ask again.
LevelColors levelColors(StockLevel level, const QWidget* context) { return levelColors(level, AppTheme::of(context)); }

LevelColors levelColors(StockLevel level, const AppTheme& theme) {
  const bool dark = theme.isDark();
  switch (level) {
    case StockLevel::ok:
      return dark ? LevelColors{QColor(0xFF0C2B20), QColor(0xFF6FD3A8), QColor(0xFF6FD3A8)}
                  : LevelColors{QColor(0xFFDCEFE5), QColor(0xFF0A5238), QColor(0xFF0E7A57)};
    case StockLevel::warning:
      return dark ? LevelColors{QColor(0xFF3A2A0C), QColor(0xFFE0A33A), QColor(0xFFE0A33A)}
                  : LevelColors{QColor(0xFFF8E7D0), QColor(0xFF6D3F00), QColor(0xFFB45309)};
    // Critical leaves the switch to take the theme's own error colours, unlike the two levels
    // above, whose tones are fixed here for dark and light. A value outside the enumerators would
    // end there too.
    case StockLevel::critical:
      break;
  }
  const auto& c = theme.colors;
  return {c.errorContainer, c.onErrorContainer, c.error};
}

QLabel* paintPill(QLabel* label, std::function<QColor(const AppTheme&)> background,
                  std::function<QColor(const AppTheme&)> text) {
  // Mind the order: the text colour goes before the background here, the reverse of this
  // function's own parameters.
  setThemedTextColor(label, std::move(text), std::move(background), QStringLiteral("border-radius: 8px; padding: 2px 8px;"));
  return label;
}

// unitSuffix applies to counts only. A weighed quantity ignores it, since formatStockQty is given
// the unit itself.
QString stockQtyText(int64_t quantity, const QString& unit, const QString& unitSuffix) {
  // A weighed quantity with its decimal comma ("1,5 kg"); a count grouped ("1.250 u.").
  if (isWeighedStockUnit(unit)) return formatStockQty(static_cast<double>(quantity), unit);
  return formatThousands(quantity) + unitSuffix;
}

StoreScopeBar::StoreScopeBar(const QString& prefix, const QString& storeName, QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("StoreScopeBar"));
  const QString name = storeName.isEmpty() ? QStringLiteral("esta tienda") : serverText(storeName);
  // Kept without markup, so text() returns the words of the strip and not the HTML set on the
  // label.
  text_ = prefix + name;
  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(16, 8, 16, 8);
  auto* icon = new QLabel(this);
  line->addWidget(icon);
  auto* label = new QLabel(this);
  label->setObjectName(QStringLiteral("StoreScopeText"));
  label->setTextFormat(Qt::RichText);
  // With an ignored width hint a long store name cannot force the strip wider; the label takes
  // what the stretch of 1 leaves beside the icon.
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  line->addWidget(label, 1);
  // The strip, its icon and the muted prefix take the theme's colours; the store name
  // takes the label's own text colour.
  const auto paint = [this, icon, label, prefix, name] {
    const auto c = AppTheme::of(this).colors;
    // The selector limits the background to the strip itself, and works only while it matches the
    // object name set above. A factor of 104 divides the colour's brightness by 1.04, just enough
    // to set the strip apart.
    setStyleSheet(QStringLiteral("#StoreScopeBar { background: %1; }").arg(c.scaffoldBackground.darker(104).name()));
    icon->setPixmap(locationTypeIcon(QStringLiteral("floor"), c.onSurfaceVariant, 16, devicePixelRatioF()));
    // The label parses rich text, so both parts are escaped: a name such as "A<b" would otherwise
    // be read as a tag. One arg() call fills the three places in a single pass, so a "%3" inside
    // the prefix is left as it stands.
    label->setText(QStringLiteral("<span style='color:%1'>%2</span><b>%3</b>")
                       .arg(c.onSurfaceVariant.name(), prefix.toHtmlEscaped(), name.toHtmlEscaped()));
  };
  paint();
  redrawOnThemeChange(this, paint);
}

QString StoreScopeBar::text() const { return text_; }

NoStoreNotice::NoStoreNotice(const QString& message, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("NoStoreNotice"));
  auto* column = new QVBoxLayout(this);
  // This stretch and the one added last share the free height, which keeps the notice vertically
  // centred.
  column->addStretch();
  auto* icon = new QLabel(this);
  const auto paintIcon = [icon] {
    icon->setPixmap(
        locationTypeIcon(QStringLiteral("floor"), AppTheme::of(icon).colors.secondary, 56, icon->devicePixelRatioF()));
  };
  paintIcon();
  redrawOnThemeChange(icon, paintIcon);
  column->addWidget(icon, 0, Qt::AlignHCenter);
  auto* title = new QLabel(QStringLiteral("Terminal sin tienda"), this);
  applyTextStyle(title, AppTextStyles::headerTitle());
  column->addWidget(title, 0, Qt::AlignHCenter);
  auto* text = new QLabel(message, this);
  text->setObjectName(QStringLiteral("NoStoreMessage"));
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignCenter);
  text->setProperty("muted", true);
  applyTextStyle(text, AppTextStyles::productSub());
  column->addWidget(text);
  column->addStretch();
}

StockSectionCard::StockSectionCard(const QString& title, QWidget* content, QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("StockSectionCard"));
  setProperty("card", true);
  auto* column = new QVBoxLayout(this);
  auto* heading = new QLabel(title, this);
  applyTextStyle(heading, AppTextStyles::productName());
  column->addWidget(heading);
  // The content must not be null. The card becomes its parent and so deletes it along with itself.
  content->setParent(this);
  column->addWidget(content);
}

// Any stock other than 0 is highlighted, a negative one included: -3 lights the pill just as 3
// does.
LocationStockRow::LocationStockRow(const LocationStockEntity& location, const QString& unit, QWidget* parent)
    : QFrame(parent), highlighted_(location.stock != 0), stockText_(stockQtyText(location.stock, unit)) {
  setObjectName(QStringLiteral("LocationStockRow"));
  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(10, 6, 10, 6);
  auto* names = new QVBoxLayout();
  // Names and codes from the server: plain text, one line each, cut to the row's width.
  auto* name = serverLine(location.locationName, this);
  applyTextStyle(name, AppTextStyles::productSub().withWeight(600));
  names->addWidget(name);
  auto* code = serverLine(location.locationCode, this);
  code->setProperty("muted", true);
  applyTextStyle(code, AppTextStyles::productSub());
  names->addWidget(code);
  line->addLayout(names, 1);
  // A local copy lets the colour functions hold a plain bool instead of a pointer to the row.
  const bool highlighted = highlighted_;
  line->addWidget(pill(
      stockText_,
      [highlighted](const AppTheme& t) { return highlighted ? t.colors.primaryContainer : t.colors.outlineVariant; },
      [highlighted](const AppTheme& t) { return highlighted ? t.colors.onPrimaryContainer : t.colors.onSurface; }, this));
}

LocationStockDropdown::LocationStockDropdown(const QString& label, const QString& unit,
                                             const std::optional<QString>& selectedCode,
                                             const QList<LocationStockEntity>& options,
                                             const std::optional<QString>& excludedCode,
                                             std::function<void(const QString&)> onChanged, QWidget* parent)
    : QFrame(parent) {
  setObjectName(QStringLiteral("LocationStockDropdown"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* caption = new QLabel(label, this);
  applyTextStyle(caption, AppTextStyles::labelSmall());
  column->addWidget(caption);
  combo_ = new QComboBox(this);
  combo_->setPlaceholderText(QStringLiteral("Seleccionar"));
  // Its width comes from a few characters, not from measuring every choice: a product may
  // be in thousands of locations with names as long as the server sends them.
  combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  combo_->setMinimumContentsLength(kChoiceChars);
  // Every choice is one line of the same font: the list measures one, not each (laying out
  // the popup measured thousands of choices when the picker was shown).
  if (auto* view = qobject_cast<QListView*>(combo_->view())) view->setUniformItemSizes(true);
  // Each choice one line of a name cut to what a popup's row shows.
  QStringList texts;
  QStringList codes;
  texts.reserve(options.size());
  codes.reserve(options.size());
  for (const auto& o : options) {
    // Skipped before either list grows, so texts and codes stay aligned. Rows therefore need not
    // match positions in options: with A, B, C and B excluded, C is row 1.
    if (excludedCode && o.locationCode == *excludedCode) continue;
    texts.append(oneLineText(serverText(o.locationName, kChoiceChars * 4)) + QStringLiteral("  ") +
                 oneLineText(serverText(o.locationCode, kChoiceChars * 4)) + QStringLiteral("  ·  ") +
                 stockQtyText(o.stock, unit));
    // The code is stored whole, not cut like the shown text, because it is compared with
    // selectedCode below and handed to onChanged.
    codes.append(o.locationCode);
  }
  // indexOf gives -1 for a code that is not listed, such as the excluded one, which then looks
  // like no choice at all and shows the placeholder. This must come before the next line, which
  // moves the codes away.
  const int selected = selectedCode ? int(codes.indexOf(*selectedCode)) : -1;
  combo_->setModel(new LocationChoices(std::move(texts), std::move(codes), combo_));
  // Installing a model resets the combo's current row, so the selection is set after it, even when
  // it is -1.
  combo_->setCurrentIndex(selected);
  column->addWidget(combo_);
  // activated fires only when the user picks a row, not on setCurrentIndex, so preselecting a code
  // never calls back. It also fires when the same row is picked again, so onChanged may receive
  // the current code.
  connect(combo_, &QComboBox::activated, this,
          [this, onChanged = std::move(onChanged)](int index) { onChanged(combo_->itemData(index).toString()); });
}

StockListBody::StockListBody(const QString& emptyText, std::function<void()> onRetry, QWidget* parent)
    : ListStateView(new PagedRowList, emptyText, std::move(onRetry), parent) {
  // The cast relies on loadedView() returning the PagedRowList handed to the base just above;
  // giving the base another kind of view would break rows().
  rows_ = static_cast<PagedRowList*>(loadedView());
}


}  // namespace morvia
