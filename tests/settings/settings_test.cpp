#include "settings/settings.h"

#include "platform/error.h"
#include "platform/filename.h"
#include "platform/filesystem.h"
#include "platform/testing/faultinjection.h"

#include "support/testkit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <optional>

namespace teilomat {
namespace {

using namespace testkit;

// The window's controls with the radio-button rules of the window: a radio
// button set on while it was off turns its partners off and runs its click
// reaction; set off, it only turns off. The layout's start state is that of
// the real window: both options off, the floppy choice on, the block-size
// field disabled with "0", "Alle" on.
class FakeControls : public SettingsControls {
public:
    explicit FakeControls(QString startDirectory) : directory_(std::move(startDirectory)) {}

    QString directory() const override { return directory_; }
    void setDirectory(const QString& directory) override
    {
        setCurrentDirectory(directory); // raises as the tree does for a directory it cannot enter
        directory_ = directory;
        ++directoryChanges;
        ++refreshes;
    }
    bool safetyChecks() const override { return safetyChecks_; }
    void setSafetyChecks(bool on) override { safetyChecks_ = on; }
    bool deleteSources() const override { return deleteSources_; }
    void setDeleteSources(bool on) override { deleteSources_ = on; }
    bool floppyChosen() const override { return floppy_; }
    void setFloppyChosen(bool on) override
    {
        if (on && !floppy_) {
            custom_ = false;
            blockSizeEnabled = false; // diskrbClick
        }
        floppy_ = on;
    }
    bool customChosen() const override { return custom_; }
    void setCustomChosen(bool on) override
    {
        if (on && !custom_) {
            floppy_ = false;
            blockSizeEnabled = true; // fbrbClick
        }
        custom_ = on;
    }
    QString blockSizeText() const override { return blockSizeText_; }
    void setBlockSizeText(const QString& text) override { blockSizeText_ = text; }
    FilterMode filterMode() const override { return filterMode_; }
    void setFilterMode(FilterMode mode) override
    {
        if (mode != filterMode_)
            ++refreshes; // dallerbClick
        filterMode_ = mode;
    }

    bool blockSizeEnabled = false;
    int directoryChanges = 0;
    int refreshes = 0;

private:
    QString directory_;
    bool safetyChecks_ = false;
    bool deleteSources_ = false;
    bool floppy_ = true;
    bool custom_ = false;
    QString blockSizeText_ = QStringLiteral("0");
    FilterMode filterMode_ = FilterMode::All;
};

struct ControlState {
    QString directory;
    bool safetyChecks;
    bool deleteSources;
    bool floppy;
    bool custom;
    QString blockSizeText;
    FilterMode filterMode;

    static ControlState of(const FakeControls& c)
    {
        return {c.directory(),    c.safetyChecks(),  c.deleteSources(), c.floppyChosen(),
                c.customChosen(), c.blockSizeText(), c.filterMode()};
    }
    void applyTo(FakeControls& c) const
    {
        c.setDirectory(directory);
        c.setSafetyChecks(safetyChecks);
        c.setDeleteSources(deleteSources);
        c.setFloppyChosen(floppy);
        c.setCustomChosen(custom);
        c.setFloppyChosen(floppy); // both may end up off, as after loading
        c.setBlockSizeText(blockSizeText);
        c.setFilterMode(filterMode);
    }
    bool operator==(const ControlState&) const = default;
};

void PrintTo(const ControlState& s, std::ostream* out)
{
    *out << s.directory.toStdString() << " secur=" << s.safetyChecks << " killquell=" << s.deleteSources
         << " disk=" << s.floppy << " custom=" << s.custom << " blocksize='" << s.blockSizeText.toStdString()
         << "' filemode=" << static_cast<int>(s.filterMode);
}

class SettingsTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        startDirectory = dirPath();
        ASSERT_TRUE(QDir(dirPath()).mkdir("sub"));
        subDirectory = path("sub");
    }

    QString ini() const { return SettingsFilePath(dirPath()); }
    FakeControls freshWindow() const { return FakeControls(startDirectory); }

    FakeControls loadedFrom(const QByteArray& content)
    {
        writeFile(ini(), content);
        FakeControls controls = freshWindow();
        LoadSettings(ini(), controls);
        return controls;
    }

