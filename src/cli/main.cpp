// teilomat-cli: the engine's split and merge on the command line; see
// HelpText() in commandline.cpp or run teilomat-cli --help.

#include "commands.h"
#include "filenames.h"

#include <cstdio>

namespace {

class StandardConsole : public teilomat::Console {
public:
    void report(const QString& text) override { print(stdout, text); }
    void complain(const QString& text) override { print(stderr, text); }

private:
    static void print(std::FILE* stream, const QString& text)
    {
        QByteArray line = text.toLocal8Bit();
        if (!line.endsWith('\n'))
            line += '\n';
        std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stream);
        std::fflush(stream);
    }
};

} // namespace

int main(int argc, char* argv[])
{
    StandardConsole console;
    return teilomat::RunCommandLine(teilomat::CommandLineArguments(argc, argv), console);
}
