#include "info/eyes.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

namespace teilomat::eyes {
namespace {

TEST(PupilStepTest, FollowsTheStepTableAtItsBoundaries)
{
    struct Case {
        int firstN;
        int lastN;
        int step;
    };
    const Case table[] = {
        {2, 2, 1},   {3, 3, 2},   {4, 5, 3},    {6, 9, 4},      {10, 15, 5},       {16, 25, 6},
        {26, 42, 7}, {43, 70, 8}, {71, 115, 9}, {116, 190, 10}, {191, 100000, 11},
    };
    for (const Case& row : table) {
        EXPECT_EQ(pupilStep(row.firstN), row.step) << "n = " << row.firstN;
        EXPECT_EQ(pupilStep(row.lastN), row.step) << "n = " << row.lastN;
    }
    EXPECT_EQ(pupilStep(qint64(1) << 40), MaxPupilStep);
}

TEST(PupilOffsetTest, LooksTowardThePointer)
{
    struct Case {
        QPoint offset; // pointer minus reference point
        QPoint pupil;
    };
    const Case cases[] = {
        {{0, 0}, {0, 0}},  // at the reference point: centred
        {{1, 0}, {10, 0}}, // on an axis: 10 off centre at any distance
        {{0, -1}, {0, -10}},     {{-5000, 0}, {-10, 0}}, {{0, 3000}, {0, 10}}, {{1, 1}, {1, 1}}, // n = 2, step 1
        {{100, 50}, {10, 5}},                                                                    // n = 150, step 10
        {{-3, 200}, {0, 11}},                          // -33 / 200 truncates to 0
        {{-400, 300}, {-11, 8}},                       // step 13 limited to 11; -3300 / -400 = 8.25
        {{-7, 7}, {-5, 5}},                            // equal magnitudes: the vertical axis leads
        {{7, -7}, {5, -5}},      {{-30, -2}, {-7, 0}}, // n = 32, step 7; -14 / -30 truncates to 0
    };
    const QPoint references[] = {{0, 0}, {700, 450}, {-1920, 40}};
    for (const QPoint reference : references) {
        for (const Case& row : cases) {
            EXPECT_EQ(pupilOffset(reference + row.offset, reference), row.pupil)
                << "offset (" << row.offset.x() << ", " << row.offset.y() << ")";
        }
    }
}

TEST(PupilOffsetTest, StaysWithinTheEyeForFarPointers)
{
    const QPoint reference(10, 10);
    const QPoint far[] = {{2000000000, 5}, {-2000000000, -2000000000}, {3, -2000000000}};
    for (const QPoint pointer : far) {
        const QPoint pupil = pupilOffset(pointer, reference);
        EXPECT_LE(std::abs(pupil.x()), MaxPupilStep);
        EXPECT_LE(std::abs(pupil.y()), MaxPupilStep);
    }
}

TEST(ReferencePointTest, IsTheFrameCornerPlusHalfTheClientSize)
{
    // A frame of 4 pixels and a caption of 23: the point lies left of the
    // client area's centre by 4 and above it by 27.
    EXPECT_EQ(referencePoint(QRect(100, 50, 521, 404), QSize(513, 377)), QPoint(100 + 256, 50 + 188));
    EXPECT_EQ(referencePoint(QRect(-30, 0, 10, 10), QSize(3, 5)), QPoint(-29, 2));
}

const QColor White(255, 255, 255);
const QColor Black(0, 0, 0);
const QColor EyeFill(200, 230, 230);

QColor at(const QImage& picture, int x, int y)
{
    return picture.pixelColor(x, y);
}

TEST(EyesDrawingTest, FreshPictureIsWhiteAndOfTheOverlaySize)
{
    const QImage picture = newPicture();
    EXPECT_EQ(picture.size(), QSize(90, 50));
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ASSERT_EQ(at(picture, x, y), White) << x << ", " << y;
}

TEST(EyesDrawingTest, OpenEyesShowFillOutlineBrowAndCentredPupils)
{
    QImage picture = newPicture();
    drawOpenEyes(picture, {0, 0});
    EXPECT_EQ(at(picture, 25, 25), Black);   // left pupil's centre
    EXPECT_EQ(at(picture, 65, 25), Black);   // right pupil's centre
    EXPECT_EQ(at(picture, 25, 36), EyeFill); // below the left pupil
    EXPECT_EQ(at(picture, 14, 25), EyeFill); // left of it
    EXPECT_EQ(at(picture, 65, 36), EyeFill);
    EXPECT_EQ(at(picture, 5, 25), Black);  // left eye's outline
    EXPECT_EQ(at(picture, 25, 45), Black); // its bottom
    EXPECT_EQ(at(picture, 45, 14), Black); // the brow's lowest point
    EXPECT_EQ(at(picture, 85, 25), Black); // right eye's outline
    EXPECT_EQ(at(picture, 1, 48), White);  // corners stay white
    EXPECT_EQ(at(picture, 88, 48), White);
    EXPECT_EQ(at(picture, 88, 1), White);
}

TEST(EyesDrawingTest, PupilsMoveByTheOffsetAndTheFillPaintsOverTheOldOnes)
{
    QImage picture = newPicture();
    drawOpenEyes(picture, {0, 0});
    drawOpenEyes(picture, {10, 0});
    EXPECT_EQ(at(picture, 35, 25), Black);
    EXPECT_EQ(at(picture, 75, 25), Black);
    EXPECT_EQ(at(picture, 25, 25), EyeFill); // the old pupils are gone
    EXPECT_EQ(at(picture, 65, 25), EyeFill);

    drawOpenEyes(picture, {-7, 8});
    EXPECT_EQ(at(picture, 18, 33), Black);
    EXPECT_EQ(at(picture, 58, 33), Black);
    EXPECT_EQ(at(picture, 35, 25), EyeFill);
}

TEST(EyesDrawingTest, ClosedEyesAreBlackDiscsUnderTheBrowAndOpenAgainCleanly)
{
    QImage picture = newPicture();
    drawOpenEyes(picture, {0, 0});
    drawClosedEyes(picture);
    const QPoint insideBothEyes[] = {{25, 25}, {25, 36}, {14, 25}, {65, 25}, {65, 36}, {76, 25}};
    for (const QPoint point : insideBothEyes)
        EXPECT_EQ(at(picture, point.x(), point.y()), Black) << point.x() << ", " << point.y();
    EXPECT_EQ(at(picture, 1, 48), White);
    EXPECT_EQ(at(picture, 45, 47), White); // between the discs, below them

    drawOpenEyes(picture, {0, 0});
    EXPECT_EQ(at(picture, 25, 36), EyeFill);
    EXPECT_EQ(at(picture, 65, 36), EyeFill);
    EXPECT_EQ(at(picture, 25, 25), Black);
}

} // namespace
} // namespace teilomat::eyes
