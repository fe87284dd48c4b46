/*
 * Tests encodeAnsi and fromAnsi, the conversion between QString and single-byte Windows-1252 text,
 * including the count of characters that had no byte.
 */
#include "platform/codepage.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace pendra::platform;

TEST(Codepage, GermanTextAndEuroSignUseTheirWindows1252Bytes) {
    const Encoded encoded = encodeAnsi(u"Übernehmen äöüß €");
    // Each character becomes exactly one byte; the literal is split because a hex escape would
    // otherwise take the following hex letters b or d into itself.
    EXPECT_EQ(encoded.bytes, QByteArray("\xDC"
                                        "bernehmen \xE4\xF6\xFC\xDF \x80"));
    EXPECT_EQ(encoded.replaced, 0);
    EXPECT_EQ(fromAnsi(encoded.bytes), QStringLiteral("Übernehmen äöüß €"));
}

TEST(Codepage, EveryByteSurvivesARoundTrip) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) {
        all.append(static_cast<char>(b));
    }
    // All 256 byte values decode and encode back unchanged with nothing replaced.
    const Encoded back = encodeAnsi(fromAnsi(all));
    EXPECT_EQ(back.bytes, all);
    EXPECT_EQ(back.replaced, 0);
}

TEST(Codepage, CharactersTheCodePageLacksBecomeOneQuestionMarkEachAndAreCounted) {
    // A Polish letter, a Cyrillic one and an emoji outside the basic plane.
    const Encoded encoded = encodeAnsi(QStringLiteral("Łódź Ж 😀!"));
    // Ł, ź, Ж and the emoji count once each, 4 in all; the emoji is two UTF-16 units yet yields a
    // single question mark.
    EXPECT_EQ(encoded.bytes, QByteArray("?\xF3"
                                        "d? ? ?!"));
    EXPECT_EQ(encoded.replaced, 4);
}
