/*
 * Colours, labels and small widgets from which report screens are built. The colour helpers turn
 * the theme into tone pairs, which the badge and the chips then write into their style sheets,
 * while the strip and the meter bar read the theme again at each paint. For a reload,
 * keepFadedWhileFetching drives the strip and either fades the old content through setFaded or
 * removes it, so that the caller can build anew. Parents own the widgets built here, and helpers
 * that take a ready-made content or label give it a new parent.
 */
#include "features/reports/presentation/widgets/report_views.h"

#include "core/widgets/server_text.h"
#include "core/theme/app_text_styles.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/overlays.h"

#include <QtCore/QPropertyAnimation>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace report_colors {

// Serves as the track of ProgressStrip and MeterBar and as the background of the neutral tone, so
// a change here shows in all three.
QColor surfaceHighest(const AppTheme& t) { return t.isDark() ? QColor(0x2A2625) : QColor(0xEAE7E7); }

ToneColors green(const AppTheme& t) {
  return t.isDark() ? ToneColors{QColor(0x6FD3A8), QColor(0x0C2B20)} : ToneColors{QColor(0x0A5238), QColor(0xDCEFE5)};
}

ToneColors amber(const AppTheme& t) {
  return t.isDark() ? ToneColors{QColor(0xE0A33A), QColor(0x3A2A0C)} : ToneColors{QColor(0x6D3F00), QColor(0xF8E7D0)};
}

ToneColors errorPair(const AppTheme& t) {
  const QColor container = t.colors.errorContainer.isValid() ? t.colors.errorContainer : t.colors.error;
  return {t.colors.onErrorContainer.isValid() ? t.colors.onErrorContainer : t.colors.error, container};
}

ToneColors neutral(const AppTheme& t) { return {t.colors.onSurfaceVariant, surfaceHighest(t)}; }

// Moves the outline away from the background in either theme: lighter on dark, darker on light.
QColor outlineGrey(const AppTheme& t) {
  return t.isDark() ? t.colors.outline.lighter(170) : t.colors.outline.darker(150);
}

QColor previousGrey(const AppTheme& t) { return t.isDark() ? QColor(0x767170) : QColor(0x9A9492); }

QColor paymentColor(const AppTheme& t, int index) {
  static const QRgb light[] = {0x0E7A57, 0xB04A22, 0x0B63DE, 0x96790A, 0x8A4A9E};
  static const QRgb dark[] = {0x2E9A72, 0xD06B38, 0x3B82E8, 0xAC8C22, 0xAC6BC2};
  // Five colours exist, for indexes 0 to 4. Anything else, such as index 5 or -1, gets the muted
  // text colour instead of reading past the arrays.
  if (index < 0 || index >= 5) return t.colors.onSurfaceVariant;
  return QColor(t.isDark() ? dark[index] : light[index]);
}

}  // namespace report_colors

// Works on its own copy, so the caller's font stays as it was; only the family changes, while size
// and weight are kept.
QFont tabularFont(QFont f) {
  f.setFamily(QString::fromLatin1(kAppTabularFontFamily));
  return f;
}

QLabel* reportLabel(const QString& text, QWidget* parent, int pointSize, QFont::Weight weight) {
  // Report lines carry names, notes and messages of the server.
  auto* label = serverLabel(text, parent, kServerNoteLimit);
  QFont f = label->font();
  // Zero, the default, keeps the size the label already has.
  if (pointSize > 0) f.setPointSize(pointSize);
  f.setWeight(weight);
  label->setFont(f);
  return label;
}

QLabel* mutedLabel(const QString& text, QWidget* parent, int pointSize) {
  auto* label = reportLabel(text, parent, pointSize);
  // Runs once now and again at each theme change. It reads the theme from the label every time, so
  // no colour is kept from an earlier theme.
  const auto paint = [label] {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, AppTheme::of(label).colors.onSurfaceVariant);
    label->setPalette(p);
  };
  paint();
  redrawOnThemeChange(label, paint);
  return label;
}

