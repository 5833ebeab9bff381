/*
 * Builds a bottom sheet with the theme choice and the sign-out button, and lets one guard keep it
 * from opening twice. A click on a theme only asks the provider to store the mode; the marking of
 * the buttons comes back through the provider's change signal. Signing out dismisses the sheet and
 * then clears the session.
 */
#include "features/home/presentation/widgets/shell_placeholders.h"

#include "core/theme/app_theme.h"
#include "core/theme/theme_provider.h"
#include "core/providers/on_ui.h"
#include "core/widgets/overlays.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/small_views.h"
#include "core/session/session_provider.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

// A function-local static, so every caller in the process shares the same guard whatever its scope
// or window.
ModalGuard& UserPreferencesSheet::guard() {
  static ModalGuard instance;
  return instance;
}

QFuture<bool> UserPreferencesSheet::show(Scope& scope, QWidget* context) {
  // Both providers are read before the guard runs, so the builder captures what they gave and not
  // the scope reference.
  auto themeMode = scope.read(themeModeProvider);
  auto session = scope.read(sessionProvider);
  return guard().open([context, themeMode, session] {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("UserPreferencesSheet"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 8, 24, 24);
    column->setSpacing(12);

    column->addWidget(new SectionLabel(QStringLiteral("APARIENCIA"), true, content));
    auto* modes = new QHBoxLayout;
    modes->setSpacing(8);
    const std::pair<ThemeMode, const char*> choices[] = {
        {ThemeMode::system, "Sistema"}, {ThemeMode::light, "Claro"}, {ThemeMode::dark, "Oscuro"}};
    // The highlighted choice follows the published mode, so it changes with the click
    // (once the mode is stored) and with any other change of the mode.
    QList<std::pair<ThemeMode, QPushButton*>> buttons;
    for (const auto& [mode, label] : choices) {
      auto* button = new QPushButton(QString::fromUtf8(label), content);
      button->setObjectName(QStringLiteral("ThemeModeChoice"));
      button->setProperty("segmented", true);
      button->setAutoDefault(false);
      buttons.append({mode, button});
      // With `content` as context the connection ends when the sheet's content is destroyed.
      QObject::connect(button, &QPushButton::clicked, content, [themeMode, mode, button] {
        // Nothing is marked here: if storing fails, the error is shown and the highlight stays on
        // the mode still published.
        runUnawaited(themeMode->setMode(mode), button, QStringLiteral("[Tema] no se pudo guardar el modo"),
                     [button](const Failure&) {
                       SnackBar::show(button, QStringLiteral("No se pudo guardar el tema."), SnackBarKind::error);
                     });
      });
      modes->addWidget(button);
    }
    // Holds plain button pointers, which stay valid because the buttons are children of `content`
    // and the connection below ends with it.
    const auto markChosen = [buttons, themeMode] {
      for (const auto& [mode, button] : buttons) {
        const bool chosen = themeMode->mode() == mode;
        button->setProperty("chosen", chosen);
        button->setAccessibleDescription(chosen ? QStringLiteral("seleccionado") : QString());
        // A style sheet does not re-evaluate a rule on a dynamic property by itself; without this
        // pair "chosen" would change and the look would not.
        button->style()->unpolish(button);
        button->style()->polish(button);
      }
    };
    // Marks the current mode at opening, since the signal covers later changes only.
    markChosen();
    QObject::connect(themeMode.get(), &NotifierBase::changed, content, markChosen);
    column->addLayout(modes);

    column->addWidget(new SectionLabel(QStringLiteral("SEGURIDAD"), true, content));
    auto* signOut = new QPushButton(QStringLiteral("Cerrar sesión"), content);
    signOut->setObjectName(QStringLiteral("SignOutButton"));
    signOut->setProperty("variant", QStringLiteral("text"));
    signOut->setAutoDefault(false);
    column->addWidget(signOut, 0, Qt::AlignLeft);

    auto* sheet = new BottomSheet(context, content, std::nullopt);
    QPointer<BottomSheet> guardSheet(sheet);
    QObject::connect(signOut, &QPushButton::clicked, sheet, [guardSheet, session] {
      // The session is cleared even if the sheet is already gone, as only the dismissal depends on
      // the pointer.
      if (guardSheet) guardSheet->dismiss();
      session->clear();
    });
    // Two optionals come back: the inner one is the sheet's result, which is ignored, and the
    // outer one is empty when the guard did not open the sheet.
    return presentForResult<int>(sheet);
  }).then([](const std::optional<std::optional<int>>& shown) { return shown.has_value(); });
}

}  // namespace morvia
