/*
 * Builds the Qt widgets that catalogue forms and list bodies share: named fields and switches, a
 * title bar, a scrolling frame, stack pages and the dialog around a form. makeFormFrame lays out a
 * page and hands back an empty column for the caller to fill. A press on its delete button asks
 * for confirmation first, and the deletion callback runs only after a yes. openFormDialog expects
 * a form whose scroll areas already hold their content, because it adjusts those before showing
 * the dialog.
 */
#include "features/catalog/presentation/widgets/catalog_form_parts.h"

#include "core/providers/on_ui.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/destructive_confirm.h"
#include "core/widgets/form_row.h"
#include "core/widgets/field_frame.h"
#include "core/widgets/form_scroll_area.h"
#include "core/widgets/overlays.h"
#include "core/widgets/icon_button.h"
#include "core/widgets/initial_focus.h"

#include <QtCore/QPointer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

FormTextField* makeFormTextField(const QString& label, const QString& supporting, const char* name, QWidget* parent) {
  auto* field = new FormTextField(label, {}, 1, parent);
  field->lineEdit()->setObjectName(QString::fromLatin1(name));
  field->errorLabel()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Error"));
  field->setHelp(supporting);
  return field;
}

// Adds both widgets to `into` itself, so the order of calls is the order on screen and the caller
// must not add the returned box again.
QCheckBox* makeFormSwitch(const QString& title, const QString& subtitle, const char* name, QVBoxLayout* into,
                          QWidget* parent) {
  auto* box = new QCheckBox(title, parent);
  box->setObjectName(QString::fromLatin1(name));
  into->addWidget(box);
  auto* sub = new QLabel(subtitle, parent);
  sub->setObjectName(QString::fromLatin1(name) + QStringLiteral("Subtitle"));
  applyTextStyle(sub, AppTextStyles::productSub());
  setThemedTextColor(
      sub, [](const AppTheme& theme) { return theme.colors.onSurfaceVariant; }, {}, QStringLiteral("margin-left: 26px;"));
  sub->setWordWrap(true);
  into->addWidget(sub);
  return box;
}

QWidget* makeFormTitleBar(const QString& title, std::function<void()> onDelete, QPushButton** deleteButton,
                          QWidget* parent) {
  auto* bar = new QWidget(parent);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(20, 16, 12, 8);
  auto* label = new QLabel(title, bar);
  label->setObjectName(QStringLiteral("FormTitle"));
  applyTextStyle(label, AppTextStyles::pageTitle());
  row->addWidget(label, 1);
  if (onDelete) {
    // Named, with the trash icon and rounded as the kit's buttons: a bare square in the
    // bar's corner read as part of the window, not as deleting.
    auto* del = makeDeleteButton(QStringLiteral("Eliminar"), bar);
    del->setObjectName(QStringLiteral("DeleteButton"));
    QObject::connect(del, &QPushButton::clicked, bar, [fn = std::move(onDelete)] { fn(); });
    row->addWidget(del);
    // Written only when a button is made. Without `onDelete` the caller's pointer keeps its old
    // value, so it should start as null.
    if (deleteButton) *deleteButton = del;
  }
  return bar;
}

FormColumn makeFormFrame(QWidget* page, const QString& title, std::optional<FormDeletion> deletion,
                         QPushButton** deleteButton) {
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(0, 0, 0, 0);
  std::function<void()> onDelete;
  // The deletion's texts and callback move into the closure, which the button's connection then
  // holds for as long as the title bar lives.
  if (deletion)
    onDelete = [page, d = std::move(*deletion)] {
      // The question is answered later, when the page may already be gone; the guarded pointer
      // turns null then and `confirmed` is not run.
      QPointer<QWidget> alive(page);
      onAnswer(
          confirmDestructive(page, {QStringLiteral("Eliminar ") + d.what,
                                    QStringLiteral("¿Seguro que deseas eliminar \"") + d.name +
                                        QStringLiteral("\"?\n") + d.consequence,
                                    QStringLiteral("Eliminar"), 420, d.dialogName, QStringLiteral("ConfirmDelete")}),
          page,
          [alive, confirmed = d.confirmed](bool yes) {
            if (alive && yes) confirmed();
          });
    };
  // The delete button lives in the title bar, so an empty title also means no delete button, even
  // when `deletion` is given, and `deleteButton` is left untouched.
  if (!title.isEmpty()) outer->addWidget(makeFormTitleBar(title, std::move(onDelete), deleteButton, page));
  auto* scroll = new FormScrollArea(page);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // The column scrolls to whichever field takes the keyboard; the scroll area itself would
  // only be a Tab stop that shows nothing.
  scroll->setFocusPolicy(Qt::NoFocus);
  FormColumn form;
  // Made without a parent because setWidget below takes ownership of it.
  form.content = new QWidget;
  form.content->setMaximumWidth(560);
  form.column = new QVBoxLayout(form.content);
  form.column->setContentsMargins(20, 8, 20, 20);
  form.column->setSpacing(12);
  // The layout must be on the content before this call, or the scroll area would not show it.
  // Fields the caller adds to the column later still appear, as the area resizes its widget.
  scroll->setWidget(form.content);
  outer->addWidget(scroll, 1);
  return form;
}

// Pages are selected by index, so the moment of this call fixes the page's number: called on an
// empty stack, it becomes page 0.
void addLoadingPage(QStackedWidget* stack) {
  auto* loading = new QWidget(stack);
  (new QVBoxLayout(loading))->addWidget(new BusyIndicator(40, 4, loading), 0, Qt::AlignCenter);
  stack->addWidget(loading);
}

RowsColumn addRowsPage(QStackedWidget* stack, const QMargins& margins, int spacing) {
  auto* scroll = new QScrollArea(stack);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // Tab goes from the search straight to the first row: the frame would be a stop with no mark.
  scroll->setFocusPolicy(Qt::NoFocus);
  RowsColumn page;
  page.widget = new QWidget;
  page.rows = new QVBoxLayout(page.widget);
  page.rows->setContentsMargins(margins);
  page.rows->setSpacing(spacing);
  scroll->setWidget(page.widget);
  stack->addWidget(scroll);
  return page;
}

AppDialog* openFormDialog(QWidget* context, QWidget* form, int maxWidth, std::function<void()> closed,
                          const QString& name) {
  // In a dialog the scrolling form shows the dialog's colour, not the window's, and ends
  // above the dialog's rounded bottom corners instead of squaring them off.
  for (auto* scroll : form->findChildren<QScrollArea*>()) {
    // QScrollArea::setWidget turns background filling on for its content, so this has to run after
    // the form has been put together. A scroll area without content yet only has its viewport
    // changed.
    scroll->viewport()->setAutoFillBackground(false);
    if (scroll->widget()) scroll->widget()->setAutoFillBackground(false);
  }
  auto* dialog = new AppDialog(context, form, maxWidth);
  dialog->panel()->layout()->setContentsMargins(0, 0, 0, 16);
  dialog->setObjectName(name);
  // Connected before the dialog is presented, so no closing can be missed. The result is ignored:
  // `closed` is told that the dialog closed, not how.
  QObject::connect(dialog, &ModalOverlay::closedWith, dialog, [fn = std::move(closed)](const QVariant&, bool) {
    if (fn) fn();
  });
  dialog->present();
  return dialog;
}

}  // namespace morvia
