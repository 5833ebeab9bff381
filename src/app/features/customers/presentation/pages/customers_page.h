#pragma once
// The customers section of the sales module: search by name or RUT, a filter by type,
// the server's count and one page of customer cards; a card or "Nuevo cliente" opens
// the form in a dialog, and the list is asked again whenever that dialog closes.
#include "core/widgets/list_state_view.h"
#include "core/providers/scope.h"
#include "features/customers/presentation/pages/customer_form_page.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>
#include <utility>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace morvia {

class AppRouter;
class CustomerCard;
class CustomerListNotifier;
class PagedRowList;
class SearchTextField;

class CustomersPage : public QWidget {
  Q_OBJECT
 public:
  using Shown = ListStateView::Shown;

  CustomersPage(Scope& scope, AppRouter& router, QWidget* parent = nullptr);

  Shown shown() const { return body_->shown(); }
  // "all", "person" or "company".
  QString filter() const { return filter_; }
  SearchTextField* searchField() const { return search_; }
  QList<QPushButton*> filterChips() const { return chips_; }
  QLabel* countLabel() const { return count_; }
  ListStateView* states() const { return body_; }
  QList<CustomerCard*> cards() const;
  // The form open in the dialog, while it is open.
  CustomerFormPage* openForm() const { return form_.data(); }
  // Opens the form for a customer (none: a new one).
  void openFormFor(const std::optional<CustomerEntity>& customer);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void setFilter(const QString& filter);
  std::optional<QString> clientTypeOrNull() const;
  void reload();
  void refreshWithCurrentSearch();
  void placePrimaryAction();
  void clearSearchAndFilters();
  void render();

  AppRouter* router_;
  std::shared_ptr<CustomerListNotifier> list_;
  CustomerFormDeps formDeps_;
  QString filter_ = QStringLiteral("all");
  std::optional<bool> desktop_;
  QVBoxLayout* outer_ = nullptr;
  QPointer<QPushButton> fab_;
  SearchTextField* search_ = nullptr;
  QList<QPushButton*> chips_;
  QLabel* count_ = nullptr;
  ListStateView* body_ = nullptr;
  PagedRowList* listArea_ = nullptr;
  std::optional<std::pair<QString, std::optional<QString>>> shownQuery_;  // of the cards shown
  QPointer<CustomerFormPage> form_;
};

}  // namespace morvia
