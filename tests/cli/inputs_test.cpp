// What the command line reads: regular files only, refused at once and by
// name when they are anything else, and opened for reading only, so that
// write-protected files are split and joined. Every error names its file.

#include "clirun.h"

#include "cli/exitstatus.h"
#include "platform/filename.h"
#include "platform/stopsignals.h"
#include "platform/testing/faultinjection.h"
#include "platform/testing/signalaids.h"
#include "platform/testing/systemaids.h"

#include "support/testkit.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

namespace teilomat {
namespace {

using namespace testkit;
using clitest::Result;

// Each test begins with a checked set cut from a known source: five pieces, their checksum file,
// and the source moved aside. The tests then swap, protect or fail single files of that set, so
// its names (v-bin.s0 to v-bin.s4, v-bin.sha256) are part of what every table relies on.
class CommandInputTest : public FaultSeamTest {
protected:
    void SetUp() override
    {
        // The base class goes first; the names below are relative and land in the directory that
        // is current by then.
        FaultSeamTest::SetUp();
        // At block size 2K a piece holds 1024 bytes, so 5000 bytes give four full pieces and a
        // last one of 904: s0 to s4, with s2 in the middle.
        source_ = randomBytes(5000);
        writeFile(u8("v.bin"), source_);
        // A fatal failure in SetUp keeps the test body from running, so no table is tried on half
        // a set.
        ASSERT_EQ(clitest::runCommandLine({"split", "v.bin", "2K", "--checksum"}).status, exitstatus::Success);
        // Frees the name v.bin, which merge writes: a v.bin found later can only come from a join.
        ASSERT_TRUE(QFile::rename(u8("v.bin"), u8("original.bin")));
    }

    // Puts something else in place of the file.
    static void replaceByPipe(const QString& name)
    {
        // A pipe cannot be made under a name already taken, so the piece or checksum file goes
        // first.
        QFile::remove(name);
        makeFifo(name);
    }
    static void replaceByLink(const QString& name, const QByteArray& target)
    {
        // The result is not checked, for the name may be new: null.bin does not exist before its
        // case.
        QFile::remove(name);
        ASSERT_TRUE(makeSymlink(target, encodeFileName(name)));
    }

