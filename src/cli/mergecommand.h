#pragma once

namespace teilomat {

class CommandOutput;
struct Invocation;

// teilomat-cli merge PIECE... [--verify | --no-verify] [--incomplete]
// [--force] [-o TARGET]: joins a whole set, or the named files, into a
// hidden file that takes the target's name only once it is complete and its
// checksums match. Raises Refusal or UsageError.
void RunMergeCommand(const Invocation& invocation, CommandOutput& output);

} // namespace teilomat
