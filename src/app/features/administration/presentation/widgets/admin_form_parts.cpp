/*
 * Builds the widgets the administration pages are assembled from and returns them as small structs
 * of plain pointers, which own nothing; Qt's parent tree does. A page usually puts a stack or
 * scroll area into its frame and adds rows and a save bar to a card's column. A text row ties its
 * field, outline and error line together, so that validation sets the error and the next edit
 * clears it.
 */
#include "features/administration/presentation/widgets/admin_form_parts.h"

#include "core/widgets/busy_indicator.h"
#include "core/widgets/field_frame.h"
#include "features/settings/presentation/widgets/settings_save_button.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

QFrame* makeAdminCard(QWidget* parent) {
  auto* card = new QFrame(parent);
  card->setProperty("card", true);
  return card;
}

AdminScrollPage makeAdminScrollPage(QWidget* parent) {
  AdminScrollPage page;
  page.scroll = new QScrollArea(parent);
  page.scroll->setWidgetResizable(true);
  page.scroll->setFrameShape(QFrame::NoFrame);
  // Content follows the viewport's width, so anything with a larger minimum width is cut off
  // instead of scrolled.
  page.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* canvas = new QWidget;
  canvas->setObjectName(QStringLiteral("AppScaffold"));
  page.column = new QVBoxLayout(canvas);
  page.column->setContentsMargins(16, 16, 16, 16);
  page.column->setSpacing(16);
  // The canvas needs its layout before this call, or Qt would not show it; the scroll area takes
  // ownership of it here.
  page.scroll->setWidget(canvas);
  return page;
}

AdminPageStack makeAdminPageStack() {
  AdminPageStack faces;
  // The stack has no parent yet, so the caller must place it. The loading face is added first and
  // is therefore the one shown until the page switches.
  faces.stack = new QStackedWidget;
  faces.loading = new QWidget;
  auto* loadingColumn = new QVBoxLayout(faces.loading);
  loadingColumn->addWidget(new BusyIndicator(40, 4, faces.loading), 0, Qt::AlignCenter);
  faces.stack->addWidget(faces.loading);
  faces.errorHolder = new QWidget;
  auto* errorColumn = new QVBoxLayout(faces.errorHolder);
  errorColumn->setContentsMargins(0, 0, 0, 0);
  faces.stack->addWidget(faces.errorHolder);
  return faces;
}

SettingsModuleScaffold* frameAdminPage(QWidget* page, AppRouter& router, SettingsTab tab, QWidget* body,
                                       const QList<QWidget*>& actions) {
  auto* frame = new SettingsModuleScaffold(router, tab, body, actions, page);
  // `page` must not have a layout yet, as Qt refuses a second one.
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(frame);
  return frame;
}

SettingsSaveButton* addAdminSaveBar(QVBoxLayout* column, QWidget* card) {
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* save = new SettingsSaveButton(card);
  buttons->addWidget(save);
  column->addLayout(buttons);
  return save;
}

QString AdminTextRow::trimmed() const { return edit->text().trimmed(); }

// Text of spaces only counts as blank. A filled field also loses an earlier message here, since
// none is passed on.
bool AdminTextRow::requireText() {
  return showError(trimmed().isEmpty() ? std::optional<QString>(QStringLiteral("Campo requerido")) : std::nullopt);
}

// A message needs some text: the edit handler of the row takes an empty error line to mean that no
// error is shown.
bool AdminTextRow::showError(const std::optional<QString>& message) {
  frame->setError(message.has_value());
  setFieldError(error, message.value_or(QString()));
  return !message;
}

void AdminTextRow::setTextIfDiffers(const QString& text) {
  // `setText` moves the cursor to the end and drops the undo history even when the text is the
  // same.
  if (edit->text() != text) edit->setText(text);
}

AdminTextRow addAdminTextRow(QWidget* form, QVBoxLayout* column, const QString& label, const QString& hint) {
  AdminTextRow out;
  auto* holder = new QWidget(form);
  auto* fieldColumn = new QVBoxLayout(holder);
  fieldColumn->setContentsMargins(0, 0, 0, 0);
  fieldColumn->setSpacing(4);
  out.frame = new FieldFrame(holder);
  out.frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  out.edit = FieldFrame::embeddedLineEdit(out.frame);
  out.edit->setPlaceholderText(hint);
  out.frame->row()->addWidget(out.edit, 1);
  fieldColumn->addWidget(out.frame);
  out.error = makeFieldError(holder);
  fieldColumn->addWidget(out.error);
  out.row = new SettingRow(label, holder, form);
  // The label stays level with the field when an error line opens below it.
  out.row->layout()->setAlignment(out.row->label(), Qt::AlignTop);
  // Polishing first applies the style, so the size hint read for the label's height already
  // includes it.
  out.frame->ensurePolished();
  out.row->label()->setFixedHeight(out.frame->sizeHint().height());
  column->addWidget(out.row);
  // A message is about the value it was shown for: a new value, typed or filled in, takes
  // it away (the next save checks again).
  QObject::connect(out.edit, &QLineEdit::textChanged, out.error, [frame = out.frame, error = out.error] {
    // Spares the restyling on each keystroke while no error is shown.
    if (error->text().isEmpty()) return;
    frame->setError(false);
    setFieldError(error, QString());
  });
  return out;
}

}  // namespace morvia
