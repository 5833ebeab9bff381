#pragma once
// The components of a pack in the product form: one card per component with its
// quantity, a button that adds a product (never a pack, the pack itself or a product
// already in it) and a note while a pack has none. It keeps no rows of its own: it
// shows the rows it is given and reports each change as a new list.
#include "domain/catalog_entities.h"

#include <QtCore/QSet>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace morvia {

class Scope;

// A typed quantity, read with the Chilean comma and the dot ("0,5", "1.250"); none when
// it is not a number above 0 with at most three decimals.
std::optional<double> parseQuantity(const QString& raw);

// One component being edited. A component whose product could not be read keeps its id
// and quantity and is saved as it was (`available` false).
struct PackRow {
  ProductEntity product;
  double quantity = 1;
  bool available = true;

  // The component's share of the price of its parts bought separately, in whole pesos:
  // the price its row shows times its quantity.
  int64_t subtotalPesos() const;
  // Its stored cost times its quantity, none when the product declares no cost; in cents
  // (what a pack whose cost is left to its components saves) and in whole pesos.
  std::optional<int64_t> costCents() const;
  std::optional<int64_t> costPesos() const;
  static PackRow unavailable(const QString& productId, double quantity);
  friend bool operator==(const PackRow&, const PackRow&) = default;
};

// The exemption of a pack: that of its first readable component, false without one.
bool packIsTaxExempt(const QList<PackRow>& rows);

class PackComponentsSection : public QWidget {
  Q_OBJECT
 public:
  using Changed = std::function<void(const QList<PackRow>&)>;
  // Picks a product over the page; gives none when the user chose nothing.
  using Pick = std::function<void(const QSet<QString>& excludeIds, std::function<void(std::optional<ProductEntity>)>)>;

  PackComponentsSection(Pick pick, Changed changed, QWidget* parent = nullptr);

  void setRows(const QList<PackRow>& rows);
  const QList<PackRow>& rows() const { return rows_; }
  void setPackId(const std::optional<QString>& id) { packId_ = id; }
  void setShowErrors(bool show);
  void setEditable(bool enabled);
  // A pack the user may only look at: its lines show the products and quantities without
  // the controls that would change them (−, +, ✕, "Agregar").
  void setReadOnly(bool readOnly);

  void add();
  void remove(int index);
  void setQuantity(int index, double quantity);

  QPushButton* addButton() const { return add_; }
  QLabel* errorLabel() const { return error_; }
  QWidget* rowCard(int index) const;
  // The row's controls that take the keyboard, in reading order.
  QList<QWidget*> rowControls(int index) const;

 private:
  void render();
  void placeInTabOrder();

  Pick pick_;
  Changed changed_;
  QList<PackRow> rows_;
  std::optional<QString> packId_;
  bool showErrors_ = false;
  bool editable_ = true;
  bool readOnly_ = false;
  QVBoxLayout* cards_ = nullptr;
  QLabel* empty_ = nullptr;
  QLabel* error_ = nullptr;
  QPushButton* add_ = nullptr;
};

}  // namespace morvia
