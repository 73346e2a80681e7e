// The command line under faults: every file operation of a run fails once,
// fails from then on or writes short, and a stop signal comes before each
// of them. Whatever happens, the run either succeeds with everything right
// or fails with a message, and leaves no wrong file: its inputs as they
// were, an existing target as it was, nothing under a final name that is
// not byte-exact, no set of pieces that verify or merge takes as whole
// unless it joins into a true whole, and no hidden file it does not name.
// A split --force leaves the old set or the new one, a stop that comes
// while a run renames stops it like any other, and whatever a failed or
// killed run leaves the next run clears away: it then leaves what a clean
// run leaves. A repair that fails leaves every piece as it was, a damaged
// one with its old bytes.

#include "clirun.h"
#include "par2sets.h"

#include "blockfiles/pieceset.h"
#include "blockfiles/staging.h"
#include "cli/exitstatus.h"
#include "platform/stopsignals.h"
#include "platform/testing/faultinjection.h"
#include "platform/testing/signalaids.h"

#include "support/testkit.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

namespace teilomat {
namespace {

using namespace testkit;
using clitest::FileTree;
using clitest::Result;
using faultinjection::Fault;

// Each run works in "work"; the checks of what it left join into "check".
const QString Work = QStringLiteral("work");
const QString Check = QStringLiteral("check");

struct Scenario {
    const char* label;
    FileTree inputs;           // under work/
    QStringList arguments;     // naming them by their paths
    QStringList readOnly = {}; // inputs with their write bit clear
    // The files of the inputs that the run may replace (--force), each
    // either as it was, as the clean run leaves it, or gone: a split's old
    // pieces.
    QStringList replaceable = {};
    QStringList directories = {}; // under work/, made empty
    // A run that fails leaves every final name as it was, none added, none
    // changed, wherever it can still take back what it did (the fault does
    // not last), or, where only the clean-up after the last rename failed,
    // as the clean run leaves them; where even the taking back fails, each
    // replaceable file stands, old or new, never gone. What a repair
    // promises for the pieces it mends.
    bool keepsFinalNames = false;
    // A piece of a set that the clean run leaves whole: verify takes it.
    QString leavesWhole = {};
};

struct Faulted {
    const char* label;
    Fault fault;
    int errnoOrSignal;
    // The stop signal comes through the hook below, which first looks
    // whether the run is renaming its files just then.
    bool watched = false;

    int stopSignal() const { return watched ? interruptSignal() : errnoOrSignal; }
};

const Faulted Faults[] = {
    {"fails once", Fault::FailOnce, EIO},          {"fails from then on", Fault::FailFromThenOn, EIO},
    {"short write", Fault::ShortWrite, 0},         {"Ctrl+C", Fault::Signal, UserSignalHook::signalNumber(), true},
    {"SIGTERM", Fault::Signal, terminateSignal()},
};

QString inWork(const QString& name)
{
    return Work + u'/' + name;
}

QString baseName(const QString& path)
{
    return path.section(u'/', -1);
}

bool isLockFile(const QString& path)
{
    return isRunLockName(baseName(path));
}

// The tree without the runs' lock files, which hold nothing of the user's:
// one that stays is cleared away by the next run, which the loop checks.
FileTree withoutLocks(FileTree tree)
{
    tree.removeIf([](const auto& entry) { return isLockFile(entry.key()); });
    return tree;
}

// The names in the tree, for a failure's story.
std::string namesIn(const FileTree& tree)
{
    return tree.keys().join(u' ').toStdString();
}

// The tree without the hidden files of runs, locks and staged files alike.
FileTree finalNamesOf(FileTree tree)
{
    tree.removeIf([](const auto& entry) { return isLockFile(entry.key()) || isStagedName(baseName(entry.key())); });
    return tree;
}

bool leavesHiddenFiles(const FileTree& tree)
{
    for (const QString& path : tree.keys())
        if (isLockFile(path) || isStagedName(baseName(path)))
            return true;
    return false;
}

// What the hook compares with: the inputs and the clean run's outcome.
FileTree watchedBefore;
FileTree watchedAfterClean;
// Whether the last watched stop came while the run was renaming: some of
// its files still under hidden names, and some new one given its final
// name already or an old one moved aside.
bool stopCameWhileRenaming = false;

void watchRenamesThenStop(int)
{
    const FileTree now = clitest::fileTreeOf(Work);
    bool writtenLeft = false;
    bool begun = false;
    for (auto it = now.constBegin(); it != now.constEnd(); ++it) {
        const QString name = baseName(it.key());
        const bool renamedNew = !isStagedName(name) && watchedAfterClean.contains(it.key())
            && it.value() == watchedAfterClean.value(it.key())
            && it.value() != watchedBefore.value(it.key(), it.value() + "x");
        writtenLeft = writtenLeft || (isStagedName(name) && !isMovedAsideName(name));
        begun = begun || isMovedAsideName(name) || renamedNew;
    }
    stopCameWhileRenaming = writtenLeft && begun;
    raiseSignal(interruptSignal());
}

class FaultLoopTest : public FaultSeamTest {
protected:
    static void SetUpTestSuite()
    {
        // A stop signal that the seam raises only asks the run to stop.
        catchStopSignals();
    }

