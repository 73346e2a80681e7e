// The file actions: split, merge, delete, rename and open, driven through
// the window's buttons with scripted answers to the question boxes.
#include "windowfixture.h"

#include "checksums/checksumfile.h"
#include "checksums/sha256.h"
#include "platform/filename.h"
#include "platform/testing/systemaids.h"
#include "support/par2judge.h"
#include "support/widgets/enterinboxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <deque>
#include <functional>

namespace teilomat {
namespace {

using namespace testkit;

// With the block size 2048 every piece but the last holds 1024 bytes.
const SettingsLines SmallPieces{{"freierblock", "1"}, {"blocksize", "2048"}};

SettingsLines withOptions(bool secur, bool killquell)
{
    SettingsLines keys = SmallPieces;
    keys.append(qMakePair(QStringLiteral("secur"), QString::number(int(secur))));
    keys.append(qMakePair(QStringLiteral("killquell"), QString::number(int(killquell))));
    return keys;
}

class FileActionsTest : public WindowTest {
protected:
    bool exists(const QString& name) const { return QFile::exists(path(name)); }
    // Empties the directory for the next case, read-only files, named pipes
    // and links included.
    void removeAllFiles() const
    {
        for (const QString& name : QDir(dirPath()).entryList(QDir::Files | QDir::System)) {
            setReadOnly(path(name), false);
            QFile::remove(path(name));
        }
    }
    // The checksum file of the set x-bin, as a split writes it: a line for
    // each of these pieces, of its bytes now, and one for the whole file.
    void writeChecksumFile(const QStringList& pieces) const
    {
        QList<ChecksumLine> lines;
        QByteArray whole;
        for (const QString& piece : pieces) {
            const QByteArray bytes = readFile(path(piece));
            lines.append({Sha256::of(bytes), piece});
            whole += bytes;
        }
        lines.append({Sha256::of(whole), QStringLiteral("x.bin")});
        writeFile(path(checksumFileName(QStringLiteral("x-bin"))), formatChecksumLines(lines));
    }
};

TEST_F(FileActionsTest, SplitDeletesTheSourceAfterItsCompleteSplit)
{
    const QByteArray original = randomBytes(3000);
    writeFile(path("film.bin"), original);
    writeSettingsHere(withOptions(false, true));
    start();
    selectNames({"film.bin"});
    clickButton("Splittb");
    EXPECT_FALSE(exists("film.bin"));
    EXPECT_EQ(readFile(path("film-bin.s0")) + readFile(path("film-bin.s1")) + readFile(path("film-bin.s2")), original);
    EXPECT_EQ(visibleNames(), QStringList({"film-bin.s0", "film-bin.s1", "film-bin.s2"}));
    EXPECT_EQ(status(), QString());
    EXPECT_FALSE(selectionButtonsEnabled());
    EXPECT_TRUE(dialogs_.shown.empty());
}

// Records the text of a label each time it is painted; an optional hook
// runs then, while the split that painted it is at work.
class PaintedTexts : public QObject {
public:
    explicit PaintedTexts(QLabel* label) : label_(label) { label->installEventFilter(this); }
    QStringList texts;
    std::function<void(const QString& text)> onPaint;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == label_ && event->type() == QEvent::Paint) {
            texts.append(label_->text());
            if (onPaint)
                onPaint(label_->text());
        }
        return false;
    }

private:
    QLabel* label_;
};

TEST_F(FileActionsTest, SplitPaintsEachPieceOnTheStatusLineWhileItRuns)
{
    writeFile(path("film.bin"), randomBytes(3000));
    writeSettingsHere(withOptions(false, false));
    start();
    selectNames({"film.bin"});
    QApplication::processEvents(); // paints the summary of the click
    PaintedTexts painted(control<QLabel>("Statusl"));
    clickButton("Splittb");
    EXPECT_EQ(painted.texts,
              QStringList({"Splitte film.bin -> film-bin.s0", "Splitte film.bin -> film-bin.s1",
                           "Splitte film.bin -> film-bin.s2"}));
}

