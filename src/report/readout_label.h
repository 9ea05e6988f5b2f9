#pragma once
// A read-out that paints its caption and its value side by side ("V OK", "Slope: +3.210 mW/h"). A
// screen reader hears the caption as its name and the value as its value, the two exactly as painted,
// so that neither hides the other. The tooltip, when set, is its description.

#include <QLabel>

class ReadoutLabel : public QLabel {
    Q_OBJECT
public:
    explicit ReadoutLabel(QWidget *parent = nullptr);

    void setReadout(const QString &caption, const QString &value);
    QString caption() const { return caption_; }
    QString value() const { return value_; }

private:
    QString caption_;
    QString value_;
};