namespace {

QString iconBody(ReportMessageView::Icon icon) {
  switch (icon) {
    case ReportMessageView::Icon::cloudOff:
      return QStringLiteral(R"(<path d="M7 18h10a4 4 0 0 0 .6-7.95A6 6 0 0 0 6.3 9.1 4.5 4.5 0 0 0 7 18z" fill="none" stroke="C" stroke-width="1.8"/><path d="M3 3l18 18" stroke="C" stroke-width="1.8"/>)");
    case ReportMessageView::Icon::receipt:
      return QStringLiteral(R"(<path d="M6 3h12v18l-3-2-3 2-3-2-3 2z" fill="none" stroke="C" stroke-width="1.8"/><path d="M9 8h6M9 12h6" stroke="C" stroke-width="1.8"/>)");
    case ReportMessageView::Icon::inventory:
      return QStringLiteral(R"(<path d="M3 7l9-4 9 4v10l-9 4-9-4z" fill="none" stroke="C" stroke-width="1.8"/><path d="M3 7l9 4 9-4M12 11v10" fill="none" stroke="C" stroke-width="1.8"/>)");
    case ReportMessageView::Icon::cashRegister:
      return QStringLiteral(R"(<rect x="3" y="10" width="18" height="10" rx="2" fill="none" stroke="C" stroke-width="1.8"/><path d="M7 10V5h8v5M7 15h2M11 15h2M15 15h2" fill="none" stroke="C" stroke-width="1.8"/>)");
  }
  return {};
}

}  // namespace

// The presence of `retry` alone decides between failure and empty. The icon's SVG body is looked
// up once and held by the lambda, which takes the colour from the theme it is handed at each
// drawing, so the icon can follow a theme change.
ReportMessageView::ReportMessageView(Icon icon, const QString& text, std::function<void()> retry, QWidget* parent,
                                     const QString& detail)
    : StateMessageView(retry ? Kind::failure : Kind::empty,
                       ListStateMessage{[body = iconBody(icon)](const AppTheme& theme, int size, qreal dpr) {
                                          return lineIconPixmap(body, theme.colors.onSurfaceVariant, size, dpr);
                                        },
                                        {}, text, detail, {}, {}},
                       retry /* a copy: the kind above reads it, in whatever order the arguments are made */,
                       parent) {}

// Hides the base method of the same name, which gives the label, and returns that label's string
// instead.
QString ReportMessageView::text() const { return StateMessageView::text()->text(); }

ProgressStrip::ProgressStrip(QWidget* parent) : QWidget(parent) { setFixedHeight(2); }

void ProgressStrip::setBusy(bool busy) {
  // A repeated call must stop here: a second startTimer would overwrite the id of the first, which
  // could then no longer be killed. An id of 0 means that no timer runs.
  if (busy_ == busy) return;
  busy_ = busy;
  if (busy) {
    timer_ = startTimer(16);
  } else if (timer_) {
    killTimer(timer_);
    timer_ = 0;
  }
  update();
}

void ProgressStrip::timerEvent(QTimerEvent*) {
  // Goes from 0 to 198 in steps of 2, so one pass takes 100 ticks of 16 ms, about 1.6 seconds. The
  // phase isn't reset on stopping; the next busy spell goes on from there.
  phase_ = (phase_ + 2) % 200;
  update();
}

void ProgressStrip::paintEvent(QPaintEvent*) {
  if (!busy_) return;
  QPainter p(this);
  const AppTheme theme = AppTheme::of(this);
  p.fillRect(rect(), report_colors::surfaceHighest(theme));
  const int w = width() / 3;
  // The bar enters from beyond the left edge and leaves at the right. With a width of 300, w is
  // 100: phase 0 gives x = -100, phase 100 gives 100 (centred) and phase 198 gives 296.
  const int x = (width() + w) * phase_ / 200 - w;
  p.fillRect(QRect(x, 0, w, height()), theme.colors.primary);
}

bool keepFadedWhileFetching(bool loading, bool hasValue, ProgressStrip* strip, QVBoxLayout* column, QWidget*& content) {
  // The strip moves only when figures are already there; a first fetch leaves it still, and the
  // caller can show loadingBox instead.
  strip->setBusy(loading && hasValue);
  if (loading && hasValue && content) {
    setFaded(content, true);
    return true;
  }
  if (content) {
    // Taken out of the layout at once, because deleteLater keeps the widget alive until control
    // returns to the event loop. Clearing the caller's pointer, passed by reference, prevents its
    // use after that.
    column->removeWidget(content);
    content->deleteLater();
    content = nullptr;
  }
  return false;
}

QWidget* loadingBox(QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* c = new QVBoxLayout(box);
  c->addWidget(new BusyIndicator(40, 4, box), 0, Qt::AlignCenter);
  return box;
}

