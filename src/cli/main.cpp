// teilomat-cli: the engine's split and merge on the command line; see
// HelpText() in commandline.cpp or run teilomat-cli --help.

#include "commands.h"
#include "platform/filename.h"
#include "platform/filesystem.h"

#include <cstdio>

namespace {

class StandardConsole : public teilomat::Console {
public:
    void report(const QString& text) override { print(stdout, text); }
    void complain(const QString& text) override { print(stderr, text); }

private:
    static void print(std::FILE* stream, const QString& text)
    {
        // Encoded as file names are, so a name in the text keeps its bytes.
        QByteArray line = teilomat::encodeFileName(text);
        if (!line.endsWith('\n'))
            line += '\n';
        std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stream);
        std::fflush(stream);
    }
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
    StandardConsole console;
    return teilomat::RunCommandLine(argumentsOf(argc, argv), console);
}
