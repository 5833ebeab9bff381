#pragma once
// One customer of the list: a badge (building for companies, person otherwise), the name
// on one line with an "INACTIVO" badge for deactivated customers, the subtitle and a
// chevron. The whole card is clickable.
#include "domain/catalog_entities.h"

#include <QtWidgets/QFrame>

class QLabel;

namespace morvia {

class CustomerCard : public QFrame {
  Q_OBJECT
 public:
  explicit CustomerCard(const CustomerEntity& customer, QWidget* parent = nullptr);

  // The RUT, then the giro of a company, the commune and the phone when present,
  // joined with "  ·  ".
  static QString subtitle(const CustomerEntity& customer);

  const CustomerEntity& customer() const { return customer_; }
  QString nameText() const;
  QString subtitleText() const;
  bool showsInactive() const { return inactive_ != nullptr; }

 Q_SIGNALS:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  CustomerEntity customer_;
  QLabel* name_ = nullptr;
  QLabel* subtitle_ = nullptr;
  QLabel* inactive_ = nullptr;
};

}  // namespace morvia
