#pragma once
// The full-window page that creates or edits one price list: its name, its stores,
// whether its prices are typed with tax, and its own prices (the item panel). It
// changes the draft only through the editor notifier and saves through it.
#include "features/price_lists/presentation/providers/price_list_editor_notifier.h"
#include "features/price_lists/presentation/providers/price_list_providers.h"

#include <QtWidgets/QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QHBoxLayout;

namespace morvia {

class AppRouter;
class PriceListItemPanel;
class Scope;

class PriceListEditorPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWideFrom = 980;

  // `id` empty: a new list.
  PriceListEditorPage(Scope& scope, AppRouter& router, const QString& id, QWidget* parent = nullptr);
  ~PriceListEditorPage() override;

  // The back action: leaves at once unless the draft (or a price still in its field) has
  // unsaved changes, then asks "Descartar cambios" first.
  void requestLeave();
  // The save and delete actions of the bar.
  void save();
  void deleteList();

  PriceListEditorNotifier& notifier() const { return *notifier_; }
  PriceListItemPanel* itemPanel() const { return panel_; }
  QLabel* titleLabel() const { return title_; }
  QLabel* summaryLabel() const { return summary_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* deleteButton() const { return delete_; }
  QLineEdit* nameField() const { return name_; }
  QCheckBox* taxBox() const { return tax_; }
  bool isSaving() const { return saving_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void render();
  void renderHeader(const PriceListEditorState& state);
  void pickStores();
  void leave();
  bool hasUnsavedDraft() const;
  void snack(const QString& text);
  QHash<QString, QString> listNames() const;
  QList<StoreEntity> stores() const;

  AppRouter& router_;
  QString id_;
  std::shared_ptr<PriceListEditorNotifier> notifier_;
  std::shared_ptr<PriceListsNotifier> lists_;
  std::shared_ptr<OrgStoresNotifier> stores_;
  bool nameFilled_ = false;
  bool saving_ = false;
  bool deleted_ = false;

  QLabel* title_ = nullptr;
  QLabel* summary_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* save_ = nullptr;
  QWidget* saveRing_ = nullptr;
  QStackedWidget* body_ = nullptr;
  QLabel* failed_ = nullptr;
  QWidget* loaded_ = nullptr;
  QLineEdit* name_ = nullptr;
  QWidget* chips_ = nullptr;
  QHBoxLayout* chipsRow_ = nullptr;
  QLabel* noStores_ = nullptr;
  QCheckBox* tax_ = nullptr;
  QLabel* taxHint_ = nullptr;
  PriceListItemPanel* panel_ = nullptr;
};

}  // namespace morvia
