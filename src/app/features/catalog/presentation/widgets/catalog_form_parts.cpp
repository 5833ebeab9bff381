#include "features/catalog/presentation/widgets/catalog_form_parts.h"

#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/field_frame.h"
#include "core/widgets/overlays.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

FormTextField makeFormTextField(const QString& label, const QString& supporting, const char* name, QWidget* parent) {
  FormTextField f;
  f.box = new QWidget(parent);
  auto* column = new QVBoxLayout(f.box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  column->addWidget(makeFieldLabel(label, f.box));
  f.edit = new QLineEdit(f.box);
  f.edit->setObjectName(QString::fromLatin1(name));
  column->addWidget(f.edit);
  if (!supporting.isEmpty()) {
    auto* help = new QLabel(supporting, f.box);
    help->setObjectName(QStringLiteral("SupportingText"));
    applyTextStyle(help, AppTextStyles::productSub());
    help->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::of(parent).colors.onSurfaceVariant.name()));
    column->addWidget(help);
  }
  f.error = makeFieldError(f.box);
  f.error->setObjectName(QString::fromLatin1(name) + QStringLiteral("Error"));
  column->addWidget(f.error);
  return f;
}

QCheckBox* makeFormSwitch(const QString& title, const QString& subtitle, const char* name, QVBoxLayout* into,
                          QWidget* parent) {
  auto* box = new QCheckBox(title, parent);
  box->setObjectName(QString::fromLatin1(name));
  into->addWidget(box);
  auto* sub = new QLabel(subtitle, parent);
  sub->setObjectName(QString::fromLatin1(name) + QStringLiteral("Subtitle"));
  applyTextStyle(sub, AppTextStyles::productSub());
  sub->setStyleSheet(QStringLiteral("color: %1; margin-left: 26px;").arg(AppTheme::of(parent).colors.onSurfaceVariant.name()));
  sub->setWordWrap(true);
  into->addWidget(sub);
  return box;
}

QWidget* makeFormTitleBar(const QString& title, std::function<void()> onDelete, QToolButton** deleteButton,
                          QWidget* parent) {
  auto* bar = new QWidget(parent);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(20, 16, 12, 8);
  auto* label = new QLabel(title, bar);
  label->setObjectName(QStringLiteral("FormTitle"));
  applyTextStyle(label, AppTextStyles::pageTitle());
  row->addWidget(label, 1);
  if (onDelete) {
    auto* del = new QToolButton(bar);
    del->setObjectName(QStringLiteral("DeleteButton"));
    del->setText(QStringLiteral("Eliminar"));
    del->setToolTip(QStringLiteral("Eliminar"));
    del->setCursor(Qt::PointingHandCursor);
    del->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::of(parent).colors.error.name()));
    QObject::connect(del, &QToolButton::clicked, bar, [fn = std::move(onDelete)] { fn(); });
    row->addWidget(del);
    if (deleteButton) *deleteButton = del;
  }
  return bar;
}

AppDialog* openFormDialog(QWidget* context, QWidget* form, int maxWidth, std::function<void()> closed,
                          const QString& name) {
  auto* dialog = new AppDialog(context, form, maxWidth);
  dialog->setObjectName(name);
  QObject::connect(dialog, &ModalOverlay::closedWith, dialog, [fn = std::move(closed)](const QVariant&, bool) {
    if (fn) fn();
  });
  dialog->present();
  return dialog;
}

}  // namespace morvia
