#pragma once
// The company tab: the organisation's identity (name, RUT, logo) and its head-office
// emitter data, saved through the organisation settings. What the user typed survives
// a failed save; a logo uploaded here is kept only when "Guardar" is pressed.
#include "core/providers/scope.h"
#include "core/widgets/image_file_picker.h"
#include "features/administration/presentation/widgets/admin_form_parts.h"

#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

namespace morvia {

class ActecoPickerField;
class AppRouter;
class Clock;
class CurrentOrgNotifier;
class ImageUploadNotifier;
class ProductImage;
class ProductImageSource;
class SettingsModuleScaffold;
class SettingsNotifier;
class SettingsSaveButton;
class SettingsStateView;
struct SettingsLoaded;

class MyCompanyPage : public QWidget {
  Q_OBJECT
 public:
  MyCompanyPage(Scope& scope, AppRouter& router, QWidget* parent = nullptr);
  ~MyCompanyPage() override;

  SettingsNotifier* notifier() const { return notifier_.get(); }
  SettingsStateView* stateView() const { return stateView_.get(); }
  AdminTextRow& field(int index) { return rows_[index]; }
  ActecoPickerField* actecoField() const { return acteco_; }
  SettingsSaveButton* saveButton() const { return save_; }
  QWidget* avatar() const { return avatarHolder_; }
  // The logo shown: the upload of this visit, else the organisation's.
  QString shownAvatarPath() const;

  enum Field { name, razonSocial, rut, address, city, commune, phone, email, fieldCount };

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void render();
  void renderAvatar();
  void markRefusedField(const SettingsLoaded& loaded);
  void save();
  void pickAvatar();

  std::shared_ptr<SettingsNotifier> notifier_;
  std::shared_ptr<CurrentOrgNotifier> currentOrg_;
  std::shared_ptr<ImageUploadNotifier> upload_;
  std::shared_ptr<ProductImageSource> images_;
  std::shared_ptr<ImageFilePicker> picker_;
  std::shared_ptr<Clock> clock_;
  QString orgId_;
  std::unique_ptr<SettingsStateView> stateView_;
  AdminTextRow rows_[fieldCount];
  ActecoPickerField* acteco_ = nullptr;
  std::optional<QString> actecoCode_;
  std::optional<QString> actecoDesc_;
  SettingsSaveButton* save_ = nullptr;
  QWidget* avatarHolder_ = nullptr;
  ProductImage* avatarImage_ = nullptr;
  QWidget* avatarSpinner_ = nullptr;
  QString avatarShown_;
  int shownRevision_ = -1;
  bool refusalShown_ = false;  // the last refusal has marked its field
};

}  // namespace morvia
