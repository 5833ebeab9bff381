/*
 * Turns what the cashier types into a list of hits and one click or key into the picked hit. Text
 * goes from the field to ProductSearchState, and its changed signal brings control back to
 * render(), which chooses the spinner, message or list page. Rows are made in batches, so rows_
 * covers just the first part of shown_, with row i standing for hit i. Keys are caught by an event
 * filter on the field, which keeps the focus while the highlight moves. A pick or a dismissal
 * closes the search state before its signal goes out, and showPosSearchModal turns that signal
 * into a closed sheet and a finished future.
 */
#include "features/pos/presentation/widgets/pos_search_modal.h"

#include "core/providers/core_providers.h"
#include "core/session/session_provider.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/elided_text.h"
#include "core/widgets/product_image.h"
#include "core/widgets/search_text_field.h"
#include "core/widgets/server_text.h"
#include "domain/lookup_sources.h"
#include "features/pos/presentation/providers/pos_search_source.h"
#include "features/pos/presentation/widgets/pos_icons.h"
#include "features/settings/presentation/providers/org_selling_settings_provider.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QPointer>
#include <QtCore/QPromise>
#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

constexpr int kSearchRowHeight = 64;
constexpr int kSearchPictureSize = 40;

// The category is left out when it is missing or its path is empty, so the text is either "Bebidas
// · SKU: 123" or just "SKU: 123", with no stray separator.
QString productSubtitle(const ProductEntity& product) {
  QStringList parts;
  if (product.category && !product.category->path.isEmpty()) parts << product.category->path;
  parts << QStringLiteral("SKU: ") + product.sku;
  return parts.join(QStringLiteral(" · "));
}

QString serviceSubtitle(const ServiceEntity& service) {
  QString text = service.isHourly() ? QStringLiteral("Servicio · Por hora") : QStringLiteral("Servicio · Precio fijo");
  if (service.category && !service.category->path.isEmpty()) text += QStringLiteral(" · ") + service.category->path;
  return text;
}