    // The pieces (and with --checksum the checksum file) of the real split
    // of the source, as a split leaves them: the fixtures of the joins.
    FileTree splitOf(const QString& name, const QByteArray& source, const QStringList& options = {})
    {
        EXPECT_TRUE(QDir().mkpath(QStringLiteral("scratch")));
        writeFile(QStringLiteral("scratch/") + name, source);
        const Result split =
            clitest::runCommandLine(QStringList{"split", QStringLiteral("scratch/") + name, "2K"} + options);
        EXPECT_EQ(split.status, exitstatus::Success) << split.err.toStdString();
        FileTree pieces = clitest::fileTreeOf(QStringLiteral("scratch"));
        pieces.remove(name);
        EXPECT_TRUE(QDir(QStringLiteral("scratch")).removeRecursively());
        return pieces;
    }

    static void lay(const Scenario& scenario)
    {
        ASSERT_TRUE(QDir(Work).removeRecursively());
        ASSERT_TRUE(QDir(Check).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(Work));
        ASSERT_TRUE(QDir().mkpath(Check));
        for (const QString& directory : scenario.directories)
            ASSERT_TRUE(QDir().mkpath(inWork(directory)));
        for (auto it = scenario.inputs.constBegin(); it != scenario.inputs.constEnd(); ++it)
            writeFile(inWork(it.key()), it.value());
        for (const QString& name : scenario.readOnly)
            setReadOnly(inWork(name));
    }

    // The whole files that the sets left in work/ join into, as the real
    // checks see them: for every first piece there, verify and merge into
    // check/. A set that neither takes as whole gives nothing.
    static QList<QByteArray> wholesTakenFrom(const FileTree& left)
    {
        QList<QByteArray> wholes;
        int joins = 0;
        for (const QString& path : left.keys()) {
            const QString folder = path.contains(u'/') ? path.section(u'/', 0, -2) + u'/' : QString();
            QStringList beside;
            for (const QString& other : left.keys())
                if (other.startsWith(folder) && !other.mid(folder.size()).contains(u'/'))
                    beside.append(baseName(other));
            const QString name = baseName(path);
            const std::optional<PieceSet> set = findAnySet(name, beside);
            if (!set || set->pieces.first().name != name || set->pieces.first().counter != 0)
                continue;
            const Result verified = clitest::runCommandLine({"verify", inWork(path)});
            const QString joined = Check + QStringLiteral("/joined-%1").arg(++joins);
            const Result merged = clitest::runCommandLine({"merge", inWork(path), "-o", joined});
            EXPECT_EQ(clitest::fileTreeOf(Work), left) << "the checks change nothing";
            if (verified.status == exitstatus::Success) {
                EXPECT_EQ(merged.status, exitstatus::Success)
                    << name.toStdString() << ": verify takes it, merge does not: " << merged.err.toStdString();
            }
            if (merged.status == exitstatus::Success)
                wholes.append(readFile(joined));
        }
        return wholes;
    }

