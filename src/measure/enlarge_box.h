#pragma once
// One box of the "Enlarge " page. The whole box acts as one button: a click anywhere in it, Space or
// Enter while it has the focus, or the press action of an assistive technology opens the function
// chooser for its item. A disabled box (off-line, or while a measurement runs) opens nothing.

#include <QGroupBox>

class EnlargeBox : public QGroupBox {
    Q_OBJECT
public:
    explicit EnlargeBox(QWidget *parent = nullptr);

    // Asks for the chooser, as a click would; nothing happens while the box is disabled.
    void press();

signals:
    void pressed();

protected:
    bool event(QEvent *event) override;
    void childEvent(QChildEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool mouseDown_ = false;
};
