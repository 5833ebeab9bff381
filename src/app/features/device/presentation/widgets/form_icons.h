#pragma once
// The few line icons of the sign-in, recovery and set-up forms that the shared icon
// set lacks, painted in any colour so they follow the theme.
#include <QtGui/QColor>
#include <QtGui/QPixmap>

namespace morvia {

enum class FormIcon { lock, eye, eyeOff, mail, store, pointOfSale, cloudOff, refresh, checkCircle };

QPixmap formIconPixmap(FormIcon icon, const QColor& color, int size = 20);

}  // namespace morvia