    void runLoop(const Scenario& scenario, const QList<QByteArray>& trueWholes);
    void runKilledLoop(const Scenario& scenario, const QList<QByteArray>& trueWholes);
    void checkNextRun(const Scenario& scenario, const Result& clean, const FileTree& afterClean, const FileTree& left);

    void checkFaultedRun(const Scenario& scenario, const Faulted& faulted, const FileTree& before, const Result& clean,
                         const FileTree& afterClean, const QList<QByteArray>& trueWholes, const Result& result,
                         const FileTree& after);
};

void FaultLoopTest::runLoop(const Scenario& scenario, const QList<QByteArray>& trueWholes)
{
    SCOPED_TRACE(scenario.label);
    lay(scenario);
    const FileTree before = clitest::fileTreeOf(Work);
    faultinjection::disarm();
    const Result clean = clitest::runCommandLine(scenario.arguments);
    const long steps = faultinjection::stepsCounted();
    const FileTree afterClean = clitest::fileTreeOf(Work);
    ASSERT_GT(steps, 0);
    for (const QByteArray& whole : wholesTakenFrom(afterClean))
        EXPECT_TRUE(trueWholes.contains(whole)) << "the clean run leaves a set that joins into a wrong file";
    if (scenario.keepsFinalNames && clean.status != exitstatus::Success) {
        EXPECT_TRUE(afterClean == before) << "a refusal leaves nothing: " << namesIn(afterClean);
    }
    if (!scenario.leavesWhole.isEmpty()) {
        EXPECT_EQ(clean.status, exitstatus::Success) << clean.err.toStdString();
        const Result verified = clitest::runCommandLine({"verify", inWork(scenario.leavesWhole)});
        EXPECT_EQ(verified.status, exitstatus::Success) << verified.err.toStdString();
        EXPECT_EQ(clitest::fileTreeOf(Work), afterClean) << "verify changes nothing";
    }

    watchedBefore = before;
    watchedAfterClean = afterClean;
    const UserSignalHook hook(watchRenamesThenStop);
    for (const Faulted& faulted : Faults) {
        for (long step = 1; step <= steps; ++step) {
            SCOPED_TRACE(::testing::Message() << faulted.label << " at step " << step << " of " << steps);
            lay(scenario);
            const int descriptors = openDescriptorCount();
            stopCameWhileRenaming = false;
            faultinjection::arm(step, faulted.errnoOrSignal, faulted.fault);
            const Result result = clitest::runCommandLine(scenario.arguments);
            faultinjection::disarm();
            EXPECT_EQ(openDescriptorCount(), descriptors) << "every file closed";
            const FileTree after = clitest::fileTreeOf(Work);
            if (faulted.watched && stopCameWhileRenaming) {
                EXPECT_EQ(result.status, exitstatus::stoppedBy(interruptSignal()))
                    << "a stop while the run renames stops it: " << result.err.toStdString();
            }
            checkFaultedRun(scenario, faulted, before, clean, afterClean, trueWholes, result, after);
            if (leavesHiddenFiles(after))
                checkNextRun(scenario, clean, afterClean, after);
            if (::testing::Test::HasFailure())
                return; // one run's story is enough to read
        }
    }
}

// The next run in the directory clears away what the earlier one left and
// then does as a clean run does; where the earlier one had done all its
// work, the next one may refuse to do it again, but leaves the same files.
void FaultLoopTest::checkNextRun(const Scenario& scenario, const Result& clean, const FileTree& afterClean,
                                 const FileTree& left)
{
    const Result next = clitest::runCommandLine(scenario.arguments);
    const std::string story = "next run: exit " + std::to_string(next.status) + ", " + next.err.toStdString();
    // Said where there was more than a lock to clear away.
    bool stagedLeft = false;
    for (const QString& path : left.keys())
        stagedLeft = stagedLeft || isStagedName(baseName(path));
    const bool told = next.err.contains(u8("Reste abgebrochener Läufe"));
    if (stagedLeft) {
        EXPECT_TRUE(told) << story;
    } else if (withoutLocks(left) == left) {
        EXPECT_FALSE(told) << story;
    }
    const FileTree after = clitest::fileTreeOf(Work);
    EXPECT_TRUE(after == afterClean) << "left " << namesIn(left) << ", then " << namesIn(after) << ": " << story;
    if (withoutLocks(left) != afterClean) {
        EXPECT_EQ(next.status, clean.status) << story;
    }
}

// A run killed at each step in turn, in a child process, so that nothing
// of it runs any more; then the next one in the same directory.
void FaultLoopTest::runKilledLoop(const Scenario& scenario, const QList<QByteArray>& trueWholes)
{
    SCOPED_TRACE(scenario.label);
    lay(scenario);
    faultinjection::disarm();
    const Result clean = clitest::runCommandLine(scenario.arguments);
    const long steps = faultinjection::stepsCounted();
    const FileTree afterClean = clitest::fileTreeOf(Work);
    for (long step = 1; step <= steps; ++step) {
        SCOPED_TRACE(::testing::Message() << "killed at step " << step << " of " << steps);
        lay(scenario);
        EXPECT_EXIT(
            {
                faultinjection::arm(step, killSignal(), Fault::Signal);
                clitest::runCommandLine(scenario.arguments);
                std::_Exit(0);
            },
            ::testing::KilledBySignal(killSignal()), "");
        const FileTree killed = clitest::fileTreeOf(Work);
        for (const QByteArray& whole : wholesTakenFrom(killed))
            EXPECT_TRUE(trueWholes.contains(whole)) << "a killed run leaves a set that joins into a wrong file";
        checkNextRun(scenario, clean, afterClean, killed);
        if (::testing::Test::HasFailure())
            return;
    }
}

void FaultLoopTest::checkFaultedRun(const Scenario& scenario, const Faulted& faulted, const FileTree& before,
                                    const Result& clean, const FileTree& afterClean,
                                    const QList<QByteArray>& trueWholes, const Result& result, const FileTree& after)
{
    const std::string story = "exit " + std::to_string(result.status) + ", " + result.err.toStdString();
    if (result.status == clean.status && (result.status == exitstatus::Success || result.err == clean.err)) {
        // The fault did not matter: then everything is as after a clean run.
        EXPECT_TRUE(withoutLocks(after) == afterClean) << namesIn(after) << ": " << story;
        EXPECT_EQ(result.out, clean.out) << story;
        return;
    }
    EXPECT_NE(result.status, exitstatus::Success) << "a run that did not end as the clean one failed: " << story;
    EXPECT_TRUE(result.err.startsWith(u8("teilomat-cli: "))) << "a failure with a message: " << story;
    if (faulted.fault == Fault::Signal) {
        EXPECT_EQ(result.status, exitstatus::stoppedBy(faulted.stopSignal())) << story;
    }
    if (faulted.fault == Fault::Signal && scenario.keepsFinalNames) {
        // A stopped repair says what it took back, or that it wrote nothing.
        EXPECT_TRUE(result.err.contains(u8(" abgebrochen: nichts geschrieben"))
                    || result.err.contains(u8(" abgebrochen: die Eingaben bleiben unverändert; verborgen bleiben")))
            << story;
    }
    // The message names a file, or the folder, of the run.
    bool namesAFile = result.err.contains(Work);
    for (const QString& name : before.keys() + afterClean.keys())
        namesAFile = namesAFile || result.err.contains(baseName(name));
    EXPECT_TRUE(namesAFile) << story;

    if (scenario.keepsFinalNames) {
        if (faulted.fault != Fault::FailFromThenOn) {
            EXPECT_TRUE(finalNamesOf(after) == before || finalNamesOf(after) == finalNamesOf(afterClean))
                << namesIn(after) << ": " << story;
        }
        // A damaged piece that the taking back cannot put back stays aside,
        // under a name the run says.
        for (const QString& name : scenario.replaceable) {
            if (after.contains(name)) {
                EXPECT_TRUE(after.value(name) == before.value(name) || after.value(name) == afterClean.value(name))
                    << name.toStdString() << ": " << story;
            } else {
                EXPECT_EQ(faulted.fault, Fault::FailFromThenOn) << name.toStdString() << " is gone: " << story;
                EXPECT_TRUE(result.err.contains(name + u8(" nicht zurückgelegt"))) << story;
            }
        }
    } else {
        // The old files that --force replaces are all as they were or all
        // replaced; only where even the taking back fails may fewer stand,
        // and the run says that the earlier set is no longer whole.
        bool allOld = true;
        bool allNew = true;
        for (const QString& name : scenario.replaceable) {
            allOld = allOld && after.value(name) == before.value(name);
            allNew = allNew && after.value(name) == afterClean.value(name);
        }
        if (!allOld && !allNew) {
            EXPECT_EQ(faulted.fault, Fault::FailFromThenOn) << "neither the old set nor the new one: " << story;
            EXPECT_TRUE(result.err.contains(u8("nicht mehr ganz"))) << story;
        }
    }
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
        const QString& name = it.key();
        if (!scenario.replaceable.contains(name)) {
            EXPECT_EQ(after.value(name), it.value()) << name.toStdString() << " changed: " << story;
        }
    }
    // A run whose new files all have their names, and that only could not
    // delete old ones it had moved aside, says so: then its final names are
    // the clean run's, new names included (a volume of another count).
    const bool newSetStands = result.err.contains(u8("die neuen Teile stehen"));
    if (newSetStands) {
        EXPECT_TRUE(finalNamesOf(after) == finalNamesOf(afterClean)) << namesIn(after) << ": " << story;
    }
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        const QString& name = it.key();
        if (before.contains(name) || isLockFile(name) || (newSetStands && !isStagedName(baseName(name))))
            continue;
        // What the failed run leaves of its own it names, and under a final
        // name only what is byte-exact.
        EXPECT_TRUE(result.err.contains(baseName(name))) << name.toStdString() << " is left unnamed: " << story;
        if (!baseName(name).startsWith(u'.')) {
            EXPECT_EQ(it.value(), afterClean.value(name)) << name.toStdString() << " is not byte-exact: " << story;
        } else {
            // A hidden file is recognisably the command line's, and no piece.
            EXPECT_TRUE(isStagedName(baseName(name))) << name.toStdString();
            QStringList beside;
            for (const QString& other : after.keys())
                beside.append(baseName(other));
            EXPECT_FALSE(findAnySet(baseName(name), beside)) << name.toStdString() << " is a piece";
        }
    }
    for (const QByteArray& whole : wholesTakenFrom(after))
        EXPECT_TRUE(trueWholes.contains(whole)) << "a set left behind joins into a wrong file: " << story;
}