// One result: picture or service tile, name, subtitle and price; highlighted with an
// accent bar and a light accent tint.
class SearchResultRow : public QWidget {
 public:
  SearchResultRow(const PosSearchHit& hit, std::shared_ptr<ProductImageSource> images, std::function<void()> onPick,
                  QWidget* parent)
      : QWidget(parent), onPick_(std::move(onPick)) {
    setFixedHeight(kSearchRowHeight);
    setCursor(Qt::PointingHandCursor);
    // A click on a row must not take the focus from the search field, because the arrow keys work
    // only through the event filter on that field.
    setFocusPolicy(Qt::NoFocus);
    const ColorScheme c = AppTheme::of(parent).colors;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 8, 20, 8);
    row->setSpacing(12);
    QString name;
    QString subtitle;
    QString price;
    if (const ProductEntity* product = hit.product()) {
      auto* picture = new ProductImage({.imagePath = product->imagePath.value_or(QString()),
                                        .size = kSearchPictureSize,
                                        .borderRadius = CornerRadii::all(8),
                                        .iconSize = 20,
                                        .icon = AppIcon::inventory},
                                       std::move(images), this);
      // Mouse events pass through the picture to the row, so a click on it counts as a click on
      // the row.
      picture->setAttribute(Qt::WA_TransparentForMouseEvents);
      row->addWidget(picture);
      name = product->name;
      subtitle = productSubtitle(*product);
      price = formatCLP(product->unitPriceCents);
    } else {
      // A hit is either a product or a service: when product() gives null, service() has to give a
      // value, since it is used from here on.
      const ServiceEntity* service = hit.service();
      auto* tile = new QLabel(this);
      tile->setFixedSize(kSearchPictureSize, kSearchPictureSize);
      tile->setAlignment(Qt::AlignCenter);
      tile->setPixmap(posIconPixmap(PosIcon::service, c.onPrimaryContainer, 20));
      tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(c.primaryContainer.name()));
      row->addWidget(tile);
      name = service->name;
      subtitle = serviceSubtitle(*service);
      price = formatCLP(service->unitPriceCents) + (service->isHourly() ? QStringLiteral("/h") : QString());
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Names of the local catalogue as a pull stored them: plain (a "<b>" reads as typed),
    // one line of their head, elided below to the row's width.
    name_ = new QLabel(oneLineHead(serverText(name)), this);
    name_->setTextFormat(Qt::PlainText);
    applyTextStyle(name_, AppTextStyles::productName());
    subtitle_ = new QLabel(oneLineHead(serverText(subtitle)), this);
    subtitle_->setTextFormat(Qt::PlainText);
    applyTextStyle(subtitle_, AppTextStyles::productSub().withColor(c.onSurfaceVariant));
    // Ignored takes the text's own width out of the layout's sums. A long name then cannot push
    // the price out of the row; the labels get what the picture and price leave, and resizeEvent()
    // cuts the text to that.
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    subtitle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(name_);
    texts->addWidget(subtitle_);
    row->addLayout(texts, 1);
    price_ = new QLabel(price, this);
    applyTextStyle(price_, AppTextStyles::price().withColor(c.primary));
    row->addWidget(price_);
    // The row keeps the uncut name for assistive tools, whatever is elided in the label.
    setAccessibleName(name);
  }

  void setHighlighted(bool highlighted) {
    // paintHighlight() calls this on each row made, so the early return limits repainting to the
    // rows whose state really changes.
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    update();
  }
  bool isHighlighted() const { return highlighted_; }
  QLabel* subtitleLabel() const { return subtitle_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!highlighted_ && !underMouse()) return;
    const ColorScheme c = AppTheme::of(this).colors;
    QPainter p(this);
    QColor tint = c.primary;
    tint.setAlphaF(highlighted_ ? 0.06 : 0.03);
    p.fillRect(rect(), tint);
    if (highlighted_) p.fillRect(QRect(0, 0, 3, height()), c.primary);
  }
  // Hover is not stored: paintEvent() asks underMouse(), so entering and leaving only need a
  // repaint.
  void enterEvent(QEnterEvent*) override { update(); }
  void leaveEvent(QEvent*) override { update(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Qt sends the release to the widget that was pressed even when the pointer has left it. The
    // rect() test lets the cashier cancel a click by dragging off the row.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onPick_) onPick_();
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    // After the first resize text() may already be cut, so the full text is kept in the label's
    // accessible name and each later cut starts from there. Without it a row that is narrowed and
    // then widened would stay short.
    const QString full = name_->accessibleName().isEmpty() ? name_->text() : name_->accessibleName();
    name_->setAccessibleName(full);
    name_->setText(QFontMetrics(name_->font()).elidedText(full, Qt::ElideRight, std::max(0, name_->width())));
    const QString sub = subtitle_->accessibleName().isEmpty() ? subtitle_->text() : subtitle_->accessibleName();
    subtitle_->setAccessibleName(sub);
    subtitle_->setText(QFontMetrics(subtitle_->font()).elidedText(sub, Qt::ElideRight, std::max(0, subtitle_->width())));
  }

 private:
  std::function<void()> onPick_;
  QLabel* name_ = nullptr;
  QLabel* subtitle_ = nullptr;
  QLabel* price_ = nullptr;
  bool highlighted_ = false;
};

}  // namespace

PosSearchModalDeps PosSearchModalDeps::from(Scope& scope) {
  // Three of the functions below capture this pointer, so the source lives as long as some copy of
  // the dependencies does.
  std::shared_ptr<PosSearchSource> source = scope.read(posSearchSourceProvider);
  return {.search = [source](const PosSearchKey& key, QObject* context) { return source->search(key, context); },
          .changes = [source] { return source->changes(); },
          .release = [source](QList<PosSearchHit> hits) { source->release(std::move(hits)); },
          .clock = scope.read(clockProvider),
          .session = scope.read(sessionProvider),
          .selling = scope.read(orgSellingSettingsProvider),
          .images = scope.read(productImageSourceProvider)};
}

