#include "enterinboxes.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace teilomat::testkit {

EnterInEachMessageBox::EnterInEachMessageBox()
{
    poll_.setInterval(10);
    connect(&poll_, &QTimer::timeout, this, &EnterInEachMessageBox::pressEnterInActiveBox);
    poll_.start();
}

void EnterInEachMessageBox::pressEnterInActiveBox()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || box == pressed_)
        return;
    // The key goes where the focus is once the box is active; a box that
    // never takes the focus gets it itself, and the record tells.
    QWidget* focus = QApplication::focusWidget();
    const bool focusInBox = focus && box->isAncestorOf(focus);
    if (!focusInBox && ++waited_ < 200)
        return;
    waited_ = 0;
    seen.push_back({box->text(), box->defaultButton() ? box->defaultButton()->text() : QString(), focusInBox});
    pressed_ = box;
    QTest::keyClick(focusInBox ? focus : box, Qt::Key_Return);
}

} // namespace teilomat::testkit
