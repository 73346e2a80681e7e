#pragma once

namespace teilomat {

// The filter of the visible file list: "Alle", "nur Splitt", "nur Merge".
// The values are those stored as "filemode" in the settings file.
enum class FilterMode { All = 0, SplitCandidates = 1, Pieces = 2 };

} // namespace teilomat
