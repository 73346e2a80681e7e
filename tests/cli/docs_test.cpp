#include "cli/commandline.h"
#include "cli/completion.h"
#include "cli/manualpage.h"
#include "cli/sizetext.h"
#include "cli/usage.h"

#include "clirun.h"

#include "cli/exitstatus.h"
#include "support/testkit.h"

#include <QDir>

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace teilomat {
namespace {

using testkit::u8;

// The option as roff has it: every "-" escaped.
QString inRoff(const QString& text)
{
    return QString(text).replace(u'-', QStringLiteral("\\-"));
}

TEST(ManualPageTest, HoldsEveryOptionAndSizeUnderGermanHeadings)
{
    const QString page = manualPage(commandLineHelp(), QStringLiteral("1.2"));
    EXPECT_TRUE(page.startsWith(u8("'\\\" -*- coding: UTF-8 -*-\n")));
    EXPECT_TRUE(page.contains(u8(".TH \"TEILOMAT\\-CLI\" \"1\" \"\" \"teilomat\\-cli 1.2\" \"Benutzerbefehle\"\n")));
    for (const char* heading :
         {".SH BEZEICHNUNG\n", ".SH ÜBERSICHT\n", ".SH \"BESCHREIBUNG\"\n", ".SH \"BEFEHLE\"\n", ".SH \"OPTIONEN\"\n",
          ".SH \"GRÖSSEN\"\n", ".SH \"EXIT\\-STATUS\"\n", ".SH \"SIEHE AUCH\"\n"})
        EXPECT_TRUE(page.contains(u8(heading))) << heading;
    for (const CommandLineOption& option : commandLineOptions()) {
        const QString entry = QStringLiteral(".TP\n\\fB") + inRoff(optionForms(option)) + QStringLiteral("\\fR");
        EXPECT_TRUE(page.contains(entry)) << entry.toStdString();
        EXPECT_TRUE(page.contains(inRoff(option.help))) << option.longName.toStdString();
    }
    for (const NamedSize& size : namedSizes())
        EXPECT_TRUE(
            page.contains(QStringLiteral(".TP\n\\fB%1\\fR\n%2 Bytes, Teile von ").arg(size.name).arg(size.blockSize)))
            << size.name.toStdString();
    // An option and its value stay on one line of the synopsis.
    EXPECT_TRUE(page.contains(u8(" [\\-b\\ GRÖSSE] ")));
    EXPECT_TRUE(
        page.contains(u8(".RS\n.RS 2\n.nf\n\\&sha256sum \\-c \\-\\-ignore\\-missing Video\\-mpg.sha256\n.fi\n")));
    // The PAR2 tool beside sha256sum, and the examples that use it.
    EXPECT_TRUE(page.contains(u8(".SH \"SIEHE AUCH\"\n.PP\nteilomat, das Fenster; sha256sum(1), par2(1).\n")));
    for (const char* line : {"teilomat\\-cli split urlaub.mkv cd \\-\\-recovery 5", "par2 verify urlaub\\-mkv.par2",
                             "par2 repair urlaub\\-mkv.par2", "teilomat\\-cli repair urlaub\\-mkv.s0"})
        EXPECT_TRUE(page.contains(u8("\\&") + u8(line) + u8("\n"))) << line;
}

TEST(ManualPageTest, EscapesWhatRoffWouldRead)
{
    HelpDocument document;
    document.name = QStringLiteral("prog");
    document.summary = QStringLiteral("a-b");
    document.sections = {{QStringLiteral("Teil"),
                          {{HelpBlock::Kind::Paragraph, QStringLiteral(".profile \\ 'x'"), {}, {}},
                           {HelpBlock::Kind::Paragraph, QStringLiteral("'Zitat' -q"), {}, {}},
                           {HelpBlock::Kind::Item, QStringLiteral("Text"), QStringLiteral("-x"), QStringLiteral("(y)")},
                           {HelpBlock::Kind::More, QStringLiteral("mehr"), {}, {}},
                           {HelpBlock::Kind::Example, QStringLiteral(".x a\\b"), {}, {}}}}};
    const QString page = manualPage(document, QStringLiteral("1"));
    EXPECT_TRUE(page.contains(u8(".SH BEZEICHNUNG\nprog \\- a\\-b\n")));
    EXPECT_TRUE(page.contains(u8(".PP\n\\&.profile \\e 'x'\n.PP\n\\&'Zitat' \\-q\n")));
    EXPECT_TRUE(
        page.contains(u8(".TP\n\\fB\\-x\\fR (y)\nText\n.IP\nmehr\n.RS\n.RS 2\n.nf\n\\&\\&.x a\\eb\n.fi\n.RE\n.RE\n")))
        << page.toStdString();
}

// The completion offers verify and repair the pieces the program itself
// finds, each in its own folder: every scheme the engine knows, and a later
// piece where its first lies beside it. A plain file, a later piece without
// its first, and a name in a folder that cannot be read are none.
class PieceQueryTest : public testkit::TempDirTest {};

TEST_F(PieceQueryTest, TellsThePiecesAsVerifyFindsThem)
{
    ASSERT_TRUE(QDir().mkdir(u8("anderswo")));
    const QStringList pieces = testkit::u8List({"Video-mpg.s0", "Video-mpg.s1", "urlaub.mkv.002", "urlaub.mkv.003",
                                                "xaa", "xab", "x00", "x05", "x9001", "big.bin.00", "big.bin.9000",
                                                "big.bin.aa", "big.bin.ac", "anderswo/x01", "anderswo/x9000"});
    const QStringList others = testkit::u8List({"Video.mpg", "Video-mpg.sha256", "notizen.txt", "bericht.2023",
                                                "file05", "file06", "anderswo/xab", "anderswo/x05.txt"});
    QStringList given;
    for (qsizetype i = 0; i < std::max(pieces.size(), others.size()); ++i) {
        if (i < pieces.size())
            given.append(pieces[i]);
        if (i < others.size())
            given.append(others[i]);
    }
    for (const QString& name : given)
        testkit::writeFile(name, "teil");
    given.append(u8("fehlt/xaa"));
    EXPECT_EQ(piecesAmong(given), pieces);
    // A later piece named before its first one is found the same.
    QStringList backwards(given.rbegin(), given.rend());
    QStringList piecesBackwards(pieces.rbegin(), pieces.rend());
    EXPECT_EQ(piecesAmong(backwards), piecesBackwards);
    // As the completion asks the program: one name a line.
    const clitest::Result told = clitest::runCommandLine(QStringList{PieceQueryWord} + given);
    EXPECT_EQ(told.status, exitstatus::Success);
    EXPECT_EQ(told.out, pieces.join(u'\n') + u'\n');
    EXPECT_EQ(told.err, QString());
    // The same rule as verify's.
    for (const QString& name : pieces + others) {
        const clitest::Result verified = clitest::runCommandLine({QStringLiteral("verify"), name});
        EXPECT_EQ(verified.err.contains(u8("ist kein Teil eines Satzes")), others.contains(name)) << name.toStdString();
    }
}

TEST(BashCompletionTest, KnowsTheCommandsOptionsAndSizes)
{
    const QString script = bashCompletion();
    EXPECT_FALSE(script.contains(QRegularExpression(QStringLiteral("@[A-Z_]+@")))) << "a placeholder is left";
    EXPECT_TRUE(script.contains(u8("compgen -W \"split merge verify repair\"")));
    EXPECT_TRUE(script.contains(u8("compgen -W \"floppy cd dvd fat32\"")));
    EXPECT_TRUE(script.contains(u8("for unit in K KiB KB M MiB MB G GiB GB T TiB TB P PiB PB E EiB EB;")));
    EXPECT_TRUE(script.contains(u8("--bytes|--size|--recovery|--output|--name|-[bo])")));
    EXPECT_TRUE(script.contains(u8("-b | --bytes | --size) _teilomat_cli_sizes")));
    // A count takes a count, not a file; a switch before the command is no command.
    EXPECT_TRUE(script.contains(u8("--recovery) mapfile -t COMPREPLY < <(compgen -W \"1 2 3 5 10\" -- \"$cur\")")));
    EXPECT_TRUE(script.contains(u8("--*=* | = | --?*) continue ;;")));
    // The pieces as the program tells them.
    EXPECT_TRUE(script.contains(u8("\"$program\" ") + PieceQueryWord + u8(" \"$@\"")));
    EXPECT_TRUE(script.contains(u8("split) mapfile -t COMPREPLY < <(compgen -W \"--bytes --size --checksum --recovery "
                                   "--output --name --force --quiet --verbose --help --version\"")));
    EXPECT_TRUE(
        script.contains(u8("verify) mapfile -t COMPREPLY < <(compgen -W \"--quiet --verbose --help --version\"")));
    EXPECT_TRUE(
        script.contains(u8("repair) mapfile -t COMPREPLY < <(compgen -W \"--quiet --verbose --help --version\"")));
    EXPECT_TRUE(script.contains(u8("*) mapfile -t COMPREPLY < <(compgen -W \"--quiet --verbose --help --version\"")));
    EXPECT_TRUE(script.trimmed().endsWith(u8("complete -F _teilomat_cli teilomat-cli")));
}

} // namespace
} // namespace teilomat
