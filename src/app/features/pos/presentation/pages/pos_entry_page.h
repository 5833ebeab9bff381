#pragma once
// The page of "/pos": the selling screen where it can run, else a page that says the
// point of sale is not available here.
#include <QtWidgets/QWidget>

class QPushButton;

namespace morvia {

class AppRouter;
class PosPage;
class Scope;

class PosUnavailablePage : public QWidget {
  Q_OBJECT
 public:
  explicit PosUnavailablePage(AppRouter& router, QWidget* parent = nullptr);
  QPushButton* homeButton() const { return home_; }

 private:
  QPushButton* home_ = nullptr;
};

class PosEntryPage : public QWidget {
  Q_OBJECT
 public:
  PosEntryPage(Scope& scope, AppRouter& router, QWidget* parent = nullptr);
  // The selling screen, or null when the unavailable page is shown.
  PosPage* posPage() const { return page_; }

 private:
  PosPage* page_ = nullptr;
};

}  // namespace morvia
