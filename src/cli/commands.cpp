#include "commands.h"

#include "commandline.h"
#include "completion.h"
#include "exitstatus.h"
#include "mergecommand.h"
#include "output.h"
#include "refusal.h"
#include "repaircommand.h"
#include "splitcommand.h"
#include "streams.h"
#include "usage.h"
#include "usageerror.h"
#include "verifycommand.h"
#include "words/errortexts.h"

namespace teilomat {
namespace {

const QString ProgramName = QStringLiteral("teilomat-cli");

} // namespace

int runCommandLine(const QStringList& arguments, CommandOutput& output)
{
    StandardStreams streams;
    return runCommandLine(arguments, output, streams);
}

int runCommandLine(const QStringList& arguments, CommandOutput& output, StandardStreams& streams)
{
    const auto complain = [&](const QString& message) {
        output.complain(ProgramName + QStringLiteral(": ") + message);
    };
    try {
        if (!arguments.isEmpty() && arguments.first() == PieceQueryWord) {
            for (const QString& piece : piecesAmong(arguments.mid(1)))
                output.report(piece);
            return exitstatus::Success;
        }
        const Invocation invocation = parseCommandLine(arguments);
        // Where the data goes to standard output, every text goes to standard error.
        ReportsOnStandardError onError(output);
        OutputOfVerbosity told(mergeWritesToStream(invocation) ? static_cast<CommandOutput&>(onError) : output,
                               invocation.verbosity == Invocation::Verbosity::Quiet,
                               invocation.verbosity == Invocation::Verbosity::Verbose);
        switch (invocation.command) {
        case Invocation::Command::Help:
            output.report(helpText());
            break;
        case Invocation::Command::Version:
            output.report(versionText());
            break;
        case Invocation::Command::Split:
            runSplitCommand(invocation, told, streams);
            break;
        case Invocation::Command::Merge:
            runMergeCommand(invocation, told, streams);
            break;
        case Invocation::Command::Verify:
            runVerifyCommand(invocation, told);
            break;
        case Invocation::Command::Repair:
            runRepairCommand(invocation, told);
            break;
        }
        return exitstatus::Success;
    } catch (const UsageError& error) {
        complain(error.message());
        output.complain(QStringLiteral("Hilfe: teilomat-cli --help"));
        return exitstatus::Usage;
    } catch (const Refusal& refusal) {
        for (const QString& message : refusal.messages())
            complain(message);
        return refusal.status();
    } catch (const Error& error) {
        complain(errorText(error));
        return exitstatus::Failed;
    }
}

} // namespace teilomat
