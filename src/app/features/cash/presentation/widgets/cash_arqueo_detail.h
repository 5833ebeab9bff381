#pragma once
// The count detail (opening float, cash sales, movements, expected cash and, with a
// count, the counted cash and the difference; then the sales by payment method) and
// the banner that classifies a closing difference.
#include "features/cash/domain/cash_arqueo.h"

#include <QtWidgets/QFrame>

#include <optional>

class QLabel;

namespace morvia {

class CashArqueoDetail : public QWidget {
  Q_OBJECT
 public:
  CashArqueoDetail(const CashArqueo& arqueo, std::optional<int64_t> countedCents, QWidget* parent = nullptr);

  // Shows another arqueo (the closing screen reads it again after a movement).
  void setArqueo(const CashArqueo& arqueo);

  // Each shown row as "label|amount", in order (section label and muted footer as "label|").
  const QStringList& rowTexts() const { return rows_; }

 private:
  void render();

  CashArqueo arqueo_;
  std::optional<int64_t> counted_;
  QStringList rows_;
};

class CashDifferenceBanner : public QFrame {
  Q_OBJECT
 public:
  explicit CashDifferenceBanner(int64_t differenceCents, QWidget* parent = nullptr);
  QLabel* titleLabel() const { return title_; }
  // The amount under the word; hidden when the difference is 0.
  QLabel* amountLabel() const { return amount_; }

 private:
  QLabel* title_ = nullptr;
  QLabel* amount_ = nullptr;
};

}  // namespace morvia