// A source of 5000 bytes, cut at block size 2048: v-bin.s0 to v-bin.s4.
const QByteArray Source = randomBytes(5000, 3);
const QByteArray OldSource = randomBytes(5000, 4);

TEST_F(FaultLoopTest, Split)
{
    FileTree oldPieces = splitOf(u8("v.bin"), OldSource);
    FileTree oldSet = splitOf(u8("v.bin"), OldSource, {"--checksum"});
    FileTree oldProtected = splitOf(u8("v.bin"), OldSource, {"--checksum", "--recovery", "2"});
    // Another count of blocks: the new set's volume has another name, so
    // the old one goes without a namesake.
    FileTree oldOfOtherCount = splitOf(u8("v.bin"), OldSource, {"--recovery", "3"});
    oldPieces.insert(u8("v.bin"), Source);
    oldSet.insert(u8("v.bin"), Source);
    oldProtected.insert(u8("v.bin"), Source);
    oldOfOtherCount.insert(u8("v.bin"), Source);
    const QStringList oldProtectedNames = oldProtected.keys().filter(QStringLiteral("v-bin."));
    const QStringList oldNames = oldSet.keys().filter(QStringLiteral("v-bin."));
    const Scenario scenarios[] = {
        {"split", {{"v.bin", Source}}, {"split", "work/v.bin", "2K"}},
        {"split --checksum", {{"v.bin", Source}}, {"split", "work/v.bin", "2K", "--checksum"}},
        {"split of a read-only file -o",
         {{"v.bin", Source}},
         {"split", "work/v.bin", "2K", "--checksum", "-o", "work/out"},
         {"v.bin"},
         {},
         {"out"}},
        {"split --force --checksum over an earlier set",
         oldSet,
         {"split", "work/v.bin", "2K", "--checksum", "--force"},
         {},
         oldNames},
        {"split --force over an earlier set", oldPieces, {"split", "work/v.bin", "2K", "--force"}, {}, oldNames},
        {"split --recovery", {{"v.bin", Source}}, {"split", "work/v.bin", "2K", "--recovery", "2"}},
        {"split --force --checksum --recovery over an earlier set with its PAR2 files",
         oldProtected,
         {"split", "work/v.bin", "2K", "--checksum", "--recovery", "2", "--force"},
         {},
         oldProtectedNames},
        {"split --force --recovery over an earlier set with a volume of another count",
         oldOfOtherCount,
         {"split", "work/v.bin", "2K", "--recovery", "2", "--force"},
         {},
         oldOfOtherCount.keys().filter(QStringLiteral("v-bin."))},
        {"split --force --recovery over an earlier set with a write-protected old volume",
         oldOfOtherCount,
         {"split", "work/v.bin", "2K", "--recovery", "2", "--force"},
         {"v-bin.vol0+3.par2"},
         oldOfOtherCount.keys().filter(QStringLiteral("v-bin."))},
        {"split --force over an earlier set with a write-protected first piece",
         oldPieces,
         {"split", "work/v.bin", "2K", "--force"},
         {"v-bin.s0"},
         oldNames},
    };
    for (const Scenario& scenario : scenarios) {
        runLoop(scenario, {Source, OldSource});
        if (HasFailure())
            return;
    }
}

