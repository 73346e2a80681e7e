#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <memory>

namespace teilomat {

// SHA-256 digests of a stream cut into pieces: one digest per piece and one
// of the whole stream, computed on worker threads while the caller goes on
// copying. The whole stream is one sequential hash and the slowest part, so
// it has a thread of its own; the pieces are shared out among further
// threads, piece by piece. The caller's bytes are copied into blocks of a
// fixed pool; when every block is still being hashed, add() waits, so the
// memory in use stays bounded however far the copying runs ahead.
//
// With no piece threads it hashes the whole stream alone, which is all a
// check of the whole needs.
//
// One thread feeds it: add() and endPiece() in stream order, then finish().
class Checksummer {
public:
    struct Digests {
        QList<QByteArray> pieces; // 32 bytes each, in piece order; none without piece threads
        QByteArray whole;
    };

    static constexpr std::int64_t DefaultBlockBytes = std::int64_t(1) << 20;
    static constexpr int DefaultBlocksInFlight = 32;
    // Enough threads that the pieces keep pace with the whole stream.
    static int defaultPieceWorkers();

    // pieceWorkers 0: the whole stream only.
    explicit Checksummer(int pieceWorkers = defaultPieceWorkers(), int blocksInFlight = DefaultBlocksInFlight,
                         std::int64_t blockBytes = DefaultBlockBytes);
    // Stops the threads; digests not taken by finish() are dropped.
    ~Checksummer();
    Checksummer(const Checksummer&) = delete;
    Checksummer& operator=(const Checksummer&) = delete;

    // Adds the bytes to the current piece and to the whole stream.
    void add(const char* data, std::int64_t bytes);
    // Ends the current piece, also an empty one; the next bytes start the next.
    void endPiece();
    // Ends a piece that has bytes and not yet ended, waits for every digest
    // and returns them. Raises Error when a hash failed. Call it once.
    Digests finish();

private:
    class Engine;
    std::unique_ptr<Engine> engine_;
};

} // namespace teilomat
