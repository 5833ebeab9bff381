#pragma once
// Small building blocks shared by the promotion screens' layouts.
#include "features/promotions/presentation/widgets/promotion_icons.h"

#include <QtWidgets/QFrame>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace morvia::promotion_ui {

// A section title: the medium title style in bold.
QLabel* sectionTitle(const QString& text, QWidget* parent = nullptr);
// A themed card with a column layout (returned through `column`).
QFrame* card(QVBoxLayout** column, QWidget* parent = nullptr);
// A switch with its title and, when given, a muted subtitle under it.
QWidget* switchRow(QCheckBox** toggle, const QString& title, const QString& subtitle, QLabel** subtitleLabel = nullptr,
                   QWidget* parent = nullptr);
QLabel* muted(const QString& text, QWidget* parent = nullptr, bool small = false);
QPushButton* textButton(const QString& text, PromoIcon icon, QWidget* parent = nullptr);
QToolButton* iconButton(PromoIcon icon, const QString& tooltip, QWidget* parent = nullptr);
QLabel* iconLabel(PromoIcon icon, const QColor& color, int size, QWidget* parent = nullptr);

}  // namespace morvia::promotion_ui