TEST_F(FaultLoopTest, KilledSplitThenTheNextRun)
{
    FileTree oldSet = splitOf(u8("v.bin"), OldSource, {"--checksum"});
    oldSet.insert(u8("v.bin"), Source);
    FileTree oldOfOtherCount = splitOf(u8("v.bin"), OldSource, {"--recovery", "3"});
    oldOfOtherCount.insert(u8("v.bin"), Source);
    const Scenario scenarios[] = {
        {"split --checksum", {{"v.bin", Source}}, {"split", "work/v.bin", "2K", "--checksum"}},
        {"split --force --checksum over an earlier set",
         oldSet,
         {"split", "work/v.bin", "2K", "--checksum", "--force"},
         {},
         oldSet.keys().filter(QStringLiteral("v-bin."))},
        {"split --force --recovery over an earlier set with a volume of another count",
         oldOfOtherCount,
         {"split", "work/v.bin", "2K", "--recovery", "2", "--force"},
         {},
         oldOfOtherCount.keys().filter(QStringLiteral("v-bin."))},
        {"split -o", {{"v.bin", Source}}, {"split", "work/v.bin", "2K", "-o", "work/out"}, {}, {}, {"out"}},
    };
    for (const Scenario& scenario : scenarios) {
        runKilledLoop(scenario, {Source, OldSource});
        if (HasFailure())
            return;
    }
}

