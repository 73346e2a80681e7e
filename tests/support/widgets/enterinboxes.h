#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <vector>

namespace teilomat::testkit {

// Presses Return in each message box that opens while it lives, as the
// user does: where the key goes, the widget with the focus, once the box
// has taken it. Records what each box showed.
class EnterInEachMessageBox : public QObject {
public:
    struct Seen {
        QString text;
        QString defaultButton; // the caption of the button that Enter presses
        bool focusInBox = false;
    };

    EnterInEachMessageBox();

    std::vector<Seen> seen;

private:
    void pressEnterInActiveBox();

    QTimer poll_;
    QPointer<QMessageBox> pressed_; // the box answered last, until it is gone
    int waited_ = 0;
};

} // namespace teilomat::testkit
