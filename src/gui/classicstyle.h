#pragma once

#include <QProxyStyle>

namespace teilomat {

// The desktop's style with the looks of the classic Windows controls the
// window was laid out for:
// - a 13-pixel check box and radio button with 4 pixels to their caption;
//   the desktop styles' larger indicators would cut the ends off the
//   captions;
// - a group box whose etched frame runs at the middle of its title, with a
//   gap for the title, so that a control at the top of 16 lies below it;
//   the desktop styles put the frame below the whole title, across such a
//   control.
class ClassicControlStyle : public QProxyStyle {
public:
    ClassicControlStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

} // namespace teilomat
