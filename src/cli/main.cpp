// teilomat-cli: the engine's split and merge on the command line; see
// HelpText() in commandline.cpp or run teilomat-cli --help.

#include "commands.h"
#include "filenames.h"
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
        QByteArray line = teilomat::FileNameBytes(text);
        if (!line.endsWith('\n'))
            line += '\n';
        std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stream);
        std::fflush(stream);
    }
};

} // namespace

int main(int argc, char* argv[])
{
    teilomat::ignoreFileSizeLimitSignal();
    StandardConsole console;
    return teilomat::RunCommandLine(teilomat::CommandLineArguments(argc, argv), console);
}