    // The bytes v.bin must hold again after a merge.
    QByteArray source_;
};

// A named pipe would hold the run for ever, a device feed it without end,
// and a checksum file larger than its set could need is none: each is
// refused before anything waits on it, with its name, and nothing is
// written.
TEST_F(CommandInputTest, AnInputThatIsNoRegularFileIsRefusedAtOnceByName)
{
    // Opening a pipe that has no writer blocks. The guard lives to the end of the test and so
    // spans all cases, not one.
    AlarmGuard guard(60);
    // Each change meets a whole set. The table holds the bare message; program name and line end
    // are added at the comparison. Two rows pair the change with an option that might seem to
    // excuse it: --no-verify does not make merge pass over a bad checksum file, and --incomplete
    // does not count a piece that is a device as missing.
    const struct {
        const char* label;
        std::function<void()> change;
        QStringList arguments;
        const char* err;
    } cases[] = {
        {"checksum file a named pipe",
         [] { replaceByPipe(u8("v-bin.sha256")); },
         {"merge", "v-bin.s0"},
         "v-bin.sha256 ist keine reguläre Datei (eine Pipe, ein Gerät oder ein Verzeichnis) - nicht gelesen"},
        {"checksum file a named pipe, verify",
         [] { replaceByPipe(u8("v-bin.sha256")); },
         {"verify", "v-bin.s0"},
         "v-bin.sha256 ist keine reguläre Datei (eine Pipe, ein Gerät oder ein Verzeichnis) - nicht gelesen"},
        {"checksum file a link to /dev/zero",
         [] { replaceByLink(u8("v-bin.sha256"), "/dev/zero"); },
         {"merge", "v-bin.s0", "--no-verify"},
         "v-bin.sha256 ist keine reguläre Datei (eine Pipe, ein Gerät oder ein Verzeichnis) - nicht gelesen"},
        {"a piece a named pipe",
         [] { replaceByPipe(u8("v-bin.s2")); },
         {"merge", "v-bin.s0"},
         "v-bin.s2 ist keine reguläre Datei (eine Pipe, ein Gerät oder ein Verzeichnis) - nicht gelesen"},
        {"a piece a link to /dev/zero, --incomplete",
         [] { replaceByLink(u8("v-bin.s2"), "/dev/zero"); },
         {"merge", "v-bin.s0", "v-bin.s1", "v-bin.s2", "--incomplete"},
         "v-bin.s2 ist keine reguläre Datei (eine Pipe, ein Gerät oder ein Verzeichnis) - nicht gelesen"},
        {"a named file a directory",
         [] { ASSERT_TRUE(QDir().mkdir(u8("ordner"))); },
         {"merge", "v-bin.s0", "ordner"},
         "ordner ist keine reguläre Datei (eine Pipe, ein Gerät oder ein Verzeichnis) - nicht gelesen"},
        {"a source a named pipe",
         [] { makeFifo(u8("pipe.bin")); },
         {"split", "pipe.bin", "2K"},
         "pipe.bin ist keine reguläre Datei (eine Pipe, ein Gerät oder ein Verzeichnis) - nicht gelesen"},
        {"a source a link to /dev/zero",
         [] { replaceByLink(u8("null.bin"), "/dev/zero"); },
         {"split", "null.bin", "2K"},
         "null.bin ist keine reguläre Datei (eine Pipe, ein Gerät oder ein Verzeichnis) - nicht gelesen"},
        {"a source a directory",
         [] { ASSERT_TRUE(QDir().mkdir(u8("ordner"))); },
         {"split", "ordner"},
         "ordner ist keine reguläre Datei (eine Pipe, ein Gerät oder ein Verzeichnis) - nicht gelesen"},
    };
    // Kept before the loop: these are the only two files of the set that the cases replace.
    const QByteArray checksums = readFile(u8("v-bin.sha256"));
    const QByteArray third = readFile(u8("v-bin.s2"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        c.change();
        // Listed after the change, so that the pipe, link or directory put there does not count as
        // written by the run.
        const QStringList before = filesInCurrentDirectory();
        const Result result = clitest::runCommandLine(c.arguments);
        EXPECT_EQ(result.status, exitstatus::Failed);
        // The whole of the error output is compared, so a second line or a stray progress text
        // fails too.
        EXPECT_EQ(result.err, u8("teilomat-cli: ") + u8(c.err) + u8("\n"));
        EXPECT_EQ(filesInCurrentDirectory(), before) << "nothing written";
        // Back to the set.
        for (const char* name : {"v-bin.sha256", "v-bin.s2", "pipe.bin", "null.bin"})
            QFile::remove(u8(name));
        // Two cases create this directory and assert that they could, and QFile::remove does not
        // take directories.
        QDir(u8("ordner")).removeRecursively();
        // The names had to be removed first: a plain open of the pipe for writing would wait for a
        // reader, and through the link the bytes would go to /dev/zero.
        writeFile(u8("v-bin.sha256"), checksums);
        writeFile(u8("v-bin.s2"), third);
    }
}

// Inputs are opened for reading only: write-protected ones are split,
// joined and checked like any other, and stay as they were.
TEST_F(CommandInputTest, WriteProtectedInputsAreSplitAndJoined)
{
    const QStringList inputs{"original.bin", "v-bin.s0", "v-bin.s1",    "v-bin.s2",
                             "v-bin.s3",     "v-bin.s4", "v-bin.sha256"};
    for (const QString& name : inputs)
        setReadOnly(name);
    // Only the files are protected; this directory takes the pieces of the split with -o.
    ASSERT_TRUE(QDir().mkdir(u8("neu")));
    // The rows share one directory and run in order: merge leaves the v.bin that is read after the
    // loop. The split names its pieces after its source, original.bin becoming original-bin, so
    // they do not collide with the set.
    const struct {
        QStringList arguments;
        const char* out;
    } cases[] = {
        {{"verify", "v-bin.s0"}, "Satz v-bin.s0 bis v-bin.s4 vollständig (5 Teile), Prüfsummen stimmen\n"},
        {{"merge", "v-bin.s0"}, "v.bin aus 5 Dateien: v-bin.s0 bis v-bin.s4, Prüfsummen stimmen\n"},
        {{"split", "original.bin", "2K", "--checksum", "-o", "neu"},
         "original.bin -> neu/original-bin.s0 bis neu/original-bin.s4 (5 Teile), Prüfsummen in "
         "neu/original-bin.sha256\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const Result result = clitest::runCommandLine(c.arguments);
        EXPECT_EQ(result.status, exitstatus::Success) << result.err.toStdString();
        EXPECT_EQ(result.out, u8(c.out));
    }
    EXPECT_EQ(readFile(u8("v.bin")), source_);
    // The same bytes cut at the same size give the same first piece, whatever the source is
    // called.
    EXPECT_EQ(readFile(u8("neu/original-bin.s0")), readFile(u8("v-bin.s0")));
    // The permission bits are read instead of trying to write, which would succeed for root even
    // on a protected file.
    for (const QString& name : inputs)
        EXPECT_FALSE(QFile::permissions(name) & QFileDevice::WriteOwner) << name.toStdString() << " stays protected";
}

// Errors of the file layer and stops reach the user with the file they
// concern, or the one the command was given.
TEST_F(CommandInputTest, EveryErrorNamesItsFile)
{
    // Must come before the first armed signal, whose default action would end the test process.
    catchStopSignals();
    // Statuses of stopped runs are 128 plus the signal number: 128 + 2 = 130 for SIGINT, 128 + 15
    // = 143 for SIGTERM. In the split row the name stands twice, once as the command's operand and
    // once from the error of the file itself.
    const struct {
        QStringList arguments;
        long failingStep;
        // Read according to the fault: an errno value for FailOnce, a signal number for Signal.
        int errnoOrSignal;
        faultinjection::Fault fault;
        int status;
        const char* err;
    } cases[] = {
        {{"merge", "v-bin.s0"},
         1,
         EIO,
         faultinjection::Fault::FailOnce,
         exitstatus::Failed,
         "Zusammenfügen von v-bin.s0: E/A-Fehler 5"},
        {{"merge", "v-bin.s0"},
         1,
         interruptSignal(),
         faultinjection::Fault::Signal,
         130,
         "Zusammenfügen von v-bin.s0 abgebrochen: nichts geschrieben, die Eingaben bleiben unverändert"},
        {{"verify", "v-bin.s0"},
         1,
         terminateSignal(),
         faultinjection::Fault::Signal,
         143,
         "Prüfen von v-bin.s0 abgebrochen"},
        {{"split", "original.bin", "2K"},
         1,
         EIO,
         faultinjection::Fault::FailOnce,
         exitstatus::Failed,
         "Splitten von original.bin: original.bin: E/A-Fehler 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        faultinjection::arm(c.failingStep, c.errnoOrSignal, c.fault);
        const Result result = clitest::runCommandLine(c.arguments);
        // Disarmed before anything else touches files, so that a fault left over cannot hit the
        // next case.
        faultinjection::disarm();
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, u8("teilomat-cli: ") + u8(c.err) + u8("\n"));
    }
}

} // namespace
} // namespace teilomat