TEST_F(FaultLoopTest, Merge)
{
    const FileTree pieces = splitOf(u8("v.bin"), Source);
    const FileTree set = splitOf(u8("v.bin"), Source, {"--checksum"});
    FileTree setAndTarget = set;
    setAndTarget.insert(u8("v.bin"), "the old file");
    FileTree piecesAndTarget = pieces;
    piecesAndTarget.insert(u8("v.bin"), "the old file");
    const FileTree named{{"a.txt", Source.left(3000)}, {"b.txt", Source.mid(3000)}};
    FileTree numbered;
    for (qsizetype i = 0; i < 3; ++i)
        numbered.insert(u8("urlaub.mkv.") + QString::number(i + 1).rightJustified(3, u'0'), Source.mid(i * 2048, 2048));
    const Scenario scenarios[] = {
        {"merge", pieces, {"merge", "work/v-bin.s0"}},
        {"merge with checksums", set, {"merge", "work/v-bin.s0"}},
        {"merge --no-verify", set, {"merge", "work/v-bin.s0", "--no-verify"}},
        {"merge of read-only pieces named one by one",
         set,
         {"merge", "work/v-bin.s0", "work/v-bin.s1", "work/v-bin.s2", "work/v-bin.s3", "work/v-bin.s4"},
         set.keys()},
        {"merge --force over a file, with checksums", setAndTarget, {"merge", "work/v-bin.s0", "--force"}},
        {"merge --force over a file", piecesAndTarget, {"merge", "work/v-bin.s0", "--force"}},
        {"merge without --force beside a file", setAndTarget, {"merge", "work/v-bin.s0"}},
        {"merge -o", set, {"merge", "work/v-bin.s0", "-o", "work/out"}, {}, {}, {"out"}},
        {"merge of other files", named, {"merge", "work/a.txt", "work/b.txt"}},
        {"merge of a numbered set", numbered, {"merge", "work/urlaub.mkv.001"}},
    };
    for (const Scenario& scenario : scenarios) {
        runLoop(scenario, {Source});
        if (HasFailure())
            return;
    }
}

