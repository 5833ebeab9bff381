#pragma once
// The filled round button that shows only an icon ("+" beside a field, the RUT lookup),
// the flat round one that shows only a glyph (a list row's ✎ and ›), and the text
// button that deletes.
class QIcon;
class QPushButton;
class QToolButton;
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

// The side of the flat round button.
inline constexpr int kFlatIconButtonSize = 32;

// A flat round button of kFlatIconButtonSize that shows `glyph` ("✎", "›"): no box until
// the pointer is on it, then a round hover as the kit's other icon buttons (never the
// platform's raised square); `tip` names it for the pointer and for screen readers.
QToolButton* makeFlatIconButton(const QString& glyph, const QString& tip, QWidget* parent = nullptr);

// The button that deletes what a form or a page shows: its name ("Eliminar") beside the
// trash icon, both in the error colour of the theme it is in, rounded as the kit's text
// buttons and marked destructive (it never takes the keyboard first). Never the close
// icon nor a bare square: a shop owner reads those as closing.
QPushButton* makeDeleteButton(const QString& text, QWidget* parent = nullptr);

}  // namespace morvia
