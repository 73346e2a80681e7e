#include "blockfiles/overwrite.h"

#include "support/texts.h"

#include <gtest/gtest.h>

namespace teilomat {
namespace {

using testkit::u8;

TEST(OverwriteQuestionTest, NamesTheFileAndGivesItBack)
{
    // A name that reads like the question itself is still the whole name.
    for (const char* name : {"a", "Video-mpg.s0", "M\xc3\xbcll bin", "Datei x existiert. Überschreiben?"}) {
        const QString question = OverwriteQuestion(u8(name));
        EXPECT_EQ(question, u8("Datei ") + u8(name) + u8(" existiert. Überschreiben?"));
        EXPECT_EQ(FileOfOverwriteQuestion(question), u8(name)) << name;
    }
}

TEST(OverwriteQuestionTest, OtherQuestionsNameNoFile)
{
    for (const char* question :
         {"Teil Video-mpg.s3 fehlt\r\nTrotzdem zusammenf\xc3\xbcgen?", "Datei a wirklich l\xc3\xb6schen?",
          "Datei a existiert.", "a existiert. Überschreiben?", ""})
        EXPECT_EQ(FileOfOverwriteQuestion(u8(question)), std::nullopt) << question;
}

} // namespace
} // namespace teilomat
