#pragma once

#include "blockfiles/copyobserver.h"
#include "checksums/sha256.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace teilomat {

// The SHA-256 digest of every piece a merge reads, taken from its bytes as
// they are copied, on the copying thread: the pieces are read once, and no
// thread is started.
class PieceDigests : public CopyObserver {
public:
    void pieceStarted(const QString& name) override;
    void bytesCopied(const char* data, std::int64_t count) override;
    void pieceFinished() override;

    // By the name each piece was read under.
    const QHash<QString, QByteArray>& digests() const { return digests_; }

private:
    Sha256 hash_;
    QString current_;
    QHash<QString, QByteArray> digests_;
};

} // namespace teilomat
