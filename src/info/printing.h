#pragma once

#include <QFont>
#include <QPainter>
#include <QPoint>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QPrinter;

// Printing the release notes as plain text lines.
namespace teilomat::printing {

// The text spelled out in plain letters: Ä Ö Ü ä ö ü ß become Ae Oe Ue ae oe
// ue ss; every other character stays as it is.
QString spellOutUmlauts(const QString& text);

// What a memo line prints as: four blanks and the spelled-out line, or a
// single blank for an empty line, so that it still takes a line's height.
QString printedLine(const QString& memoLine);

// The printer font for the memo's font: same family and style, at the
// memo's point size, so the characters keep their size on paper whatever
// the printer's resolution.
QFont printerFont(const QFont& memoFont, int pointSize);

// The process's printer: chosen in the print dialog, it stays preselected
// for the next print, also in a later info dialog.
QPrinter& currentPrinter();

// One piece of text as it was drawn: the page (from 1) and the top-left
// corner of its line, in device pixels of the printable area.
struct PrintedText {
    int page;
    QPoint position;
    QString text;
};

// Writes plain text lines onto a paged device the way a line printer
// would: from the top-left corner of the printable area down, one line
// pitch (text height plus 2 device pixels) apart. A line wider than the
// page goes on in the next line after the last character that fits. A new
// page begins when the next line would start lower than two line pitches
// above the bottom. The whole output is one job, from begin() to end().
class PageTextWriter {
public:
    // Sees every piece of text as it is drawn.
    using Observer = std::function<void(const PrintedText&)>;

    PageTextWriter(QPagedPaintDevice& device, const QFont& font, Observer observer = {});
    PageTextWriter(const PageTextWriter&) = delete;
    PageTextWriter& operator=(const PageTextWriter&) = delete;
    ~PageTextWriter();

    // Starts the job; false when the device cannot be opened (an invalid
    // printer, an output file that cannot be created).
    bool begin();
    void writeLine(const QString& line);
    // Ends the job.
    void end();

    int linePitch() const { return linePitch_; }

private:
    void startLine();
    qsizetype fittingLength(const QString& text) const;

    QPagedPaintDevice& device_;
    QFont font_;
    Observer observer_;
    QPainter painter_;
    int linePitch_ = 0;
    int ascent_ = 0;
    int page_ = 1;
    int lineTop_ = 0;
    bool pageHasLines_ = false;
};

} // namespace teilomat::printing
