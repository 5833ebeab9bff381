#pragma once
// The panel on top of the opening and closing screens: where (store · terminal), by
// whom, and when, with an optional trailing part.
#include <QtCore/QDateTime>
#include <QtWidgets/QFrame>

class QLabel;

namespace morvia {

class CashSessionHeader : public QFrame {
  Q_OBJECT
 public:
  CashSessionHeader(const QString& storeName, const QString& terminalName, const QString& cashierName,
                    const QDateTime& at, const QString& label, QWidget* trailing = nullptr, QWidget* parent = nullptr);

  QLabel* placeLabel() const { return place_; }
  QLabel* cashierLabel() const { return cashier_; }
  QLabel* timeLabel() const { return time_; }

 private:
  QLabel* place_ = nullptr;
  QLabel* cashier_ = nullptr;
  QLabel* time_ = nullptr;
};

}  // namespace morvia
