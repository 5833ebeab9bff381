#pragma once
// The editor of a store's locations inside the store form: one row per location in
// drawing order (a sale takes stock from the top one first), each change sent to the
// server at once. Rows are reordered by dragging their handle; one editor (a new
// location or an existing one) is open at a time.
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace morvia {

class Scope;
class LocationsNotifier;
struct LocationEntity;

class LocationsSection : public QWidget {
  Q_OBJECT
 public:
  // Rows shown at first, and added by each "Cargar más".
  static constexpr int kLocationsPage = 50;

  LocationsSection(Scope& scope, QString storeId, QWidget* parent = nullptr);

  // The drop of a dragged row: `newIndex` counts rows before the dragged one is taken out.
  void dropRow(qsizetype oldIndex, qsizetype newIndex);
  // The row under a point of this section (rows.size() below the last), for a drop.
  qsizetype dropIndexAt(const QPoint& globalPos) const;

 protected:
  // Escape in the open editor closes the editor, not the store's form around it.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Whether the open editor holds a name or a type other than it opened with.
  bool editorChanged() const;
  void rebuild();
  void openEditor(const QString& id, const QString& name, const QString& type);
  void closeEditor();
  void save();
  void setActive(const LocationEntity& location, bool active);
  void run(QFuture<void> change);
  QWidget* rowFor(const LocationEntity& location, qsizetype index, int position, bool onlyActive, bool draggable);
  QWidget* editor();

  Scope& scope_;
  QString storeId_;
  std::shared_ptr<LocationsNotifier> notifier_;
  QVBoxLayout* card_ = nullptr;
  QPushButton* addButton_ = nullptr;
  QList<QWidget*> rows_;
  // The location being edited, "__new__" for a new one.
  std::optional<QString> editing_;
  QString name_;
  QString type_ = QStringLiteral("warehouse");
  // What the editor opened with, and the refusal of an empty name shown under the field.
  QString startName_;
  QString startType_;
  QString nameRefusal_;
  QWidget* editorBox_ = nullptr;
  bool busy_ = false;
  bool reordering_ = false;
  qsizetype shownRows_ = kLocationsPage;
};

}  // namespace morvia
