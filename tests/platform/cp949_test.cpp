/*
 * Checks that Korean text is measured and cut by its CP949 byte width, not by its number of
 * characters. A table of cases runs through one parameterised test that cuts the text and measures
 * the result again; separate tests cover a long run of syllables and the conversion to bytes and
 * back.
 */
#include "platform/text/cp949.h"

#include <gtest/gtest.h>

using kovantu::text::cp949Width;
using kovantu::text::cutCp949;

namespace {

struct CutCase {
    const char *text;
    int width;
    const char *expected;
};

void PrintTo(const CutCase &c, std::ostream *os) { *os << c.text << " @" << c.width; }

class Cp949Cut : public ::testing::TestWithParam<CutCase> {};

TEST_P(Cp949Cut, KeepsWholeCharactersWithinTheByteWidth)
{
    const CutCase &c = GetParam();
    const QString cut = cutCp949(QString::fromUtf8(c.text), c.width);
    EXPECT_EQ(cut, QString::fromUtf8(c.expected));
    EXPECT_LE(cp949Width(cut), c.width);
}

INSTANTIATE_TEST_SUITE_P(Cases, Cp949Cut, ::testing::Values(
    CutCase{"가나다", 4, "가나"},
    CutCase{"ab가", 3, "ab"},
    CutCase{"ab가", 4, "ab가"},
    CutCase{"abc", 0, ""},
    CutCase{"", 5, ""},
    CutCase{"똠방각하", 5, "똠방"},       // UHC-only syllables are two bytes too
    CutCase{"1😀2", 2, "1😀"},          // no CP949 form: kept, counted as one byte
    CutCase{"😀😀", 1, "😀"},            // a surrogate pair is never split
    CutCase{"漢字abc", 5, "漢字a"}));    // hanja are double-byte in CP949

TEST(Cp949, TwentyFiveSyllablesAtFortyBytesKeepTwenty)
{
    QString text;
    // Steps of 7 from U+AC00 give 25 different Hangul syllables, 50 bytes at two each, so a cut at
    // 40 keeps 20.
    for (int i = 0; i < 25; ++i)
        text += QChar(0xAC00 + i * 7);
    const QString cut = cutCp949(text, 40);
    EXPECT_EQ(cut.size(), 20);
    EXPECT_EQ(cut, text.left(20));
    EXPECT_EQ(cp949Width(cut), 40);
}

TEST(Cp949, RoundTripsAndMarksCharactersWithoutAForm)
{
    const QString text = QString::fromUtf8("거래처 A-1 (주)");
    EXPECT_EQ(kovantu::text::fromCp949(kovantu::text::toCp949(text)), text);
    EXPECT_EQ(kovantu::text::toCp949(QString::fromUtf8("a😀")), QByteArray("a?"));
    // 1 for the letter, 2 for the syllable and 1 for the emoji, which is written as one '?'.
    EXPECT_EQ(cp949Width(QString::fromUtf8("a가😀")), 4);
}

} // namespace
