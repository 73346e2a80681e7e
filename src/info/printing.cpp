#include "printing.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPrinter>

namespace teilomat::printing {

QString spellOutUmlauts(const QString& text)
{
    QString result;
    result.reserve(text.size() + text.size() / 4);
    for (const QChar character : text) {
        switch (character.unicode()) {
        case u'Ä':
            result += QLatin1String("Ae");
            break;
        case u'Ö':
            result += QLatin1String("Oe");
            break;
        case u'Ü':
            result += QLatin1String("Ue");
            break;
        case u'ß':
            result += QLatin1String("ss");
            break;
        case u'ä':
            result += QLatin1String("ae");
            break;
        case u'ö':
            result += QLatin1String("oe");
            break;
        case u'ü':
            result += QLatin1String("ue");
            break;
        default:
            result += character;
        }
    }
    return result;
}

QString printedLine(const QString& memoLine)
{
    if (memoLine.isEmpty())
        return QStringLiteral(" ");
    return QStringLiteral("    ") + spellOutUmlauts(memoLine);
}

QFont printerFont(const QFont& memoFont, int pointSize)
{
    QFont font(memoFont);
    font.setPointSize(pointSize);
    return font;
}

QPrinter& currentPrinter()
{
    // Lives as long as the process, like the system's printer settings;
    // deliberately never destroyed, so no print engine is torn down after
    // the application object has gone.
    static QPrinter* printer = new QPrinter(QPrinter::HighResolution);
    return *printer;
}

PageTextWriter::PageTextWriter(QPagedPaintDevice& device, const QFont& font, Observer observer)
    : device_(device), font_(font), observer_(std::move(observer))
{
}

PageTextWriter::~PageTextWriter()
{
    if (painter_.isActive())
        painter_.end();
}

bool PageTextWriter::begin()
{
    if (!painter_.begin(&device_))
        return false;
    painter_.setFont(font_);
    painter_.setPen(Qt::black);
    const QFontMetrics metrics = painter_.fontMetrics();
    linePitch_ = metrics.height() + 2;
    ascent_ = metrics.ascent();
    page_ = 1;
    lineTop_ = 0;
    pageHasLines_ = false;
    return true;
}

void PageTextWriter::writeLine(const QString& line)
{
    QString rest = line;
    do {
        startLine();
        const qsizetype length = fittingLength(rest);
        const QString piece = rest.left(length);
        painter_.drawText(QPoint(0, lineTop_ + ascent_), piece);
        if (observer_)
            observer_({page_, QPoint(0, lineTop_), piece});
        rest.remove(0, length);
    } while (!rest.isEmpty());
}

void PageTextWriter::end()
{
    painter_.end();
}

// Moves to where the next line starts, on a new page when it would start
// lower than two line pitches above the bottom. The page break waits for
// a line to print, so a job never ends with an empty page.
void PageTextWriter::startLine()
{
    if (!pageHasLines_) {
        pageHasLines_ = true;
        return;
    }
    lineTop_ += linePitch_;
    if (lineTop_ > device_.height() - 2 * linePitch_) {
        device_.newPage();
        ++page_;
        lineTop_ = 0;
    }
}

// The length of the longest start of the text that fits the page's width;
// at least one character, so that every line makes progress.
qsizetype PageTextWriter::fittingLength(const QString& text) const
{
    const QFontMetrics metrics = painter_.fontMetrics();
    const int width = device_.width();
    if (metrics.horizontalAdvance(text) <= width)
        return text.size();
    // The advance grows with the length: search for the last length that fits.
    qsizetype fits = 1;
    qsizetype tooLong = text.size();
    while (tooLong - fits > 1) {
        const qsizetype middle = fits + (tooLong - fits) / 2;
        if (metrics.horizontalAdvance(text.left(middle)) <= width)
            fits = middle;
        else
            tooLong = middle;
    }
    return fits;
}

} // namespace teilomat::printing