PosSearchModal::PosSearchModal(PosSearchModalDeps deps, const QString& initialText, const QString& storeId,
                               QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)) {
  setObjectName(QStringLiteral("PosSearchModal"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  field_ = new SearchTextField(QString(), /*autofocus=*/true, this);
  // The text is set before textChanged is connected, so it does not go through onSearch(); the
  // state gets the same text through its constructor.
  field_->setText(initialText);
  field_->installEventFilter(this);
  auto* fieldBox = new QWidget(this);
  auto* fieldLayout = new QHBoxLayout(fieldBox);
  fieldLayout->setContentsMargins(20, 4, 20, 12);
  fieldLayout->addWidget(field_);
  column->addWidget(fieldBox);
  auto* divider = new QFrame(this);
  divider->setProperty("divider", true);
  divider->setFrameShape(QFrame::HLine);
  divider->setFixedHeight(1);
  column->addWidget(divider);

  // The pages are known by index: 0 spinner, 1 message, 2 list. render() and isSpinning() use
  // these numbers, so the order of the addWidget() calls matters.
  body_ = new QStackedWidget(this);
  auto* spinnerBox = new QWidget(body_);
  auto* spinnerLayout = new QVBoxLayout(spinnerBox);
  spinner_ = new BusyIndicator(40, 4, spinnerBox);
  spinnerLayout->addWidget(spinner_, 0, Qt::AlignCenter);
  body_->addWidget(spinnerBox);
  message_ = new QLabel(body_);
  message_->setAlignment(Qt::AlignCenter);
  message_->setProperty("muted", true);
  body_->addWidget(message_);
  scroll_ = new QScrollArea(body_);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_ = new QWidget;
  list_->setObjectName(QStringLiteral("PosSearchList"));
  auto* listLayout = new QVBoxLayout(list_);
  listLayout->setContentsMargins(0, 0, 0, 0);
  listLayout->setSpacing(0);
  // This stretch has to stay the last item. It keeps a short list at the top, appendRows() inserts
  // before it, and renderRows() removes items until it is the only one left.
  listLayout->addStretch();
  scroll_->setWidget(list_);
  body_->addWidget(scroll_);
  column->addWidget(body_, 1);

  scrollAnimation_ = new QVariantAnimation(this);
  scrollAnimation_->setDuration(kScrollMs);
  scrollAnimation_->setEasingCurve(QEasingCurve::OutCubic);
  connect(scrollAnimation_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { scroll_->verticalScrollBar()->setValue(value.toInt()); });
  // Near the end of the rows made so far, the next batch.
  connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    QScrollBar* bar = scroll_->verticalScrollBar();
    if (rows_.size() < shown_.size() && value >= bar->maximum() - scroll_->viewport()->height())
      appendRows(kRowBatch);
  });

  state_ = std::make_unique<ProductSearchState>(deps_.search, deps_.clock, deps_.session, deps_.selling, initialText,
                                                storeId, deps_.changes, deps_.release);
  connect(state_.get(), &NotifierBase::changed, this, &PosSearchModal::render);
  connect(deps_.selling.get(), &NotifierBase::changed, this,
          [this] { field_->setPlaceholderText(hintText()); });
  connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) { state_->onSearch(text); });
  connect(field_, &SearchTextField::cleared, this, [this] { state_->onClear(); });
  field_->setPlaceholderText(hintText());
  setFocusProxy(field_);
  // Changes the state made while it was being built came before the connection to changed, so the
  // first view is drawn by hand.
  render();
}

PosSearchModal::~PosSearchModal() {
  if (!state_) return;
  // The order matters. The search is stopped first, then the results are taken while the state
  // still exists, and then state_ and shown_ give up their shares of the list, so that neither
  // holds on to it here when `last` is handed over.
  state_->close();
  // The last results go the way replaced ones go (see ProductSearchState::Release).
  QList<PosSearchHit> last = state_->currentResults();
  state_.reset();
  shown_ = {};
  if (deps_.release && !last.isEmpty()) deps_.release(std::move(last));
}

// The state can be closed more than once: by the pick or dismissal, again here when the sheet
// closes, and once more in the destructor.
void PosSearchModal::close() { state_->close(); }

