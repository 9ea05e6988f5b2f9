// Returning the window to its off-line state when a link is lost or an exchange fails.

#include "app/zemform.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QTimer>

void TZEMForm::GoOffLine()
{
    if (!onMainThread()) {
        RunOnMainThread([this] { GoOffLine(); });
        return;
    }
    // The link thread reads the link state this routine resets, and the link it releases: it goes first.
    StopLinkThread();
    EndHandshake();
    ui.ConnectionSettingMenu->menuAction()->setEnabled(true);
    MeasTimer->stop();
    WarnRangeTimer->stop();
    LogTimer->stop();
    link.Connected = false;

    LockOffLinePanels();
    measure.MeasItemStopBtn->setEnabled(false);
    LockReportPage();
    EndConfigWaits();

    setWindowTitle(QStringLiteral("ZEM-4410 Series"));
    link.LastCommand.clear();
    link.LastReply.clear();

    if (link.serial()) {
        setStatusText(QStringLiteral(" ComPort Off-Line "));
    } else if (link.LinkType == 4) {
        setStatusText(QStringLiteral(" GPIB Off-Line "));
        // Only a device this window opened is released: descriptor 0 would address the interface
        // board itself and take it off line for every program on the bus.
        if (link.GpibDevice != 0) {
            gpib.ibclr(link.GpibDevice);
            gpib.ibloc(link.GpibDevice);
            gpib.ibonl(link.GpibDevice, 0);
            link.GpibDevice = 0;
        }
    } else {
        setStatusText(QStringLiteral(" LAN Off-Line "));
    }
    // A log cut by the lost link says so where it ends.
    if (!ReportMode)
        WriteLogOffLine();
}

void TZEMForm::ReportOffLine()
{
    if (!onMainThread()) {
        RunOnMainThread([this] { ReportOffLine(); });
        return;
    }
    GoOffLine();
    // A lost link fails every exchange that follows it; the user is told once per connection.
    if (OffLineReported)
        return;
    OffLineReported = true;
    ShowWarning(QStringLiteral("''ZEM-4410'' Connection Off-Line !"));
}