ModalOverlay* presentDetail(QWidget* context, QWidget* content, const QString& name, int dialogWidth,
                            double sheetFraction, std::optional<int> dialogHeight) {
  QWidget* window = context->window();
  ModalOverlay* overlay = nullptr;
  // The width of the whole top-level window counts, not that of `context`; exactly 900 still gets
  // the sheet.
  if (window->width() > 900) {
    if (dialogHeight) {
      content->setMaximumHeight(*dialogHeight);
      // Asks for the full height but leaves 80 for the window around it. For a height of 700, a
      // window 600 high gives a minimum of 520 and a maximum of 700; one 1000 high fixes it at
      // 700.
      content->setMinimumHeight(std::min(*dialogHeight, window->height() - 80));
    }
    overlay = new AppDialog(context, content, dialogWidth);
  } else {
    overlay = new BottomSheet(context, content, SheetExtent{sheetFraction, 0.4, 0.95});
  }
  overlay->setObjectName(name);
  overlay->present();
  return overlay;
}

void setFaded(QWidget* target, bool faded) {
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(target->graphicsEffect());
  if (!effect) {
    // Without an effect the target was never faded, so there is nothing to undo. Once made, the
    // effect stays on the target and later calls reuse it.
    if (!faded) return;
    effect = new QGraphicsOpacityEffect(target);
    effect->setOpacity(1.0);
    target->setGraphicsEffect(effect);
  }
  // Set at once, ahead of the animation, so isFaded tells the state being moved to and not the
  // opacity of the moment.
  target->setProperty("faded", faded);
  target->setAttribute(Qt::WA_TransparentForMouseEvents, faded);
  // No start value is given, so the fade begins at the current opacity and a reversal midway
  // doesn't jump.
  auto* fade = new QPropertyAnimation(effect, "opacity", target);
  fade->setDuration(120);
  fade->setEndValue(faded ? 0.45 : 1.0);
  fade->start(QAbstractAnimation::DeleteWhenStopped);
}

bool isFaded(const QWidget* target) { return target->property("faded").toBool(); }

