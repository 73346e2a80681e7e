#pragma once

#include <QProxyStyle>

namespace teilomat {

// The desktop's style with the indicator sizes of the classic Windows
// controls the window was laid out for: a 13-pixel check box and radio
// button with 4 pixels to their caption. The desktop styles' larger
// indicators would cut the ends off the captions.
class ClassicIndicatorStyle : public QProxyStyle {
public:
    ClassicIndicatorStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
};

} // namespace teilomat
