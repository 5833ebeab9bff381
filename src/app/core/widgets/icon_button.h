#pragma once
// The filled round button that shows only an icon ("+" beside a field, the RUT lookup).
class QIcon;
class QPushButton;
class QString;
class QWidget;

namespace morvia {

// Its side. The style sheet holds it at this size whatever the layout offers: a page's
// own fixed size would be undone by the sheet's minimum height on every theme change.
inline constexpr int kIconButtonSize = 40;
// The smallest button that shows only an icon (a field's clear, a dialog's close, a
// tree's arrow): what a pointer hits without aiming, whatever size the icon is drawn at.
inline constexpr int kSmallIconButtonSize = 24;

// A filled round button of kIconButtonSize with a 20 px icon; `tip` names it for the
// pointer and for screen readers.
QPushButton* makeFilledIconButton(const QIcon& icon, const QString& tip, QWidget* parent = nullptr);

}  // namespace morvia
