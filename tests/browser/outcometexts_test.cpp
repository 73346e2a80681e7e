// The window's words for what the engine answers in values.
#include "browser/outcometexts.h"

#include "support/testkit.h"

#include <gtest/gtest.h>

namespace teilomat {
namespace {

using testkit::u8;

TEST(OutcomeTextsTest, EachStopHasTheWindowsWords)
{
    const struct {
        Stop stop;
        const char* text;
    } cases[] = {
        {{StopReason::BlockSizeTooSmall, {}, {}}, "Blockgröße zu klein (<1024 Bytes) - Ende"},
        {{StopReason::SourceSmallerThanBlock, {}, {}}, "Datei kleiner als Blockgröße - Ende"},
        // The status line keeps the piece that was refused.
        {{StopReason::OverwriteDeclined, u8("a-bin.s1"), {}}, ""},
        {{StopReason::PieceIsSource, u8("a-bin.s1"), {}}, "Datei a-bin.s1 ist die Quelldatei selbst - Ende"},
        {{StopReason::PiecesShareFile, u8("a-bin.s3"), u8("a-bin.s1")},
         "Datei a-bin.s3 ist dieselbe Datei wie a-bin.s1 - Ende"},
        {{StopReason::SourceChanged, u8("Müll.bin"), {}}, "Datei Müll.bin hat sich beim Splitten geändert - Ende"},
        {{StopReason::TargetAmongSources, u8("a.bin"), {}}, "Zieldatei a.bin ist unter den Quelldateien - Ende"},
        // For the error report, which needs no "Ende".
        {{StopReason::JoinSourceChanged, u8("a-bin.s2"), {}}, "a-bin.s2 hat sich beim Zusammenfügen geändert"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stopText(c.stop), u8(c.text)) << c.text;
}

TEST(OutcomeTextsTest, EachSetProblemNamesItsPiece)
{
    using Kind = SetProblem::Kind;
    const struct {
        SetProblem problem;
        const char* text;
    } cases[] = {
        {{Kind::Missing, u8("Video-mpg.s3")}, "Teil Video-mpg.s3 fehlt"},
        {{Kind::TooShort, u8("Video-mpg.s1")}, "Teil Video-mpg.s1 ist zu kurz"},
        {{Kind::TooLong, u8("Video-mpg.s2")}, "Teil Video-mpg.s2 ist zu lang"},
        {{Kind::Empty, u8("Video-mpg.s4")}, "Teil Video-mpg.s4 ist leer"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(setProblemText(c.problem), u8(c.text)) << c.text;
}

// A question's reasons end as sentences; a reason that is a sentence
// already gets no second full stop.
TEST(OutcomeTextsTest, ReasonsBecomeSentencesALineEach)
{
    EXPECT_EQ(sentences({u8("x-bin.par2 beschreibt andere Dateien")}), u8("x-bin.par2 beschreibt andere Dateien."));
    EXPECT_EQ(sentences({u8("Teile a, b fehlen. Teil c ist beschädigt."), u8("3 Teile fehlen")}),
              u8("Teile a, b fehlen. Teil c ist beschädigt.\r\n3 Teile fehlen."));
    EXPECT_EQ(sentences({}), QString());
}

} // namespace
} // namespace teilomat
