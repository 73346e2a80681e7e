#pragma once

#include <QLabel>

class QMouseEvent;

namespace teilomat {

// A static text that reacts to a click with the left mouse button, pressed
// and released over it.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(const QString& text, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

} // namespace teilomat
