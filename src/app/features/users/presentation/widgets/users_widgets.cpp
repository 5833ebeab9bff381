/*
 * Builds the widgets that the people and roles pages share: the page frame, a searchable list of
 * cards, labelled form fields with their save bar, and the dialog that holds a form. A page gives
 * the list its callbacks; typing stores the trimmed query and calls the page back, and the page
 * answers with the loading, error or items state. Forms are put together from the frame, field and
 * button helpers, which hand back plain pointers to widgets owned by their Qt parents. Closing a
 * form's dialog runs the caller's callback whether or not anything was saved.
 */
#include "features/users/presentation/widgets/users_widgets.h"

#include "core/widgets/paged_rows.h"
#include "core/widgets/server_text.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/list_state_view.h"
#include "core/widgets/elided_text.h"
#include "core/widgets/field_frame.h"
#include "core/widgets/form_scroll_area.h"
#include "core/widgets/overlays.h"
#include "core/widgets/search_text_field.h"
#include "core/widgets/small_views.h"
#include "features/users/domain/user_rules.h"

#include <QtWidgets/QStyle>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

// Two tabs share this frame: `usuarios` gives the title "Personas" and the name "UsersPage", and
// any other tab value falls to the roles pair.
UsersModuleScaffold::UsersModuleScaffold(AppRouter& router, UsersTab tab, QWidget* body, const QList<QWidget*>& actions,
                                         QWidget* parent)
    : PageSkeleton(router, tab == UsersTab::usuarios ? QStringLiteral("Personas") : QStringLiteral("Roles"), body, actions,
                   0, parent) {
  setObjectName(tab == UsersTab::usuarios ? QStringLiteral("UsersPage") : QStringLiteral("RolesPage"));
}

// The text goes through `serverLabel` with the note limit, so captions and long descriptions take
// the same path. Wrapping is on for every tone; a caller wanting one line turns it off afterwards,
// as the card's subtitle does.
QLabel* toneLabel(const QString& text, LabelTone tone, QWidget* parent, const QString& objectName) {
  // Names, e-mails and role descriptions come from the server.
  auto* l = serverLabel(text, parent, kServerNoteLimit);
  l->setWordWrap(true);
  if (!objectName.isEmpty()) l->setObjectName(objectName);
  // Muted and error are set as dynamic properties for the style sheet to match, bold is a text
  // style, and normal leaves the label as it was built.
  switch (tone) {
    case LabelTone::muted: l->setProperty("muted", true); break;
    case LabelTone::error: l->setProperty("role", QStringLiteral("error")); break;
    case LabelTone::bold: applyTextStyle(l, AppTextStyles::productName()); break;
    case LabelTone::normal: break;
  }
  return l;
}

// `texts` is moved into `texts_` first, so the body has to read `texts_`; the parameter is already
// emptied of its strings. The cards sit inside the state view, which swaps them for the loading,
// error or empty display.
SearchableList::SearchableList(Texts texts, QWidget* parent) : QWidget(parent), texts_(std::move(texts)) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 12, 16, 0);
  column->setSpacing(8);
  search_ = new SearchTextField(texts_.hint, false, content);
  search_->setObjectName(QStringLiteral("ListSearch"));
  column->addWidget(search_);
  count_ = toneLabel(QString(), LabelTone::muted, content, QStringLiteral("ListCount"));
  column->addWidget(count_);

  cards_ = new PagedRowList;
  cards_->column()->setContentsMargins(0, 4, 0, 16);
  states_ = new ListStateView(cards_, texts_.emptyText, [this] {
    // `onRetry` is looked up at the moment of the click, because the page assigns it after the
    // list has been constructed.
    if (onRetry) onRetry();
  }, content);
  column->addWidget(states_, 1);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new DesktopConstrained(content));

  connect(search_, &SearchTextField::changed, this, [this](const QString& text) {
    // Stored before the callback runs, since the page's render reads `query()` to filter. Trimming
    // makes a search of spaces alone count as no search: "  ana " becomes "ana", "   " becomes
    // empty.
    query_ = text.trimmed();
    if (onQueryChanged) onQueryChanged();
  });
}

void SearchableList::showLoading() {
  // The count line describes items, so it is hidden here and in `showError`, and comes back in
  // `showItems`.
  count_->hide();
  states_->showLoading();
}

void SearchableList::showError(const Failure& failure) {
  count_->hide();
  states_->showFailure(ListStateMessage{stateIcon(iconPixmap, AppIcon::warning, StateIconTone::error), {},
                                        QStringLiteral("Error: ") + failure.message(), {}, {}, {}});
}