    std::optional<QString> saveError(const SettingsControls& controls)
    {
        return errorMessageOf([&] { SaveSettings(ini(), controls); });
    }
    QString cannotWriteMessage() const
    {
        return QStringLiteral("nach %1 kann nicht geschrieben werden").arg(QFileInfo(ini()).absoluteFilePath());
    }

    QString startDirectory;
    QString subDirectory;
};

TEST(SettingsFilePathTest, IsTeilomatIniInTheExecutablesDirectory)
{
    EXPECT_EQ(SettingsFilePath("/opt/teilomat/"), "/opt/teilomat/teilomat.ini");
    EXPECT_EQ(SettingsFilePath("/opt/teilomat"), "/opt/teilomat/teilomat.ini");
    EXPECT_EQ(SettingsFilePath("/"), "/teilomat.ini");
}

TEST_F(SettingsTest, NoFileGivesTheDefaults)
{
    FakeControls controls = freshWindow();
    LoadSettings(ini(), controls);
    EXPECT_EQ(ControlState::of(controls), (ControlState{"/", true, true, true, false, "1024", FilterMode::All}));
    EXPECT_FALSE(controls.blockSizeEnabled);
    EXPECT_EQ(controls.directoryChanges, 1);
    EXPECT_FALSE(QFileInfo::exists(ini())); // loading writes nothing
}

TEST_F(SettingsTest, FirstRunWritesTheEightLineFile)
{
    FakeControls controls = freshWindow();
    LoadSettings(ini(), controls);
    SaveSettings(ini(), controls);
    EXPECT_EQ(readFile(ini()),
              QByteArray("[param]\r\n"
                         "dir=/\r\n"
                         "secur=1\r\n"
                         "killquell=1\r\n"
                         "disksize=1\r\n"
                         "freierblock=0\r\n"
                         "blocksize=1024\r\n"
                         "filemode=0\r\n"));
}

TEST_F(SettingsTest, BooleanValues)
{
    struct Case {
        const char* value;
        bool secur;       // default on
        bool freierblock; // default off
    };
    const Case cases[] = {
        {"1", true, true},
        {"2", true, true},
        {"-1", true, true},
        {"0x10", true, true},
        {"$0", false, false},
        {"0", false, false},
        {" 0 ", false, false},
        // Not an integer, or empty: the default.
        {"ja", true, false},
        {"", true, false},
        {"1.0", true, false},
        {"0 0", true, false},
    };
    for (const Case& c : cases) {
        const QByteArray value(c.value);
        const FakeControls controls = loadedFrom("[param]\r\nsecur=" + value + "\r\nfreierblock=" + value + "\r\n");
        EXPECT_EQ(controls.safetyChecks(), c.secur) << c.value;
        EXPECT_EQ(controls.customChosen(), c.freierblock) << c.value;
    }
}

TEST_F(SettingsTest, FilterModeValues)
{
    struct Case {
        const char* value;
        FilterMode mode;
        int refreshes;
    };
    const Case cases[] = {
        {"0", FilterMode::All, 0},     {"1", FilterMode::SplitCandidates, 1},
        {"2", FilterMode::Pieces, 1},  {"7", FilterMode::Pieces, 1},
        {"-1", FilterMode::Pieces, 1}, {"$2", FilterMode::Pieces, 1},
        {"1.0", FilterMode::All, 0},   {"", FilterMode::All, 0},
        {"Alle", FilterMode::All, 0},
    };
    for (const Case& c : cases) {
        const FakeControls controls =
            loadedFrom("[param]\r\ndir=" + startDirectory.toUtf8() + "\r\nfilemode=" + QByteArray(c.value) + "\r\n");
        EXPECT_EQ(controls.filterMode(), c.mode) << c.value;
        EXPECT_EQ(controls.refreshes, c.refreshes) << c.value;
    }
}

TEST_F(SettingsTest, BlockSizeChoicesFollowTheRadioButtonRules)
{
    struct Case {
        const char* disksize;
        const char* freierblock;
        bool floppy;
        bool custom;
        bool fieldEnabled;
    };
    const Case cases[] = {
        {"1", "0", true, false, false},
        {"1", "1", false, true, true},
        {"0", "1", false, true, true},
        {"0", "0", false, false, false},
    };
    for (const Case& c : cases) {
        const FakeControls controls =
            loadedFrom(QByteArray("[param]\r\ndisksize=") + c.disksize + "\r\nfreierblock=" + c.freierblock + "\r\n");
        EXPECT_EQ(controls.floppyChosen(), c.floppy) << c.disksize << c.freierblock;
        EXPECT_EQ(controls.customChosen(), c.custom) << c.disksize << c.freierblock;
        EXPECT_EQ(controls.blockSizeEnabled, c.fieldEnabled) << c.disksize << c.freierblock;
    }
}