DeltaBadge::DeltaBadge(std::optional<double> delta, bool compact, QWidget* parent) : QLabel(parent) {
  const AppTheme theme = AppTheme::of(parent);
  setText(QString());
  QFont f = font();
  f.setPointSize(compact ? 8 : 10);
  QString css;
  if (!delta) {
    setText(QStringLiteral("sin base"));
    // Muted, not an outline's grey: it is text to read.
    css = QStringLiteral("color:%1;").arg(theme.colors.onSurfaceVariant.name());
  } else {
    f.setWeight(QFont::Bold);
    // The sign is taken before rounding, and zero counts as a rise. The value is already in
    // percent: 24.6 reads "▲ 25%", 0 reads "▲ 0%" and -3.2 reads "▼ 3%".
    const ToneColors tone = *delta >= 0 ? report_colors::green(theme) : report_colors::errorPair(theme);
    const QColor fg = *delta >= 0 ? tone.foreground : theme.colors.error;
    setText(QString::fromUtf8(*delta >= 0 ? "▲ " : "▼ ") + QString::number(qRound64(std::abs(*delta))) +
            QLatin1Char('%'));
    css = QStringLiteral("color:%1;background:%2;border-radius:%3px;padding:1px %4px;")
              .arg(fg.name(), tone.background.name())
              .arg(compact ? 8 : 10)
              .arg(compact ? 4 : 8);
  }
  setFont(f);
  setStyleSheet(QStringLiteral("QLabel{%1}").arg(css));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Fractions beyond the range are clamped, so 1.3 is stored, and returned by fraction(), as 1.0.
MeterBar::MeterBar(double fraction, QColor fill, int thickness, QWidget* parent)
    : QWidget(parent), fraction_(std::clamp(fraction, 0.0, 1.0)), fill_(std::move(fill)), thickness_(thickness) {
  setFixedHeight(thickness);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MeterBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const qreal r = height() / 2.0;
  p.setBrush(report_colors::surfaceHighest(AppTheme::of(this)));
  p.drawRoundedRect(rect(), r, r);
  if (fraction_ <= 0) return;
  p.setBrush(fill_);
  // The fill is never narrower than it is high, so its ends stay round: 1% of 120 would be 1.2
  // wide, but a bar 6 thick draws 6. Zero has already returned above and shows the bare track.
  p.drawRoundedRect(QRectF(0, 0, std::max<qreal>(height(), width() * fraction_), height()), r, r);
}

ReportSection::ReportSection(const QString& title, QWidget* content, QWidget* parent, const QString& actionText,
                             std::function<void()> action)
    : QFrame(parent) {
  const AppTheme theme = AppTheme::of(parent);
  setObjectName(QStringLiteral("reportSection"));
  // The selector names this object so that the border and background don't spread to the widgets
  // inside the card.
  setStyleSheet(QStringLiteral("#reportSection{background:%1;border:1px solid %2;border-radius:16px;}")
                    .arg(theme.colors.surface.name(), theme.colors.outline.name()));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(16);
  // The action button lives in the title row: with an empty title it isn't made, even if
  // `actionText` is given, and actionButton() stays null.
  if (!title.isEmpty()) {
    auto* row = new QHBoxLayout;
    auto* label = mutedLabel(title, this, 9);
    QFont f = label->font();
    f.setWeight(QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    label->setFont(f);
    row->addWidget(label, 1);
    if (!actionText.isEmpty()) {
      action_ = new QPushButton(actionText, this);
      action_->setProperty("variant", QStringLiteral("text"));
      action_->setCursor(Qt::PointingHandCursor);
      connect(action_, &QPushButton::clicked, this, [action = std::move(action)] {
        if (action) action();
      });
      row->addWidget(action_);
    }
    column->addLayout(row);
  }
  content->setParent(this);
  column->addWidget(content);
}

QWidget* centredColumn(QWidget* content, int maxWidth, QWidget* parent) {
  auto* holder = new QWidget(parent);
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(0, 0, 0, 0);
  content->setParent(holder);
  content->setMaximumWidth(maxWidth);
  // With stretch 0 the sides get nothing until the content reaches its maximum width. In a holder
  // 1000 wide with a maximum of 720, each side gets 140.
  row->addStretch(0);
  row->addWidget(content, 1);
  row->addStretch(0);
  return holder;
}

namespace report_icons {
QString flag() {
  return QStringLiteral(R"(<path d="M5 21V4h11l-1.5 4L16 12H5" fill="none" stroke="C" stroke-width="1.8"/>)");
}
QString openLock() {
  return QStringLiteral(R"(<rect x="5" y="11" width="14" height="10" rx="2" fill="none" stroke="C" stroke-width="1.8"/><path d="M8 11V7a4 4 0 0 1 7.5-2" fill="none" stroke="C" stroke-width="1.8"/>)");
}
// The same drawing as the cashRegister icon of iconBody; change both to keep them alike.
QString cashRegister() {
  return QStringLiteral(R"(<rect x="3" y="10" width="18" height="10" rx="2" fill="none" stroke="C" stroke-width="1.8"/><path d="M7 10V5h8v5M7 15h2M11 15h2M15 15h2" fill="none" stroke="C" stroke-width="1.8"/>)");
}
QString question() {
  return QStringLiteral(R"(<circle cx="12" cy="12" r="9" fill="none" stroke="C" stroke-width="1.8"/><path d="M9.5 9.5a2.5 2.5 0 1 1 3.5 2.3c-.7.3-1 .8-1 1.5V14M12 17.5v.5" fill="none" stroke="C" stroke-width="1.8"/>)");
}
}  // namespace report_icons

QWidget* iconRow(const QPixmap& icon, QLabel* label, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(6);
  auto* glyph = new QLabel(row);
  glyph->setPixmap(icon);
  // Aligned to the top so that the icon stays by the first line when the label is taller.
  h->addWidget(glyph, 0, Qt::AlignTop);
  label->setParent(row);
  h->addWidget(label, 1);
  return row;
}

QLabel* toneChip(const QString& text, const ToneColors& tone, QWidget* parent, bool bold) {
  auto* chip = reportLabel(text, parent, 9, bold ? QFont::Bold : QFont::Normal);
  chip->setStyleSheet(QStringLiteral("QLabel{color:%1;background:%2;border-radius:10px;padding:2px 8px;}")
                          .arg(tone.foreground.name(), tone.background.name()));
  // Keeps a layout from stretching the pill beyond its text.
  chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return chip;
}

}  // namespace morvia
