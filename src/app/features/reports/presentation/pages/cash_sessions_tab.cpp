/*
 * Shows the cash sessions of the report scope: a coloured headline with the period's differences,
 * one card per session and a detail overlay opened by clicking a card. CashSessionsTab owns a
 * ReportLoad whose changed signal calls render(), and render() alone decides whether a loading
 * box, a message or the list stands in content_. The list builds headline and cards from its own
 * copy of the report. Cards and detail share the wording functions, and both take the current time
 * as an argument to judge how long a session has been open.
 */
#include "features/reports/presentation/pages/cash_sessions_tab.h"
#include "core/utils/number_text.h"

#include "core/widgets/paged_rows.h"
#include "core/providers/clock.h"
#include "core/utils/date_labels.h"
#include "core/utils/money.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/overlays.h"
#include "features/reports/domain/report_texts.h"
#include "features/reports/presentation/widgets/report_views.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

// U+2212, the same sign that signedCLP writes, so negative amounts look alike throughout the tab.
const QString kMinus = QStringLiteral("\u2212");

// WindowText is the palette role a label draws its plain text with. The palette is copied, changed
// and set back, which keeps its other roles.
void colour(QLabel* label, const QColor& c) {
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, c);
  label->setPalette(p);
}

// Searches all levels below the widget. Labels that hold an icon have an empty text and drop out.
QStringList labelTexts(const QWidget* w) {
  QStringList out;
  for (auto* l : w->findChildren<QLabel*>())
    if (!l->text().isEmpty()) out << l->text();
  return out;
}

QString cardTitle(const CashSessionReportEntity& s) {
  return s.deviceName.isEmpty() ? s.storeName : s.storeName + QStringLiteral(" · ") + s.deviceName;
}

// The closing time; a closed session the server sent without one shows its opening time.
QString closingTime(const CashSessionReportEntity& s) {
  return s.closedAt ? s.closedAt->toString(QStringLiteral("HH:mm")) : QStringLiteral("—");
}

// The style is tied to the object name; a bare rule would also reach the label inside and draw the
// background and rounding there again.
QFrame* boxedNote(const QString& text, const ToneColors& tone, QWidget* parent) {
  auto* box = new QFrame(parent);
  box->setObjectName(QStringLiteral("cashNote"));
  box->setStyleSheet(QStringLiteral("#cashNote{background:%1;border-radius:12px;}").arg(tone.background.name()));
  auto* c = new QVBoxLayout(box);
  c->setContentsMargins(12, 10, 12, 10);
  auto* label = reportLabel(text, box, 9);
  label->setWordWrap(true);
  colour(label, tone.foreground);
  c->addWidget(label);
  return box;
}

}  // namespace

