#pragma once

#include <QString>

#include <cstdint>

namespace teilomat {

// Watches a split or a merge copy its bytes, so that a caller can hash them
// or show progress without reading a file a second time. The pieces of a
// split and the sources of a merge are its pieces. The calls come on the
// copying thread, in the order of the bytes. An exception thrown by one
// stops the split or merge at once, as an I/O error does: the files are
// closed, and what was written stays.
class CopyObserver {
public:
    virtual ~CopyObserver() = default;
    // A split has created the piece of this name, or a merge has opened the
    // source of this name; its bytes follow.
    virtual void pieceStarted(const QString& name) = 0;
    // Bytes just copied, in the file layer's buffer: valid during the call.
    virtual void bytesCopied(const char* data, std::int64_t count) = 0;
    // The piece is written and closed, or the source read to its end.
    virtual void pieceFinished() = 0;
    // A stream being cut has sent nothing for a while: what this raises
    // stops the cut all the same, though no byte comes.
    virtual void waitingForBytes() {}
};

} // namespace teilomat