// `total` counts the items before the search and `matching` those after it; `cardFor` receives
// indexes from 0 to `matching` - 1. It must own what it reads, as the lambda in `showUsersCards`
// does with its copy of the matching items, because rows may be built after this returns.
void SearchableList::showItems(qsizetype total, qsizetype matching, std::function<QWidget*(int)> cardFor) {
  count_->setText(listCountLine(matching, total, query_, texts_.one, texts_.many));
  count_->show();
  // The same query shown again (a refresh, a save) keeps the list's place.
  const bool samePlace = states_->shown() == ListStateView::Shown::loaded && shownQuery_ == query_;
  // Must follow the comparison above, or each call would seem to repeat the same query. With "ana"
  // shown, a reload under "ana" keeps the place, while "anab" starts afresh; so does a list coming
  // back from the loading, error or empty state.
  shownQuery_ = query_;
  // Tested before `matching`, which is 0 here as well: with no items at all, clearing the search
  // would not help. For 12 items and no match, the branch below offers that button instead.
  if (total == 0) {
    // The old cards are dropped as well as covered, so none from the previous answer lingers
    // behind the empty message.
    cards_->setRows(0, {});
    states_->showEmpty(ListStateMessage{stateIcon(iconPixmap, AppIcon::person), {}, texts_.emptyText, {}, {}, {}});
    return;
  }
  if (matching == 0) {
    cards_->setRows(0, {});
    states_->showEmpty(ListStateMessage{stateIcon(iconPixmap, AppIcon::search), {},
                                        QStringLiteral("Sin resultados para esta búsqueda."), {},
                                        QStringLiteral("Limpiar búsqueda"), [this] { search_->clearSearch(); }});
    return;
  }
  cards_->setRows(static_cast<int>(matching), std::move(cardFor), samePlace);
  states_->showLoaded();
}

// The bottom padding depends on the size, so it is worked out again on each resize. Just the
// bottom edge changes; the inner column keeps its own 16 pixels in addition.
void SearchableList::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  auto m = cards_->contentsMargins();
  m.setBottom(ListPrimaryAction::listBottomPadding(this));
  cards_->setContentsMargins(m);
}

// The card is one focusable button made of labels: `StrongFocus` lets it take the keyboard by Tab
// or click, which `keyPressEvent` depends on. An empty badge text, subtitle or pill leaves that
// part out or, for the badge, shows an icon.
EntityCard::EntityCard(const Content& content, std::function<void()> onTap, QWidget* parent)
    : QFrame(parent), onTap_(std::move(onTap)) {
  setObjectName(QStringLiteral("EntityCard"));
  setProperty("card", true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(serverText(content.name));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 12, 16, 12);
  row->setSpacing(12);

  badge_ = new QLabel(this);
  badge_->setObjectName(QStringLiteral("CardBadge"));
  badge_->setFixedSize(44, 44);
  badge_->setAlignment(Qt::AlignCenter);
  // Copied out because the colour lambdas below run again on theme changes, long after the
  // `content` reference has gone.
  const bool active = content.active;
  // Light enough for the green initial to read at 4.5:1.
  const auto badgeFill = [active](const AppTheme& theme) {
    if (!active) return theme.colors.outlineVariant;
    return theme.isDark() ? QColor(0x0C, 0x2B, 0x20) : QColor(0xE6, 0xF4, 0xEC);
  };
  const auto badgeInk = [active](const AppTheme& theme) {
    return active ? theme.colors.primary : theme.colors.onSurfaceVariant;
  };
  setThemedTextColor(badge_, badgeInk, badgeFill, QStringLiteral("border-radius: 12px; font-size: 18px; font-weight: 700;"));
  if (content.badgeText.isEmpty()) {
    // A pixmap has its colour baked in, so unlike the badge's text it has to be drawn again when
    // the theme changes.
    const auto paintIcon = [badge = badge_, badgeInk] {
      badge->setPixmap(iconPixmap(AppIcon::verified, badgeInk(AppTheme::of(badge)), 22, badge->devicePixelRatioF()));
    };
    paintIcon();
    redrawOnThemeChange(badge_, paintIcon);
  } else {
    setServerText(badge_, content.badgeText);
  }
  row->addWidget(badge_);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* nameRow = new QHBoxLayout;
  nameRow->setSpacing(8);
  // One line ending in an ellipsis, whatever the server sent as a name.
  auto* name = serverLine(content.name, this);
  name->setObjectName(QStringLiteral("CardName"));
  applyTextStyle(name, AppTextStyles::productName());
  // `Ignored` keeps a long name's width out of the layout's reckoning; the label takes what the
  // stretch leaves it and cannot push the pill or chevron out of the card.
  name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  if (!content.active)
    setThemedTextColor(name, [](const AppTheme& theme) {
      QColor dimmed = theme.colors.onSurface;
      dimmed.setAlphaF(0.4);
      return dimmed;
    });
  nameRow->addWidget(name, 1);
  if (!content.active) {
    auto* inactive = new QLabel(QStringLiteral("INACTIVO"), this);
    inactive->setObjectName(QStringLiteral("InactivePill"));
    setThemedTextColor(
        inactive, [](const AppTheme& theme) { return theme.colors.onErrorContainer; },
        [](const AppTheme& theme) { return theme.colors.errorContainer; },
        QStringLiteral("border-radius: 8px; padding: 2px 8px; font-size: 11px; font-weight: 700;"));
    nameRow->addWidget(inactive);
  }
  texts->addLayout(nameRow);
  if (!content.subtitle.isEmpty()) {
    auto* sub = toneLabel(content.subtitle, LabelTone::muted, this, QStringLiteral("CardSubtitle"));
    // Undoes the wrapping that `toneLabel` turns on, so that a long subtitle does not make its
    // card taller than the others.
    sub->setWordWrap(false);
    sub->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(sub);
  }
  if (!content.pill.isEmpty()) {
    auto* pill = serverLabel(content.pill, this);
    pill->setObjectName(QStringLiteral("CardPill"));
    setThemedTextColor(
        pill, [](const AppTheme& theme) { return theme.colors.onSecondaryContainer; },
        [](const AppTheme& theme) { return theme.colors.secondaryContainer; },
        QStringLiteral("border-radius: 8px; padding: 2px 8px; font-size: 12px;"));
    // Left alignment holds the pill to the width of its text; without it the coloured background
    // would stretch across the column.
    texts->addWidget(pill, 0, Qt::AlignLeft);
  }
  row->addLayout(texts, 1);
  auto* chevron = new QLabel(QStringLiteral("›"), this);
  chevron->setProperty("muted", true);
  chevron->setStyleSheet(QStringLiteral("font-size: 22px;"));
  row->addWidget(chevron);
}