// An error of a file the run writes names it by its final name, never by
// the hidden name it has meanwhile (a read-only file system refuses that
// name before it ever exists); an I/O error is told as one, also where a
// delete fails; what stays behind is named with its folder. A directory
// that cannot be flushed after the last rename takes the run back where
// the old files are aside; where one rename has replaced the old file, it
// leaves the new one in place, on the device, with a warning.
TEST_F(FaultLoopTest, FailuresAreToldByTheFinalNameAndAsWhatTheyAre)
{
    FileTree oldPieces = splitOf(u8("v.bin"), OldSource);
    oldPieces.insert(u8("v.bin"), Source);
    FileTree setAndTarget = splitOf(u8("v.bin"), Source, {"--checksum"});
    setAndTarget.insert(u8("v.bin"), "the old file");
    const struct {
        Scenario scenario;
        bool warns; // of a directory not flushed
    } cases[] = {
        {{"split --checksum", {{"v.bin", Source}}, {"split", "work/v.bin", "2K", "--checksum"}}, false},
        {{"split --force over an earlier set", oldPieces, {"split", "work/v.bin", "2K", "--force"}}, false},
        {{"merge", splitOf(u8("v.bin"), Source, {"--checksum"}), {"merge", "work/v-bin.s0"}}, false},
        {{"merge --force over a file", setAndTarget, {"merge", "work/v-bin.s0", "--force"}}, true},
        {{"split -o", {{"v.bin", Source}}, {"split", "work/v.bin", "2K", "-o", "work/out"}, {}, {}, {"out"}}, false},
    };
    const Faulted faults[] = {
        {"read-only file system", Fault::FailOnce, EROFS},
        {"fails once", Fault::FailOnce, EIO},
        {"fails from then on", Fault::FailFromThenOn, EIO},
    };
    for (const auto& [scenario, warns] : cases) {
        SCOPED_TRACE(scenario.label);
        lay(scenario);
        const Result clean = clitest::runCommandLine(scenario.arguments);
        const long steps = faultinjection::stepsCounted();
        const FileTree afterClean = clitest::fileTreeOf(Work);
        ASSERT_EQ(clean.status, exitstatus::Success) << clean.err.toStdString();
        const QString folder = scenario.directories.isEmpty() ? Work : inWork(scenario.directories.first());
        bool warned = false;
        for (const Faulted& faulted : faults) {
            for (long step = 1; step <= steps; ++step) {
                SCOPED_TRACE(::testing::Message() << faulted.label << " at step " << step << " of " << steps);
                lay(scenario);
                faultinjection::arm(step, faulted.errnoOrSignal, faulted.fault);
                const Result result = clitest::runCommandLine(scenario.arguments);
                faultinjection::disarm();
                const QString story = result.err.section(u'\n', 0, 0);
                EXPECT_FALSE(story.contains(u8(".teilomat-"))) << story.toStdString();
                if (faulted.errnoOrSignal == EIO) {
                    EXPECT_FALSE(result.err.contains(u8("Dateizugriff verweigert"))) << result.err.toStdString();
                }
                const FileTree after = clitest::fileTreeOf(Work);
                for (auto it = after.constBegin(); it != after.constEnd(); ++it)
                    if (isStagedName(baseName(it.key()))) {
                        EXPECT_TRUE(result.err.contains(inWork(it.key()))) << result.err.toStdString();
                    }
                if (result.status == exitstatus::Success && !result.err.isEmpty()) {
                    warned = true;
                    EXPECT_TRUE(result.err.startsWith(u8("teilomat-cli: Achtung: Verzeichnis ") + folder
                                                      + u8(" nicht auf dem Datenträger (")))
                        << result.err.toStdString();
                    EXPECT_TRUE(withoutLocks(after) == afterClean) << result.err.toStdString();
                }
            }
        }
        EXPECT_EQ(warned, warns) << "a failed flush of the directory after the last rename";
    }
}

