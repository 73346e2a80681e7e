// Drives SplitFile and MergeFiles without a window, in the current
// directory, for timing against other tools:
//   teilomat-bench split FILE [BLOCKSIZE]
//   teilomat-bench merge NAME...
// Nothing is asked: existing pieces and targets are overwritten.

#include "blockfiles/blocksize.h"
#include "blockfiles/merge.h"
#include "blockfiles/split.h"
#include "platform/error.h"
#include "platform/filename.h"
#include "platform/filesystem.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

using namespace teilomat;

// Keeps the last text; no progress is shown.
class QuietStatusLine : public StatusLine {
public:
    void setText(const QString& value) override { text = value; }
    void repaintNow() override {}
    QString text;
};

class AlwaysYes : public QuestionBox {
public:
    bool askYesNo(const QString&, Answer) override { return true; }
    bool askOkCancel(const QString&) override { return true; }
};

class BenchControls : public SplitControls {
public:
    explicit BenchControls(std::int32_t blockSize) : blockSize_(blockSize) {}
    std::int32_t blockSize() override { return blockSize_; }
    bool safetyChecksOn() override { return false; }

private:
    std::int32_t blockSize_;
};

int fail(const QString& message)
{
    // Encoded as file names are, so a name in the message keeps its bytes.
    std::fprintf(stderr, "teilomat-bench: %s\n", encodeFileName(message).constData());
    return 1;
}

int usage()
{
    return fail(QStringLiteral("usage: teilomat-bench split FILE [BLOCKSIZE] | teilomat-bench merge NAME..."));
}

int split(const QStringList& arguments)
{
    if (arguments.size() < 1 || arguments.size() > 2)
        return usage();
    const std::int32_t blockSize = arguments.size() == 2 ? ParseIntegerText(arguments[1]) : FloppyBlockSize;
    BenchControls controls(blockSize);
    QuietStatusLine status;
    AlwaysYes questions;
    if (SplitFile(arguments[0], controls, status, questions).result != SplitResult::Complete)
        return fail(status.text);
    return 0;
}

int merge(const QStringList& names)
{
    if (names.isEmpty())
        return usage();
    QuietStatusLine status;
    AlwaysYes questions;
    const MergeOutcome outcome = MergeFiles(names, status, questions);
    if (outcome.result != MergeResult::Completed)
        return fail(status.text);
    return 0;
}

// The arguments after the program's name. Decoded as file names are, not
// through QCoreApplication::arguments(), which loses the bytes of a name
// that is not valid UTF-8.
QStringList argumentsOf(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(decodeFileName(argv[i]));
    return arguments;
}

} // namespace

int main(int argc, char* argv[])
{
    ignoreFileSizeLimitSignal();
    QCoreApplication application(argc, argv);
    QStringList arguments = argumentsOf(argc, argv);
    if (arguments.isEmpty())
        return usage();
    const QString command = arguments.takeFirst();
    try {
        if (command == u"split")
            return split(arguments);
        if (command == u"merge")
            return merge(arguments);
        return usage();
    } catch (const Error& error) {
        return fail(error.message());
    }
}
