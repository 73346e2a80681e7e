#include "statuslabel.h"

#include "gui/fonts.h"

#include <QColor>
#include <QPalette>

namespace teilomat {

StatusLabel::StatusLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFont(fontWithPixelHeight(QStringLiteral("MS Sans Serif"), 13));
    QPalette whiteOnGrey = palette();
    whiteOnGrey.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    whiteOnGrey.setColor(QPalette::WindowText, Qt::white);
    setPalette(whiteOnGrey);
    setAutoFillBackground(true);
}

void StatusLabel::setText(const QString& text)
{
    QLabel::setText(text);
}

void StatusLabel::repaintNow()
{
    repaint();
}

} // namespace teilomat