TEST_F(FaultLoopTest, KilledMergeThenTheNextRun)
{
    const FileTree set = splitOf(u8("v.bin"), Source, {"--checksum"});
    FileTree setAndTarget = set;
    setAndTarget.insert(u8("v.bin"), "the old file");
    const Scenario scenarios[] = {
        {"merge with checksums", set, {"merge", "work/v-bin.s0"}},
        {"merge --force over a file", setAndTarget, {"merge", "work/v-bin.s0", "--force"}},
    };
    for (const Scenario& scenario : scenarios) {
        runKilledLoop(scenario, {Source});
        if (HasFailure())
            return;
    }
}

// The set protected by two recovery blocks, one piece lost, one damaged:
// repair writes the lost one and puts the rebuilt bytes in place of the
// damaged one, or, failing, leaves every piece as it was.
FileTree withLostAndDamaged(FileTree set, const QString& lost, const QString& damaged)
{
    set.remove(lost);
    if (!damaged.isEmpty())
        set[damaged] = clitest::damaged(set.value(damaged));
    return set;
}

TEST_F(FaultLoopTest, Repair)
{
    const FileTree checked =
        withLostAndDamaged(splitOf(u8("v.bin"), Source, {"--checksum", "--recovery", "2"}), "v-bin.s3", "v-bin.s1");
    const FileTree lostFirst = withLostAndDamaged(splitOf(u8("v.bin"), Source, {"--recovery", "2"}), "v-bin.s0", {});
    const Scenario scenarios[] = {
        {"repair of a lost and a damaged piece, with checksums",
         checked,
         {"repair", "work/v-bin.s0"},
         {},
         {"v-bin.s1"},
         {},
         true,
         "v-bin.s0"},
        {"repair of the first piece", lostFirst, {"repair", "work/v-bin.s2"}, {}, {}, {}, true, "v-bin.s0"},
        {"repair of a write-protected damaged piece", checked, {"repair", "work/v-bin.s0"}, {"v-bin.s1"}, {}, {}, true},
    };
    for (const Scenario& scenario : scenarios) {
        runLoop(scenario, {Source});
        if (HasFailure())
            return;
    }
}

TEST_F(FaultLoopTest, KilledRepairThenTheNextRun)
{
    const Scenario scenario{
        "repair of a lost and a damaged piece",
        withLostAndDamaged(splitOf(u8("v.bin"), Source, {"--recovery", "2"}), "v-bin.s3", "v-bin.s1"),
        {"repair", "work/v-bin.s0"}};
    runKilledLoop(scenario, {Source});
}

TEST_F(FaultLoopTest, Verify)
{
    const Scenario scenarios[] = {
        {"verify", splitOf(u8("v.bin"), Source), {"verify", "work/v-bin.s0"}},
        {"verify with checksums", splitOf(u8("v.bin"), Source, {"--checksum"}), {"verify", "work/v-bin.s0"}},
    };
    for (const Scenario& scenario : scenarios) {
        runLoop(scenario, {Source});
        if (HasFailure())
            return;
    }
}

} // namespace
} // namespace teilomat
