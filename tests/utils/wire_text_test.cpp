#include "core/utils/wire_text.h"

#include <gtest/gtest.h>

namespace morvia {
namespace {

TEST(WireText, CapsOnArrivalWithoutSplittingACharacter) {
  const QString ellipsis(QChar(0x2026));
  const std::string face = "\xF0\x9F\x98\x80";  // one character, two code units, four bytes
  struct Case {
    const char* name;
    std::string in;
    int limit;
    QString out;
  };
  const Case cases[] = {
      {"short text whole", "Harina", 10, QStringLiteral("Harina")},
      {"exact length whole", "abcde", 5, QStringLiteral("abcde")},
      {"cut with an ellipsis", "abcdefgh", 5, QStringLiteral("abcde") + ellipsis},
      {"two-byte letters", "ñandú ñandú", 5, QStringLiteral("ñandú") + ellipsis},
      {"pair never split", "abcd" + face + "z", 5, QStringLiteral("abcd") + ellipsis},
      {"pair kept when it fits", "abc" + face + "z", 5, QStringLiteral("abc") + QString::fromUtf8(face.c_str()) + ellipsis},
      {"empty", "", 5, QString()},
      // Made plain as it arrives: no control reorders the text shown around it.
      {"reordering controls dropped", "a\xE2\x80\xAE" "b\xE2\x81\xA6" "c", 10, QStringLiteral("abc")},
  };
  for (const Case& c : cases) EXPECT_EQ(cappedFromWire(c.in, c.limit), c.out) << c.name;

  // A megabyte of three-byte letters: the cut lands mid-letter in the bytes decoded, and
  // that part is cut off.
  std::string euros;
  for (int i = 0; i < (1 << 20) / 3; ++i) euros += "\xE2\x82\xAC";
  const QString capped = cappedFromWire(euros);
  EXPECT_EQ(capped.size(), kServerNameLimit + 1);
  EXPECT_EQ(capped.count(QChar(0x20AC)), kServerNameLimit);
  EXPECT_TRUE(capped.endsWith(ellipsis));
  EXPECT_EQ(cappedFromWire(std::string(1 << 20, 'n'), kServerNoteLimit).size(), kServerNoteLimit + 1);
}

}  // namespace
}  // namespace morvia
