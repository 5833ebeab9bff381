#pragma once
// The line icons of the customer screens that the UI kit's set lacks, drawn in any
// colour so they follow the theme.
#include <QtGui/QColor>
#include <QtGui/QPixmap>

namespace morvia {

enum class CustomerIcon { company, person, people, searchOff, cloudOff, chevron, trash, close };

QPixmap customerIconPixmap(CustomerIcon icon, const QColor& color, int size, qreal devicePixelRatio = 1.0);

}  // namespace morvia
