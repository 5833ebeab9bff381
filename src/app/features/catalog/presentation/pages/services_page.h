#pragma once
// The services section: the organisation's active services searched as the user types,
// the form (in a dialog, or as the page of "/catalog/services/new") that creates, edits
// and deletes them, and a notice while the point of sale sells products only.
#include "core/utils/peso_input.h"
#include "domain/catalog_entities.h"
#include "features/settings/domain/org_selling_settings.h"

#include <QtCore/QFuture>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace morvia {

class AppRouter;
class ListStateView;
class ClpPriceField;
class NetPriceNote;
class PickerField;
class PagedRowList;
class PillSegmentedControl;
class FormRow;
class Scope;
class SearchTextField;
class ServiceFormNotifier;
class ServiceListNotifier;
class SessionNotifier;

QString serviceCardPrice(const ServiceEntity& service);

class NumberField;

class ServiceFormPage : public QWidget {
  Q_OBJECT
 public:
  ServiceFormPage(Scope& scope, std::optional<ServiceEntity> service, QWidget* parent = nullptr);
  ~ServiceFormPage() override;

  QLineEdit* nameField() const { return name_; }
  QLineEdit* priceField() const;
  QLineEdit* minHoursField() const { return minHours_; }
  PickerField* categoryField() const { return category_; }
  QPushButton* submitButton() const { return submit_; }
  void setPricingMode(const QString& mode);
  void setCategory(const std::optional<QString>& id, const QString& label);
  std::optional<QString> categoryId() const { return categoryId_; }
  void openCategoryPicker();
  void submit();

 Q_SIGNALS:
  void closeRequested();

 private:
  void render();

  Scope& scope_;
  std::shared_ptr<ServiceFormNotifier> notifier_;
  std::optional<ServiceEntity> service_;
  SeededPesos priceSeed_;  // the edited service's price as stored
  QString mode_ = QStringLiteral("fixed");
  std::optional<QString> categoryId_;
  double taxRate_ = 19;
  QLineEdit* name_ = nullptr;
  FormRow* nameRow_ = nullptr;
  QPlainTextEdit* description_ = nullptr;
  PickerField* category_ = nullptr;
  PillSegmentedControl* modeControl_ = nullptr;
  QWidget* minHoursBox_ = nullptr;
  QLineEdit* minHours_ = nullptr;
  NumberField* minHoursNumber_ = nullptr;
  FormRow* minHoursRow_ = nullptr;
  QLabel* priceLabel_ = nullptr;
  ClpPriceField* price_ = nullptr;
  QLabel* priceError_ = nullptr;
  NetPriceNote* netNote_ = nullptr;
  QCheckBox* active_ = nullptr;
  QPushButton* submit_ = nullptr;
  QPushButton* delete_ = nullptr;
};

class ServicesPage : public QWidget {
  Q_OBJECT
 public:
  ServicesPage(Scope& scope, AppRouter& router, QWidget* parent = nullptr);

  SearchTextField* searchField() const { return search_; }
  ListStateView* body() const { return body_; }
  QLabel* totalLine() const { return total_; }
  PagedRowList* list() const { return list_; }
  QWidget* notice() const { return notice_; }
  QPushButton* sellBothButton() const { return sellBoth_; }
  void openForm(std::optional<ServiceEntity> service);
  void sellBoth();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QString orgId() const;
  void render();
  void renderNotice();
  QWidget* card(const ServiceEntity& service);
  // Reads the rows after those in hand when the list shows the last page of them.
  void loadAhead();

  Scope& scope_;
  std::shared_ptr<ServiceListNotifier> notifier_;
  std::shared_ptr<SessionNotifier> session_;
  bool loaded_ = false;
  bool busy_ = false;
  QWidget* notice_ = nullptr;
  QPushButton* sellBoth_ = nullptr;
  SearchTextField* search_ = nullptr;
  QLabel* total_ = nullptr;
  ListStateView* body_ = nullptr;
  PagedRowList* list_ = nullptr;
  // The search whose rows are on screen: the same one answered again keeps its place.
  std::optional<QString> shownSearch_;
  // The rows given to the list, and whether the last state rendered was reading more.
  qsizetype listed_ = 0;
  bool wasLoadingMore_ = false;
};

// The service form in a dialog over `context`; `closed` runs once it has closed.
void openServiceFormDialog(Scope& scope, QWidget* context, std::optional<ServiceEntity> service,
                           std::function<void()> closed);

}  // namespace morvia