// The tone is settled before any label is made. No counted session gives neutral, whatever the
// other figures say; after that a shortage outranks a surplus, so 1 short and 3 over show the
// error tone.
CashSessionsHeadline::CashSessionsHeadline(const CashSessionTotals& t, QWidget* parent) : QFrame(parent) {
  const AppTheme theme = AppTheme::of(parent);
  const bool differences = t.shortCount > 0 || t.overCount > 0;
  // Needs at least one counted session: without this a period in which nobody counted would read
  // "Cuadra".
  const bool balanced = t.countedCount > 0 && !differences;
  ToneColors tone = report_colors::neutral(theme);
  if (t.countedCount == 0) {
    tone_ = Tone::neutral;
  } else if (balanced) {
    tone_ = Tone::green;
    tone = report_colors::green(theme);
  } else if (t.shortCount > 0) {
    tone_ = Tone::error;
    tone = report_colors::errorPair(theme);
  } else {
    tone_ = Tone::amber;
    tone = report_colors::amber(theme);
  }
  setObjectName(QStringLiteral("cashHeadline"));
  setStyleSheet(QStringLiteral("#cashHeadline{background:%1;border-radius:16px;}").arg(tone.background.name()));
  auto* c = new QVBoxLayout(this);
  c->setContentsMargins(16, 16, 16, 16);
  c->setSpacing(8);
  // Holds the tone by reference and paints with its foreground, so it must be used only after the
  // tone is chosen. The opacity goes into the colour's alpha and fades just that text.
  const auto text = [&](const QString& s, int size = 0, QFont::Weight w = QFont::Normal, double opacity = 1.0) {
    auto* l = reportLabel(s, this, size, w);
    QColor fg = tone.foreground;
    fg.setAlphaF(opacity);
    colour(l, fg);
    return l;
  };
  if (t.countedCount > 0) {
    c->addWidget(text(countText(t.countedCount, QStringLiteral("cierre contado"), QStringLiteral("cierres contados")),
                      9));
    if (balanced) {
      c->addWidget(text(QStringLiteral("Cuadra"), 22, QFont::Bold));
    } else {
      auto* row = new QHBoxLayout;
      // One column of the pair. With a count of 0 it still takes its half of the row, faded, with
      // "—" as the figure, so the other column does not move.
      const auto extreme = [&](const QString& label, int64_t amount, int count) {
        auto* col = new QVBoxLayout;
        const bool none = count == 0;
        col->addWidget(text(label, 9, QFont::Normal, none ? 0.55 : 1.0));
        const QString figure = none ? QStringLiteral("—")
                                    : (amount < 0 ? kMinus : QStringLiteral("+")) + formatCLP(amount < 0 ? -amount : amount);
        col->addWidget(text(figure, 18, QFont::Bold, none ? 0.45 : 1.0));
        col->addWidget(text(none ? QStringLiteral("ningún cierre")
                                 : QStringLiteral("en ") + countText(count, QStringLiteral("cierre"), QStringLiteral("cierres")),
                            8, QFont::Normal, none ? 0.55 : 1.0));
        row->addLayout(col, 1);
      };
      // The shortage is forced negative, so a total sent as 100000 or as -100000 shows the same
      // minus figure.
      extreme(QStringLiteral("Faltante"), -std::abs(t.shortTotalCents), t.shortCount);
      extreme(QStringLiteral("Sobrante"), t.overTotalCents, t.overCount);
      c->addLayout(row);
      // The net is the server's own total, not worked out here from the two columns. A shortage of
      // $500 and a surplus of $300 would net to −$200.
      if (differences) c->addWidget(text(QStringLiteral("Neto ") + signedCLP(t.differenceTotalCents), 0, QFont::DemiBold));
    }
  } else {
    c->addWidget(text(QStringLiteral("Ninguna caja del período se cerró con conteo"), 0, QFont::DemiBold));
  }
  // Stands outside the branch above, so that open and uncounted sessions are mentioned also when
  // no session was counted.
  if (t.openCount > 0 || t.uncountedCount > 0) {
    auto* line = new QFrame(this);
    line->setFixedHeight(1);
    QColor lc = tone.foreground;
    lc.setAlphaF(0.25);
    // HexArgb keeps the alpha in the colour's text; the default name would drop it and draw a
    // solid line.
    line->setStyleSheet(QStringLiteral("background:%1;").arg(lc.name(QColor::HexArgb)));
    c->addWidget(line);
    const auto note = [&](const QString& icon, const QString& line) {
      c->addWidget(iconRow(lineIconPixmap(icon, tone.foreground, 14, devicePixelRatioF()), text(line, 9), this));
    };
    if (t.openCount > 0)
      note(report_icons::openLock(),
           countText(t.openCount, QStringLiteral("caja sigue abierta"), QStringLiteral("cajas siguen abiertas")));
    if (t.uncountedCount > 0)
      note(report_icons::question(), countText(t.uncountedCount, QStringLiteral("se cerró"), QStringLiteral("se cerraron")) +
                                         QStringLiteral(" sin contar (fuera del acumulado)"));
  }
}

QStringList CashSessionsHeadline::texts() const { return labelTexts(this); }

// An open session is answered first, since outcome() describes closed ones. A shortage is stored
// negative, counted minus expected: -50000 is turned to 50000 and gets the minus sign in front.
QString cashOutcomeText(const CashSessionReportEntity& s) {
  if (s.isOpen) return QStringLiteral("Abierta");
  switch (s.outcome()) {
    case CashDifference::cuadrada: return QStringLiteral("Cuadra");
    case CashDifference::sobrante: return QStringLiteral("+") + formatCLP(s.differenceCents);
    case CashDifference::faltante: return kMinus + formatCLP(-s.differenceCents);
    case CashDifference::sinConteo: return QStringLiteral("Sin conteo");
  }
  // Reached only by a value outside the enum.
  return {};
}

