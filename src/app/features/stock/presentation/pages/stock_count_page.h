#pragma once
// One stock count at "/catalog/counts/<id>": while open, the counting view (scan or type
// a code, or search a product, then type how many there are at the current location);
// its review before applying; and, once applied or cancelled, the review read-only.
#include "features/stock/domain/stock_entities.h"

#include <QtCore/QMap>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace morvia {

class AppRouter;
class Scope;
class StockCountNotifier;
class StockCountReviewNotifier;
struct StockCountState;

class StockCountPage : public QWidget {
  Q_OBJECT
 public:
  StockCountPage(Scope& scope, AppRouter& router, const QString& countId, QWidget* parent = nullptr);
  ~StockCountPage() override;

  // The counting view's code field; Enter resolves what it holds.
  QLineEdit* codeField() const { return code_; }
  void resolveCode(const QString& code);
  void chooseLocation(const QString& locationId);
  void showReview(bool shown);
  void confirmCancel();
  void confirmApply();
  QPushButton* applyButton() const { return apply_; }

 private:
  void render();
  QWidget* counting(const StockCountState& state);
  QWidget* review(const StockCountEntity& count, bool readOnly);
  void renderReview();
  void askQty(const std::optional<int64_t>& existing, const QString& locationId, const QString& locationName,
              const QString& productId, const QString& productName);
  std::optional<LocationEntity> currentLocation(const StockCountEntity& count) const;
  void leave();

  Scope& scope_;
  AppRouter& router_;
  QString countId_;
  QString orgId_;
  std::shared_ptr<StockCountNotifier> notifier_;
  std::shared_ptr<StockCountReviewNotifier> review_;
  QMap<QString, QString> units_;
  bool reviewShown_ = false;
  std::optional<QString> locationId_;
  bool applying_ = false;
  // Applied: the keyboard goes to the read-only result once it shows (the pressed button is gone).
  bool keyboardToResult_ = false;
  bool cancelling_ = false;
  QVBoxLayout* column_ = nullptr;
  QLineEdit* code_ = nullptr;
  QPushButton* apply_ = nullptr;
  QVBoxLayout* reviewBody_ = nullptr;
};

// The quantity dialog's content: the product, its location and one digits-only field.
// `done` gets the typed quantity, or none for "Cancelar"; an empty or unreadable entry
// keeps the dialog open.
class CountQtyForm : public QWidget {
  Q_OBJECT
 public:
  CountQtyForm(const QString& productName, const QString& locationName, const QString& stockUnit,
               const std::optional<int64_t>& existing, std::function<void(std::optional<int64_t>)> done,
               QWidget* parent = nullptr);
  QLineEdit* field() const { return field_; }
  void submit();

 private:
  QLineEdit* field_ = nullptr;
  QLabel* error_ = nullptr;
  std::function<void(std::optional<int64_t>)> done_;
};

}  // namespace morvia
