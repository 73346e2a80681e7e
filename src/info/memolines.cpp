#include "memolines.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace teilomat::memolines {
namespace {

// The memo lays its blocks out lazily, when they come into view; asking for
// a block's bounding rectangle lays it out at the memo's current width.
int shownLinesOf(const QTextBlock& block)
{
    const QTextDocument* document = block.document();
    if (block.layout()->lineCount() == 0)
        document->documentLayout()->blockBoundingRect(block);
    return qMax(1, block.layout()->lineCount());
}

} // namespace

int lineCount(const QPlainTextEdit& memo)
{
    const QTextDocument* document = memo.document();
    int count = 0;
    for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next())
        count += shownLinesOf(block);
    if (document->lastBlock().text().isEmpty())
        --count;
    return count;
}

QString line(const QPlainTextEdit& memo, int index)
{
    if (index < 0)
        return {};
    const QTextDocument* document = memo.document();
    for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next()) {
        const int lines = shownLinesOf(block);
        if (index < lines) {
            const QTextLayout* layout = block.layout();
            if (layout->lineCount() == 0)
                return block.text();
            const QTextLine shown = layout->lineAt(index);
            return block.text().mid(shown.textStart(), shown.textLength());
        }
        index -= lines;
    }
    return {};
}

} // namespace teilomat::memolines
