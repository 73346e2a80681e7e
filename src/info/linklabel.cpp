/*
 * Turns a left press and its release inside the label into one clicked() signal, remembering the
 * press between the two events.
 */
#include "linklabel.h"

#include <QMouseEvent>

namespace teilomat {

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void LinkLabel::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    // Emitted last, so nothing here touches the label after a slot has run.
    if (click)
        emit clicked();
}

} // namespace teilomat
