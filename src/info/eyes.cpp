/*
 * Draws a pair of eyes whose pupils follow the pointer: pupilOffset turns the pointer and a
 * reference point into a shift, which drawOpenEyes applies. Open and closed eyes cover the same
 * shapes, so one picture from newPicture can be painted over repeatedly.
 */
#include "eyes.h"

#include <QColor>
#include <QPainter>
#include <QPen>

#include <cmath>
#include <cstdlib>

namespace teilomat::eyes {
namespace {

constexpr int PenWidth = 3;
const QColor OpenEyeFill(200, 230, 230);

// The shapes are given by the rectangle that bounds them as left, top,
// right, bottom, with right and bottom outside the shape (the Windows
// rule the eyes were designed with).
QRect bounds(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

const QRect LeftEye = bounds(5, 5, 45, 45);
const QRect RightEye = bounds(45, 5, 85, 45);
const QRect LeftPupil = bounds(20, 20, 30, 30);
const QRect RightPupil = bounds(60, 20, 70, 30);
const QPoint Brow[] = {{5, 5}, {45, 15}, {85, 5}};

int sign(qint64 value)
{
    return value < 0 ? -1 : 1;
}

void startDrawing(QPainter& painter, const QColor& fill)
{
    painter.setPen(QPen(Qt::black, PenWidth));
    painter.setBrush(fill);
}

void drawEyesAndBrow(QPainter& painter)
{
    painter.drawEllipse(LeftEye);
    painter.drawEllipse(RightEye);
    painter.drawPolyline(Brow, 3);
}

} // namespace

// Grows with the logarithm of the distance, so the pupils react most close by: 2 gives 1 and 70
// gives 8, before the cap. Needs n above 0; pupilOffset passes at least 2.
int pupilStep(qint64 n)
{
    const long step = std::lround(2.0 * std::log(static_cast<double>(n)));
    return step > MaxPupilStep ? MaxPupilStep : static_cast<int>(step);
}

QPoint pupilOffset(QPoint pointer, QPoint reference)
{
    const qint64 dx = qint64(pointer.x()) - reference.x();
    const qint64 dy = qint64(pointer.y()) - reference.y();
    // On an axis the shift is a fixed 10, and (0, 0) on the point itself; this also keeps zero out
    // of the divisions below.
    if (dx == 0 || dy == 0) {
        const int offsetX = dx == 0 ? 0 : 10 * sign(dx);
        const int offsetY = dy == 0 ? 0 : 10 * sign(dy);
        return {offsetX, offsetY};
    }
    const int step = pupilStep(std::llabs(dx) + std::llabs(dy));
    // The longer distance takes the full step and the other its share, so neither exceeds it: with
    // step 8, dx 30 and dy -40 give (6, -8).
    if (std::llabs(dy) < std::llabs(dx)) {
        const qint64 offsetX = sign(dx) * step;
        return {int(offsetX), int(offsetX * dy / dx)};
    }
    const qint64 offsetY = sign(dy) * step;
    return {int(offsetY * dx / dy), int(offsetY)};
}

QPoint referencePoint(const QRect& frameGeometry, const QSize& clientSize)
{
    return frameGeometry.topLeft() + QPoint(clientSize.width() / 2, clientSize.height() / 2);
}

QImage newPicture()
{
    QImage picture(PictureWidth, PictureHeight, QImage::Format_RGB32);
    picture.fill(Qt::white);
    return picture;
}

void drawOpenEyes(QImage& picture, QPoint pupil)
{
    QPainter painter(&picture);
    startDrawing(painter, OpenEyeFill);
    // Refilling the eyes covers the pupils of the previous drawing.
    drawEyesAndBrow(painter);
    painter.setBrush(Qt::black);
    painter.drawEllipse(LeftPupil.translated(pupil));
    painter.drawEllipse(RightPupil.translated(pupil));
}

void drawClosedEyes(QImage& picture)
{
    QPainter painter(&picture);
    startDrawing(painter, Qt::black);
    drawEyesAndBrow(painter);
}

} // namespace teilomat::eyes
