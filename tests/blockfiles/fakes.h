#pragma once

#include "blockfiles/copyobserver.h"
#include "blockfiles/split.h"
#include "platform/filesystem.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

// The doubles of a split's or merge's own interfaces; those of the
// interfaces every part shares are in the test kit.
namespace teilomat::testkit {

class FixedControls : public SplitControls {
public:
    explicit FixedControls(std::int32_t blockSize, bool safetyChecks = true)
        : blockSize_(blockSize), safetyChecks_(safetyChecks)
    {
    }
    std::int32_t blockSize() override { return blockSize_; }
    bool safetyChecksOn() override
    {
        ++safetyReads;
        return safetyChecks_;
    }

    int safetyReads = 0;

private:
    std::int32_t blockSize_;
    bool safetyChecks_;
};

// Records what a split or merge shows its observer: the pieces in order,
// the bytes of each, and whether each piece's file was there when it
// started. An optional hook runs after each block, where a test can stop
// the copy by throwing.
class RecordingObserver : public CopyObserver {
public:
    void pieceStarted(const QString& name) override
    {
        EXPECT_FALSE(inPiece) << "piece " << name.toStdString() << " started inside another";
        inPiece = true;
        names.append(name);
        bytes.append(QByteArray());
        existedAtStart.append(fileExists(name));
    }
    void bytesCopied(const char* data, std::int64_t count) override
    {
        EXPECT_TRUE(inPiece) << "bytes outside a piece";
        bytes.last().append(data, count);
        ++blocks;
        if (afterBlock)
            afterBlock(blocks);
    }
    void pieceFinished() override
    {
        EXPECT_TRUE(inPiece) << "a piece finished that had not started";
        inPiece = false;
        ++finished;
    }

    QStringList names;
    QList<QByteArray> bytes;
    QList<bool> existedAtStart;
    int blocks = 0;
    int finished = 0;
    bool inPiece = false;
    std::function<void(int block)> afterBlock;
};

} // namespace teilomat::testkit