TEST_F(FileActionsTest, SplitKeepsTheSourceUnlessTheSplitIsCompleteAndConfirmed)
{
    struct Case {
        const char* what;
        qint64 size;
        bool pieceExists;         // film-bin.s0 is there before
        std::deque<bool> answers; // overwrite question, then delete question
        bool sourceStays;
        QString status; // after the refresh
    };
    const Case cases[] = {
        {"smaller than the block size", 2047, false, {}, true, "Datei kleiner als Blockgröße - Ende"},
        {"declined overwrite", 3000, true, {false}, true, ""},
        {"delete confirmed", 3000, false, {true}, false, ""},
        {"delete refused", 3000, false, {false}, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeAllFiles();
        writeFile(path("film.bin"), randomBytes(c.size));
        if (c.pieceExists)
            writeFile(path("film-bin.s0"), "old");
        dialogs_ = ScriptedDialogs();
        dialogs_.answers = c.answers;
        writeSettingsHere(withOptions(true, true));
        start();
        selectNames({"film.bin"});
        clickButton("Splittb");
        EXPECT_EQ(exists("film.bin"), c.sourceStays);
        EXPECT_TRUE(dialogs_.answers.empty());
        EXPECT_TRUE(dialogs_.texts("report").isEmpty()); // the plain stops say why on the status line only
        // The split's questions show under the hourglass.
        for (const auto& box : dialogs_.shown)
            EXPECT_EQ(box.cursor, Qt::WaitCursor) << box.text.toStdString();
        if (c.pieceExists) {
            EXPECT_EQ(readFile(path("film-bin.s0")), QByteArray("old"));
        } else if (c.size < 2048) {
            EXPECT_FALSE(exists("film-bin.s0"));
        }
        EXPECT_EQ(status(), c.status);
        window_.reset();
    }
}

// Stops that leave the source and an incomplete piece set are reported
// after the refresh, one line each, in one report with an error that
// stopped the action.
TEST_F(FileActionsTest, SplitsAbortedToProtectDataAreReportedAfterTheRefresh)
{
    struct Case {
        const char* what;
        std::function<void()> prepare; // a.bin and b.bin of 3000 bytes exist
        QString report;
        bool secondStays; // b.bin, split after a.bin
        bool refreshed;
    };
    const auto hardLink = [this](const char* from, const char* to) {
        ASSERT_TRUE(makeHardLink(encodeFileName(path(from)), encodeFileName(path(to))));
    };
    const Case cases[] = {
        {"a piece name is the source", [&] { hardLink("a.bin", "a-bin.s1"); },
         "Datei a-bin.s1 ist die Quelldatei selbst - Ende", false, true},
        {"two aborted splits",
         [&] {
             hardLink("a.bin", "a-bin.s0");
             writeFile(path("b-bin.s0"), "alt");
             hardLink("b-bin.s0", "b-bin.s2");
         },
         "Datei a-bin.s0 ist die Quelldatei selbst - Ende\r\n"
         "Datei b-bin.s2 ist dieselbe Datei wie b-bin.s0 - Ende",
         true, true},
        {"an aborted split, then an I/O error",
         [&] {
             hardLink("a.bin", "a-bin.s0");
             writeFile(path("b-bin.s1"), "alt");
             setReadOnly(path("b-bin.s1"));
         },
         "Datei a-bin.s0 ist die Quelldatei selbst - Ende\r\nDateizugriff verweigert", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeAllFiles();
        writeFile(path("a.bin"), randomBytes(3000, 1));
        writeFile(path("b.bin"), randomBytes(3000, 2));
        c.prepare();
        dialogs_ = ScriptedDialogs();
        writeSettingsHere(withOptions(false, true));
        start();
        selectNames({"a.bin", "b.bin"});
        clickButton("Splittb");
        EXPECT_EQ(dialogs_.texts("report"), QStringList{c.report});
        EXPECT_EQ(dialogs_.shown.back().cursor, Qt::ArrowCursor);
        EXPECT_EQ(readFile(path("a.bin")), randomBytes(3000, 1));
        if (c.secondStays) {
            EXPECT_EQ(readFile(path("b.bin")), randomBytes(3000, 2));
        } else {
            EXPECT_FALSE(exists("b.bin"));
        }
        EXPECT_EQ(status().isEmpty(), c.refreshed);
        window_.reset();
    }
}

// A source that grows while it is split has more than its pieces hold: the
// split ends as aborted, the source stays although the options delete it,
// and the report after the refresh says why.
TEST_F(FileActionsTest, SplitOfASourceThatGrowsMeanwhileIsReportedAndKeepsTheSource)
{
    const QByteArray original = randomBytes(3000);
    writeFile(path("film.bin"), original);
    writeSettingsHere(withOptions(false, true));
    start();
    selectNames({"film.bin"});
    PaintedTexts painted(control<QLabel>("Statusl"));
    bool grown = false;
    painted.onPaint = [&](const QString& text) {
        if (!grown && text.endsWith(u".s0")) {
            // Another program appends to the file.
            QFile file(path("film.bin"));
            grown = file.open(QIODevice::Append) && file.write("mehr") == 4;
        }
    };
    clickButton("Splittb");
    ASSERT_TRUE(grown);
    EXPECT_EQ(dialogs_.texts("report"), QStringList({"Datei film.bin hat sich beim Splitten geändert - Ende"}));
    EXPECT_EQ(readFile(path("film.bin")), original + "mehr");
    // The pieces hold the size taken at the start.
    EXPECT_EQ(readFile(path("film-bin.s0")) + readFile(path("film-bin.s1")) + readFile(path("film-bin.s2")), original);
    EXPECT_EQ(status(), QString());
    EXPECT_EQ(visibleNames(), QStringList({"film-bin.s0", "film-bin.s1", "film-bin.s2", "film.bin"}));
}

TEST_F(FileActionsTest, SplitKeepsASourceReplacedMeanwhileAndSaysSo)
{
    const QByteArray original = randomBytes(3000);
    writeFile(path("film.bin"), original);
    writeSettingsHere(withOptions(false, true));
    start();
    selectNames({"film.bin"});
    PaintedTexts painted(control<QLabel>("Statusl"));
    bool replaced = false;
    painted.onPaint = [&](const QString& text) {
        if (!replaced && text.endsWith(u".s1")) {
            // Another program saves a new file under the name.
            writeFile(path("neu.tmp"), "neu");
            replaced = renameReplacing(encodeFileName(path("neu.tmp")), encodeFileName(path("film.bin")));
        }
    };
    clickButton("Splittb");
    ASSERT_TRUE(replaced);
    EXPECT_EQ(readFile(path("film.bin")), QByteArray("neu"));
    EXPECT_EQ(readFile(path("film-bin.s0")) + readFile(path("film-bin.s1")) + readFile(path("film-bin.s2")), original);
    EXPECT_EQ(dialogs_.texts("report"), QStringList({"Datei film.bin wurde inzwischen ersetzt und nicht gelöscht"}));
    EXPECT_EQ(status(), QString());
    EXPECT_EQ(visibleNames(), QStringList({"film-bin.s0", "film-bin.s1", "film-bin.s2", "film.bin"}));
}

TEST_F(FileActionsTest, DeleteQuestionAfterSplitNamesTheFile)
{
    writeFile(path("film.bin"), randomBytes(3000));
    dialogs_.answers = {true};
    writeSettingsHere(withOptions(true, true));
    start();
    selectNames({"film.bin"});
    clickButton("Splittb");
    EXPECT_EQ(dialogs_.texts("question"), QStringList({"Datei film.bin wirklich löschen?"}));
}

// Enter presses a question's default button: it must never delete and never
// overwrite.
TEST_F(FileActionsTest, EveryDeleteAndOverwriteQuestionDefaultsToNo)
{
    using Answer = QuestionBox::Answer;
    struct Case {
        const char* button;
        std::vector<std::pair<const char*, QByteArray>> files;
        QStringList selected;
        std::vector<std::pair<QString, Answer>> questions; // each answered Yes
    };
    const Case cases[] = {
        {"killb",
         {{"a.txt", "a"}, {"b.txt", "b"}},
         {"a.txt", "b.txt"},
         {{"Datei a.txt wirklich löschen?", Answer::No}, {"Datei b.txt wirklich löschen?", Answer::No}}},
        {"Splittb",
         {{"film.bin", randomBytes(3000)}, {"film-bin.s0", "old"}},
         {"film.bin"},
         {{"Datei film-bin.s0 existiert. Überschreiben?", Answer::No},
          {"Datei film.bin wirklich löschen?", Answer::No}}},
        {"mergeb",
         {{"x-bin.s0", "first"}, {"x-bin.s1", "last"}, {"x.bin", "old"}},
         {"x-bin.s0", "x-bin.s1"},
         {{"Datei x.bin existiert. Überschreiben?", Answer::No},
          {"Datei x-bin.s0 wirklich löschen?", Answer::No},
          {"Datei x-bin.s1 wirklich löschen?", Answer::No}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        removeAllFiles();
        for (const auto& [name, content] : c.files)
            writeFile(path(name), content);
        dialogs_ = ScriptedDialogs();
        dialogs_.answers = std::deque<bool>(c.questions.size(), true);
        writeSettingsHere(withOptions(true, true));
        start();
        selectNames(c.selected);
        clickButton(c.button);
        std::vector<std::pair<QString, Answer>> asked;
        for (const auto& box : dialogs_.shown) {
            ASSERT_TRUE(box.defaultAnswer) << box.text.toStdString();
            asked.emplace_back(box.text, *box.defaultAnswer);
        }
        EXPECT_EQ(asked, c.questions);
        for (const QString& name : c.selected)
            EXPECT_FALSE(exists(name)) << name.toStdString();
        window_.reset();
    }
}

// The same on the real box: Enter on the overwrite question of Split and of
// Merge keeps the file that is there, Enter on Merge's question about the
// selection joins nothing, and neither costs a source.
TEST_F(FileActionsTest, EnterOnTheRealOverwriteAndMergeQuestionsKeepsEverything)
{
    struct Case {
        const char* what;
        const char* button;
        std::vector<std::pair<const char*, QByteArray>> sources; // selected
        const char* existing;                                    // the file asked about, if any
        QString question;
    };
    const Case cases[] = {
        {"split's overwrite question",
         "Splittb",
         {{"film.bin", randomBytes(3000)}},
         "film-bin.s0",
         "Datei film-bin.s0 existiert. Überschreiben?"},
        {"merge's overwrite question",
         "mergeb",
         {{"x-bin.s0", "erste"}, {"x-bin.s1", "ende"}},
         "x.bin",
         "Datei x.bin existiert. Überschreiben?"},
        {"merge's question about a gap",
         "mergeb",
         {{"x-bin.s0", "erste"}, {"x-bin.s2", "ende"}},
         nullptr,
         "Teil x-bin.s1 fehlt\nTrotzdem zusammenfügen?"}, // the box breaks lines at LF
    };
    useRealMessageBoxes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeAllFiles();
        QStringList selected;
        for (const auto& [name, content] : c.sources) {
            writeFile(path(name), content);
            selected.append(name);
        }
        if (c.existing)
            writeFile(path(c.existing), "alt");
        writeSettingsHere(withOptions(true, true));
        start();
        selectNames(selected);
        const QList<QByteArray> entries = rawEntries(encodeFileName(dirPath()));
        EnterInEachMessageBox enter;
        clickButton(c.button);
        ASSERT_EQ(enter.seen.size(), 1u);
        EXPECT_EQ(enter.seen[0].text, c.question);
        EXPECT_TRUE(enter.seen[0].focusInBox);
        EXPECT_EQ(enter.seen[0].defaultButton, QStringLiteral("&Nein"));
        if (c.existing) {
            EXPECT_EQ(readFile(path(c.existing)), QByteArray("alt"));
        }
        for (const auto& [name, content] : c.sources)
            EXPECT_EQ(readFile(path(name)), content) << name;
        // Merge asks before it writes anything.
        if (std::string_view(c.button) == "mergeb") {
            EXPECT_EQ(rawEntries(encodeFileName(dirPath())), entries);
        }
        window_.reset();
    }
}

// After the refresh that ends Split the status line tells why a split of
// the selection stopped at a check: the last such text stays. A selection
// split in full, or stopped only by the user's "Nein", leaves it empty.
TEST_F(FileActionsTest, CheckThatStoppedASplitStaysOnTheStatusLineAfterTheRefresh)
{
    struct Case {
        const char* what;
        SettingsLines settings;
        std::vector<std::pair<const char*, qint64>> sources; // selected, in list order
        std::deque<bool> answers;                            // to the overwrite questions
        QString status;
    };
    const SettingsLines asking = withOptions(true, false);
    const Case cases[] = {
        {"block size 500",
         {{"freierblock", "1"}, {"blocksize", "500"}},
         {{"a.bin", 3000}},
         {},
         "Blockgröße zu klein (<1024 Bytes) - Ende"},
        {"block size that is no number",
         {{"freierblock", "1"}, {"blocksize", "abc"}},
         {{"a.bin", 3000}},
         {},
         "Blockgröße zu klein (<1024 Bytes) - Ende"},
        {"a file smaller than the block size, then one split in full",
         SmallPieces,
         {{"a.bin", 2047}, {"b.bin", 3000}},
         {},
         "Datei kleiner als Blockgröße - Ende"},
        {"a file smaller than the block size, then a No",
         asking,
         {{"a.bin", 2047}, {"c.bin", 3000}},
         {false},
         "Datei kleiner als Blockgröße - Ende"},
        {"every file split in full", SmallPieces, {{"a.bin", 2048}, {"b.bin", 3000}}, {}, ""},
        {"only a No", asking, {{"c.bin", 3000}}, {false}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeAllFiles();
        QStringList selected;
        for (const auto& [name, size] : c.sources) {
            writeFile(path(name), randomBytes(size));
            selected.append(name);
        }
        writeFile(path("c-bin.s0"), "alt"); // asked about when c.bin is split
        dialogs_ = ScriptedDialogs();
        dialogs_.answers = c.answers;
        writeSettingsHere(c.settings);
        start();
        selectNames(selected);
        clickButton("Splittb");
        EXPECT_TRUE(dialogs_.answers.empty());
        EXPECT_EQ(status(), c.status);
        // The refresh ran all the same.
        EXPECT_FALSE(selectionButtonsEnabled());
        EXPECT_EQ(renameText(), QString());
        window_.reset();
    }
}

TEST_F(FileActionsTest, IoErrorStopsAMultiFileSplitAndDeletesNothingMore)
{
    writeFile(path("a.bin"), randomBytes(3000, 1));
    writeFile(path("b.bin"), randomBytes(3000, 2));
    writeFile(path("c.bin"), randomBytes(3000, 3));
    // The second piece of b.bin cannot be written.
    writeFile(path("b-bin.s1"), "locked");
    setReadOnly(path("b-bin.s1"));
    writeSettingsHere(withOptions(false, true));
    start();
    selectNames({"a.bin", "b.bin", "c.bin"});
    const QStringList listed = visibleNames();
    clickButton("Splittb");

    EXPECT_EQ(dialogs_.texts("report"), QStringList({"Dateizugriff verweigert"}));
    // The report comes after the hourglass has gone.
    EXPECT_EQ(dialogs_.shown.back().cursor, Qt::ArrowCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // a.bin was split in full before, and went as asked; b.bin, in work,
    // and c.bin, not reached, stay.
    EXPECT_FALSE(exists("a.bin"));
    EXPECT_TRUE(exists("b.bin"));
    EXPECT_TRUE(exists("c.bin"));
    EXPECT_FALSE(exists("c-bin.s0"));
    // No refresh: the list and the status line show the state of the stop.
    EXPECT_EQ(visibleNames(), listed);
    EXPECT_EQ(status(), QStringLiteral("Splitte b.bin -> b-bin.s1"));
}

// Names that are not valid UTF-8, as old disks hold them in Latin-1, are
// made and checked as bytes; the window sees them decoded.
TEST_F(FileActionsTest, LatinOneNameIsSummedUpSplitAndMergedBackByteExact)
{
    const QByteArray original = randomBytes(3000);
    writeRawFile("M\xFCll.bin", original);
    writeSettingsHere(withOptions(false, true));
    start();
    ASSERT_EQ(encoded(visibleNames()), QList<QByteArray>{"M\xFCll.bin"});
    clickRow(0);
    EXPECT_EQ(status(), QStringLiteral(" Dateigrösse 3000 Bytes ==> 2 Teile"));

    clickButton("Splittb");
    const QList<QByteArray> pieces{"M\xFCll-bin.s0", "M\xFCll-bin.s1", "M\xFCll-bin.s2"};
    EXPECT_EQ(rawEntries(), pieces);
    EXPECT_EQ(encoded(visibleNames()), pieces);

    selectRows({0, 1, 2});
    clickButton("mergeb");
    EXPECT_EQ(rawEntries(), QList<QByteArray>{"M\xFCll.bin"});
    EXPECT_EQ(readRawFile("M\xFCll.bin"), original);
    EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(FileActionsTest, NamesThatReadAlikeUnderALossyDecodingAreTwoAndDeleteTakesTheSelectedOne)
{
    const QList<QByteArray> names{"x\xFF.txt", "x\xEF\xBF\xBD.txt"};
    for (int selected = 0; selected < 2; ++selected) {
        for (const QByteArray& name : names)
            writeRawFile(name, name);
        writeSettingsHere(withOptions(false, false));
        start();
        ASSERT_EQ(encoded(visibleNames()), names);
        clickRow(selected);
        clickButton("killb");
        const QList<QByteArray> kept{names[1 - selected]};
        EXPECT_EQ(rawEntries(), kept);
        EXPECT_EQ(encoded(visibleNames()), kept);
    }
}

TEST_F(FileActionsTest, LatinOneNameIsOpenedAndRenamedUnderItsBytes)
{
    writeRawFile("M\xFCll.bin", "content");
    dialogs_.answers = {true};
    writeSettingsHere();
    start();
    clickRow(0);
    clickButton("Button1");
    ASSERT_EQ(shell_.calls.size(), 1u);
    EXPECT_EQ(encodeFileName(shell_.calls[0].target), encodeFileName(dirPath()) + "/M\xFCll.bin");

    EXPECT_EQ(encodeFileName(renameText()), "M\xFCll.bin");
    control<QLineEdit>("rne")->setText(QStringLiteral("Müll.bin"));
    clickButton("rnb");
    EXPECT_EQ(rawEntries(), QList<QByteArray>{"M\xC3\xBCll.bin"});
    EXPECT_EQ(readRawFile("M\xC3\xBCll.bin"), "content");
}

TEST_F(FileActionsTest, NothingSelectedSplitDeleteAndMergeOnlyRefresh)
{
    writeFile(path("a.txt"), "a");
    writeSettingsHere(withOptions(true, true));
    for (const char* button : {"Splittb", "killb", "mergeb"}) {
        SCOPED_TRACE(button);
        start();
        ASSERT_TRUE(selectionButtonsEnabled());
        setStatus(QStringLiteral("before"));
        clickButton(button);
        EXPECT_EQ(status(), QString());
        EXPECT_FALSE(selectionButtonsEnabled());
        EXPECT_EQ(QDir(dirPath()).entryList(QDir::Files), QStringList({"a.txt"}));
        EXPECT_TRUE(dialogs_.shown.empty());
        window_.reset();
    }
}

TEST_F(FileActionsTest, OpenWithNothingSelectedDoesNothing)
{
    writeSettingsHere();
    start();
    setStatus(QStringLiteral("before"));
    clickButton("Button1");
    EXPECT_TRUE(shell_.calls.empty());
    EXPECT_EQ(status(), QStringLiteral("before"));
}

TEST_F(FileActionsTest, MergeDeclinedAtTheOverwriteQuestionKeepsEverything)
{
    writeFile(path("x-bin.s0"), "first");
    writeFile(path("x-bin.s1"), "last");
    writeFile(path("x.bin"), "existing");
    dialogs_.answers = {false};
    writeSettingsHere(withOptions(true, true));
    start();
    selectNames({"x-bin.s0", "x-bin.s1"});
    const QString summary = status();
    clickButton("mergeb");
    EXPECT_EQ(dialogs_.texts("question"), QStringList({"Datei x.bin existiert. Überschreiben?"}));
    // The merge's own question shows under the hourglass.
    EXPECT_EQ(dialogs_.shown.front().cursor, Qt::WaitCursor);
    EXPECT_EQ(readFile(path("x.bin")), QByteArray("existing"));
    EXPECT_TRUE(exists("x-bin.s0"));
    EXPECT_TRUE(exists("x-bin.s1"));
    EXPECT_EQ(fileList()->selectedItems().size(), 2);
    EXPECT_EQ(renameText(), QStringLiteral("x-bin.s1"));
    EXPECT_TRUE(selectionButtonsEnabled());
    EXPECT_EQ(status(), summary);

    // So the user can click Merge again and allow it.
    dialogs_.answers = {true, true, true};
    clickButton("mergeb");
    EXPECT_EQ(readFile(path("x.bin")), QByteArray("firstlast"));
    EXPECT_FALSE(exists("x-bin.s0"));
    EXPECT_FALSE(exists("x-bin.s1"));
}

// Merge looks at the whole selection before it writes: one that would not
// give one original back is asked about, naming its first problem, and No
// leaves everything as it was.
TEST_F(FileActionsTest, MergeOfASelectionThatIsNoWholeSetAsksAndNoKeepsEverything)
{
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, qint64>> files; // written with their sizes
        QStringList selected;                              // empty: all files
        std::function<void()> checksumFile;                // puts something at x-bin.sha256
        QString problem;                                   // the question's first line
    };
    const auto listing = [this](const QStringList& pieces) { return [this, pieces] { writeChecksumFile(pieces); }; };
    const QStringList wholeSet{"x-bin.s0", "x-bin.s1", "x-bin.s2"};
    const std::vector<std::pair<const char*, qint64>> threePieces{
        {"x-bin.s0", 1024}, {"x-bin.s1", 1024}, {"x-bin.s2", 10}};
    const Case cases[] = {
        {"two sets",
         {{"a-bin.s0", 1024}, {"a-bin.s1", 10}, {"b-bin.s0", 1024}, {"b-bin.s1", 10}},
         {},
         {},
         "Die Auswahl enthält Teile von 2 Sätzen (a-bin, b-bin)"},
        {"two counter widths of one stem",
         {{"x-bin.s0", 1024}, {"x-bin.s01", 10}},
         {},
         {},
         "Die Auswahl enthält Teile von 2 Sätzen (x-bin.s0, x-bin.s00)"},
        {"a repair's backup among the pieces",
         {{"x-bin.s0", 1024}, {"x-bin.s1", 1024}, {"x-bin.s1.1", 1024}, {"x-bin.s2", 10}},
         {},
         {},
         "x-bin.s1.1 ist kein Teil von x-bin"},
        {"another file with the set",
         {{"notiz.txt", 10}, {"x-bin.s0", 1024}, {"x-bin.s1", 10}},
         {},
         {},
         "notiz.txt ist kein Teil von x-bin"},
        {"the middle piece missing", {{"x-bin.s0", 1024}, {"x-bin.s2", 10}}, {}, {}, "Teil x-bin.s1 fehlt"},
        {"the first piece missing", {{"x-bin.s1", 1024}, {"x-bin.s2", 10}}, {}, {}, "Teil x-bin.s0 fehlt"},
        {"a wide counter", {{"x-bin.s08", 1024}, {"x-bin.s10", 10}}, {}, {}, "Teil x-bin.s00 fehlt"},
        {"a short middle piece",
         {{"x-bin.s0", 1024}, {"x-bin.s1", 1000}, {"x-bin.s2", 10}},
         {},
         {},
         "Teil x-bin.s1 ist zu kurz"},
        {"a long middle piece",
         {{"x-bin.s0", 1024}, {"x-bin.s1", 1030}, {"x-bin.s2", 10}},
         {},
         {},
         "Teil x-bin.s1 ist zu lang"},
        {"a long last piece", {{"x-bin.s0", 1024}, {"x-bin.s1", 1025}}, {}, {}, "Teil x-bin.s1 ist zu lang"},
        // Joining would give a short file, and deleting the sources would
        // then leave nothing else.
        {"a piece beside not selected",
         threePieces,
         {"x-bin.s0", "x-bin.s1"},
         {},
         "Teil x-bin.s2 liegt daneben, ist aber nicht ausgewählt"},
        {"a listed piece beside not selected",
         threePieces,
         {"x-bin.s0", "x-bin.s2"},
         listing(wholeSet),
         "Teil x-bin.s1 liegt daneben, ist aber nicht ausgewählt"},
        {"a listed piece missing",
         {{"x-bin.s0", 1024}, {"x-bin.s1", 1024}},
         {},
         [this, wholeSet] {
             writeFile(path("x-bin.s2"), "z");
             writeChecksumFile(wholeSet);
             QFile::remove(path("x-bin.s2"));
         },
         "Teil x-bin.s2 fehlt (laut x-bin.sha256)"},
        // Tools that deduplicate disks link alike pieces; without a
        // checksum file to confirm them, the window asks.
        {"one file twice",
         {{"x-bin.s0", 1024}, {"x-bin.s1", 1024}},
         {"x-bin.s0", "x-bin.s1", "x-bin.s2"},
         [this] { ASSERT_TRUE(makeHardLink(encodeFileName(path("x-bin.s1")), encodeFileName(path("x-bin.s2")))); },
         "x-bin.s2 und x-bin.s1 sind dieselbe Datei"},
        {"a selected piece not listed", threePieces, wholeSet, listing({"x-bin.s0", "x-bin.s1"}),
         "Teil x-bin.s2 steht nicht in x-bin.sha256"},
        // Whatever stands in the checksum file's place, the window is not
        // held reading it.
        {"a named pipe as the checksum file", threePieces, wholeSet, [this] { makeFifo(path("x-bin.sha256")); },
         "x-bin.sha256 ist nicht lesbar (Dateizugriff verweigert)"},
        {"a link to a device as the checksum file", threePieces, wholeSet,
         [this] { ASSERT_TRUE(makeSymlink("/dev/zero", encodeFileName(path("x-bin.sha256")))); },
         "x-bin.sha256 ist nicht lesbar (Dateizugriff verweigert)"},
        // A stick that filled up before the small file was copied.
        {"an empty checksum file", threePieces, wholeSet, [this] { writeFile(path("x-bin.sha256"), ""); },
         "x-bin.sha256 ist leer"},
        {"a checksum file of comments only", threePieces, wholeSet,
         [this] { writeFile(path("x-bin.sha256"), QByteArray("# Kommentar\n").repeated(10'000)); },
         "x-bin.sha256 enthält keine Prüfsummenzeile"},
        {"a checksum file that names no piece", threePieces, wholeSet, listing({}),
         "x-bin.sha256 nennt keine Teile des Satzes"},
        {"a file that is no checksum file in its place", threePieces, wholeSet,
         [this] { writeFile(path("x-bin.sha256"), QByteArray("# Teile\nkeine Prüfsumme\n")); },
         "Zeile 2 von x-bin.sha256 ist keine Prüfsummenzeile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeAllFiles();
        QStringList names;
        for (const auto& [name, size] : c.files) {
            writeFile(path(name), randomBytes(size));
            names.append(name);
        }
        if (c.checksumFile)
            c.checksumFile();
        const QStringList selected = c.selected.isEmpty() ? names : c.selected;
        dialogs_ = ScriptedDialogs();
        dialogs_.answers = {false};
        writeSettingsHere(withOptions(true, true));
        start();
        selectNames(selected);
        const QList<QByteArray> entries = rawEntries(encodeFileName(dirPath()));
        const QStringList listed = visibleNames();
        const QString summary = status();
        clickButton("mergeb");
        ASSERT_EQ(dialogs_.shown.size(), 1u);
        EXPECT_EQ(dialogs_.shown[0].kind, QStringLiteral("question"));
        EXPECT_EQ(dialogs_.shown[0].text, c.problem + QStringLiteral("\r\nTrotzdem zusammenfügen?"));
        EXPECT_EQ(dialogs_.shown[0].defaultAnswer, QuestionBox::Answer::No);
        // Under the hourglass, as the merge's own overwrite question.
        EXPECT_EQ(dialogs_.shown[0].cursor, Qt::WaitCursor);
        // A declined merge: nothing made, nothing deleted, no refresh.
        EXPECT_EQ(rawEntries(encodeFileName(dirPath())), entries);
        EXPECT_EQ(visibleNames(), listed);
        EXPECT_EQ(fileList()->selectedItems().size(), selected.size());
        EXPECT_EQ(renameText(), selected.back());
        EXPECT_TRUE(selectionButtonsEnabled());
        EXPECT_EQ(status(), summary);
        window_.reset();
    }
}

// Yes joins the set as it is, exactly as a merge without the question; the
// target's overwrite question comes only after it.
TEST_F(FileActionsTest, MergeOfASetWithAGapJoinsWhatThereIsOnYes)
{
    const QByteArray first = randomBytes(1024, 1);
    const QByteArray last = randomBytes(10, 2);
    writeFile(path("x-bin.s0"), first);
    writeFile(path("x-bin.s2"), last);
    writeFile(path("x.bin"), "old");
    dialogs_.answers = {true, true};
    writeSettingsHere(withOptions(false, false));
    start();
    selectNames({"x-bin.s0", "x-bin.s2"});
    clickButton("mergeb");
    EXPECT_EQ(dialogs_.texts("question"),
              QStringList({"Teil x-bin.s1 fehlt\r\nTrotzdem zusammenfügen?", "Datei x.bin existiert. Überschreiben?"}));
    EXPECT_EQ(readFile(path("x.bin")), first + last);
    EXPECT_EQ(visibleNames(), QStringList({"x-bin.s0", "x-bin.s2", "x.bin"}));
    EXPECT_EQ(status(), QString());
}

// One clean set, with its checksum file beside it or without, and a
// selection that holds no piece in the form a split writes are joined as
// they are, without a question. The window holds sizes to the first piece
// only: an empty last piece is no concern of it.
TEST_F(FileActionsTest, MergeOfOneCleanSetOrOfNoPiecesAsksNothing)
{
    enum ChecksumFile { None, Beside, Selected }; // x-bin.sha256 lists the files
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, qint64>> files; // selected, in list order
        ChecksumFile checksumFile;
        const char* target;
    };
    const std::vector<std::pair<const char*, qint64>> threePieces{
        {"x-bin.s0", 1024}, {"x-bin.s1", 1024}, {"x-bin.s2", 10}};
    const Case cases[] = {
        {"one clean set", threePieces, None, "x.bin"},
        {"one clean set with its checksum file beside it", threePieces, Beside, "x.bin"},
        // The set's own checksum file is read, never joined.
        {"one clean set with its checksum file selected", threePieces, Selected, "x.bin"},
        {"an empty last piece", {{"x-bin.s0", 1024}, {"x-bin.s1", 0}}, None, "x.bin"},
        // With no piece, sizes do not matter.
        {"files that are no pieces", {{"rest.mpg", 10}, {"teil.mpg", 1024}}, None, "rest_M.mpg"},
        {"pieces in another form", {{"x-bin.S0", 10}, {"x-bin.S2", 1024}}, None, "x.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeAllFiles();
        QStringList names;
        QByteArray joined;
        for (const auto& [name, size] : c.files) {
            const QByteArray content = randomBytes(size, unsigned(names.size()));
            writeFile(path(name), content);
            names.append(name);
            joined += content;
        }
        if (c.checksumFile != None)
            writeChecksumFile(names);
        dialogs_ = ScriptedDialogs();
        writeSettingsHere(withOptions(true, false));
        start();
        selectNames(c.checksumFile == Selected ? names + QStringList{"x-bin.sha256"} : names);
        clickButton("mergeb");
        EXPECT_TRUE(dialogs_.shown.empty());
        EXPECT_EQ(readFile(path(c.target)), joined);
        EXPECT_TRUE(visibleNames().contains(QLatin1String(c.target)));
        window_.reset();
    }
}

// With its checksum file beside it, each piece is checked as it is joined.
// A piece whose bytes differ from its line costs the joined file and no
// source, and the report after the refresh names it.
TEST_F(FileActionsTest, MergeChecksEachPieceAgainstTheChecksumFileBesideTheSet)
{
    const QStringList pieces{"x-bin.s0", "x-bin.s1", "x-bin.s2"};
    const QByteArray original = randomBytes(2058);
    struct Case {
        const char* what;
        const char* changed; // a piece changed after the checksum file was written
    };
    for (const Case& c : {Case{"every piece as listed", nullptr}, Case{"one piece changed", "x-bin.s1"}}) {
        SCOPED_TRACE(c.what);
        removeAllFiles();
        writeFile(path("x-bin.s0"), original.left(1024));
        writeFile(path("x-bin.s1"), original.mid(1024, 1024));
        writeFile(path("x-bin.s2"), original.mid(2048));
        writeChecksumFile(pieces);
        if (c.changed) {
            QByteArray bytes = readFile(path(c.changed));
            bytes[100] = char(bytes[100] ^ 1);
            writeFile(path(c.changed), bytes);
        }
        dialogs_ = ScriptedDialogs();
        // Yes to each delete question; a wrong join must not ask them.
        if (!c.changed)
            dialogs_.answers = {true, true, true};
        QStringList listedAtReport;
        qsizetype selectedAtReport = -1;
        dialogs_.whileReporting = [&](const QString&) {
            listedAtReport = visibleNames();
            selectedAtReport = fileList()->selectedItems().size();
        };
        writeSettingsHere(withOptions(true, true));
        start();
        selectNames(pieces);
        clickButton("mergeb");
        EXPECT_TRUE(dialogs_.answers.empty());
        EXPECT_EQ(status(), QString());
        if (!c.changed) {
            EXPECT_EQ(readFile(path("x.bin")), original);
            EXPECT_TRUE(dialogs_.texts("report").isEmpty());
            EXPECT_EQ(visibleNames(), QStringList({"x-bin.sha256", "x.bin"}));
            continue;
        }
        EXPECT_EQ(dialogs_.texts("report"),
                  QStringList({"Prüfsumme von Teil x-bin.s1 stimmt nicht (laut x-bin.sha256)\r\n"
                               "x.bin wurde wieder gelöscht"}));
        EXPECT_FALSE(exists("x.bin"));
        for (const QString& piece : pieces)
            EXPECT_TRUE(exists(piece)) << piece.toStdString();
        // The refresh came first, so the report stands over the list as it is.
        EXPECT_EQ(listedAtReport, QStringList({"x-bin.s0", "x-bin.s1", "x-bin.s2", "x-bin.sha256"}));
        EXPECT_EQ(selectedAtReport, 0);
        EXPECT_EQ(visibleNames(), listedAtReport);
        window_.reset();
    }
}

// The set is looked at as it is when Merge is clicked: a piece gone since
// it was selected is asked about as missing, and on Yes the merge stops at
// it with the report and deletes no source.
TEST_F(FileActionsTest, MergeOfASetWhosePieceHasGoneAsksAndStopsWithTheReport)
{
    writeFile(path("x-bin.s0"), randomBytes(1024));
    writeFile(path("x-bin.s1"), randomBytes(10));
    dialogs_.answers = {true};
    writeSettingsHere(withOptions(false, true));
    start();
    selectNames({"x-bin.s0", "x-bin.s1"});
    QFile::remove(path("x-bin.s1"));
    clickButton("mergeb");
    EXPECT_EQ(dialogs_.texts("question"), QStringList({"Teil x-bin.s1 fehlt\r\nTrotzdem zusammenfügen?"}));
    EXPECT_EQ(dialogs_.texts("report"), QStringList({"Datei nicht gefunden"}));
    EXPECT_EQ(readFile(path("x-bin.s0")), randomBytes(1024));
    EXPECT_TRUE(selectionButtonsEnabled());
}

TEST_F(FileActionsTest, MergeRefusedForATargetAmongTheSourcesKeepsEverything)
{
    writeFile(path("x-bin.s0"), "first");
    writeFile(path("x.bin"), "existing");
    // Whether the overwrite question comes first is the merge's business.
    dialogs_.answers = {true};
    writeSettingsHere(withOptions(false, true));
    start();
    selectNames({"x-bin.s0", "x.bin"});
    clickButton("mergeb");
    EXPECT_EQ(readFile(path("x.bin")), QByteArray("existing"));
    EXPECT_EQ(readFile(path("x-bin.s0")), QByteArray("first"));
    EXPECT_EQ(fileList()->selectedItems().size(), 2);
    EXPECT_TRUE(selectionButtonsEnabled());
    EXPECT_EQ(status(), QStringLiteral("Zieldatei x.bin ist unter den Quelldateien - Ende"));
}

// The set's checksum file selected with its pieces is read, not joined,
// and "delete sources" still deletes the whole selection.
TEST_F(FileActionsTest, MergeWithTheChecksumFileSelectedDeletesTheWholeSelection)
{
    const QByteArray original = randomBytes(2058, 3);
    writeFile(path("x-bin.s0"), original.left(1024));
    writeFile(path("x-bin.s1"), original.mid(1024, 1024));
    writeFile(path("x-bin.s2"), original.mid(2048));
    writeChecksumFile({"x-bin.s0", "x-bin.s1", "x-bin.s2"});
    writeSettingsHere(withOptions(false, true));
    start();
    selectNames({"x-bin.s0", "x-bin.s1", "x-bin.s2", "x-bin.sha256"});
    clickButton("mergeb");
    EXPECT_TRUE(dialogs_.shown.empty());
    EXPECT_EQ(readFile(path("x.bin")), original);
    EXPECT_EQ(visibleNames(), QStringList({"x.bin"}));
}

TEST_F(FileActionsTest, MergeThenDeleteAsksPerSourceUnderTheDefaultCursor)
{
    writeFile(path("x-bin.s0"), "first");
    writeFile(path("x-bin.s1"), "last");
    dialogs_.answers = {true, false};
    writeSettingsHere(withOptions(true, true));
    start();
    selectNames({"x-bin.s0", "x-bin.s1"});
    clickButton("mergeb");
    EXPECT_EQ(readFile(path("x.bin")), QByteArray("firstlast"));
    EXPECT_EQ(dialogs_.texts("question"),
              QStringList({"Datei x-bin.s0 wirklich löschen?", "Datei x-bin.s1 wirklich löschen?"}));
    for (const auto& box : dialogs_.shown)
        EXPECT_EQ(box.cursor, Qt::ArrowCursor);
    EXPECT_FALSE(exists("x-bin.s0"));
    EXPECT_TRUE(exists("x-bin.s1"));
    EXPECT_EQ(visibleNames(), QStringList({"x-bin.s1", "x.bin"}));
}

// While the delete question for the second piece is open, that piece is
// replaced or made read-only: it stays, and only a replaced one is told of.
TEST_F(FileActionsTest, MergeDeletesOnlyTheSourcesItReadAsTheyWere)
{
    struct Case {
        const char* what;
        std::function<void()> meanwhile;
        QStringList reports;
        QByteArray secondAfter;
    };
    const Case cases[] = {
        {"replaced",
         [this] {
             writeFile(path("neu.tmp"), "neu");
             ASSERT_TRUE(renameReplacing(encodeFileName(path("neu.tmp")), encodeFileName(path("x-bin.s1"))));
         },
         {"Datei x-bin.s1 wurde inzwischen ersetzt und nicht gelöscht"},
         "neu"},
        {"read-only", [this] { setReadOnly(path("x-bin.s1")); }, {}, "last"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeAllFiles();
        writeFile(path("x-bin.s0"), "first");
        writeFile(path("x-bin.s1"), "last");
        dialogs_ = ScriptedDialogs();
        dialogs_.answers = {true, true};
        dialogs_.whileAsking = [&](const QString& question) {
            if (question.contains(u"x-bin.s1"))
                c.meanwhile();
        };
        writeSettingsHere(withOptions(true, true));
        start();
        selectNames({"x-bin.s0", "x-bin.s1"});
        clickButton("mergeb");
        EXPECT_EQ(readFile(path("x.bin")), QByteArray("firstlast"));
        EXPECT_FALSE(exists("x-bin.s0"));
        EXPECT_EQ(readFile(path("x-bin.s1")), c.secondAfter);
        EXPECT_EQ(dialogs_.texts("report"), c.reports);
        EXPECT_EQ(visibleNames(), QStringList({"x-bin.s1", "x.bin"}));
        window_.reset();
    }
}

TEST_F(FileActionsTest, MergeWithoutDeletingKeepsTheSourcesAndListsTheTarget)
{
    writeFile(path("teil.mpg"), "teil");
    writeFile(path("rest.mpg"), "rest");
    writeSettingsHere(withOptions(true, false));
    start();
    selectNames({"rest.mpg", "teil.mpg"});
    clickButton("mergeb");
    EXPECT_EQ(readFile(path("rest_M.mpg")), QByteArray("restteil"));
    EXPECT_EQ(visibleNames(), QStringList({"rest.mpg", "rest_M.mpg", "teil.mpg"}));
    EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(FileActionsTest, IoErrorStopsTheMergeAndDeletesNoSource)
{
    writeFile(path("x-bin.s0"), "first");
    writeFile(path("x-bin.s1"), "last");
    writeSettingsHere(withOptions(false, true));
    start();
    selectNames({"x-bin.s0", "x-bin.s1"});
    // Opening a source asks for writing too, so a read-only one fails.
    setReadOnly(path("x-bin.s1"));
    const QStringList listed = visibleNames();
    const int descriptors = openDescriptorCount();
    clickButton("mergeb");

    EXPECT_EQ(dialogs_.texts("report"), QStringList({"Dateizugriff verweigert"}));
    EXPECT_EQ(dialogs_.shown.back().cursor, Qt::ArrowCursor);
    EXPECT_EQ(readFile(path("x-bin.s0")), QByteArray("first"));
    EXPECT_EQ(readFile(path("x-bin.s1")), QByteArray("last"));
    // No refresh: the half-written target is not listed yet, the selection
    // and the buttons stay.
    EXPECT_EQ(visibleNames(), listed);
    EXPECT_EQ(fileList()->selectedItems().size(), 2);
    EXPECT_TRUE(selectionButtonsEnabled());
    EXPECT_FALSE(status().isEmpty());
    // The files of the stopped merge were closed on the way out.
    EXPECT_EQ(openDescriptorCount(), descriptors);
}

// After Yes to the overwrite question the old target stays until the joined
// file is complete and checked: a checksum that differs, an I/O error, a
// piece that changes while it is joined, or a read-only target leave it as
// it was, nothing else under its name and every source in place; a join
// that succeeds replaces it and keeps its permissions.
TEST_F(FileActionsTest, MergeOverAnOldTargetKeepsItUntilTheJoinIsCompleteAndChecked)
{
    const QStringList pieces{"x-bin.s0", "x-bin.s1", "x-bin.s2"};
    const QByteArray original = randomBytes(2058, 7);
    const auto flipByte = [this](const char* name) {
        QByteArray bytes = readFile(path(name));
        bytes[5] = char(bytes[5] ^ 1);
        writeFile(path(name), bytes);
    };
    struct Case {
        const char* what;
        bool checksumFile;
        std::function<void()> before;     // after the selection
        std::function<void()> whileAsked; // while the overwrite question is open
        QStringList reports;
    };
    const Case cases[] = {
        {"a checksum that differs",
         true,
         [&] { flipByte("x-bin.s1"); },
         {},
         {"Prüfsumme von Teil x-bin.s1 stimmt nicht (laut x-bin.sha256)\r\nx.bin wurde wieder gelöscht"}},
        {"an I/O error", false, [this] { setReadOnly(path("x-bin.s2")); }, {}, {"Dateizugriff verweigert"}},
        {"a piece that grows after the look",
         false,
         {},
         [this] {
             QFile piece(path("x-bin.s1"));
             ASSERT_TRUE(piece.open(QIODevice::Append));
             piece.write("mehr");
         },
         {"x-bin.s1 hat sich beim Zusammenfügen geändert"}},
        {"a piece replaced after the look",
         false,
         {},
         [this] {
             writeFile(path("neu.tmp"), readFile(path("x-bin.s0")));
             ASSERT_TRUE(renameReplacing(encodeFileName(path("neu.tmp")), encodeFileName(path("x-bin.s0"))));
         },
         {"x-bin.s0 hat sich beim Zusammenfügen geändert"}},
        {"a read-only target", false, [this] { setReadOnly(path("x.bin")); }, {}, {"Dateizugriff verweigert"}},
        {"all well", true, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeAllFiles();
        writeFile(path("x-bin.s0"), original.left(1024));
        writeFile(path("x-bin.s1"), original.mid(1024, 1024));
        writeFile(path("x-bin.s2"), original.mid(2048));
        if (c.checksumFile)
            writeChecksumFile(pieces);
        writeFile(path("x.bin"), "die alte Datei");
        ASSERT_TRUE(QFile::setPermissions(path("x.bin"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        dialogs_ = ScriptedDialogs();
        dialogs_.answers = {true};
        dialogs_.whileAsking = [&](const QString&) {
            if (c.whileAsked)
                c.whileAsked();
        };
        writeSettingsHere(withOptions(false, true));
        start();
        selectNames(pieces);
        if (c.before)
            c.before();
        clickButton("mergeb");
        EXPECT_EQ(dialogs_.texts("question"), QStringList{"Datei x.bin existiert. Überschreiben?"});
        EXPECT_EQ(dialogs_.texts("report"), c.reports);
        QStringList hidden = QDir(dirPath()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        hidden.removeIf([](const QString& name) { return !name.startsWith(u'.'); });
        EXPECT_EQ(hidden, QStringList()) << "no hidden file stays";
        if (c.reports.isEmpty()) {
            EXPECT_EQ(readFile(path("x.bin")), original);
            EXPECT_EQ(
                QFile::permissions(path("x.bin"))
                    & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup),
                QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
            for (const QString& piece : pieces)
                EXPECT_FALSE(exists(piece)) << "the sources go after a whole join";
            window_.reset();
            continue;
        }
        EXPECT_EQ(readFile(path("x.bin")), QByteArray("die alte Datei"));
        for (const QString& piece : pieces)
            EXPECT_TRUE(exists(piece)) << "no source goes";
        window_.reset();
    }
}

TEST_F(FileActionsTest, MergeWithAShortWriteIsReportedAndDeletesNoSource)
{
    // The first source fills the target past the limit: the write stores
    // only part of the bytes, as on a full disk, and the merge stops.
    const QByteArray first = randomBytes(6000);
    writeFile(path("x-bin.s0"), first);
    writeFile(path("x-bin.s1"), "");
    writeSettingsHere(withOptions(false, true));
    start();
    selectNames({"x-bin.s0", "x-bin.s1"});
    const QStringList listed = visibleNames();
    {
        FileSizeLimit limit(4096);
        clickButton("mergeb");
    }
    EXPECT_EQ(dialogs_.texts("report"), QStringList({"Zu wenig Speicherplatz"}));
    EXPECT_FALSE(exists("x.bin")) << "nothing stands under the target's name";
    EXPECT_EQ(readFile(path("x-bin.s0")), first);
    EXPECT_TRUE(exists("x-bin.s1"));
    // As after any I/O error: no refresh, the selection stays.
    EXPECT_EQ(visibleNames(), listed);
    EXPECT_TRUE(selectionButtonsEnabled());
}

TEST_F(FileActionsTest, DeleteGoesOnPastAFileThatIsAlreadyGone)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        writeFile(path(name), name);
    writeSettingsHere(withOptions(false, false));
    start();
    selectNames({"a.txt", "b.txt", "c.txt"});
    QFile::remove(path("a.txt"));
    clickButton("killb");
    EXPECT_TRUE(dialogs_.shown.empty());
    EXPECT_FALSE(exists("b.txt"));
    EXPECT_FALSE(exists("c.txt"));
    EXPECT_EQ(visibleNames(), QStringList());
}

TEST_F(FileActionsTest, DeleteKeepsAReadOnlyFileWithoutAReport)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        writeFile(path(name), name);
    writeSettingsHere(withOptions(false, false));
    start();
    selectNames({"a.txt", "b.txt", "c.txt"});
    setReadOnly(path("b.txt")); // after the selection, whose summary opens the files
    clickButton("killb");
    EXPECT_TRUE(dialogs_.shown.empty());
    EXPECT_EQ(readFile(path("b.txt")), QByteArray("b.txt"));
    EXPECT_EQ(visibleNames(), QStringList({"b.txt"}));
}

TEST_F(FileActionsTest, DeleteAsksEachFileAndSkipsOnNo)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        writeFile(path(name), name);
    writeFile(path("locked.txt"), "l");
    dialogs_.answers = {true, false, true};
    writeSettingsHere(withOptions(true, false));
    start();
    selectNames({"a.txt", "b.txt", "c.txt"});
    clickButton("killb");
    EXPECT_EQ(dialogs_.texts("question"),
              QStringList(
                  {"Datei a.txt wirklich löschen?", "Datei b.txt wirklich löschen?", "Datei c.txt wirklich löschen?"}));
    for (const auto& box : dialogs_.shown)
        EXPECT_EQ(box.cursor, Qt::ArrowCursor);
    EXPECT_EQ(visibleNames(), QStringList({"b.txt", "locked.txt"}));
}

TEST_F(FileActionsTest, DeleteWithoutSafetyChecksAsksNothing)
{
    writeFile(path("a.txt"), "a");
    writeFile(path("b.txt"), "b");
    writeSettingsHere(withOptions(false, false));
    start();
    selectNames({"b.txt"});
    clickButton("killb");
    EXPECT_TRUE(dialogs_.shown.empty());
    EXPECT_EQ(visibleNames(), QStringList({"a.txt"}));
}

TEST_F(FileActionsTest, RenameAsksWithBothPathsAndMoves)
{
    writeFile(path("old.txt"), "content");
    dialogs_.answers = {true};
    writeSettingsHere();
    start();
    selectNames({"old.txt"});
    control<QLineEdit>("rne")->setText(QStringLiteral("new.txt"));
    clickButton("rnb");
    EXPECT_EQ(
        dialogs_.texts("okcancel"),
        QStringList({"Wirklich \r\n\"" + path("old.txt") + "\"\r\numbenennen in \r\n\"" + path("new.txt") + "\"?"}));
    EXPECT_EQ(readFile(path("new.txt")), QByteArray("content"));
    EXPECT_FALSE(exists("old.txt"));
    EXPECT_EQ(visibleNames(), QStringList({"new.txt"}));
    EXPECT_EQ(renameText(), QString());
}

TEST_F(FileActionsTest, RenameCancelledChangesNothing)
{
    writeFile(path("old.txt"), "content");
    dialogs_.answers = {false};
    writeSettingsHere();
    start();
    selectNames({"old.txt"});
    control<QLineEdit>("rne")->setText(QStringLiteral("new.txt"));
    clickButton("rnb");
    EXPECT_TRUE(exists("old.txt"));
    EXPECT_FALSE(exists("new.txt"));
    EXPECT_EQ(renameText(), QStringLiteral("new.txt"));
    EXPECT_TRUE(selectionButtonsEnabled());
    EXPECT_EQ(fileList()->selectedItems().size(), 1);
}

TEST_F(FileActionsTest, FailedRenameBeepsShowsTheErrorBoxAndRefreshes)
{
    const struct {
        const char* what;
        const char* newName;
    } cases[] = {{"onto an existing file", "taken.txt"}, {"emptied field", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(path("old.txt"), "old");
        writeFile(path("taken.txt"), "taken");
        dialogs_ = ScriptedDialogs();
        dialogs_.answers = {true};
        writeSettingsHere();
        start();
        selectNames({"old.txt"});
        control<QLineEdit>("rne")->setText(QLatin1String(c.newName));
        clickButton("rnb");
        EXPECT_EQ(dialogs_.kinds(), QStringList({"okcancel", "beep", "error box"}));
        EXPECT_EQ(dialogs_.texts("error box"), QStringList({"Datei schreibgeschützt oder existiert schon"}));
        EXPECT_EQ(readFile(path("old.txt")), QByteArray("old"));
        EXPECT_EQ(readFile(path("taken.txt")), QByteArray("taken"));
        EXPECT_EQ(renameText(), QString());
        EXPECT_FALSE(selectionButtonsEnabled());
        window_.reset();
    }
}

TEST_F(FileActionsTest, RenameBeforeAnyClickNeverMovesTheDirectory)
{
    dialogs_.answers = {true};
    writeSettingsHere();
    start();
    // No refresh ran yet, so Rename is enabled with no entry clicked: the
    // old path is the browsed directory itself.
    ASSERT_TRUE(selectionButtonsEnabled());
    const QString moved = dirPath() + QStringLiteral("-moved");
    control<QLineEdit>("rne")->setText(QStringLiteral("../") + QFileInfo(moved).fileName());
    clickButton("rnb");
    EXPECT_TRUE(QFileInfo(dirPath()).isDir());
    EXPECT_FALSE(QFileInfo::exists(moved));
    EXPECT_EQ(dialogs_.kinds(), QStringList({"okcancel", "beep", "error box"}));
}

TEST_F(FileActionsTest, OpenHandsEachSelectedFileToTheShell)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        writeFile(path(name), name);
    writeSettingsHere();
    start();
    selectNames({"a.txt", "b.txt", "c.txt"});
    shell_.results = {42, 31, 42};
    clickButton("Button1");
    ASSERT_EQ(shell_.calls.size(), 3u);
    EXPECT_EQ(shell_.calls[1].target, path("b.txt"));
    EXPECT_EQ(shell_.calls[1].workingDirectory, dirPath() + '/');
    EXPECT_EQ(status(), "\"" + path("c.txt") + "\" aufgerufen");
    EXPECT_TRUE(selectionButtonsEnabled());
    EXPECT_EQ(fileList()->selectedItems().size(), 3);
}

TEST_F(FileActionsTest, OpenFailureShowsTheShellsNumber)
{
    writeFile(path("a.xyz"), "a");
    writeSettingsHere();
    start();
    selectNames({"a.xyz"});
    for (const int result : {31, 2, 32}) {
        shell_.results = {result};
        clickButton("Button1");
        EXPECT_EQ(status(),
                  "ShellAPI-Fehler (#" + QString::number(result) + ") bei Aufruf von \"" + path("a.xyz") + "\"");
    }
    shell_.results = {33};
    clickButton("Button1");
    EXPECT_EQ(status(), "\"" + path("a.xyz") + "\" aufgerufen");
}

// x.bin of 5000 bytes in pieces of 1024, the last of 904, protected by
// par2 with two recovery blocks, one slice per piece.
class RebuildMergeTest : public FileActionsTest {
protected:
    const QStringList pieces_{"x-bin.s0", "x-bin.s1", "x-bin.s2", "x-bin.s3", "x-bin.s4"};
    QByteArray source_;

    void writeProtectedSet()
    {
        source_ = randomBytes(5000, 17);
        for (qsizetype i = 0; i < pieces_.size(); ++i)
            writeFile(path(pieces_[i]), source_.mid(i * 1024, 1024));
        const Par2Run create =
            runPar2(dirPath(), QStringList{"create", "-q", "-s1024", "-c2", "-n1", "x-bin.par2"} + pieces_);
        ASSERT_EQ(create.exitCode, 0) << create.output.toStdString();
    }
    void damage(const QString& name) const
    {
        QByteArray bytes = readFile(path(name));
        bytes[7] = char(bytes[7] ^ 0x01);
        writeFile(path(name), bytes);
    }
};

// A lost piece is asked about before anything is read, a damaged one once
// the pieces are read, while the join waits on its staged file; "Ja" joins
// the original from the rebuilt bytes and writes no piece, "Nein" joins
// nothing, and a set beyond its recovery data says so in today's question.
TEST_F(RebuildMergeTest, MergeAsksToRebuildAndJoinsTheOriginalOnYes)
{
    struct Case {
        const char* what;
        QStringList lost;
        QStringList damaged;
        std::deque<bool> answers;
        bool deleteSources;
        QStringList questions;
        bool joined;
    };
    const Case cases[] = {
        {"one lost, Ja",
         {"x-bin.s3"},
         {},
         {true},
         false,
         {"Teil x-bin.s3 fehlt. Aus x-bin.par2 wiederherstellen und zusammenfügen?"},
         true},
        {"one lost, Nein",
         {"x-bin.s3"},
         {},
         {false},
         false,
         {"Teil x-bin.s3 fehlt. Aus x-bin.par2 wiederherstellen und zusammenfügen?"},
         false},
        {"two lost, Ja, the selection deleted after",
         {"x-bin.s0", "x-bin.s4"},
         {},
         {true},
         true,
         {"Teile x-bin.s0, x-bin.s4 fehlen. Aus x-bin.par2 wiederherstellen und zusammenfügen?"},
         true},
        {"one damaged, Ja",
         {},
         {"x-bin.s1"},
         {true},
         false,
         {"Teil x-bin.s1 ist beschädigt. Aus x-bin.par2 wiederherstellen und zusammenfügen?"},
         true},
        {"one damaged, Nein",
         {},
         {"x-bin.s1"},
         {false},
         false,
         {"Teil x-bin.s1 ist beschädigt. Aus x-bin.par2 wiederherstellen und zusammenfügen?"},
         false},
        {"three lost, two blocks",
         {"x-bin.s1", "x-bin.s2", "x-bin.s3"},
         {},
         {false},
         false,
         {"Teil x-bin.s1 fehlt.\r\n3 Teile fehlen oder sind beschädigt, die Wiederherstellungsdaten in x-bin.par2 "
          "können 2 wiederherstellen.\r\nTrotzdem zusammenfügen?"},
         false},
        {"two lost, and one damaged found as they are read: beyond two blocks once known",
         {"x-bin.s1", "x-bin.s2"},
         {"x-bin.s3"},
         {true, false},
         false,
         {"Teile x-bin.s1, x-bin.s2 fehlen. Aus x-bin.par2 wiederherstellen und zusammenfügen?",
          "Teile x-bin.s1, x-bin.s2 fehlen. Teil x-bin.s3 ist beschädigt.\r\n3 Teile fehlen oder sind beschädigt, "
          "die Wiederherstellungsdaten in x-bin.par2 können 2 wiederherstellen.\r\nTrotzdem zusammenfügen?"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeAllFiles();
        writeProtectedSet();
        for (const QString& name : c.lost)
            QFile::remove(path(name));
        for (const QString& name : c.damaged)
            damage(name);
        QStringList selected = pieces_;
        for (const QString& name : c.lost)
            selected.removeAll(name);
        const FileTree before = fileTreeOf(dirPath());
        dialogs_.shown.clear();
        dialogs_.answers = c.answers;
        writeSettingsHere(withOptions(false, c.deleteSources));
        start();
        selectNames(selected);
        clickButton("mergeb");
        EXPECT_EQ(dialogs_.texts("question"), c.questions);
        const FileTree after = fileTreeOf(dirPath());
        FileTree expected = before;
        if (c.joined)
            expected.insert(QStringLiteral("x.bin"), source_);
        if (c.deleteSources)
            for (const QString& name : selected)
                expected.remove(name);
        EXPECT_EQ(after.keys(), expected.keys());
        EXPECT_TRUE(after == expected);
        window_.reset();
    }
}

// Where the set's checksum file and its PAR2 set disagree on a piece, the
// join waits on its staged file and asks as it asks about what else speaks
// against a join: nothing is rebuilt, "Nein" joins nothing, and "Ja" joins
// the pieces as they are, held to the checksum file's sums.
TEST_F(RebuildMergeTest, AChecksumFileAtOddsWithThePar2SetIsAskedAbout)
{
    struct Case {
        const char* what;
        bool par2OfACopy; // else the checksum file's line of s2 is wrong
        bool yes;
        bool joined;
        QStringList notices;
    };
    const Case cases[] = {
        {"the PAR2 set of a copy with s2 changed, Ja", true, true, true, {}},
        {"the PAR2 set of a copy with s2 changed, Nein", true, false, false, {}},
        {"the checksum file wrong on s2, Ja",
         false,
         true,
         false,
         {u8("Prüfsumme von Teil x-bin.s2 stimmt nicht (laut x-bin.sha256)\r\nx.bin wurde wieder gelöscht")}},
        {"the checksum file wrong on s2, Nein", false, false, false, {}},
    };
    // Where the piece is missing, the PAR2 set's rebuilt bytes meet the
    // checksum file's sum: asked to rebuild, then told that they disagree.
    {
        SCOPED_TRACE("the PAR2 set of a copy with s2 changed, s2 missing");
        removeAllFiles();
        writeProtectedSet();
        damage("x-bin.s2");
        for (const QString& name : QDir(dirPath()).entryList({"*.par2"}, QDir::Files))
            QFile::remove(path(name));
        const Par2Run create =
            runPar2(dirPath(), QStringList{"create", "-q", "-s1024", "-c2", "-n1", "x-bin.par2"} + pieces_);
        ASSERT_EQ(create.exitCode, 0) << create.output.toStdString();
        QFile::remove(path("x-bin.s2"));
        QByteArray sums;
        for (qsizetype i = 0; i < pieces_.size(); ++i)
            sums += Sha256::of(source_.mid(i * 1024, 1024)).toHex() + "  " + pieces_[i].toUtf8() + "\n";
        writeFile(path("x-bin.sha256"), sums + Sha256::of(source_).toHex() + "  x.bin\n");
        const QStringList before = QDir(dirPath()).entryList(QDir::Files | QDir::Hidden);
        dialogs_.shown.clear();
        dialogs_.answers = {true};
        writeSettingsHere(withOptions(false, false));
        start();
        selectNames({"x-bin.s0", "x-bin.s1", "x-bin.s3", "x-bin.s4"});
        clickButton("mergeb");
        EXPECT_EQ(dialogs_.texts("question"),
                  QStringList{u8("Teil x-bin.s2 fehlt. Aus x-bin.par2 wiederherstellen und zusammenfügen?")});
        EXPECT_EQ(dialogs_.texts("report"),
                  QStringList{u8("Teil x-bin.s2: x-bin.sha256 und x-bin.par2 widersprechen sich - nichts "
                                 "zusammengefügt")});
        EXPECT_EQ(QDir(dirPath()).entryList(QDir::Files | QDir::Hidden), before);
        window_.reset();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeAllFiles();
        writeProtectedSet();
        if (c.par2OfACopy) {
            damage("x-bin.s2");
            for (const QString& name : QDir(dirPath()).entryList({"*.par2"}, QDir::Files))
                QFile::remove(path(name));
            const Par2Run create =
                runPar2(dirPath(), QStringList{"create", "-q", "-s1024", "-c2", "-n1", "x-bin.par2"} + pieces_);
            ASSERT_EQ(create.exitCode, 0) << create.output.toStdString();
            writeFile(path("x-bin.s2"), source_.mid(2 * 1024, 1024));
        }
        QByteArray sums;
        for (qsizetype i = 0; i < pieces_.size(); ++i) {
            const QByteArray bytes = i == 2 && !c.par2OfACopy ? QByteArray("anders") : source_.mid(i * 1024, 1024);
            sums += Sha256::of(bytes).toHex() + "  " + pieces_[i].toUtf8() + "\n";
        }
        sums += Sha256::of(source_).toHex() + "  x.bin\n";
        writeFile(path("x-bin.sha256"), sums);
        const FileTree before = fileTreeOf(dirPath());
        dialogs_.shown.clear();
        dialogs_.answers = {c.yes};
        writeSettingsHere(withOptions(false, false));
        start();
        selectNames(pieces_);
        clickButton("mergeb");
        EXPECT_EQ(dialogs_.texts("question"),
                  QStringList{u8("Teil x-bin.s2: x-bin.sha256 und x-bin.par2 widersprechen sich.\r\n"
                                 "Trotzdem zusammenfügen?")});
        EXPECT_EQ(dialogs_.texts("report"), c.notices);
        const FileTree after = fileTreeOf(dirPath());
        FileTree expected = before;
        if (c.joined)
            expected.insert(QStringLiteral("x.bin"), source_);
        EXPECT_EQ(after.keys(), expected.keys());
        EXPECT_TRUE(after == expected);
        window_.reset();
    }
}

// A PAR2 set beside the set that describes other files is not used, and
// the window says so as it says the other things that speak against a
// join: "Ja" joins the pieces as they are, "Nein" joins nothing. One of the
// stem that names other files is asked about before anything is read; one
// that names these pieces but that not one of them matches (another split
// of the same sizes) is found as they are read, and the join waits on its
// staged file for the answer.
TEST_F(RebuildMergeTest, APar2SetOfOtherFilesIsAskedAboutAndNotUsed)
{
    struct Case {
        const char* what;
        bool ofTheseNames;
        bool yes;
    };
    const Case cases[] = {
        {"other files, Ja", false, true},
        {"other files, Nein", false, false},
        {"these names, not one piece matching, Ja", true, true},
        {"these names, not one piece matching, Nein", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeAllFiles();
        if (c.ofTheseNames) {
            writeProtectedSet();
            // Another file cut alike over the protected pieces.
            source_ = randomBytes(5000, 18);
            for (qsizetype i = 0; i < pieces_.size(); ++i)
                writeFile(path(pieces_[i]), source_.mid(i * 1024, 1024));
        } else {
            source_ = randomBytes(5000, 19);
            for (qsizetype i = 0; i < pieces_.size(); ++i)
                writeFile(path(pieces_[i]), source_.mid(i * 1024, 1024));
            writeFile(path("y.bin"), randomBytes(700, 20));
            const Par2Run create = runPar2(dirPath(), {"create", "-q", "-s1024", "-c1", "-n1", "x-bin.par2", "y.bin"});
            ASSERT_EQ(create.exitCode, 0) << create.output.toStdString();
        }
        const FileTree before = fileTreeOf(dirPath());
        dialogs_.shown.clear();
        dialogs_.answers = {c.yes};
        writeSettingsHere(withOptions(false, false));
        start();
        selectNames(pieces_);
        clickButton("mergeb");
        EXPECT_EQ(dialogs_.texts("question"),
                  QStringList{u8("x-bin.par2 beschreibt andere Dateien.\r\nTrotzdem zusammenfügen?")});
        const FileTree after = fileTreeOf(dirPath());
        FileTree expected = before;
        if (c.yes)
            expected.insert(QStringLiteral("x.bin"), source_);
        EXPECT_EQ(after.keys(), expected.keys());
        EXPECT_TRUE(after == expected);
        window_.reset();
    }
}

// Enter in the real box answers "Nein" to a PAR2 set that not one piece
// matches, asked while the join waits: nothing is written.
TEST_F(RebuildMergeTest, EnterOnTheRealQuestionOfAnotherPar2SetJoinsNothing)
{
    writeProtectedSet();
    for (const QString& name : pieces_)
        damage(name);
    useRealMessageBoxes();
    writeSettingsHere(withOptions(true, true));
    start();
    selectNames(pieces_);
    const QList<QByteArray> entries = rawEntries(encodeFileName(dirPath()));
    EnterInEachMessageBox enter;
    clickButton("mergeb");
    ASSERT_EQ(enter.seen.size(), 1u);
    EXPECT_EQ(enter.seen[0].text, u8("x-bin.par2 beschreibt andere Dateien.\nTrotzdem zusammenfügen?"));
    EXPECT_EQ(enter.seen[0].defaultButton, QStringLiteral("&Nein"));
    EXPECT_EQ(rawEntries(encodeFileName(dirPath())), entries);
}

// Enter in the real box answers the rebuild question "Nein".
TEST_F(RebuildMergeTest, EnterOnTheRealRebuildQuestionJoinsNothing)
{
    writeProtectedSet();
    QFile::remove(path("x-bin.s2"));
    useRealMessageBoxes();
    writeSettingsHere(withOptions(true, true));
    start();
    selectNames({"x-bin.s0", "x-bin.s1", "x-bin.s3", "x-bin.s4"});
    const QList<QByteArray> entries = rawEntries(encodeFileName(dirPath()));
    EnterInEachMessageBox enter;
    clickButton("mergeb");
    ASSERT_EQ(enter.seen.size(), 1u);
    EXPECT_EQ(enter.seen[0].text, u8("Teil x-bin.s2 fehlt. Aus x-bin.par2 wiederherstellen und zusammenfügen?"));
    EXPECT_EQ(enter.seen[0].defaultButton, QStringLiteral("&Nein"));
    EXPECT_EQ(rawEntries(encodeFileName(dirPath())), entries);
}

// "Nein" by Enter in the real box, to a question asked before anything is
// read or while the join waits on its staged file, leaves the window as it
// was: no hourglass, and Merge and Info answer the next clicks, Merge with
// the same question.
TEST_F(RebuildMergeTest, AfterEnterOnAMergeQuestionMergeAndInfoStillAct)
{
    enum class Set { Unselected, Lost, Damaged, OtherPar2, ChecksumsAtOdds };
    struct Case {
        const char* what;
        Set set;
        const char* question; // as the box shows it, lines broken at LF
    };
    const Case cases[] = {
        {"a piece beside the selection", Set::Unselected,
         "Teil x-bin.s4 liegt daneben, ist aber nicht ausgewählt\nTrotzdem zusammenfügen?"},
        {"a lost piece, asked before reading", Set::Lost,
         "Teil x-bin.s2 fehlt. Aus x-bin.par2 wiederherstellen und zusammenfügen?"},
        {"a damaged piece, asked while the join waits", Set::Damaged,
         "Teil x-bin.s1 ist beschädigt. Aus x-bin.par2 wiederherstellen und zusammenfügen?"},
        {"a PAR2 set that no piece matches, asked while the join waits", Set::OtherPar2,
         "x-bin.par2 beschreibt andere Dateien.\nTrotzdem zusammenfügen?"},
        {"the checksum file at odds with the PAR2 set, asked while the join waits", Set::ChecksumsAtOdds,
         "Teil x-bin.s2: x-bin.sha256 und x-bin.par2 widersprechen sich.\nTrotzdem zusammenfügen?"},
    };
    useRealMessageBoxes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeAllFiles();
        writeProtectedSet();
        QStringList selected = pieces_;
        switch (c.set) {
        case Set::Unselected:
            for (const QString& name : QDir(dirPath()).entryList({"*.par2"}, QDir::Files))
                QFile::remove(path(name));
            selected.removeLast();
            break;
        case Set::Lost:
            QFile::remove(path("x-bin.s2"));
            selected.removeAll("x-bin.s2");
            break;
        case Set::Damaged:
            damage("x-bin.s1");
            break;
        case Set::OtherPar2:
            for (const QString& name : pieces_)
                damage(name);
            break;
        case Set::ChecksumsAtOdds: {
            QByteArray sums;
            for (qsizetype i = 0; i < pieces_.size(); ++i) {
                const QByteArray bytes = i == 2 ? QByteArray("anders") : source_.mid(i * 1024, 1024);
                sums += Sha256::of(bytes).toHex() + "  " + pieces_[i].toUtf8() + "\n";
            }
            writeFile(path("x-bin.sha256"), sums + Sha256::of(source_).toHex() + "  x.bin\n");
            break;
        }
        }
        writeSettingsHere(withOptions(true, true));
        start();
        selectNames(selected);
        const QList<QByteArray> entries = rawEntries(encodeFileName(dirPath()));
        EnterInEachMessageBox enter;
        clickButton("mergeb");
        ASSERT_EQ(enter.seen.size(), 1u);
        EXPECT_EQ(enter.seen[0].text, u8(c.question));
        EXPECT_EQ(enter.seen[0].defaultButton, QStringLiteral("&Nein"));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(selectionButtonsEnabled());
        clickButton("mergeb");
        ASSERT_EQ(enter.seen.size(), 2u);
        EXPECT_EQ(enter.seen[1].text, u8(c.question));
        infoDialogsShown_ = 0;
        clickButton("infob");
        EXPECT_EQ(infoDialogsShown_, 1);
        EXPECT_EQ(rawEntries(encodeFileName(dirPath())), entries);
        window_.reset();
    }
}

} // namespace
} // namespace teilomat