void EntityCard::mouseReleaseEvent(QMouseEvent* event) {
  // Qt delivers the release to the widget that took the press even when the pointer has left it,
  // so the bounds check lets the user drag off the card to cancel.
  if (onTap_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onTap_();
  QFrame::mouseReleaseEvent(event);
}

void EntityCard::keyPressEvent(QKeyEvent* event) {
  if (onTap_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
    onTap_();
    // Returning without the base call keeps the event accepted, so a parent does not act on the
    // same key. Other keys, or a card with no `onTap_`, go on to the base class.
    return;
  }
  QFrame::keyPressEvent(event);
}

// Pass an empty text to clear the message and the error look together.
void LabelledField::setMessage(const QString& text) const {
  // The kit's field message: every refusal, the same one again too, puts the keyboard in
  // the field, and the message goes once the field is mended.
  setFieldError(message, text);
  edit->setProperty("error", !text.isEmpty());
  // Qt does not re-evaluate style sheet selectors when a dynamic property changes; unpolishing and
  // polishing makes the `error` state show.
  edit->style()->unpolish(edit);
  edit->style()->polish(edit);
}

// Adds caption, edit and message from top to bottom. The message's object name is derived from the
// field's: "Email" gives "EmailMessage". It starts hidden and then takes no room in the column.
LabelledField addLabelledField(QVBoxLayout* column, const QString& caption, const QString& objectName, QWidget* parent) {
  LabelledField f;
  column->addWidget(toneLabel(caption, LabelTone::muted, parent));
  f.edit = new QLineEdit(parent);
  f.edit->setObjectName(objectName);
  f.edit->setAccessibleName(caption);
  column->addWidget(f.edit);
  f.message = toneLabel(QString(), LabelTone::error, parent, objectName + QStringLiteral("Message"));
  f.message->hide();
  column->addWidget(f.message);
  return f;
}

// Lays out close button, title, spinner and save from left to right. The save button comes back
// unconnected: the form wires it and switches it with `setBarSaving`.
FormBar addFormBar(QVBoxLayout* outer, const QString& title, QWidget* parent, std::function<void()> onClose) {
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(12, 16, 16, 8);
  // The way out, in a dialog as on a page of its own (an address opened directly).
  auto* close = new QToolButton(parent);
  close->setObjectName(QStringLiteral("FormCloseButton"));
  close->setToolTip(QStringLiteral("Cerrar"));
  close->setAccessibleName(QStringLiteral("Cerrar"));
  close->setAutoRaise(true);
  close->setCursor(Qt::PointingHandCursor);
  close->setIconSize(QSize(22, 22));
  const auto paintClose = [close] { close->setIcon(appIcon(AppIcon::close, AppTheme::of(close).colors.onSurface, 22)); };
  paintClose();
  redrawOnThemeChange(close, paintClose);
  QObject::connect(close, &QToolButton::clicked, parent, [onClose = std::move(onClose)] {
    if (onClose) onClose();
  });
  bar->addWidget(close);
  auto* heading = toneLabel(title, LabelTone::normal, parent, QStringLiteral("FormTitle"));
  heading->setProperty("role", QStringLiteral("headerTitle"));
  bar->addWidget(heading, 1);
  FormBar parts;
  parts.spinner = new BusyIndicator(18, 2, parent);
  parts.spinner->hide();
  bar->addWidget(parts.spinner);
  parts.save = new QPushButton(QStringLiteral("Guardar"), parent);
  parts.save->setObjectName(QStringLiteral("BarSaveButton"));
  parts.save->setProperty("variant", QStringLiteral("text"));
  // Keeps Enter in a field from pressing this button through the default-button handling of a
  // `QDialog`.
  parts.save->setAutoDefault(false);
  bar->addWidget(parts.save);
  outer->addLayout(bar);
  return parts;
}

// Installs the layout of `form`, which therefore must not have one yet. The bar stays outside the
// scroll area and so remains in view while the fields, added to `frame.column`, scroll.
UsersFormFrame addUsersFormFrame(QWidget* form, const QString& title, std::function<void()> onClose) {
  auto* outer = new QVBoxLayout(form);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  UsersFormFrame frame;
  frame.bar = addFormBar(outer, title, form, std::move(onClose));
  frame.content = new QWidget;
  frame.column = new QVBoxLayout(frame.content);
  frame.column->setContentsMargins(24, 8, 24, 24);
  frame.column->setSpacing(6);
  auto* scroll = new FormScrollArea(form);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // The scroll area takes ownership of `content`, which was created without a parent.
  scroll->setWidget(frame.content);
  outer->addWidget(scroll, 1);
  return frame;
}

// Exactly one of the two is made visible, so the spinner stands in for the button while saving.
void setBarSaving(const FormBar& bar, bool saving) {
  bar.save->setVisible(!saving);
  bar.spinner->setVisible(saving);
}

// Links neighbours pairwise, front to back, since each call places the second widget after the
// first. Null entries are skipped without breaking the chain: {a, null, b, c} links a to b, then b
// to c.
void chainTabOrder(const QList<QWidget*>& widgets) {
  QWidget* previous = nullptr;
  for (QWidget* w : widgets) {
    if (!w) continue;
    if (previous) QWidget::setTabOrder(previous, w);
    previous = w;
  }
}

// Searches all depths below `container`, leaving out the container itself. The order is that of
// the object tree, not of positions on screen, and hidden or disabled widgets are included.
// Widgets focusable by click alone fail the bit test.
QList<QWidget*> tabStopsIn(QWidget* container) {
  QList<QWidget*> stops;
  for (QWidget* w : container->findChildren<QWidget*>())
    if (w->focusPolicy() & Qt::TabFocus) stops.append(w);
  return stops;
}

QPushButton* fullSaveButton(QWidget* parent) {
  auto* b = new QPushButton(QStringLiteral("Guardar"), parent);
  b->setObjectName(QStringLiteral("FullSaveButton"));
  b->setProperty("variant", QStringLiteral("filled"));
  b->setAutoDefault(false);
  return b;
}

// Changes the caption alone; whether the button is enabled stays as the caller set it.
void setSaving(QPushButton* fullSave, bool saving) {
  fullSave->setText(saving ? QStringLiteral("Guardando...") : QStringLiteral("Guardar"));
}

// `build` runs once, before this returns, and is not kept, so it may capture by reference;
// `closed` is kept until the dialog closes and must hold a function.
void openUsersFormDialog(QWidget* host, const UsersFormDialog& options,
                         const std::function<BuiltUsersForm(std::function<void(bool)> close)>& build,
                         std::function<void()> closed) {
  // The form needs its close callback before the dialog around it exists, so both share this
  // pointer, filled in once the dialog is made. A call before then, or after the dialog is
  // destroyed, finds null and does nothing.
  auto shown = std::make_shared<QPointer<AppDialog>>();
  const BuiltUsersForm built = build([shown](bool saved) {
    if (*shown) (*shown)->finishWith(saved);
  });
  auto* dialog = new AppDialog(host, built.form, options.width);
  dialog->setObjectName(options.objectName);
  *shown = dialog;
  // Chosen before the dialog is shown: presenting it puts the keyboard here.
  built.firstField->setFocus();
  // Connected before `present`, so no closing is missed. With `host` as context, the callback is
  // dropped if the page goes first; the saved flag is ignored, so cancelling runs it too.
  QObject::connect(dialog, &ModalOverlay::closedWith, host, [closed = std::move(closed)] { closed(); });
  dialog->present();
}

}  // namespace morvia
