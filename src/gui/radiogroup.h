#pragma once

#include <QList>
#include <QObject>

class QButtonGroup;
class QRadioButton;

namespace teilomat {

// Radio buttons that behave as a group of the classic Windows dialogs:
// - exactly the buttons given form one exclusive group, whatever container
//   they share with other radio buttons; clicking the one that is on keeps
//   it on;
// - the arrow keys go round the group only, Up and Left to the previous
//   button, Down and Right to the next, and turn the button they reach on;
// - only the button that is on takes part in the Tab chain; while none is
//   on, the first one stands for the group.
class RadioGroup : public QObject {
    Q_OBJECT
public:
    // The buttons in the order in which the arrow keys visit them.
    RadioGroup(const QList<QRadioButton*>& buttons, QObject* parent);

    // Turns the button off, which an exclusive group refuses to do for the
    // button that is on; afterwards none of its group is on.
    static void turnOff(QRadioButton* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void moveFrom(QRadioButton* button, int step);
    // Gives the Tab stop to the button that stands for the group.
    void placeTabStop();

    QList<QRadioButton*> buttons_;
    QButtonGroup* group_;
};

} // namespace teilomat
