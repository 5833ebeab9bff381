#include "features/catalog/presentation/widgets/brand_sheets.h"

#include "core/providers/future_steps.h"
#include "core/providers/on_ui.h"
#include "core/providers/scope.h"
#include "core/session/session_provider.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/field_frame.h"
#include "core/widgets/overlays.h"
#include "core/widgets/search_text_field.h"
#include "core/widgets/snack_bar.h"
#include "features/catalog/domain/catalog_exceptions.h"
#include "features/catalog/presentation/providers/brand_picker_search.h"
#include "features/catalog/presentation/providers/catalog_providers.h"
#include "features/catalog/presentation/widgets/catalog_form_parts.h"
#include "features/catalog/presentation/widgets/product_cards.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

BrandPickerBody::BrandPickerBody(Scope& scope, QWidget* parent)
    : QWidget(parent),
      scope_(scope),
      search_state_(std::make_shared<BrandPickerSearch>(scope.read(searchBrandsUseCaseProvider),
                                                        *scope.read(brandExistsUseCaseProvider),
                                                        scope.read(sessionProvider))) {
  setObjectName(QStringLiteral("BrandPicker"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 8, 16, 16);
  auto* header = new QHBoxLayout;
  auto* title = new QLabel(QStringLiteral("Seleccionar marca"), this);
  applyTextStyle(title, AppTextStyles::headerTitle());
  header->addWidget(title, 1);
  auto* add = new QPushButton(QStringLiteral("+ Nueva"), this);
  add->setObjectName(QStringLiteral("NewBrand"));
  add->setProperty("variant", QStringLiteral("text"));
  add->setAutoDefault(false);
  connect(add, &QPushButton::clicked, this, &BrandPickerBody::startCreate);
  header->addWidget(add);
  auto* none = new QPushButton(QStringLiteral("Sin marca"), this);
  none->setObjectName(QStringLiteral("NoBrand"));
  none->setProperty("variant", QStringLiteral("text"));
  none->setAutoDefault(false);
  connect(none, &QPushButton::clicked, this, [this] { Q_EMIT chosen(BrandPickerResult{}); });
  header->addWidget(none);
  column->addLayout(header);
  search_ = new SearchTextField(QStringLiteral("Buscar o crear marca…"), true, this);
  search_->setObjectName(QStringLiteral("BrandSearch"));
  connect(search_, &SearchTextField::changed, this, [this](const QString& t) { search_state_->load(t); });
  column->addWidget(search_);
  body_ = new QStackedWidget(this);
  addLoadingPage(body_);
  const RowsColumn rowsPage = addRowsPage(body_, QMargins(0, 0, 0, 0), 0);
  list_ = rowsPage.widget;
  rows_ = rowsPage.rows;
  column->addWidget(body_, 1);
  connect(search_state_.get(), &NotifierBase::changed, this, &BrandPickerBody::render);
  search_state_->load(QString());
  render();
}

void BrandPickerBody::startCreate() {
  QPointer<BrandPickerBody> self(this);
  openBrandCreateSheet(scope_, this, search_->text().trimmed(), [self](std::optional<BrandEntity> brand) {
    if (self && brand) Q_EMIT self->chosen(BrandPickerResult{*brand});
  });
}

void BrandPickerBody::render() {
  const auto& state = search_state_->state();
  if (state.loading) {
    body_->setCurrentIndex(0);
    return;
  }
  clearRows(rows_);
  const AppTheme theme = AppTheme::of(this);
  auto line = [&](const QString& text, const QColor& color, const char* name, std::function<void()> tap) {
    auto* row = new TappableCard(std::move(tap), list_);
    row->setObjectName(QString::fromLatin1(name));
    row->setProperty("card", false);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(8, 10, 8, 10);
    auto* label = new QLabel(text, row);
    label->setObjectName(QStringLiteral("BrandRowText"));
    label->setTextFormat(Qt::PlainText);
    applyTextStyle(label, AppTextStyles::bodyMedium());
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    h->addWidget(label, 1);
    rows_->addWidget(row);
    return row;
  };
  if (state.offerCreate)
    line(QStringLiteral("+  Crear «") + state.query + QStringLiteral("»"), theme.colors.primary, "CreateBrandLine",
         [this] { startCreate(); });
  if (state.brands.isEmpty() && !state.offerCreate) {
    auto* empty = new QLabel(QStringLiteral("Aún no hay marcas. Escribe un nombre para crear la primera."), list_);
    empty->setObjectName(QStringLiteral("NoBrands"));
    empty->setWordWrap(true);
    rows_->addWidget(empty);
  }
  for (const auto& b : state.brands) {
    const BrandEntity brand = b;
    line(QStringLiteral("🏷  ") + b.name, theme.colors.onSurface, "BrandRow",
         [this, brand] { Q_EMIT chosen(BrandPickerResult{brand}); })
        ->setProperty("brandId", b.id);
  }
  rows_->addStretch(1);
  body_->setCurrentIndex(1);
}

BrandCreateForm::BrandCreateForm(Scope& scope, const QString& initialName, QWidget* parent)
    : QWidget(parent), scope_(scope) {
  setObjectName(QStringLiteral("BrandCreateForm"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 16, 20, 20);
  auto* title = new QLabel(QStringLiteral("Nueva marca"), this);
  applyTextStyle(title, AppTextStyles::headerTitle());
  column->addWidget(title);
  column->addWidget(makeFieldLabel(QStringLiteral("Nombre"), this));
  name_ = new QLineEdit(initialName, this);
  name_->setObjectName(QStringLiteral("BrandName"));
  connect(name_, &QLineEdit::returnPressed, this, &BrandCreateForm::save);
  column->addWidget(name_);
  error_ = makeFieldError(this);
  column->addWidget(error_);
  save_ = new QPushButton(QStringLiteral("Guardar"), this);
  save_->setObjectName(QStringLiteral("SaveBrand"));
  save_->setProperty("variant", QStringLiteral("filled"));
  save_->setAutoDefault(false);
  connect(save_, &QPushButton::clicked, this, &BrandCreateForm::save);
  column->addWidget(save_);
  name_->setFocus();
}

void BrandCreateForm::save() {
  if (saving_) return;
  if (name_->text().trimmed().isEmpty()) {
    setFieldError(error_, QStringLiteral("Ingresa el nombre"));
    return;
  }
  setFieldError(error_, QString());
  saving_ = true;
  save_->setEnabled(false);
  auto create = scope_.read(createBrandUseCaseProvider);
  const QString name = name_->text();
  onUi(
      attempt([&] { return (*create)(std::nullopt, name); }), this,
      [this](const BrandEntity& brand) {
        saving_ = false;
        save_->setEnabled(true);
        Q_EMIT created(brand);
      },
      [this](const Failure& failure) {
        saving_ = false;
        save_->setEnabled(true);
        SnackBar::show(this, failure.is<BrandException>() ? failure.message() : QStringLiteral("No se pudo crear la marca."),
                       SnackBarKind::error);
      });
}

void showBrandPicker(Scope& scope, QWidget* context, std::function<void(std::optional<BrandPickerResult>)> done) {
  auto* body = new BrandPickerBody(scope);
  auto* sheet = new BottomSheet(context, body, SheetExtent{0.7, 0.4, 0.95});
  sheet->setObjectName(QStringLiteral("BrandPickerSheet"));
  auto result = std::make_shared<std::optional<BrandPickerResult>>();
  QObject::connect(body, &BrandPickerBody::chosen, sheet, [sheet, result](const BrandPickerResult& r) {
    *result = r;
    sheet->finishWith(true);
  });
  QObject::connect(sheet, &ModalOverlay::closedWith, sheet,
                   [result, fn = std::move(done)](const QVariant&, bool) { fn(*result); });
  sheet->present();
}

void openBrandCreateSheet(Scope& scope, QWidget* context, const QString& initialName,
                          std::function<void(std::optional<BrandEntity>)> done) {
  auto* form = new BrandCreateForm(scope, initialName);
  auto* sheet = new BottomSheet(context, form, std::nullopt);
  sheet->setObjectName(QStringLiteral("BrandCreateSheet"));
  auto result = std::make_shared<std::optional<BrandEntity>>();
  QObject::connect(form, &BrandCreateForm::created, sheet, [sheet, result](const BrandEntity& b) {
    *result = b;
    sheet->finishWith(true);
  });
  QObject::connect(sheet, &ModalOverlay::closedWith, sheet,
                   [result, fn = std::move(done)](const QVariant&, bool) { fn(*result); });
  sheet->present();
}

}  // namespace morvia