// An open session names no cashier but says when it is stale. A closed one shows opening, closing
// time and cashier, with "—" where there is no closing time and "sin cajero" where the name is
// empty.
QString cashSessionSubtitle(const CashSessionReportEntity& s, const QDateTime& now) {
  const QString opened = dayTimeLabel(s.openedAt, now);
  if (s.isOpen)
    return QStringLiteral("Abierta desde ") + opened + (s.isStale(now) ? QStringLiteral(" · sin cerrar") : QString());
  return opened + QStringLiteral(" → ") + closingTime(s) + QStringLiteral(" · ") +
         (s.cashierName.isEmpty() ? QStringLiteral("sin cajero") : s.cashierName);
}

// Staleness is judged once, from the time handed in, and the card does not update itself: a
// session that passes 24 hours while shown changes only when its card is rebuilt.
CashSessionCard::CashSessionCard(const CashSessionReportEntity& s, const QDateTime& now, QWidget* parent)
    : QFrame(parent) {
  const AppTheme theme = AppTheme::of(parent);
  const bool stale = s.isStale(now);
  setCursor(Qt::PointingHandCursor);
  setObjectName(QStringLiteral("cashCard"));
  setStyleSheet(QStringLiteral("#cashCard{background:%1;border:1px solid %2;border-radius:12px;}")
                    .arg(theme.colors.surface.name(), theme.colors.outline.name()));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(12);
  const ToneColors badgeTone = stale ? report_colors::errorPair(theme) : report_colors::neutral(theme);
  auto* badge = new QLabel(this);
  badge->setPixmap(lineIconPixmap(s.isOpen ? report_icons::openLock() : report_icons::cashRegister(),
                                  badgeTone.foreground, 22, devicePixelRatioF()));
  badge->setFixedSize(44, 44);
  badge->setAlignment(Qt::AlignCenter);
  // The name tells a stale badge from an ordinary one when looking for it in the widget tree; the
  // style below does not depend on it.
  badge->setObjectName(stale ? QStringLiteral("staleBadge") : QStringLiteral("badge"));
  badge->setStyleSheet(QStringLiteral("background:%1;border-radius:12px;").arg(badgeTone.background.name()));
  row->addWidget(badge, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* title = reportLabel(cardTitle(s), this, 0, QFont::DemiBold);
  // Ignored lets the layout make the title narrower than its text; otherwise a long store and
  // device name would force the card wider.
  title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  texts->addWidget(title);
  texts->addWidget(mutedLabel(cashSessionSubtitle(s, now), this, 9));
  texts->addWidget(mutedLabel(countText(s.saleCount, QStringLiteral("venta"), QStringLiteral("ventas")) +
                                  QStringLiteral(" · ") + formatCLP(s.salesTotalCents),
                              this, 9));
  row->addLayout(texts, 1);
  // Starts neutral, which remains for an uncounted session and for an open one that is not stale.
  // A stale one changes only the text colour and keeps the neutral background.
  ToneColors chipTone = report_colors::neutral(theme);
  if (s.isOpen) {
    if (stale) chipTone.foreground = theme.colors.error;
  } else {
    switch (s.outcome()) {
      case CashDifference::cuadrada: chipTone = report_colors::green(theme); break;
      case CashDifference::sobrante: chipTone = report_colors::amber(theme); break;
      case CashDifference::faltante: chipTone = report_colors::errorPair(theme); break;
      case CashDifference::sinConteo: break;
    }
  }
  row->addWidget(toneChip(cashOutcomeText(s), chipTone, this), 0, Qt::AlignVCenter);
}

QStringList CashSessionCard::texts() const { return labelTexts(this); }

void CashSessionCard::mouseReleaseEvent(QMouseEvent* event) {
  // A press that is dragged off the card before the release does not count as a click. The button
  // is not looked at, so any of them opens the detail.
  if (rect().contains(event->position().toPoint())) Q_EMIT clicked();
}

// Builds the whole content from the session at call time and keeps no reference to it, so the
// caller's object need not outlive the call. After the sales line there are three endings: still
// open, closed with a count, closed without one.
ModalOverlay* showCashSessionDetail(QWidget* context, const CashSessionReportEntity& s, const QDateTime& now) {
  const AppTheme theme = AppTheme::of(context);
  const bool stale = s.isStale(now);
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("cashDetail"));
  auto* c = new QVBoxLayout(body);
  c->setContentsMargins(20, 16, 20, 20);
  c->setSpacing(8);
  c->addWidget(reportLabel(cardTitle(s), body, 14, QFont::Bold));
  QString who = QStringLiteral("Abrió ") + (s.cashierName.isEmpty() ? QStringLiteral("—") : s.cashierName);
  // The closer is named only when known and different from the cashier who opened, so one person
  // is not listed twice.
  if (!s.closedByName.isEmpty() && s.closedByName != s.cashierName) who += QStringLiteral(" · Cerró ") + s.closedByName;
  c->addWidget(mutedLabel(who, body, 9));
  c->addWidget(mutedLabel(s.isOpen ? QStringLiteral("Abierta el ") + dayTimeLabel(s.openedAt, now)
                                   : dayTimeLabel(s.openedAt, now) + QStringLiteral(" → ") + closingTime(s),
                          body, 9));
  auto* line = new QFrame(body);
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background:%1;").arg(theme.colors.outline.name()));
  c->addWidget(line);
  const auto money = [&](const QString& label, const QString& amount, bool emphasised, std::optional<QColor> tint = {}) {
    auto* row = new QHBoxLayout;
    row->addWidget(reportLabel(label, body), 1);
    auto* a = reportLabel(amount, body, emphasised ? 12 : 0, emphasised ? QFont::Bold : QFont::Normal);
    // The fixed width with right alignment puts the amounts of separate rows in one column, since
    // each row has its own layout.
    a->setFixedWidth(110);
    a->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (tint) colour(a, *tint);
    row->addWidget(a);
    c->addLayout(row);
  };
  money(QStringLiteral("Ventas"), countNumber(s.saleCount) + QStringLiteral(" · ") + formatCLP(s.salesTotalCents),
        false);
  // Being open is tested before hasCount, so an open session never shows expected or counted cash.
  if (s.isOpen) {
    c->addWidget(boxedNote(QStringLiteral("La caja sigue abierta, así que todavía no hay arqueo.") +
                               (stale ? QStringLiteral(" Lleva más de un día sin cerrarse.") : QString()),
                           stale ? report_colors::errorPair(theme) : report_colors::neutral(theme), body));
  } else if (s.hasCount) {
    money(QStringLiteral("Fondo inicial"), formatCLP(s.openingCashCents), false);
    money(QStringLiteral("Efectivo esperado"), formatCLP(s.expectedCashCents), true);
    money(QStringLiteral("Efectivo contado"), formatCLP(s.countedCashCents), true);
    auto* line2 = new QFrame(body);
    line2->setFixedHeight(1);
    line2->setStyleSheet(QStringLiteral("background:%1;").arg(theme.colors.outline.name()));
    c->addWidget(line2);
    // A difference of 0 keeps the normal text colour. The surplus colour is lighter on the dark
    // theme to stay readable.
    std::optional<QColor> tint;
    if (s.differenceCents < 0) tint = theme.colors.error;
    if (s.differenceCents > 0) tint = theme.isDark() ? QColor(0xE0A33A) : QColor(0xB45309);
    money(QStringLiteral("Diferencia"), signedCLP(s.differenceCents), true, tint);
  } else {
    c->addWidget(boxedNote(QStringLiteral("Se cerró sin contar el efectivo. No hay arqueo: no se sabe cuánto había en el "
                                          "cajón."),
                           report_colors::neutral(theme), body));
  }
  if (!s.closingNotes.isEmpty()) {
    c->addWidget(mutedLabel(QStringLiteral("Nota de cierre"), body, 9));
    c->addWidget(boxedNote(s.closingNotes, report_colors::neutral(theme), body));
  }
  c->addStretch(1);
  // Set only once the body has its layout, as QScrollArea requires for the widget to show
  // properly; from here the scroll area owns it.
  scroll->setWidget(body);
  return presentDetail(context, scroll, QStringLiteral("cashSessionDetail"), 480, 0.7);
}

