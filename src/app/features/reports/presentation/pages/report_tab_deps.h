#pragma once
// What every report tab needs, taken from the scope once by the sales page (tests fill
// it with their own parts).
#include "core/providers/notifier.h"
#include "core/theme/app_theme.h"
#include "features/reports/data/report_grpc_datasource.h"
#include "features/reports/presentation/providers/sales_scope_notifier.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

namespace morvia {

class Clock;
class SessionNotifier;
class PaymentKindsNotifier;

struct ReportTabDeps {
  std::shared_ptr<ReportGrpcDatasource> reports;
  std::shared_ptr<SalesScopeNotifier> scope;
  std::shared_ptr<SessionNotifier> session;
  std::shared_ptr<Clock> clock;
  std::shared_ptr<PaymentKindsNotifier> paymentKinds;  // may be null: only the discount chip
  // Opens a route over the current page ("/catalog/p1", "/catalog/stock").
  std::function<void(const QString&)> push;
  // Whether the user's role may open a route: rows that lead elsewhere are not links.
  std::function<bool(const QString&)> leadsTo;
};

// A report tab: fetches when built and when the scope changes; refresh() fetches again.
// Its cards take the theme's colours when they are built, so a change of theme draws
// them again from what is loaded (once for a burst of changes, without a new fetch).
class ReportTab : public QWidget {
  Q_OBJECT
 public:
  explicit ReportTab(QWidget* parent = nullptr) : QWidget(parent) {
    redrawOnThemeChange(this, [this] { redraw(); });
  }
  virtual void refresh() = 0;

 protected:
  virtual void redraw() = 0;
};

}  // namespace morvia
