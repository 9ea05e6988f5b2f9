// The over-range and peak warning marks of the System Status area, and the boxes the window asks its
// questions with.

#include "app/platform.h"
#include "app/zemform.h"
#include "fixtures/test_platform.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Reads the colour a widget paints its text in. Polishing first makes the style, including any
// style sheet set for a warning, reach the palette before it is read.
QColor TextColour(QWidget *w)
{
    w->ensurePolished();
    return w->palette().color(QPalette::WindowText);
}

TEST(RangeWarning, MarksChangeColourAndKeepTheIndicatorsLook)
{
    TestPlatform platform;
    TZEMForm form(platform);
    form.show();
    QLabel *range = form.measure.MeasVoltRangeLab;
    range->ensurePolished();
    const QFont font = range->font();
    ASSERT_EQ(font.pixelSize(), 16);

    const QColor red(Qt::red), lime(0x00, 0xff, 0x00), grey(0x80, 0x80, 0x80);
    struct Case {
        const char *code;
        QColor volt, current, peakV, peakI;
    };
    // Each code is read position by position: first the voltage range, second the current range,
    // third and fourth the voltage and current peaks. A shorter code such as "01" sets only the
    // positions it holds, so both peaks stay red from "0011". Lime is a range group's normal
    // colour and grey is a peak mark's idle colour.
    const Case cases[] = {
        {"1000", red, lime, grey, grey},
        {"0011", lime, lime, red, red},
        {"01", lime, red, red, red}, // positions 3 and 4 keep their state
        {"0000", lime, lime, grey, grey},
    };
    for (const Case &c : cases) {
        form.ShowWarningCode(c.code);
        // The Measure page's marks and their twins on the Test Report page alike.
        for (const StatusLabels &s : form.statusSets) {
            // The group box, number, unit and Auto label of a range all take the same colour, so a
            // warning recolours the whole box.
            for (QWidget *w : {static_cast<QWidget *>(s.VoltRangeGroupBox), static_cast<QWidget *>(s.VoltRangeLab),
                               static_cast<QWidget *>(s.VoltRangeUnitLab), static_cast<QWidget *>(s.VoltRangeAutoLab)})
                EXPECT_EQ(TextColour(w), c.volt) << c.code << " " << w->objectName().toStdString();
            for (QWidget *w :
                 {static_cast<QWidget *>(s.CurrentRangeGroupBox), static_cast<QWidget *>(s.CurrentRangeLab),
                  static_cast<QWidget *>(s.CurrentRangeUnitLab), static_cast<QWidget *>(s.CurrentRangeAutoLab)})
                EXPECT_EQ(TextColour(w), c.current) << c.code << " " << w->objectName().toStdString();
            EXPECT_EQ(TextColour(s.PVStatusLab), c.peakV) << c.code << " " << s.PVStatusLab->objectName().toStdString();
            EXPECT_EQ(TextColour(s.PIStatusLab), c.peakI) << c.code << " " << s.PIStatusLab->objectName().toStdString();
            // The indicator keeps its size and weight, and its black ground.
            for (QLabel *label : {s.VoltRangeLab, s.CurrentRangeUnitLab}) {
                EXPECT_EQ(label->font().pixelSize(), 16) << c.code << " " << label->objectName().toStdString();
                EXPECT_TRUE(label->font().bold()) << c.code;
            }
            EXPECT_TRUE(s.PIStatusLab->font().bold()) << c.code;
        }
    }
}

TEST(Questions, TheDesktopPlatformShowsTheIconAQuestionCallsFor)
{
    Platform platform;
    // Each pair maps the platform's icon choice to the Qt icon the box must show. Information, the
    // starting value, matches neither, so a box that never opened fails the check.
    for (auto [icon, shown] : {std::pair{Platform::BoxIcon::Warning, QMessageBox::Warning},
                               std::pair{Platform::BoxIcon::None, QMessageBox::NoIcon}}) {
        QMessageBox::Icon seen = QMessageBox::Information;
        QString caption;
        // Answer the real modal box as a user would, once it is up.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seen = box->icon();
            caption = box->windowTitle();
            box->button(QMessageBox::Cancel)->click();
        });
        EXPECT_FALSE(platform.askOkCancel(nullptr, QStringLiteral("Warning"), QStringLiteral("Go on ?"), icon));
        EXPECT_EQ(seen, shown);
        EXPECT_EQ(caption, QStringLiteral("Warning"));
    }
}

} // namespace
