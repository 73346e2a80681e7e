#pragma once

namespace teilomat {

class CommandOutput;
struct Invocation;

// teilomat-cli split FILE [SIZE] [--checksum] [--force] [-o DIR]: cuts the
// file into its pieces, with the checksum file when asked, all under hidden
// names until the whole split is done. Raises Refusal or UsageError.
void RunSplitCommand(const Invocation& invocation, CommandOutput& output);

} // namespace teilomat
