#pragma once
// The brand picker (search, choose, "Sin marca", create a missing brand) and the sheet
// that creates a brand.
#include "features/catalog/domain/catalog_records.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace morvia {

class BrandPickerSearch;
class Scope;
class SearchTextField;

class BrandPickerBody : public QWidget {
  Q_OBJECT
 public:
  explicit BrandPickerBody(Scope& scope, QWidget* parent = nullptr);
  SearchTextField* searchField() const { return search_; }
  QWidget* list() const { return list_; }
  QStackedWidget* body() const { return body_; }
  void startCreate();

 Q_SIGNALS:
  void chosen(const morvia::BrandPickerResult& result);

 private:
  void render();
  Scope& scope_;
  std::shared_ptr<BrandPickerSearch> search_state_;
  SearchTextField* search_ = nullptr;
  QStackedWidget* body_ = nullptr;
  QWidget* list_ = nullptr;
  QVBoxLayout* rows_ = nullptr;
};

class BrandCreateForm : public QWidget {
  Q_OBJECT
 public:
  BrandCreateForm(Scope& scope, const QString& initialName, QWidget* parent = nullptr);
  QLineEdit* nameField() const { return name_; }
  QPushButton* saveButton() const { return save_; }
  void save();

 Q_SIGNALS:
  void created(const morvia::BrandEntity& brand);

 private:
  Scope& scope_;
  QLineEdit* name_ = nullptr;
  QLabel* error_ = nullptr;
  QPushButton* save_ = nullptr;
  bool saving_ = false;
};

// `done` gets the choice (a brand, or a result without one for "Sin marca"), or none
// when the sheet was closed without a choice.
void showBrandPicker(Scope& scope, QWidget* context, std::function<void(std::optional<BrandPickerResult>)> done);
void openBrandCreateSheet(Scope& scope, QWidget* context, const QString& initialName,
                          std::function<void(std::optional<BrandEntity>)> done);

}  // namespace morvia
