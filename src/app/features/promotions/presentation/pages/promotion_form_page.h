#pragma once
// The form that creates or edits a promotion. It keeps every input in its own state,
// builds the promotion from it for the live preview and for saving, and saves through
// the shared promotions list, which reloads itself after a save.
#include "core/providers/scope.h"
#include "domain/catalog_entities.h"
#include "features/promotions/presentation/providers/promotion_form_model.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtWidgets/QWidget>

#include <optional>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPropertyAnimation;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace morvia {

class BusyIndicator;
class ClpPriceField;
class OrgSellingSettingsNotifier;
class PillSegmentedControl;
class CategoriesNotifier;
class ListServices;
class PromotionListNotifier;
class PromotionPreviewNote;
class PromotionRepository;
class FormTextField;
class SessionNotifier;
namespace db {
class AppDatabase;
}

// What the form uses, taken from the scope by whoever opens forms (the list page, once).
struct PromotionFormDeps {
  // The product search sheet over `context`'s window, without the ids already chosen.
  using PickProduct = std::function<Future<std::optional<ProductEntity>>(QWidget* context, const QString& orgId,
                                                                          const QSet<QString>& excludeIds)>;

  std::shared_ptr<PromotionListNotifier> list;
  std::shared_ptr<CategoriesNotifier> categories;
  std::shared_ptr<OrgSellingSettingsNotifier> selling;
  std::shared_ptr<SessionNotifier> session;
  std::shared_ptr<PromotionRepository> repository;
  std::shared_ptr<ListServices> listServices;
  // Fails (never throws) when no product search is bound.
  PickProduct pickProduct;

  static PromotionFormDeps from(Scope& scope);
};

class PromotionFormPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxWidth = 800;
  static constexpr int kRevealMs = 250;
  // The most services the service sheet reads for a query (as the price list editor's
  // item search).
  static constexpr int kMostServices = 100;

  PromotionFormPage(PromotionFormDeps deps, std::optional<PromotionSyncItem> item, QWidget* parent = nullptr);

  bool isNew() const { return !item_.has_value(); }
  // The state with the texts of the fields as they are now.
  PromotionFormState formState() const;
  // The promotion of the current state; nothing while an amount in effect does not read.
  std::optional<PromotionEntity> build() const;
  // "Guardar": validates, checks the scope, saves.
  void submit();
  // What a choice in the reward selector does.
  void chooseReward(PromotionRewardType type);

  // Parts the tests drive and read.
  FormTextField* nameField() const { return name_; }
  FormTextField* descriptionField() const { return description_; }
  FormTextField* percentField() const { return percent_; }
  FormTextField* buyField() const { return buy_; }
  FormTextField* payField() const { return pay_; }
  ClpPriceField* amountField() const { return amount_; }
  ClpPriceField* comboField() const { return combo_; }
  ClpPriceField* minAmountField() const { return minAmount_; }
  QCheckBox* minAmountSwitch() const { return minSwitch_; }
  QPushButton* saveButton() const { return save_; }
  QToolButton* backButton() const { return back_; }
  QScrollArea* scrollArea() const { return scroll_; }
  PromotionPreviewNote* preview() const { return preview_; }
  QWidget* stateSection() const { return stateSection_; }
  QCheckBox* activeSwitch() const { return activeSwitch_; }
  QCheckBox* wholePurchaseSwitch() const { return wholePurchase_; }
  QWidget* scopeCard() const { return scopeBox_; }
  QLabel* priorityValue() const { return priorityValue_; }
  QToolButton* priorityMinus() const { return priorityMinus_; }
  bool isSaving() const { return saving_; }
  // The banner's text; empty while it is hidden.
  QString errorBannerText() const;
  // The field scrolled into view by the last failed validation, and the animation.
  QWidget* revealedField() const { return revealed_; }
  QPropertyAnimation* revealAnimation() const { return reveal_; }
  // The warning lines of the exceptions block, in order.
  QStringList warningTexts() const;

  // Adds picked items as the pickers do (-1: the exclusions; else a group's index).
  void addEntry(int list, const PromotionScopeEntry& entry, const QString& name = {});

 Q_SIGNALS:
  // The back action, or a save that succeeded.
  void closeRequested();

 private:
  QWidget* buildHeader();
  QWidget* buildRewardCard();
  QWidget* buildConditionsCard();
  QWidget* buildBehaviourCard();
  QWidget* buildStateCard();
  void fillFields();
  void syncTexts();
  void render();
  void renderPreview();
  void renderScope();
  QWidget* groupCard(int index);
  QWidget* exclusionsBlock();
  QWidget* addButtons(int list);
  QWidget* targetChip(const PromotionScopeEntry& entry, bool exclusion, std::function<void()> onRemove);
  void pickCategory(int list);
  void pickProduct(int list);
  void pickService(int list);
  void pickTime(bool from);
  void revealFirstError();
  void loadItemNames();
  QString orgId() const;

  PromotionFormDeps deps_;
  std::optional<PromotionSyncItem> item_;
  std::shared_ptr<PromotionListNotifier> list_;
  std::shared_ptr<CategoriesNotifier> categories_;
  PromotionFormState state_;
  bool saving_ = false;
  std::optional<QString> error_;
  bool orgSellsServices_ = false;

  QToolButton* back_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  FormTextField* name_ = nullptr;
  FormTextField* description_ = nullptr;
  PillSegmentedControl* rewardSelector_ = nullptr;
  PromotionPreviewNote* preview_ = nullptr;
  FormTextField* percent_ = nullptr;
  QWidget* amountBox_ = nullptr;
  ClpPriceField* amount_ = nullptr;
  QComboBox* per_ = nullptr;
  QWidget* freeBox_ = nullptr;
  FormTextField* buy_ = nullptr;
  FormTextField* pay_ = nullptr;
  QWidget* comboBox_ = nullptr;
  ClpPriceField* combo_ = nullptr;
  QList<QPushButton*> dayChips_;
  QCheckBox* timeSwitch_ = nullptr;
  QLabel* timeSubtitle_ = nullptr;
  QWidget* timeButtons_ = nullptr;
  QPushButton* fromButton_ = nullptr;
  QPushButton* toButton_ = nullptr;
  QCheckBox* minSwitch_ = nullptr;
  ClpPriceField* minAmount_ = nullptr;
  QCheckBox* segmentsSwitch_ = nullptr;
  FormTextField* segments_ = nullptr;
  QWidget* scopeBox_ = nullptr;
  QCheckBox* wholePurchase_ = nullptr;
  QCheckBox* exclusive_ = nullptr;
  QLabel* priorityValue_ = nullptr;
  QToolButton* priorityMinus_ = nullptr;
  QWidget* stateSection_ = nullptr;
  QCheckBox* activeSwitch_ = nullptr;
  QFrame* banner_ = nullptr;
  QLabel* bannerText_ = nullptr;
  QPushButton* save_ = nullptr;
  BusyIndicator* saveBusy_ = nullptr;
  QPointer<QWidget> revealed_;
  QPropertyAnimation* reveal_ = nullptr;
  QStringList warnings_;
};

}  // namespace morvia