// The order matters: render() uses strip_, body_ and load_, so all three must exist before the
// signal is connected and the first call is made. That call shows the present state without
// waiting for a change.
CashSessionsTab::CashSessionsTab(const ReportTabDeps& deps, QWidget* parent) : ReportTab(parent), deps_(deps) {
  auto* inner = new QWidget;
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  strip_ = new ProgressStrip(inner);
  column->addWidget(strip_);
  body_ = new QVBoxLayout;
  column->addLayout(body_, 1);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(centredColumn(inner, 960, this));
  load_ = std::make_unique<ReportLoad<CashSessionsReport>>(
      deps_.scope, deps_.session,
      [reports = deps_.reports](const SalesScope& s) { return reports->listCashSessions(s.period, s.storeId); });
  connect(load_.get(), &NotifierBase::changed, this, [this] { render(); });
  render();
}

void CashSessionsTab::refresh() { load_->load(true); }

// Finds only cards that exist at this moment: none while a message or the loading box is shown,
// and not those of pages the list has yet to build.
QList<CashSessionCard*> CashSessionsTab::cards() const {
  return content_ ? content_->findChildren<CashSessionCard*>() : QList<CashSessionCard*>{};
}

CashSessionsHeadline* CashSessionsTab::headline() const {
  return content_ ? content_->findChild<CashSessionsHeadline*>() : nullptr;
}

