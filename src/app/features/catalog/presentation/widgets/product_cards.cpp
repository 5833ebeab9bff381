#include "features/catalog/presentation/widgets/product_cards.h"

#include "core/widgets/focus_rules.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/widgets/elided_text.h"
#include "core/widgets/focus_rules.h"
#include "core/widgets/plain_text.h"
#include "core/widgets/product_image.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

// The corners of a card (the style sheet's card radius): a picture at its edge follows them.
constexpr qreal kCardRadius = 24;

using ThemeTone = QColor (*)(const AppTheme&);
QColor onSurfaceTone(const AppTheme& t) { return t.colors.onSurface; }
QColor onSurfaceVariantTone(const AppTheme& t) { return t.colors.onSurfaceVariant; }
QColor primaryTone(const AppTheme& t) { return t.colors.primary; }

// Paints a label's text in a colour through its palette (what the theme's own text styles
// do), keeping its background transparent as a label's is.
void paintText(QLabel* label, const QColor& colour) {
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, colour);
  p.setColor(QPalette::Text, colour);
  label->setPalette(p);
}

// The texts of a card in their theme colours. A grid turn makes dozens of cards, so the
// card reads the theme once for all its labels and colours them through their palettes:
// a style sheet of each label's own would make Qt build and polish a style per label.
// One follower of the card's repaints them all after a theme switch (cards outlive one).
struct CardTexts {
  QList<std::pair<QLabel*, ThemeTone>> labels;  // children of the card
  std::optional<AppTheme> theme;  // read once while the card is built

  const AppTheme& themeFor(const QWidget* card) {
    if (!theme) theme = AppTheme::of(card);
    return *theme;
  }
  // A label with `style`'s font, in `tone` of the card's theme.
  QLabel* styled(QWidget* card, const QString& text, const TextStyle& style, ThemeTone tone, const char* name,
                 QLabel* label = nullptr) {
    auto* l = label ? label : new QLabel(text, card);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    l->setFont(style.font());
    paintText(l, tone(themeFor(card)));
    labels.append({l, tone});
    return l;
  }
  // From now on, the labels follow theme switches; the card is built.
  static void follow(QWidget* card, std::shared_ptr<CardTexts> texts) {
    texts->theme.reset();
    redrawOnThemeChange(card, [card, texts] {
      const AppTheme theme = AppTheme::of(card);
      for (const auto& [label, tone] : texts->labels) paintText(label, tone(theme));
    });
  }
};

// A category path of any depth in at most two lines, the second cut with an ellipsis (the
// whole path in its tool tip); held to those two lines, so it never reaches the name.
ElidedLabel* categoryPill(const QString& path, QWidget* parent, CardTexts& texts) {
  constexpr int lines = 2;
  auto* pill = new ElidedLabel(path.toUpper(), lines, parent);
  texts.styled(parent, QString(), AppTextStyles::sectionLabel(), onSurfaceVariantTone, "CategoryPill", pill);
  pill->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  pill->setMaximumHeight(lines * pill->fontMetrics().lineSpacing() + 2);
  pill->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return pill;
}

}  // namespace

