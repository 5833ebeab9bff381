#pragma once
// The home (route "/home"): a greeting, the organisation and the terminal's store, and
// one card per module the user may open, under "OPERACIONES" and "ADMINISTRACIÓN". A
// pulsing skeleton while loading, an error strip with "Reintentar" when loading failed.
// Above it all, while tax documents the cashier sent are pending, a strip that says so.
#include "core/providers/clock.h"
#include "core/providers/scope.h"
#include "features/home/domain/home_modules.h"

#include <QtWidgets/QWidget>

#include <memory>

class QPushButton;
class QVBoxLayout;

namespace morvia {

class AppFooter;
class AppRouter;
class DevToolsUnlockedNotifier;
class ProductImageSource;
class HomeDashboardNotifier;
class ModuleCard;
class ModulePermissionsNotifier;
class PendingDocumentsNotice;
struct HomeDashboardData;

class HomePage : public QWidget {
  Q_OBJECT
 public:
  enum class Shown { skeleton, error, dashboard };

  HomePage(Scope& scope, AppRouter& router, QWidget* parent = nullptr);

  Shown shown() const { return shown_; }
  // The cards shown, by group, in order (empty unless the dashboard is shown).
  QList<ModuleCard*> operationCards() const { return operationCards_; }
  QList<ModuleCard*> administrationCards() const { return administrationCards_; }
  // Texts of the header (empty unless the dashboard is shown).
  QString greeting() const { return greeting_; }
  QString organisationName() const { return orgName_; }
  QPushButton* retryButton() const { return retry_; }
  AppFooter* footer() const { return footer_; }
  // The strip that says how many documents are pending (hidden while none is).
  PendingDocumentsNotice* pendingDocuments() const { return pendingDocuments_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void render();
  // The first card takes the keyboard, so Enter opens the point of sale at once.
  // `shown`: the page has just come on screen.
  void takeInitialFocus(bool shown);
  QWidget* buildDashboard(const HomeDashboardData& data);
  QWidget* buildError();
  QWidget* buildGroup(const QString& heading, const QList<HomeModuleDef>& cards, QList<ModuleCard*>& out,
                      QWidget* parent);
  void openModule(const HomeModuleDef& card);

  std::shared_ptr<ProductImageSource> images_;
  AppRouter& router_;
  std::shared_ptr<Clock> clock_;
  std::shared_ptr<HomeDashboardNotifier> dashboard_;
  std::shared_ptr<ModulePermissionsNotifier> permissions_;
  std::shared_ptr<DevToolsUnlockedNotifier> devTools_;
  QVBoxLayout* column_ = nullptr;
  QWidget* content_ = nullptr;
  AppFooter* footer_ = nullptr;
  PendingDocumentsNotice* pendingDocuments_ = nullptr;
  Shown shown_ = Shown::skeleton;
  QList<ModuleCard*> operationCards_;
  QList<ModuleCard*> administrationCards_;
  QString greeting_;
  QString orgName_;
  QPushButton* retry_ = nullptr;
};

}  // namespace morvia
