#pragma once
// "Ventas": the single sales of the scope as the server reports them, grouped by day,
// with the search by folio and the filters; a sale opens in its detail (a dialog on wide
// windows, a bottom sheet otherwise).
#include "features/reports/presentation/pages/report_tab_deps.h"
#include "core/providers/clock.h"
#include "core/widgets/paged_rows.h"
#include "features/reports/presentation/providers/sales_list_notifier.h"

#include <QtCore/QPointer>
#include <QtWidgets/QFrame>
#include <QtWidgets/QPushButton>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace morvia {

class ModalOverlay;
class ProgressStrip;
class SearchTextField;

// One sale of the list.
class SaleCard : public QFrame {
  Q_OBJECT
 public:
  SaleCard(const SaleListItemEntity& sale, bool showStore, QWidget* parent = nullptr);
  QString secondLine() const { return second_; }
  QString chipText() const { return chip_; }

 Q_SIGNALS:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString second_;
  QString chip_;
};

// The tax-document chip of a sale: "sin DTE", "aceptada", "enviada" or "por enviar".
QString siiChipText(const SaleListItemEntity& sale);

// The detail of one sale, fetched when it opens.
class SaleDetailSheet : public QWidget {
  Q_OBJECT
 public:
  SaleDetailSheet(std::shared_ptr<ReportGrpcDatasource> reports, std::shared_ptr<SessionNotifier> session,
                  std::shared_ptr<Clock> clock, const QString& saleId, QWidget* parent = nullptr);
  QStringList texts() const;
  bool isLoaded() const { return loaded_; }

 private:
  void show(const SaleDetailEntity& d);
  QVBoxLayout* column_ = nullptr;
  std::shared_ptr<Clock> clock_;
  bool loaded_ = false;
};

// Opens the detail over `context`: a dialog when the window is wider than 900, a sheet otherwise.
ModalOverlay* openSaleDetail(QWidget* context, const ReportTabDeps& deps, const QString& saleId);

class SalesListTab : public ReportTab {
  Q_OBJECT
 public:
  SalesListTab(const ReportTabDeps& deps, QWidget* parent = nullptr);
  ~SalesListTab() override;
  void refresh() override;

  SalesListNotifier& list() { return *list_; }
  SearchTextField* searchField() const { return search_; }
  QPushButton* discountChip() const { return discount_; }
  QList<QPushButton*> paymentChips() const { return paymentChips_; }
  QList<SaleCard*> cards() const;
  QString headerText() const;
  QString messageText() const;
  QPushButton* loadMoreButton() const { return more_; }
  PagedRowList* results() const { return results_; }

 private:
  void redraw() override {
    render();
    renderChips();
  }
  // The rows of the list on screen: the rows of the sales, whether the closing note
  // follows them, and whether a next page is being fetched.
  struct Shown {
    QList<SalesRow> rows;
    bool withNote = false;
    bool loadingMore = false;
    int count() const;
  };
  Shown shownOf(const SalesListState& s) const;
  PagedRowList::RowFor rowFor(const Shown& shown);
  static QString headerOf(const SalesListState& s);
  void render();
  // The loaded list answered again or grown: the rows on screen stay, the changed ones
  // are built again.
  void updateResults(const SalesListState& s);
  void renderChips();
  ReportTabDeps deps_;
  std::unique_ptr<SalesListNotifier> list_;
  SearchTextField* search_ = nullptr;
  QPushButton* discount_ = nullptr;
  QList<QPushButton*> paymentChips_;
  QList<QString> paymentCodes_;
  QWidget* chipsHolder_ = nullptr;
  QVBoxLayout* body_ = nullptr;
  QWidget* content_ = nullptr;
  QPointer<PagedRowList> results_;
  QLabel* headerLabel_ = nullptr;
  QLabel* totalLabel_ = nullptr;
  ProgressStrip* strip_ = nullptr;
  Shown shown_;
  QPointer<QPushButton> more_;
  QString header_;
  QString message_;
  TimerHandle debounce_;
};

}  // namespace morvia
