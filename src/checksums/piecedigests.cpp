#include "piecedigests.h"

namespace teilomat {

void PieceDigests::pieceStarted(const QString& name)
{
    current_ = name;
}

void PieceDigests::bytesCopied(const char* data, std::int64_t count)
{
    hash_.add(data, count);
}

void PieceDigests::pieceFinished()
{
    digests_.insert(current_, hash_.finish());
}

} // namespace teilomat