TEST_F(SettingsTest, BothBlockSizeChoicesOffSurviveASave)
{
    const FakeControls controls = loadedFrom("[param]\r\ndisksize=0\r\nfreierblock=0\r\n");
    SaveSettings(ini(), controls);
    const QByteArray saved = readFile(ini());
    EXPECT_TRUE(saved.contains("\r\ndisksize=0\r\nfreierblock=0\r\n")) << saved.constData();
}

TEST_F(SettingsTest, BlockSizeTextIsKeptAsItStands)
{
    for (const char* text : {"abc", "0042", "$10000", " 12 ", "", "'1'"}) {
        FakeControls controls = freshWindow();
        controls.setBlockSizeText(QString::fromUtf8(text));
        SaveSettings(ini(), controls);
        FakeControls reloaded = freshWindow();
        LoadSettings(ini(), reloaded);
        EXPECT_EQ(reloaded.blockSizeText(), QString::fromUtf8(text)) << text;
    }
    const FakeControls controls = loadedFrom("[param]\r\nblocksize=abc\r\n");
    EXPECT_EQ(controls.blockSizeText(), "abc");
    SaveSettings(ini(), controls);
    EXPECT_TRUE(readFile(ini()).contains("\r\nblocksize=abc\r\n"));
}

TEST_F(SettingsTest, DirectoryChangesOnlyWhenTheStoredOneDiffers)
{
    struct Case {
        QString stored;
        QString expected;
        int changes;
    };
    const Case cases[] = {
        {startDirectory, startDirectory, 0},
        {"", startDirectory, 0},
        {subDirectory, subDirectory, 1},
    };
    for (const Case& c : cases) {
        const FakeControls controls = loadedFrom("[param]\r\ndir=" + c.stored.toUtf8() + "\r\n");
        EXPECT_EQ(controls.directory(), c.expected) << c.stored.toStdString();
        EXPECT_EQ(controls.directoryChanges, c.changes) << c.stored.toStdString();
        EXPECT_EQ(controls.refreshes, c.changes) << c.stored.toStdString();
    }
}

TEST_F(SettingsTest, DirectoryThatCannotBeEnteredStopsLoading)
{
    // File names compare exactly, so a different case names another directory.
    for (const QString& stored : {path("missing"), startDirectory.toUpper() + "/SUB", path("teilomat.ini")}) {
        writeFile(ini(),
                  "[param]\r\ndir=" + stored.toUtf8()
                      + "\r\nsecur=1\r\nkillquell=1\r\nfreierblock=1\r\nblocksize=5000\r\nfilemode=1\r\n");
        FakeControls controls = freshWindow();
        EXPECT_THROW(LoadSettings(ini(), controls), IoError) << stored.toStdString();
        EXPECT_EQ(ControlState::of(controls),
                  (ControlState{startDirectory, false, false, true, false, "0", FilterMode::All}));
        EXPECT_EQ(controls.refreshes, 0);
    }
}

TEST_F(SettingsTest, SaveThenLoadGivesBackEveryControlState)
{
    const ControlState states[] = {
        {subDirectory, true, true, true, false, "1024", FilterMode::All},
        {startDirectory, false, false, false, true, "100000", FilterMode::SplitCandidates},
        {"/", true, false, false, false, "abc", FilterMode::Pieces},
        {subDirectory, false, true, true, false, " 12 ", FilterMode::SplitCandidates},
        {startDirectory, false, false, false, true, "", FilterMode::All},
    };
    for (const ControlState& state : states) {
        QFile::remove(ini());
        FakeControls original(QStringLiteral("/elsewhere"));
        state.applyTo(original);
        ASSERT_EQ(ControlState::of(original), state);
        SaveSettings(ini(), original);

        FakeControls reloaded = freshWindow();
        LoadSettings(ini(), reloaded);
        EXPECT_EQ(ControlState::of(reloaded), state);
        EXPECT_EQ(reloaded.blockSizeEnabled, state.custom);
    }
}

