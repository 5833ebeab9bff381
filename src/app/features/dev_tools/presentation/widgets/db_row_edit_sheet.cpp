/*
 * Edits one table row in a bottom sheet and writes back only the columns that changed. open reads
 * the column metadata, builds the sheet and presents it; the constructor makes a field per column
 * and files the editable ones in maps keyed by column name. save walks the same columns, checks
 * the texts and hands the difference from the opened row to the inspector. After a successful
 * write the shared row notifier reloads, which also redraws a page listening to it, and the sheet
 * closes; after a failure it stays open with the typed values.
 */
#include "features/dev_tools/presentation/widgets/db_row_edit_sheet.h"

#include "core/theme/app_theme.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/overlays.h"
#include "core/widgets/snack_bar.h"
#include "features/dev_tools/presentation/providers/dev_tools_providers.h"
#include "features/dev_tools/presentation/widgets/dev_tools_widgets.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

QLabel* smallLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setProperty("muted", true);
  applyTextStyle(label, AppTextStyles::productSub());
  return label;
}

}  // namespace

// Returns null when the column metadata cannot be read; the error is then shown on the calling
// widget and no sheet is created.
DbRowEditSheet* DbRowEditSheet::open(std::shared_ptr<DbInspector> inspector, std::shared_ptr<CachedLoad<DbTablePage>> rows,
                                     const QString& table, const DbRow& row, QWidget* context) {
  QList<DbColumnMeta> columns;
  try {
    columns = inspector->columnsMeta(table);
  } catch (...) {
    SnackBar::show(context, QStringLiteral("Error: ") + Failure::from(std::current_exception()).message(),
                   SnackBarKind::error);
    return nullptr;
  }
  auto* content = new DbRowEditSheet(std::move(inspector), std::move(rows), table, row, std::move(columns), context);
  // The overlay needs the finished content, so sheet_ can only be set after construction and is
  // not yet available inside the constructor.
  content->sheet_ = new BottomSheet(context, content, SheetExtent{0.7, 0.4, 0.95});
  content->sheet_->setObjectName(QStringLiteral("DbRowEditOverlay"));
  content->sheet_->present();
  return content;
}

// The row is kept as it was when opened: save compares the fields with it and takes the identity
// of the row to update from it, not from the edited fields.
DbRowEditSheet::DbRowEditSheet(std::shared_ptr<DbInspector> inspector, std::shared_ptr<CachedLoad<DbTablePage>> rows,
                               QString table, DbRow row, QList<DbColumnMeta> columns, QWidget* context)
    : inspector_(std::move(inspector)),
      rows_(std::move(rows)),
      table_(std::move(table)),
      row_(std::move(row)),
      columns_(std::move(columns)),
      context_(context) {
  setObjectName(QStringLiteral("DbRowEditSheet"));
  const AppTheme theme = AppTheme::of(context);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(24, 0, 24, 16);
  outer->setSpacing(12);
  auto* heading = new QLabel(QStringLiteral("Editar fila"), this);
  applyTextStyle(heading, AppTextStyles::headerTitle());
  outer->addWidget(heading);

  auto* fields = new QWidget;
  auto* column = new QVBoxLayout(fields);
  column->setContentsMargins(0, 0, 8, 0);
  column->setSpacing(6);
  // These patterns only limit which characters can be typed. "1-2" passes, and so does an empty
  // field, which a nullable column needs for NULL, so save still sends each changed text through
  // parseField.
  const QRegularExpression integerChars(QStringLiteral("[0-9-]*"));
  const QRegularExpression realChars(QStringLiteral("[0-9.-]*"));
  for (const DbColumnMeta& meta : columns_) {
    const QString label = fieldLabel(meta);
    const db::SqlValue stored = valueIn(row_, meta.name);
    // Read-only columns are shown as text and enter none of the maps, so save never collects an
    // edit for them.
    if (meta.readOnly()) {
      column->addWidget(smallLabel(label, fields));
      auto* value = new QLabel(cellText(stored), fields);
      value->setObjectName(QStringLiteral("ReadOnlyValue"));
      value->setTextFormat(Qt::PlainText);
      value->setTextInteractionFlags(Qt::TextSelectableByMouse);
      value->setWordWrap(true);
      column->addWidget(value);
    } else if (meta.type == DbColType::boolean) {
      auto* toggle = new QCheckBox(label, fields);
      toggle->setObjectName(QStringLiteral("BooleanField"));
      // A stored value that asBool cannot interpret appears as unchecked.
      toggle->setChecked(asBool(stored).value_or(false));
      switches_.insert(meta.name, toggle);
      column->addWidget(toggle);
    } else {
      column->addWidget(smallLabel(label, fields));
      auto* edit = new QLineEdit(fieldText(stored), fields);
      edit->setObjectName(QStringLiteral("ValueField"));
      edit->setAccessibleName(meta.name);
      // Date columns share the integer pattern, so letters, blanks and colons cannot be typed into
      // them either. Columns of the remaining types get no validator.
      if (meta.type == DbColType::integer || meta.type == DbColType::dateTime) {
        edit->setValidator(new QRegularExpressionValidator(integerChars, edit));
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
      } else if (meta.type == DbColType::real) {
        edit->setValidator(new QRegularExpressionValidator(realChars, edit));
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
      }
      edits_.insert(meta.name, edit);
      column->addWidget(edit);
      // Each edit gets its error label under the same key. save relies on this pairing: it uses
      // the label without a null test once it has found the edit.
      auto* error = new QLabel(fields);
      error->setProperty("role", QStringLiteral("error"));
      error->setTextFormat(Qt::PlainText);
      error->hide();
      errors_.insert(meta.name, error);
      column->addWidget(error);
      if (meta.nullable) column->addWidget(smallLabel(QStringLiteral("vacío = NULL"), fields));
    }
    column->addSpacing(6);
  }
  column->addStretch(1);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // The sheet's own colour shows through behind the fields.
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  scroll->setWidget(fields);
  outer->addWidget(scroll, 1);

  save_ = new QPushButton(QStringLiteral("Guardar"), this);
  save_->setObjectName(QStringLiteral("SaveRowButton"));
  save_->setProperty("variant", QStringLiteral("filled"));
  save_->setIcon(devIcon(DevIcon::save, theme.colors.onPrimary, 20));
  save_->setAutoDefault(false);
  // Placed on the button itself, so the spinner appears in the middle of its face while setSaving
  // blanks the text and icon.
  auto* spinnerRow = new QHBoxLayout(save_);
  spinnerRow->setContentsMargins(0, 0, 0, 0);
  spinner_ = new BusyIndicator(18, 2, save_);
  spinner_->hide();
  spinnerRow->addWidget(spinner_, 0, Qt::AlignCenter);
  connect(save_, &QPushButton::clicked, this, &DbRowEditSheet::save);
  outer->addWidget(save_);
}

