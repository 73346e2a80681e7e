#pragma once

#include "blockfiles/durability.h"
#include "platform/interaction.h"

#include <QString>

#include <cstdint>

namespace teilomat {

// What a split reads of the window while it runs.
class SplitControls {
public:
    virtual ~SplitControls() = default;
    virtual std::int32_t blockSize() = 0; // the window's GetBlockSize; may write the status line
    virtual bool safetyChecksOn() = 0;    // securchb, read once per piece
};

enum class SplitResult { Complete, StoppedEarly };

// Cuts the file of the bare name in the current directory into pieces named
// by PieceName, each holding 1024 × ceil((block size − 1024) / 1024) bytes,
// the last one the rest. Complete only when the pieces hold the whole
// source; StoppedEarly after a refused block size or source size, a "No"
// to an overwrite question, piece names that share a file with the source
// or with each other (checked before any piece is created), or a source that
// changed size meanwhile (the status line then says why). I/O errors raise IoError; what was written
// until then stays.
SplitResult SplitFile(const QString& name, SplitControls& controls, StatusLine& status, QuestionBox& questions,
                      Durability durability = Durability::Normal);

// Bytes in every piece of a split but the last.
std::int64_t PieceSize(std::int32_t blockSize);

} // namespace teilomat