TappableCard::TappableCard(std::function<void()> onTap, QWidget* parent) : QFrame(parent), onTap_(std::move(onTap)) {
  setProperty("card", true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  // The picture fills the card's edge, where the card's own focus border would be.
  showFocusRingOnTop(this, kCardRadius);
}

void TappableCard::mousePressEvent(QMouseEvent* event) {
  // Accepted, so that the release comes here too when the press was on a label inside.
  if (onTap_ && event->button() == Qt::LeftButton) {
    event->accept();
    return;
  }
  QFrame::mousePressEvent(event);
}

void TappableCard::mouseReleaseEvent(QMouseEvent* event) {
  if (onTap_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    onTap_();
    return;
  }
  QFrame::mouseReleaseEvent(event);
}

void TappableCard::keyPressEvent(QKeyEvent* event) {
  if (onTap_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
    onTap_();
    return;
  }
  QFrame::keyPressEvent(event);
}

CatalogProductCard::CatalogProductCard(const ProductEntity& product, const std::optional<QString>& categoryPath,
                         std::function<void()> onTap, std::shared_ptr<ProductImageSource> images, QWidget* parent)
    : TappableCard(std::move(onTap), parent) {
  setObjectName(QStringLiteral("ProductCard"));
  setFixedHeight(kHeight);
  auto texts = std::make_shared<CardTexts>();
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 16, 0);
  row->setSpacing(12);
  ProductImage::Options picture;
  picture.imagePath = product.imagePath.value_or(QString());
  picture.size = kHeight;
  // At the card's left edge: rounded as the card's left corners.
  picture.borderRadius = CornerRadii{kCardRadius, 0, 0, kCardRadius};
  picture.iconSize = 22;
  image_ = new ProductImage(picture, std::move(images), this);
  row->addWidget(image_);

  auto* column = new QVBoxLayout;
  column->setSpacing(2);
  column->addStretch(1);
  auto* nameRow = new QHBoxLayout;
  nameRow->setSpacing(8);
  auto* name = texts->styled(this, QString(), AppTextStyles::productName(), onSurfaceTone, "ProductName",
                             new OneLineLabel(product.name, this));
  name->setToolTip(product.name);
  nameRow->addWidget(name, 0);
  if (product.isPack) {
    auto* pack = new QLabel(QStringLiteral("PACK"), this);
    pack->setObjectName(QStringLiteral("PackLabel"));
    applyTextStyle(pack, AppTextStyles::labelSmall());
    setThemedTextColor(
        pack, [](const AppTheme& t) { return t.colors.onSecondaryContainer; },
        [](const AppTheme& t) { return t.colors.secondaryContainer; }, QStringLiteral("border-radius: 6px; padding: 1px 6px;"));
    pack->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    nameRow->addWidget(pack, 0, Qt::AlignVCenter);
  }
  nameRow->addStretch(1);
  column->addLayout(nameRow);
  QString sub = QStringLiteral("SKU: ") + product.sku;
  if (product.barcode) sub += QStringLiteral("  ·  ") + *product.barcode;
  auto* subLabel = texts->styled(this, sub, AppTextStyles::productSub(), onSurfaceVariantTone, "ProductSub");
  subLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  column->addWidget(subLabel);
  if (categoryPath) column->addWidget(categoryPill(*categoryPath, this, *texts));
  column->addStretch(1);
  row->addLayout(column, 1);

  row->addWidget(
      texts->styled(this, formatCLP(product.unitPriceCents), AppTextStyles::price(), primaryTone, "ProductPrice"));
  row->addWidget(texts->styled(this, QStringLiteral("›"), AppTextStyles::headerTitle().withSize(22),
                               onSurfaceVariantTone, "Chevron"));
  CardTexts::follow(this, std::move(texts));
}

namespace {

// The tile's texts under its picture: inset from its sides, a little apart, the price
// at the foot.
constexpr int kTextInset = 8;
constexpr int kTextTop = 8;  // below the picture
constexpr int kTextGap = 2;
constexpr int kTextFoot = 8;
constexpr int kMostLines = 2;  // of the brand, the name and the category each
constexpr int kPriceSize = 14;

QString upper(const std::optional<QString>& text) { return text ? text->toUpper() : QString(); }

}  // namespace

ProductGridCard::ProductGridCard(const ProductEntity& product, const std::optional<QString>& categoryPath,
                                 std::function<void()> onTap, std::shared_ptr<ProductImageSource> images,
                                 QWidget* parent)
    : TappableCard(std::move(onTap), parent) {
  setObjectName(QStringLiteral("ProductGridCard"));
  ProductImage::Options picture;
  picture.imagePath = product.imagePath.value_or(QString());
  // At the tile's top: rounded as the tile's top corners (it was square over round ones).
  picture.borderRadius = CornerRadii{kCardRadius, kCardRadius, 0, 0};
  picture.iconSize = 36;
  image_ = new ProductImage(picture, std::move(images), this);
  textOf(Part::brand).font = AppTextStyles::productBrand().withSize(12).font();
  textOf(Part::name).font = AppTextStyles::productName().withSize(12).font();
  textOf(Part::category).font = AppTextStyles::sectionLabel().font();
  setTexts(product, categoryPath);
}

