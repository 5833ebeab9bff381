#pragma once
// The edit sheet of one row of the inspector: one field per column, typed by the
// column's kind; saving writes only what changed, to the row picked out by its key (or
// by all its values when the table has none).
#include "features/dev_tools/domain/db_inspector_model.h"

#include <QtWidgets/QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace morvia {

class BottomSheet;
class BusyIndicator;
class DbInspector;
template <class T>
class CachedLoad;
struct DbTablePage;

class DbRowEditSheet : public QWidget {
  Q_OBJECT
 public:
  // Opens the sheet over `context`'s window without waiting for it; the sheet's
  // content, or null when the table is unknown (then the error is shown).
  static DbRowEditSheet* open(std::shared_ptr<DbInspector> inspector, std::shared_ptr<CachedLoad<DbTablePage>> rows,
                              const QString& table, const DbRow& row, QWidget* context);

  QLineEdit* field(const QString& column) const { return edits_.value(column); }
  QCheckBox* toggle(const QString& column) const { return switches_.value(column); }
  QLabel* fieldError(const QString& column) const { return errors_.value(column); }
  QPushButton* saveButton() const { return save_; }
  void save();

 private:
  DbRowEditSheet(std::shared_ptr<DbInspector> inspector, std::shared_ptr<CachedLoad<DbTablePage>> rows, QString table,
                 DbRow row, QList<DbColumnMeta> columns, QWidget* context);
  void setSaving(bool saving);

  std::shared_ptr<DbInspector> inspector_;
  std::shared_ptr<CachedLoad<DbTablePage>> rows_;
  QString table_;
  DbRow row_;
  QList<DbColumnMeta> columns_;
  QWidget* context_;
  BottomSheet* sheet_ = nullptr;
  QHash<QString, QLineEdit*> edits_;
  QHash<QString, QLabel*> errors_;
  QHash<QString, QCheckBox*> switches_;
  QPushButton* save_ = nullptr;
  BusyIndicator* spinner_ = nullptr;
};

}  // namespace morvia
