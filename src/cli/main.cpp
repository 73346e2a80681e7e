// teilomat-cli: the engine's split and merge on the command line; see
// HelpText() in commandline.cpp or run teilomat-cli --help.

#include "commands.h"
#include "output.h"
#include "platform/filename.h"
#include "platform/filesystem.h"
#include "platform/stopsignals.h"

#include <cstdio>

namespace {

// Reports on standard output, problems on standard error, and the progress
// line on standard error only when that is a terminal: one line, rewritten
// in place, and blanked before any other text.
class StandardOutput : public teilomat::CommandOutput {
public:
    void report(const QString& text) override { print(stdout, text); }
    void complain(const QString& text) override { print(stderr, text); }

    void showProgress(const QString& text) override
    {
        if (!progressShown_)
            return;
        if (text.isEmpty()) {
            blankProgressLine();
            return;
        }
        QByteArray line = '\r' + teilomat::encodeFileName(text);
        // Blanks what a longer line before left over.
        if (line.size() < progressWidth_)
            line += QByteArray(progressWidth_ - line.size(), ' ');
        progressWidth_ = line.size();
        write(stderr, line);
    }

private:
    void print(std::FILE* stream, const QString& text)
    {
        blankProgressLine();
        // Encoded as file names are, so a name in the text keeps its bytes.
        QByteArray line = teilomat::encodeFileName(text);
        if (!line.endsWith('\n'))
            line += '\n';
        write(stream, line);
    }

    void blankProgressLine()
    {
        if (progressWidth_ == 0)
            return;
        write(stderr, '\r' + QByteArray(progressWidth_, ' ') + '\r');
        progressWidth_ = 0;
    }

    static void write(std::FILE* stream, const QByteArray& bytes)
    {
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
        std::fflush(stream);
    }

    const bool progressShown_ = teilomat::standardErrorIsTerminal();
    qsizetype progressWidth_ = 0; // of the line on the terminal, 0 when there is none
};

// The arguments after the program's name, decoded as file names are, so a
// name that is not UTF-8 keeps its bytes.
QStringList argumentsOf(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(teilomat::decodeFileName(argv[i]));
    return arguments;
}

} // namespace

int main(int argc, char* argv[])
{
    teilomat::ignoreFileSizeLimitSignal();
    teilomat::catchStopSignals();
    StandardOutput output;
    return teilomat::RunCommandLine(argumentsOf(argc, argv), output);
}