void ProductGridCard::showProduct(const ProductEntity& product, const std::optional<QString>& categoryPath,
                                  std::function<void()> onTap) {
  setOnTap(std::move(onTap));
  image_->setImagePath(product.imagePath.value_or(QString()));
  setTexts(product, categoryPath);
}

void ProductGridCard::setTexts(const ProductEntity& product, const std::optional<QString>& categoryPath) {
  textOf(Part::brand).whole = upper(product.brand);
  textOf(Part::name).whole = product.name;
  textOf(Part::category).whole = upper(categoryPath);
  textOf(Part::price).whole = formatCLP(product.unitPriceCents);
  setAccessibleName(product.name);
  setAccessibleDescription(textOf(Part::price).whole);
  if (tileSize_.isValid()) fitTexts();
}

void ProductGridCard::setTileSize(int width, int height) {
  // The grid places its tiles again at every page it shows; the texts are fitted once
  // per size, as fitting them lays them out.
  if (tileSize_ == QSize(width, height)) return;
  tileSize_ = QSize(width, height);
  setFixedSize(width, height);
  image_->setGeometry(0, 0, width, width);
  fitTexts();
}

void ProductGridCard::fitTexts() {
  const int width = std::max(1, tileSize_.width() - 2 * kTextInset);
  // The price shrinks rather than wrap or cut, and sits at the foot.
  Text& price = textOf(Part::price);
  price.font = AppTextStyles::price().withSize(kPriceSize).font();
  while (price.font.pixelSize() > 8 && QFontMetrics(price.font).horizontalAdvance(price.whole) > width)
    price.font.setPixelSize(price.font.pixelSize() - 1);
  price.shown = price.whole;
  const int priceHeight = QFontMetrics(price.font).height();
  price.box = QRect(kTextInset, tileSize_.height() - kTextFoot - priceHeight, width, priceHeight);
  // The brand, the name and the category from the top, each in at most two lines cut
  // with an ellipsis (the whole in its tool tip), as many of their lines as the room
  // above the price holds.
  int top = tileSize_.width() + kTextTop;
  for (Part part : {Part::brand, Part::name, Part::category}) {
    Text& text = textOf(part);
    const int lineHeight = QFontMetrics(text.font).lineSpacing();
    const int lines = std::min(kMostLines, (price.box.top() - kTextGap - top) / lineHeight);
    text.shown = lines > 0 ? elideLines(text.whole, text.font, width, lines) : QString();
    if (text.shown.isEmpty()) {
      text.box = QRect();
      continue;
    }
    text.box = QRect(kTextInset, top, width, static_cast<int>(text.shown.count(QLatin1Char('\n')) + 1) * lineHeight);
    top = text.box.bottom() + 1 + kTextGap;
  }
  update();
}

QColor ProductGridCard::colour(Part part) const {
  const AppTheme theme = AppTheme::of(this);
  switch (part) {
    case Part::name: return theme.colors.onSurface;
    case Part::price: return theme.colors.primary;
    case Part::brand:
    case Part::category: break;
  }
  return theme.colors.onSurfaceVariant;
}

void ProductGridCard::paintEvent(QPaintEvent* event) {
  TappableCard::paintEvent(event);
  QPainter painter(this);
  for (Part part : {Part::brand, Part::name, Part::category, Part::price}) {
    const Text& text = this->text(part);
    if (text.shown.isEmpty() || !event->rect().intersects(text.box)) continue;
    painter.setFont(text.font);
    painter.setPen(colour(part));
    painter.drawText(text.box, Qt::AlignLeft | Qt::AlignTop, text.shown);
  }
}

bool ProductGridCard::event(QEvent* event) {
  // Each text's whole in a tool tip of its own, shown over that text.
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    for (Part part : {Part::brand, Part::name, Part::category, Part::price}) {
      const Text& text = this->text(part);
      if (!text.shown.isEmpty() && text.box.contains(help->pos())) {
        QToolTip::showText(help->globalPos(), plainToolTip(text.whole), this, text.box);
        return true;
      }
    }
  }
  return TappableCard::event(event);
}

}  // namespace morvia