// Disabling the button is also the lock against a second write, since save returns at once while
// it is disabled.
void DbRowEditSheet::setSaving(bool saving) {
  save_->setEnabled(!saving);
  save_->setText(saving ? QString() : QStringLiteral("Guardar"));
  save_->setIcon(saving ? QIcon() : devIcon(DevIcon::save, AppTheme::of(this).colors.onPrimary, 20));
  spinner_->setVisible(saving);
}

void DbRowEditSheet::save() {
  if (!save_->isEnabled()) return;
  RowEdits edits;
  bool valid = true;
  for (const DbColumnMeta& meta : columns_) {
    // value() gives null for a missing key, which sorts the columns by kind: a boolean one has a
    // checkbox but no edit, and a read-only one has neither.
    if (auto* toggle = switches_.value(meta.name)) edits.switches.insert(meta.name, toggle->isChecked());
    auto* edit = edits_.value(meta.name);
    if (!edit) continue;
    edits.texts.insert(meta.name, edit->text());
    // A stored value the field cannot hold (text in a date column) blocks nothing
    // while it is left as it is: it is not a change.
    const bool untouched = edit->text() == fieldText(valueIn(row_, meta.name));
    const ParsedField parsed = untouched ? ParsedField{} : parseField(meta, edit->text());
    QLabel* error = errors_.value(meta.name);
    error->setText(parsed.error);
    error->setVisible(!parsed.ok());
    // The loop goes on after a bad field, so all errors show together and those of corrected
    // fields disappear in the same pass.
    valid = valid && parsed.ok();
  }
  if (!valid) return;
  const DbRow changes = changedColumns(columns_, row_, edits);
  // The widget beneath may be destroyed while the write is pending, so it is held by a guarded
  // pointer and tested before each message.
  QPointer<QWidget> beneath(context_);
  // Nothing differs from the opened row, so the database is not touched and the rows are not read
  // again.
  if (changes.empty()) {
    if (beneath) SnackBar::show(beneath, QStringLiteral("Sin cambios"));
    if (sheet_) sheet_->dismiss();
    return;
  }
  setSaving(true);
  // The copy captured by the success handler keeps the notifier alive while the write is pending,
  // even if the sheet is gone; the notifier is also the context of the callbacks.
  auto rows = rows_;
  // The user can close the sheet during the write, so the handlers reach it only through this
  // pointer, which turns null when the sheet is deleted.
  QPointer<DbRowEditSheet> self(this);
  // The rows are read again even when the sheet was closed while saving.
  onUi(
      inspector_->updateRow(table_, rowIdentity(columns_, row_), changes), rows.get(),
      [self, rows, beneath](qint64 changed) {
        rows->reload();
        if (self && self->sheet_) self->sheet_->dismiss();
        // The message goes to the widget beneath, because the sheet has just been dismissed.
        if (beneath) SnackBar::show(beneath, QStringLiteral("%1 fila(s) actualizada(s)").arg(changed));
      },
      [self](const Failure& failure) {
        if (!self) return;
        // Unlocks the button, so the user can correct the values still in the fields and save
        // again.
        self->setSaving(false);
        SnackBar::show(self, QStringLiteral("Error al guardar: ") + failure.message(), SnackBarKind::error);
      });
}

}  // namespace morvia
