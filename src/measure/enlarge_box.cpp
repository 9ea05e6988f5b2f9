#include "enlarge_box.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QChildEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QStyle>
#include <QStyleOptionGroupBox>

namespace {
// What a screen reader sees of a box: a group named by its caption that can be pressed.
class EnlargeBoxAccessible : public QAccessibleWidget {
public:
    explicit EnlargeBoxAccessible(EnlargeBox *box) : QAccessibleWidget(box, QAccessible::Grouping) {}

    QString text(QAccessible::Text t) const override
    {
        // The caption names the item and its function ("Item1-Vrms"), and it changes with the list.
        if (t == QAccessible::Name)
            return static_cast<const EnlargeBox *>(widget())->title();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
    void doAction(const QString &name) override
    {
        if (name == pressAction())
            static_cast<EnlargeBox *>(widget())->press();
        else
            QAccessibleWidget::doAction(name);
    }
    QStringList keyBindingsForAction(const QString &name) const override
    {
        if (name == pressAction())
            return {QStringLiteral("Space")};
        return QAccessibleWidget::keyBindingsForAction(name);
    }
};

QAccessibleInterface *EnlargeBoxInterface(const QString &className, QObject *object)
{
    if (className == QLatin1String("EnlargeBox") && object != nullptr && object->isWidgetType())
        return new EnlargeBoxAccessible(static_cast<EnlargeBox *>(object));
    return nullptr;
}
} // namespace

EnlargeBox::EnlargeBox(QWidget *parent) : QGroupBox(parent)
{
    static const bool interfaceInstalled = [] {
        QAccessible::installFactory(EnlargeBoxInterface);
        return true;
    }();
    (void)interfaceInstalled;
    setFocusPolicy(Qt::StrongFocus);
}

void EnlargeBox::press()
{
    if (isEnabled())
        emit pressed();
}

void EnlargeBox::childEvent(QChildEvent *event)
{
    // The read-outs inside only show text: a click on them is a click on the box.
    if (event->added() && event->child()->isWidgetType())
        static_cast<QWidget *>(event->child())->setAttribute(Qt::WA_TransparentForMouseEvents);
    QGroupBox::childEvent(event);
}

void EnlargeBox::mousePressEvent(QMouseEvent *event)
{
    mouseDown_ = event->button() == Qt::LeftButton;
    event->setAccepted(mouseDown_);
}

void EnlargeBox::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = mouseDown_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    mouseDown_ = false;
    event->setAccepted(click);
    if (click)
        press();
}

bool EnlargeBox::event(QEvent *event)
{
    // Ahead of the group box, which takes Space for a check box this box does not have.
    if (event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Space:
        case Qt::Key_Select:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            press();
            return true;
        default:
            break;
        }
    }
    return QGroupBox::event(event);
}

void EnlargeBox::paintEvent(QPaintEvent *event)
{
    QGroupBox::paintEvent(event);
    if (!hasFocus())
        return;
    // A keyboard user needs to see which box Space would open.
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    // Below the caption, so that the mark does not cross its text.
    const QRect caption = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
    QRect frame = rect();
    frame.setTop(caption.bottom() + 1);
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawRect(frame.adjusted(1, 1, -1, -1));
}