// Runs on each change of the load. The scroll place is read first, while content_ still points to
// the old list; for any other content the cast gives null and the place stays at its default.
void CashSessionsTab::render() {
  const auto& state = load_->state();
  // A refresh rebuilds the list where the previous one stood.
  PagedRowList::Place place;
  if (auto* shown = qobject_cast<PagedRowList*>(content_)) place = shown->place();
  // When the helper answers true, render stops here: message_ keeps its text and no new view is
  // built.
  if (keepFadedWhileFetching(state.isLoading(), state.hasValue(), strip_, body_, content_)) return;
  message_.clear();
  if (state.isLoading()) {
    content_ = loadingBox(this);
  } else if (state.hasError()) {
    // Only a ReportException has its own message shown to the user; any other error gets the fixed
    // sentence.
    message_ = state.error().is<ReportException>() ? state.error().message()
                                                   : QStringLiteral("No se pudieron cargar las cajas.");
    content_ = new ReportMessageView(ReportMessageView::Icon::cloudOff, message_, [this] { load_->load(true); }, this);
  } else if (state.value().totals.total == 0) {
    message_ = QStringLiteral("No hay cajas en este período");
    content_ = new ReportMessageView(ReportMessageView::Icon::cashRegister, message_, {}, this,
                                     QStringLiteral("Las cajas se abren y se cierran desde el punto de venta."));
  } else {
    // The row builder below captures the report and the time by value, because it can run again
    // for later pages when render() has long returned and the state may have changed. The single
    // time also makes all cards judge staleness alike.
    const CashSessionsReport& r = state.value();
    auto* scroll = new PagedRowList(this);
    scroll->column()->setContentsMargins(16, 12, 16, 24);
    // The headline first, then the sessions a page at a time.
    scroll->setRows(
        static_cast<int>(r.sessions.size()) + 1,
        [this, scroll, r, now = deps_.clock->now()](int i) -> QWidget* {
          if (i == 0) return new CashSessionsHeadline(r.totals, scroll->rowsWidget());
          // Row 0 is the headline, so row 1 is session 0: 3 sessions make 4 rows.
          const CashSessionReportEntity& s = r.sessions.at(i - 1);
          auto* card = new CashSessionCard(s, now, scroll->rowsWidget());
          // The click handler copies the session, so it does not depend on the list's report. It
          // asks the clock again, so the detail may call a session stale that its card, built
          // earlier, does not.
          connect(card, &CashSessionCard::clicked, this,
                  [this, s] { showCashSessionDetail(this, s, deps_.clock->now()); });
          return card;
        },
        place);
    content_ = scroll;
  }
  body_->addWidget(content_, 1);
}

}  // namespace morvia
