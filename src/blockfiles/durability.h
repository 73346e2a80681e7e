#pragma once

namespace teilomat {

// Durability::FlushToDisk makes every file written and its directory durable
// (fsync) before a split or merge reports success; the actions ask for it
// when the sources are deleted afterwards.
enum class Durability { Normal, FlushToDisk };

} // namespace teilomat
