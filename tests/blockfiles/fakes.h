#pragma once

#include "blockfiles/copyobserver.h"
#include "blockfiles/split.h"
#include "platform/filesystem.h"
#include "platform/interaction.h"

#include <QByteArray>
#include <QList>

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace teilomat::testing {

// Records every text and repaint; an optional hook runs at each repaint,
// the moment a split has announced a piece and not yet written it.
class FakeStatusLine : public StatusLine {
public:
    void setText(const QString& value) override
    {
        text = value;
        texts.append(value);
    }
    void repaintNow() override
    {
        repainted.append(text);
        if (onRepaint)
            onRepaint(text);
    }

    QString text;
    QStringList texts;
    QStringList repainted; // the text shown at each repaint
    std::function<void(const QString&)> onRepaint;
};

// Answers from a script, in order, and records the questions. A question
// beyond the script fails the test.
class ScriptedQuestions : public QuestionBox {
public:
    explicit ScriptedQuestions(std::vector<bool> answers = {}) : answers_(std::move(answers)) {}

    bool doAskYesNo(const QString& question, Answer defaultAnswer) override
    {
        asked.append(question);
        defaults.push_back(defaultAnswer);
        if (onAsk)
            onAsk(question);
        if (next_ >= answers_.size()) {
            ADD_FAILURE() << "unexpected question: " << question.toStdString();
            return false;
        }
        return answers_[next_++];
    }
    bool askOkCancel(const QString& question) override
    {
        ADD_FAILURE() << "unexpected OK/Cancel question: " << question.toStdString();
        return false;
    }

    QStringList asked;
    std::vector<Answer> defaults; // the default answer of each question asked
    std::function<void(const QString&)> onAsk; // runs before the answer is given

private:
    std::vector<bool> answers_;
    std::size_t next_ = 0;
};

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

} // namespace teilomat::testing
