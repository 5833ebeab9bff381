#pragma once
// The sales module's reports page: under the module's page bar (with the store picker
// and "Actualizar"), the scope bar, the four report tabs and the shown tab's page. Only
// the shown tab's page lives: leaving a tab drops its report, coming back fetches it.
#include "core/providers/scope.h"
#include "core/widgets/page_skeleton.h"
#include "features/reports/presentation/pages/report_tab_deps.h"

#include <QtWidgets/QTabBar>
#include <QtWidgets/QWidget>

class QPushButton;
class QStackedWidget;
class QToolButton;
class QLabel;
class QMenu;
class QVBoxLayout;

namespace morvia {

class AppRouter;
struct AppTheme;
class AppShellPageBar;
class FilterChipBar;
class StoreGrpcDatasource;
struct StoreEntity;

// The sections of the sales module.
enum class SalesTab { reportes, clientes, promociones };
QString salesTabLabel(SalesTab tab);

// The frame of a sales section: the page bar with the section's title and actions, the body.
class SalesModuleScaffold : public PageSkeleton {
  Q_OBJECT
 public:
  SalesModuleScaffold(AppRouter& router, SalesTab tab, QWidget* body, const QList<QWidget*>& actions = {},
                      QWidget* parent = nullptr);
};

// x offsets of the separators between `count` equal tabs over `width`.
QList<double> tabDividerOffsets(int count, double width);

// "Resumen", "Ventas", "Ranking", "Cajas" as equal tabs, 49 high, with a line on top and
// thin separators between them.
class SalesTabBar : public QTabBar {
  Q_OBJECT
 public:
  explicit SalesTabBar(QWidget* parent = nullptr);

 protected:
  QSize tabSizeHint(int index) const override;
  void paintEvent(QPaintEvent* event) override;
};

// The preset chips, the custom range chip and, when wide, the period's caption.
class SalesScopeBar : public QWidget {
  Q_OBJECT
 public:
  explicit SalesScopeBar(std::shared_ptr<SalesScopeNotifier> scope, QWidget* parent = nullptr);
  QList<QPushButton*> chips() const { return chips_; }
  QPushButton* customChip() const { return custom_; }
  QLabel* caption() const { return caption_; }
  // Opens the range picker ("Elige el período", "Aplicar").
  void pickRange();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void render();
  std::shared_ptr<SalesScopeNotifier> scope_;
  QList<QPushButton*> chips_;
  QPushButton* custom_ = nullptr;
  FilterChipBar* chipBar_ = nullptr;
  QLabel* caption_ = nullptr;
};

// The store chip: hidden while the stores load, when they fail and with fewer than two.
class SalesStorePicker : public QWidget {
  Q_OBJECT
 public:
  SalesStorePicker(std::shared_ptr<SalesScopeNotifier> scope, std::shared_ptr<SessionNotifier> session,
                   std::shared_ptr<StoreGrpcDatasource> stores, QWidget* parent = nullptr);
  QToolButton* button() const { return button_; }
  QString selectedName() const;
  const QList<StoreEntity>& stores() const;
  // A long answer's stores past these are counted in the menu, not listed.
  static constexpr qsizetype kMostStoresListed = 50;

 private:
  void paint(const AppTheme& theme);
  void fetch();
  void render();
  void fillMenu(QMenu* menu);
  std::shared_ptr<SalesScopeNotifier> scope_;
  std::shared_ptr<SessionNotifier> session_;
  std::shared_ptr<StoreGrpcDatasource> storesSource_;
  std::shared_ptr<QList<StoreEntity>> stores_;
  QToolButton* button_ = nullptr;
  int generation_ = 0;
};

class SalesPage : public QWidget {
  Q_OBJECT
 public:
  SalesPage(Scope& scope, AppRouter& router, QWidget* parent = nullptr);
  SalesPage(ReportTabDeps deps, AppRouter& router, std::shared_ptr<StoreGrpcDatasource> stores,
            QWidget* parent = nullptr);

  SalesTabBar* tabBar() const { return tabs_; }
  SalesScopeBar* scopeBar() const { return scopeBar_; }
  SalesStorePicker* storePicker() const { return picker_; }
  QToolButton* refreshButton() const { return refresh_; }
  ReportTab* currentTab() const { return current_; }
  void showTab(int index);
  // Drops every report: the shown tab fetches again, the others when next shown.
  void refresh();

 private:
  ReportTab* makeTab(int index);

  ReportTabDeps deps_;
  SalesTabBar* tabs_ = nullptr;
  SalesScopeBar* scopeBar_ = nullptr;
  SalesStorePicker* picker_ = nullptr;
  QToolButton* refresh_ = nullptr;
  QVBoxLayout* body_ = nullptr;
  ReportTab* current_ = nullptr;
};

}  // namespace morvia
