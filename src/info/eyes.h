#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

// The cartoon eyes over the logo of the info dialog: where the pupils look
// and how the eyes are drawn. The dialog owns the timers and the state.
namespace teilomat::eyes {

// The picture the eyes are drawn on.
inline constexpr int PictureWidth = 90;
inline constexpr int PictureHeight = 50;
// The pupils never stand farther than this from the centres of their eyes.
inline constexpr int MaxPupilStep = 11;

// How far the pupils move toward the pointer for n = |dx| + |dy| (n >= 1):
// twice the natural logarithm, rounded, at most MaxPupilStep.
int pupilStep(qint64 n);

// The offset of both pupils from the centres of their eyes when the pointer
// stands at `pointer` and the eyes look out from `reference` (screen
// coordinates). The axis with the larger distance gets the full step, the
// other its proportional share, truncated toward zero. On the two axes
// through the reference point the pupils stand 10 pixels off centre at any
// distance; only at the reference point itself are they centred.
QPoint pupilOffset(QPoint pointer, QPoint reference);

// The point the eyes look out from: the window frame's left and top edges
// plus half the client size, so it lies up and left of the client area's
// centre by the width of the frame and the height of the caption bar.
QPoint referencePoint(const QRect& frameGeometry, const QSize& clientSize);

// A fresh picture for the eyes: PictureWidth x PictureHeight, white.
QImage newPicture();

// The open eyes, pale grey-cyan with black outlines and the pupils moved by
// `pupil`, under the brow. Paints over whatever the picture shows.
void drawOpenEyes(QImage& picture, QPoint pupil);

// The closed eyes: two black discs under the brow, no pupils.
void drawClosedEyes(QImage& picture);

} // namespace teilomat::eyes