TEST_F(SettingsTest, DirectoryWithBlanksAndQuotesSurvivesASave)
{
    for (const char* name : {" lead", "trail ", "'quoted'", "\"x\""}) {
        const QString directory = path(QString::fromUtf8(name));
        ASSERT_TRUE(QDir().mkpath(directory)) << name;
        FakeControls original(directory);
        SaveSettings(ini(), original);
        FakeControls reloaded = freshWindow();
        LoadSettings(ini(), reloaded);
        EXPECT_EQ(reloaded.directory(), directory) << name;
    }
}

TEST_F(SettingsTest, DirectoryNamedInLatin1SurvivesASaveByteForByte)
{
    const QByteArray directory = encodeFileName(dirPath()) + "/K\xF6ln";
    makeRawDirectory(directory);
    FakeControls original(decodeFileName(directory));
    SaveSettings(ini(), original);
    EXPECT_TRUE(readFile(ini()).contains("\r\ndir=" + directory + "\r\n"));

    FakeControls reloaded = freshWindow();
    LoadSettings(ini(), reloaded);
    EXPECT_EQ(encodeFileName(reloaded.directory()), directory);
    EXPECT_EQ(encodeFileName(currentDirectory()), directory);
}

TEST_F(SettingsTest, HandWrittenFileKeepsEverythingButTheSevenValues)
{
    const FakeControls controls = loadedFrom("; Teilomat settings, edited by hand\r\n"
                                             "[window]\r\n"
                                             "dir=/not/this/one\r\n"
                                             "\r\n"
                                             "[PARAM]\r\n"
                                             "Secur = 0\r\n"
                                             "; keep this comment\r\n"
                                             "color=blue\r\n"
                                             "blocksize=\"$100000\"\r\n"
                                             "\r\n"
                                             "[other]\r\n"
                                             "filemode=2\r\n");
    EXPECT_FALSE(controls.safetyChecks());
    EXPECT_EQ(controls.blockSizeText(), "$100000");
    EXPECT_EQ(controls.filterMode(), FilterMode::All);
    SaveSettings(ini(), controls);
    EXPECT_EQ(readFile(ini()),
              QByteArray("; Teilomat settings, edited by hand\r\n"
                         "[window]\r\n"
                         "dir=/not/this/one\r\n"
                         "\r\n"
                         "[PARAM]\r\n"
                         "Secur=0\r\n"
                         "; keep this comment\r\n"
                         "color=blue\r\n"
                         "blocksize=$100000\r\n"
                         "dir=/\r\n"
                         "killquell=1\r\n"
                         "disksize=1\r\n"
                         "freierblock=0\r\n"
                         "filemode=0\r\n"
                         "\r\n"
                         "[other]\r\n"
                         "filemode=2\r\n"));
}

TEST_F(SettingsTest, ReadOnlyFileOrDirectoryCannotBeWritten)
{
    writeFile(ini(), "[param]\r\nsecur=0\r\n");
    const FakeControls controls = freshWindow();

    setReadOnly(ini());
    EXPECT_EQ(saveError(controls), cannotWriteMessage());
    setReadOnly(ini(), false);

    setReadOnly(dirPath());
    EXPECT_EQ(saveError(controls), cannotWriteMessage());
    setReadOnly(dirPath(), false);

    EXPECT_EQ(readFile(ini()), QByteArray("[param]\r\nsecur=0\r\n"));
}

TEST_F(SettingsTest, FailedWriteStopsAtTheFirstFailingKey)
{
    const QByteArray before = "[param]\r\ndir=/old\r\nsecur=0\r\nkillquell=0\r\ndisksize=0\r\n"
                              "freierblock=1\r\nblocksize=77\r\nfilemode=2\r\n";
    writeFile(ini(), before);
    FakeControls controls = freshWindow();
    controls.setSafetyChecks(true);
    controls.setDeleteSources(true);

    // Each key costs two steps, its write and the flush of the directory;
    // the disk fills up at "disksize".
    faultinjection::arm(7, ENOSPC);
    EXPECT_EQ(saveError(controls), cannotWriteMessage());
    faultinjection::disarm();

    EXPECT_EQ(readFile(ini()),
              "[param]\r\ndir=" + startDirectory.toUtf8()
                  + "\r\nsecur=1\r\nkillquell=1\r\ndisksize=0\r\n"
                    "freierblock=1\r\nblocksize=77\r\nfilemode=2\r\n");
}

} // namespace
} // namespace teilomat