QString PosSearchModal::hintText() const {
  switch (deps_.selling->state().sells) {
    case OrgSells::services: return QStringLiteral("Buscar servicio…");
    case OrgSells::both: return QStringLiteral("Buscar producto o servicio…");
    case OrgSells::products: break;
  }
  // Reached for OrgSells::products, and also for a value that has no case above.
  return QStringLiteral("Buscar producto…");
}

bool PosSearchModal::isSpinning() const { return body_->currentIndex() == 0; }

int PosSearchModal::highlight() const { return state_->state().highlight; }

bool PosSearchModal::eventFilter(QObject* watched, QEvent* event) {
  // Key presses and releases both go to the state first. Returning true keeps a handled key from
  // the field; returning false lets the field treat the key as ordinary typing.
  if (watched == field_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
    const SearchKeyOutcome outcome = state_->onInputKey(*static_cast<QKeyEvent*>(event));
    if (!outcome.handled) return false;
    if (outcome.pick) {
      // Closing comes before the signal, because the receiver closes the sheet. The hit lives in
      // the local `outcome`, so it stays valid while the receivers run.
      state_->close();
      Q_EMIT picked(*outcome.pick);
    } else if (outcome.dismiss) {
      state_->close();
      Q_EMIT dismissRequested();
    } else if (outcome.scroll != SearchKeyOutcome::ScrollEdge::none) {
      const bool atBottom = outcome.scroll == SearchKeyOutcome::ScrollEdge::bottom;
      // The scroll runs after this key event has ended and reads the highlight at that moment, so
      // after several quick keys it aims at the latest one. Nothing happens if the window is gone
      // by then.
      QPointer<PosSearchModal> self(this);
      QTimer::singleShot(0, this, [self, atBottom] {
        if (self) self->revealHighlight(atBottom);
      });
    }
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void PosSearchModal::render() {
  const ProductSearchView& view = state_->state();
  if (view.results.isLoading()) {
    body_->setCurrentIndex(0);
    // The old rows are dropped, not just hidden behind the spinner, so rows() is empty while a
    // search runs.
    renderRows({});
    return;
  }
  if (view.results.hasError()) {
    // A search that could not be made is never "nothing found": the product may exist.
    message_->setText(posSearchFailureText(view.results.error()));
    body_->setCurrentIndex(1);
    renderRows({});
    return;
  }
  const QList<PosSearchHit>& hits = view.results.value();
  if (hits.isEmpty()) {
    message_->setText(QStringLiteral("Sin resultados"));
    body_->setCurrentIndex(1);
    renderRows({});
    return;
  }
  body_->setCurrentIndex(2);
  renderRows(hits);
  // Needed even when renderRows() returned at once: moving the highlight changes the state but not
  // the list, and then this is the only work done.
  paintHighlight();
}

// Equal size and data pointer mean the same shared list. Since shown_ holds a share of it, another
// list cannot turn up at that address in the meantime. Without this test each highlight move would
// rebuild the rows and jump back to the top.
void PosSearchModal::renderRows(const QList<PosSearchHit>& hits) {
  // The same list (it is shared, never copied, while the results stay the same).
  if (hits.size() == shown_.size() && hits.constData() == shown_.constData()) return;
  shown_ = hits;
  rows_.clear();
  auto* column = static_cast<QVBoxLayout*>(list_->layout());
  while (column->count() > 1) {
    QLayoutItem* item = column->takeAt(0);
    if (QWidget* widget = item->widget()) {
      // hide() takes the widget off the screen at once, while deleteLater() keeps it alive until
      // control is back in the event loop, so a row whose own handler is still running is not
      // destroyed under it.
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
  appendRows(kRowBatch);
  scroll_->verticalScrollBar()->setValue(0);
}

void PosSearchModal::appendRows(qsizetype count) {
  auto* column = static_cast<QVBoxLayout*>(list_->layout());
  // With 50 results and batches of 20, the calls make rows 0 to 19, 20 to 39 and 40 to 49; a
  // further call does nothing.
  const qsizetype end = std::min(shown_.size(), rows_.size() + count);
  for (qsizetype i = rows_.size(); i < end; ++i) {
    // A divider goes before each row except the first, so positions in the layout differ from row
    // numbers; use rows_ to find a row.
    if (i > 0) {
      auto* divider = new QFrame(list_);
      divider->setProperty("divider", true);
      divider->setFrameShape(QFrame::HLine);
      divider->setFixedHeight(1);
      column->insertWidget(column->count() - 1, divider);
    }
    // The row's callback keeps its own copy of the hit, so a pick does not depend on shown_ still
    // holding the same list.
    const PosSearchHit hit = shown_[i];
    auto* row = new SearchResultRow(hit, deps_.images, [this, hit] {
      state_->close();
      Q_EMIT picked(hit);
    }, list_);
    column->insertWidget(column->count() - 1, row);
    rows_.append(row);
  }
}

void PosSearchModal::paintHighlight() {
  const int h = state_->state().highlight;
  // The highlight may move past the rows made so far. With 20 rows and highlight 25, up to 25 + 1
  // - 20 + 20 = 26 more are made, which leaves a batch to spare beyond it. A negative highlight
  // matches no row.
  if (h >= rows_.size()) appendRows(h + 1 - rows_.size() + kRowBatch);
  for (int i = 0; i < rows_.size(); ++i) static_cast<SearchResultRow*>(rows_[i])->setHighlighted(i == h);
}

void PosSearchModal::revealHighlight(bool atBottom) {
  const int h = state_->state().highlight;
  if (h < 0 || h >= rows_.size()) return;
  // Rows that were just added have no position until the layout runs, and y() and height() are
  // read below.
  if (QLayout* l = list_->layout()) l->activate();
  QWidget* row = rows_[h];
  QScrollBar* bar = scroll_->verticalScrollBar();
  const int viewport = scroll_->viewport()->height();
  const int top = row->y();
  const int bottom = row->y() + row->height();
  int target = bar->value();
  // Scrolls only as far as needed. Rows are 64 high with dividers of 1, so row 10 spans 650 to
  // 714; with the bar at 0 and a viewport of 600, the target is 114.
  if (atBottom && bottom > target + viewport) target = bottom - viewport;
  if (!atBottom && top < target) target = top;
  // Applies to both directions: a row above the view, or one taller than the viewport, ends with
  // its top at the upper edge.
  if (top < target) target = top;
  target = std::clamp(target, 0, bar->maximum());
  if (target == bar->value()) return;
  // A new key may come during an animation; the next one starts from where the bar is now, so the
  // list does not jump.
  scrollAnimation_->stop();
  scrollAnimation_->setStartValue(bar->value());
  scrollAnimation_->setEndValue(target);
  scrollAnimation_->start();
}

Future<std::optional<PosSearchHit>> showPosSearchModal(QWidget* context, const PosSearchModalDeps& deps,
                                                       const QString& initialText, const QString& storeId) {
  auto* modal = new PosSearchModal(deps, initialText, storeId);
  auto* sheet = new BottomSheet(context, modal, PosSearchModal::kExtent);
  auto promise = std::make_shared<QPromise<std::optional<PosSearchHit>>>();
  promise->start();
  // The sheet's closing signal is used only to tell whether there is a value. The hit itself
  // travels in this shared holder, which must be filled before finishWith() is called.
  auto picked = std::make_shared<std::optional<PosSearchHit>>();
  QObject::connect(modal, &PosSearchModal::picked, sheet, [sheet, picked](const PosSearchHit& hit) {
    *picked = hit;
    sheet->finishWith(true);
  });
  QObject::connect(modal, &PosSearchModal::dismissRequested, sheet, [sheet] { sheet->dismiss(); });
  // The one place where the future is finished. A dismissal arrives without a value and gives
  // nullopt. `modal` is a plain pointer here, so the signal has to come while the widget is still
  // alive.
  QObject::connect(sheet, &ModalOverlay::closedWith, sheet, [promise, picked, modal](const QVariant&, bool hasValue) {
    modal->close();
    promise->addResult(hasValue ? *picked : std::nullopt);
    promise->finish();
  });
  sheet->present();
  modal->field()->setFocus(Qt::OtherFocusReason);
  return promise->future();
}

}  // namespace morvia
