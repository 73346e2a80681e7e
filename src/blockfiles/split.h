#pragma once

#include "blockfiles/blocksize.h"
#include "blockfiles/copyobserver.h"
#include "blockfiles/durability.h"
#include "platform/filesystem.h"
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

enum class SplitResult {
    Complete,     // the pieces hold the whole source
    StoppedEarly, // a refused block size or source size, or a "No"; the status line says why
    Aborted,      // going on would lose data, or the pieces would not be the whole source
};

struct SplitOutcome {
    SplitResult result = SplitResult::StoppedEarly;
    // The file that was read, as it was opened; set once the source is open.
    FileIdentity source;
    // Why an Aborted split stopped, in the user's words. The status line
    // shows it too, but the caller must see that it reaches the user.
    QString problem;
};

// Cuts the file of the bare name in the current directory into PieceCount
// pieces named by PieceName, each holding PieceSize bytes (blocksize.h), the
// last one the rest. Aborted, before any piece is created, when a piece name
// shares a file with the source or with another piece name, and after the
// last piece when the source changed size meanwhile. I/O errors raise
// IoError; what was written until then stays. The observer, when there is
// one, sees every piece and its bytes.
SplitOutcome SplitFile(const QString& name, SplitControls& controls, StatusLine& status, QuestionBox& questions,
                       Durability durability = Durability::Normal, CopyObserver* observer = nullptr);

} // namespace teilomat
