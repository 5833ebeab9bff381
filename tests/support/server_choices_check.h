#pragma once
// What a combo box of server or pulled names shows: each item one capped line without
// the controls that turn text around, and the text a case expects where it gives one
// (an empty expectation: a name cut, checked by its length).
#include "core/widgets/elided_text.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>
#include <QtWidgets/QComboBox>

namespace morvia::test {

inline void expectServerChoices(const QComboBox* box, const QStringList& shown) {
  ASSERT_EQ(box->count(), shown.size());
  for (int i = 0; i < box->count(); ++i) {
    const QString text = box->itemText(i);
    SCOPED_TRACE(text.left(40).toStdString());
    EXPECT_FALSE(text.contains(QLatin1Char('\n')));
    EXPECT_FALSE(text.contains(QChar(0x202E)));
    EXPECT_LE(text.size(), kOneLineMostChars + 1);
    if (!shown[i].isEmpty()) {
      EXPECT_EQ(text, shown[i]);
    }
  }
}

}  // namespace morvia::test
