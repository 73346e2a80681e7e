#include "classicstyle.h"

#include <QApplication>
#include <QStyleFactory>

namespace teilomat {

// The group box comes from the common style under every desktop style: it
// draws the classic one, title and frame both placed by its rects, the frame
// drawn around the title's rect.

ClassicControlStyle::ClassicControlStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

int ClassicControlStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        return 13;
    case PM_CheckBoxLabelSpacing:
    case PM_RadioButtonLabelSpacing:
        return 4;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

// The group box's calls skip QProxyStyle on purpose: it would hand them to
// the desktop style, whose group box is the one replaced here.
// NOLINTBEGIN(bugprone-parent-virtual-call)
QRect ClassicControlStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                          SubControl subControl, const QWidget* widget) const
{
    if (control == CC_GroupBox)
        return QCommonStyle::subControlRect(control, option, subControl, widget);
    return QProxyStyle::subControlRect(control, option, subControl, widget);
}

void ClassicControlStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                             QPainter* painter, const QWidget* widget) const
{
    if (control == CC_GroupBox)
        QCommonStyle::drawComplexControl(control, option, painter, widget);
    else
        QProxyStyle::drawComplexControl(control, option, painter, widget);
}

void ClassicControlStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                        const QWidget* widget) const
{
    if (element == PE_FrameGroupBox)
        QCommonStyle::drawPrimitive(element, option, painter, widget);
    else
        QProxyStyle::drawPrimitive(element, option, painter, widget);
}
// NOLINTEND(bugprone-parent-virtual-call)

} // namespace teilomat
