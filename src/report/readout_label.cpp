/*
 * Gives ReadoutLabel an accessibility interface with the static-text role, whose name is the
 * caption and whose value is the value. A factory installed by the first ReadoutLabel constructed
 * creates it for every ReadoutLabel. setReadout paints the combined text and then sends a
 * value-change event, so screen readers hear each new value.
 */
#include "report/readout_label.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

class ReadoutAccessible : public QAccessibleWidget {
public:
    explicit ReadoutAccessible(ReadoutLabel *label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        const auto *label = static_cast<const ReadoutLabel *>(widget());
        if (t == QAccessible::Name)
            return label->caption();
        if (t == QAccessible::Value)
            return label->value();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *ReadoutInterface(const QString &className, QObject *object)
{
    // Returning nullptr for any other class lets other factories or Qt's own interfaces handle it.
    if (className == QLatin1String("ReadoutLabel") && object != nullptr && object->isWidgetType())
        return new ReadoutAccessible(static_cast<ReadoutLabel *>(object));
    return nullptr;
}

} // namespace

ReadoutLabel::ReadoutLabel(QWidget *parent) : QLabel(parent)
{
    // A function-local static, so the factory is installed once per process however many labels
    // are built.
    static const bool interfaceInstalled = [] {
        QAccessible::installFactory(ReadoutInterface);
        return true;
    }();
    (void)interfaceInstalled;
}

void ReadoutLabel::setReadout(const QString &caption, const QString &value)
{
    // An unchanged readout returns early and sends neither a repaint nor an accessibility event.
    if (caption == caption_ && value == value_)
        return;
    caption_ = caption;
    value_ = value;
    setText(caption.isEmpty() ? value : caption + QLatin1Char(' ') + value);
    QAccessibleValueChangeEvent event(this, value);
    QAccessible::updateAccessibility(&event);
}
