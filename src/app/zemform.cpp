/*
 * Builds and runs the main window. The constructor raises process priority, notes whether typed
 * numbers may use a decimal comma, forces "C" number conventions, and then InitMainWindow builds
 * the panels, makes the data folders, resets the link, cycle and list state and wires the handlers
 * last. Code that may run off the main thread goes through RunOnMainThread. ResetConnectionState
 * returns every run lock and cached reading to idle before a new connection. The destructor stops
 * the link thread before anything it uses is torn down.
 */
#include "zemform.h"
#include "form_hook.h"

#include "formats.h"
#include "platform.h"

#include "link/identity.h"
#include "link/link_session.h"
#include "link/link_thread.h"
#include "link/serial_port.h"

#include <QApplication>
#include <QButtonGroup>
#include <QChart>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QLocale>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QValueAxis>

#include <clocale>

// Global pointer to the live window: the constructor sets it, and the destructor clears it only if
// it still points at that window.
TZEMForm *ZEMForm = nullptr;

namespace {
void MakeFolder(const QString &path)
{
    // A folder that cannot be made is not reported here; whoever writes a file into it reports that.
    QDir dir(path);
    if (!dir.exists())
        (void)QDir().mkpath(path);
}

std::string JoinPath(const QString &root, const char *leaf)
{
    // Root "/home/u/ZEM-4410" and leaf "MeasResult" give "/home/u/ZEM-4410/MeasResult"; on Windows
    // the slashes become backslashes.
    return QDir::toNativeSeparators(root + QLatin1Char('/') + QLatin1String(leaf)).toStdString();
}
} // namespace

TZEMForm::TZEMForm(Platform &platform, QWidget *parent)
    : QMainWindow(parent), platform_(platform), mainThread_(std::this_thread::get_id())
{
    ZEMForm = this;

    // The meter's commands, replies and every file use "." decimals whatever the user's locale says;
    // remember only whether typed numbers may carry a decimal comma.
    (void)platform_.raisePriority();
    const QLocale locale = platform_.systemLocale();
    // The separators must be read before the default locale becomes C below. For example, a locale
    // with decimal "," or grouping "." sets the flag.
    LocaleUsesComma = zem::LocaleUsesComma(QString(locale.decimalPoint()).toStdString(),
                                           QString(locale.groupSeparator()).toStdString());
    // The C library and Qt both use "." from here on, so parsing and printing numbers ignore the
    // user's locale.
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());

    // Runs only after the platform reference and the number conventions are in place.
    InitMainWindow();
}

// Parented to the form, so Qt would delete the hook with the window; the destructor deletes it
// earlier.
FormEventHook::FormEventHook(TZEMForm &form) : QObject(&form), form_(form) {}

TZEMForm::~TZEMForm()
{
    // The link thread runs the window's code: it ends while everything it uses is still there.
    linkThread->stop();
    // Iterates a copy of the child list, because each delete removes that child from the live
    // list.
    const QObjectList children = this->children();
    for (QObject *child : children)
        if (dynamic_cast<FormEventHook *>(child) != nullptr)
            delete child;
    // The application outlives the window and reports focus changes while the window's widgets are
    // torn down; the grid is gone by then.
    disconnect(focusWatch_);
    // Another window may have replaced the global since this one was built.
    if (ZEMForm == this)
        ZEMForm = nullptr;
}

bool TZEMForm::onMainThread() const
{
    return std::this_thread::get_id() == mainThread_;
}

void TZEMForm::RunOnMainThread(std::function<void()> fn)
{
    // On the main thread the function runs at once, before this returns.
    if (onMainThread()) {
        fn();
        return;
    }
    // On any other thread the function is handed to the link thread's post, and this returns
    // without running it.
    linkThread->post(std::move(fn));
}

void TZEMForm::SleepMs(int ms)
{
    platform_.sleep(ms);
}

void TZEMForm::ShowWarning(const QString &text)
{
    // While the window is not shown, for example during construction, the box gets no owner.
    QWidget *owner = isVisible() ? this : nullptr;
    platform_.showWarning(owner, WarningCaption, text);
}

void TZEMForm::BuildPanels()
{
    // The main form comes first because it creates the tab pages the other forms are set up in.
    ui.setupUi(this);
    measure.setupUi(ui.MeasureTab);
    sysConfig.setupUi(ui.SystemConfigTab);
    testReport.setupUi(ui.TestReportTab);
    test.setupUi(ui.TestTab);

    QWidget *client = ui.ZEMFormPanel;
    // The pop-up panels are children of the client area, start hidden, and get their places from
    // setGeometry in InitMainWindow.
    ConnectionPanel = new QFrame(client);
    connection.setupUi(ConnectionPanel);
    LoadParaPanel = new QFrame(client);
    loadPara.setupUi(LoadParaPanel);
    SetEnlargeItemPanel = new QFrame(client);
    enlargeUi.setupUi(SetEnlargeItemPanel);
    VASkippingEditPanel = new QFrame(client);
    skipUi.setupUi(VASkippingEditPanel);
    VASkippingEditPanel->setFrameShape(QFrame::Panel);
    ReportTestSavePanel = new QFrame(client);
    reportSaveUi.setupUi(ReportTestSavePanel);
    ReportTestSavePanel->setFrameShape(QFrame::Panel);
    for (QFrame *panel :
         {ConnectionPanel, LoadParaPanel, SetEnlargeItemPanel, VASkippingEditPanel, ReportTestSavePanel}) {
        panel->setAutoFillBackground(true);
        panel->hide();
    }

    {
        // The lists are the program's own fill: no handler runs for it.
        const QSignalBlocker quietPorts(connection.SetComPort);
        const QSignalBlocker quietBauds(connection.BaudRate);
        const QSignalBlocker quietAddresses(connection.GPIBAddress);
        // Items "1" to "20"; index i stands for port i + 1.
        for (int n = 1; n <= 20; ++n)
            connection.SetComPort->addItem(QString::number(n));
        connection.BaudRate->addItems({QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400"),
                                       QStringLiteral("57600"), QStringLiteral("115200 ")});
        for (int n = 1; n <= 30; ++n)
            connection.GPIBAddress->addItem(QString::number(n));
        // Index 14 selects address "15".
        connection.GPIBAddress->setCurrentIndex(14);
    }
    BuildPortInfoPanel();

    // These ids are what IOType_RGClick receives: 0 RS232, 1 USB, 2 LAN, 3 GPIB. They differ from
    // link.LinkType, which uses 1 for RS232.
    connection.IOTypeGroup->setId(connection.IOTypeRS232, 0);
    connection.IOTypeGroup->setId(connection.IOTypeUSB, 1);
    connection.IOTypeGroup->setId(connection.IOTypeLAN, 2);
    connection.IOTypeGroup->setId(connection.IOTypeGPIB, 3);
    // eventFilter handles the focus and key events of these two widgets.
    connection.LANIPAddressEdit->installEventFilter(this);
    ConnectionPanel->installEventFilter(this);
    BuildSettingControls();
    BuildIntegratorControls();
    BuildListGrid();
    BuildEnlargeBoxes();
    FillEnlargeFunctions();
    BuildCharts();

    StatusBarText = new QLabel(ui.StatusBar);
    StatusBarText->setObjectName(QStringLiteral("StatusBarText"));
    QFont statusFont(QStringLiteral("MS Sans Serif"));
    statusFont.setPixelSize(13);
    statusFont.setBold(true);
    StatusBarText->setFont(statusFont);
    // Stretch 1 lets the text fill the bar to the left of the permanent progress and cancel
    // widgets.
    ui.StatusBar->addWidget(StatusBarText, 1);
    // Connecting shows its steps and can be cancelled; both are hidden otherwise.
    ConnectProgress = new QProgressBar(ui.StatusBar);
    ConnectProgress->setObjectName(QStringLiteral("ConnectProgress"));
    ConnectProgress->setAccessibleName(QStringLiteral("Connecting"));
    ConnectProgress->setRange(0, 4);
    ConnectProgress->setFixedWidth(160);
    // With range 0 to 4 this shows, for example, "2 of 4".
    ConnectProgress->setFormat(QStringLiteral("%v of %m"));
    ConnectProgress->hide();
    ui.StatusBar->addPermanentWidget(ConnectProgress);
    ConnectCancelBtn = new QToolButton(ui.StatusBar);
    ConnectCancelBtn->setObjectName(QStringLiteral("ConnectCancelBtn"));
    ConnectCancelBtn->setText(QStringLiteral("Cancel"));
    ConnectCancelBtn->setAccessibleName(QStringLiteral("Cancel"));
    ConnectCancelBtn->setFocusPolicy(Qt::StrongFocus);
    ConnectCancelBtn->hide();
    ui.StatusBar->addPermanentWidget(ConnectCancelBtn);
    ui.StatusBar->setFixedHeight(24);

    ZEMCom = new SerialPort(this);
    ZEMCom->onLineChange = [this] { ZEMComDsr(); };
    // The session sleeps through SleepMs, so a derived Platform decides how long the link's waits
    // last.
    linkSession = std::make_unique<LinkSession>(link, *ZEMCom, IdLAN, gpib, [this](int ms) { SleepMs(ms); });
    linkSession->setTranscript(&transcript);
    // Created before any handler is wired; the destructor calls stop on it without a check.
    linkThread = std::make_unique<LinkThread>();

    auto makeTimer = [this](int interval, const char *name) {
        auto *timer = new QTimer(this);
        timer->setObjectName(QLatin1String(name));
        timer->setInterval(interval);
        return timer;
    };
    // Intervals are in milliseconds; the timers are created stopped, and other code starts them.
    MeasTimer = makeTimer(200, "MeasTimer");
    WarnRangeTimer = makeTimer(2000, "WarnRangeTimer");
    LogTimer = makeTimer(1000, "LogTimer");
    IntegBtnTimer = makeTimer(10, "IntegBtnTimer");
    // Fires once, 10 ms after it is started.
    IntegBtnTimer->setSingleShot(true);

    // The console's chart is part of the page but nothing ever plots on it.
    QChart *chart = test.Chart1->chart();
    chart->setTitle(QStringLiteral("TChart"));
    auto *series = new QLineSeries(chart);
    series->setName(QStringLiteral("TestSeries1"));
    chart->addSeries(series);
    auto *rightAxis = new QValueAxis(chart);
    rightAxis->setTitleText(QStringLiteral("V"));
    chart->addAxis(rightAxis, Qt::AlignRight);
    series->attachAxis(rightAxis);
}

void TZEMForm::WireHandlers()
{
    // Only user actions run handlers: code that changes a control blocks its signals while it does.
    connect(ui.ZEMPage, &QTabWidget::currentChanged, this, [this](int index) { ZEMPageChange(index); });
    connect(ui.SerialPortAction, &QAction::triggered, this, [this] { SerialPortClick(); });
    connect(ui.TranscriptAction, &QAction::triggered, this, [this] { TranscriptActionClick(); });
    // idToggled fires both for the button turned off and for the one turned on; only the checked
    // one runs IOType_RGClick.
    connect(connection.IOTypeGroup, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            IOType_RGClick(id);
    });
    connect(connection.SetComPort, &QComboBox::currentIndexChanged, this, [this] { SetComPortChange(); });
    connect(connection.BaudRate, &QComboBox::currentIndexChanged, this, [this] { BaudRateChange(); });
    connect(connection.GPIBAddress, &QComboBox::currentIndexChanged, this, [this] { GPIBAddressChange(); });
    connect(connection.SetConnectionOkBtn, &QPushButton::clicked, this, [this] { SetConnectionOkBtnClick(); });
    connect(connection.SetComPortCancelBtn, &QPushButton::clicked, this, [this] { SetComPortCancelBtnClick(); });
    connect(ConnectCancelBtn, &QToolButton::clicked, this, [this] { ConnectCancelBtnClick(); });
    connect(measure.InsertItemBtn, &QPushButton::clicked, this, [this] { InsertItemBtnClick(); });
    connect(measure.DelItemBtn, &QPushButton::clicked, this, [this] { DelItemBtnClick(); });
    connect(measure.ListMeasItemScreenSync, &QCheckBox::toggled, this,
            [this](bool checked) { ListMeasItemScreenSyncClick(checked); });
    connect(measure.ListMeasGrid, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem *item) { ListMeasGridItemChanged(item->row() + 1, item->column(), item->text()); });
    connect(measure.MeasResultPage, &QTabWidget::currentChanged, this,
            [this](int index) { MeasResultPageChange(index); });
    // The connection is kept so the destructor can cut it before the grid is destroyed.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        // Leaving the grid, not moving into its own cell editor, and not the window losing focus,
        // either to another program or to a box that a handler of the grid has opened.
        QWidget *grid = measure.ListMeasGrid;
        auto inside = [grid](QWidget *w) { return w != nullptr && (w == grid || grid->isAncestorOf(w)); };
        // For example, clicking from a grid cell into a button of this window runs
        // ListMeasGridExit. Switching to another program, where now is null, does not.
        if (inside(old) && now != nullptr && !inside(now) && now->window() == grid->window())
            ListMeasGridExit();
    });
    connect(measure.MeasItemStartBtn, &QPushButton::clicked, this, [this] { MeasItemStartBtnClick(); });
    connect(measure.MeasItemStopBtn, &QPushButton::clicked, this, [this] { MeasItemStopBtnClick(); });
    connect(MeasTimer, &QTimer::timeout, this, [this] { MeasTimerTimer(); });
    connect(IntegBtnTimer, &QTimer::timeout, this, [this] { IntegBtnTimerTimer(); });
    // The polling worker reads these choices; it may not touch the widgets themselves.
    connect(measure.VoltCurrentGraph, &QCheckBox::toggled, this, [this](bool on) { cycle.VoltCurrentGraphOn = on; });
    connect(measure.THDGraph, &QCheckBox::toggled, this, [this](bool on) { cycle.THDGraphOn = on; });
    connect(enlargeUi.EnlargeFunOkBtn, &QPushButton::clicked, this, [this] { EnlargeFunOkBtnClick(); });
    connect(enlargeUi.EnlargeFunCancelBtn, &QPushButton::clicked, this, [this] { EnlargeFunCancelBtnClick(); });
    connect(test.SendBut, &QPushButton::clicked, this, [this] { SendButClick(); });
    connect(test.ReceiveBtn, &QPushButton::clicked, this, [this] { ReceiveBtnClick(); });
    connect(test.ClearBtn, &QPushButton::clicked, this, [this] { ClearBtnClick(); });
    connect(test.VrShadowButton2, &QPushButton::clicked, this, [this] { VrShadowButton2Click(); });
    connect(test.VrShadowButton1, &QPushButton::clicked, this, [this] { VrShadowButton1Click(); });
    WireSettingHandlers();
    WireRangeHandlers();
    WireIntegratorHandlers();
    WireDefaultsHandlers();
    WireLogHandlers();
    WireSysConfigFileHandlers();
    WireReportConfigHandlers();
    WireReportRunHandlers();
    WireReportFileHandlers();
}

bool TZEMForm::eventFilter(QObject *watched, QEvent *event)
{
    // The integrator time edit is checked first; an event it consumes reaches no other handler.
    if (IntegSetTimeEditEvent(watched, event))
        return true;
    if (watched == connection.LANIPAddressEdit && event->type() == QEvent::FocusIn) {
        // Focus coming back after the warning box closes is not the user entering the field.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Only these two reasons are ignored; a click or Tab into the field counts as entering it.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            LANIPAddressEditEnter();
    } else if (watched == ConnectionPanel && event->type() == QEvent::KeyPress) {
        if (ConnectionPanelKeyDown(static_cast<QKeyEvent *>(event)->key()))
            return true;
    } else if (watched == measure.ListMeasGrid && event->type() == QEvent::KeyPress) {
        if (ListMeasGridKeyDown(static_cast<QKeyEvent *>(event)->key()))
            return true;
    }
    // The main and report setting groups share the same PT and CT handlers; pt picks which one
    // runs.
    for (const SettingControls *set : {&mainSet, &reportSet}) {
        if (watched != set->PTEdit && watched != set->CTEdit)
            continue;
        const bool pt = watched == set->PTEdit;
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (pt ? PTEditKeyDown(key) : CTEditKeyDown(key))
                return true;
        } else if (event->type() == QEvent::FocusOut) {
            // Neither a box the window opens nor the page being locked is the user leaving the entry.
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            // Break ends the loop without running the exit handler and hands the event to the base
            // filter.
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason
                || !static_cast<QWidget *>(watched)->isEnabled())
                break;
            if (pt)
                PTEditExit();
            else
                CTEditExit();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TZEMForm::LockOffLinePanels()
{
    // These stay disabled until a connection unlocks them.
    for (QWidget *w : std::initializer_list<QWidget *>{
             measure.EnlargePanel, measure.ListMeasureDataPanel, measure.MeasureIntegratorPanel, measure.THDPanel,
             measure.LogGroupBox, measure.MeasItemStartBtn, measure.GraphCheckGroup, measure.VoltCurrentGraphPanel,
             measure.HarmonicsGraphPanel, sysConfig.SysConfigPanel, testReport.TestReportConfigSysPanel})
        w->setEnabled(false);
}

void TZEMForm::InitMainWindow()
{
    BuildPanels();

    WarningCaption = QStringLiteral("Warning");
    const QString root = platform_.dataRoot();
    // Stored as native-separator std::string paths; a folder that cannot be made is only noticed
    // when a file is written.
    folders.SystemConfigFolder = JoinPath(root, "SystemConfiguration");
    folders.MeasResultFolder = JoinPath(root, "MeasResult");
    MakeFolder(root);
    MakeFolder(QString::fromStdString(folders.SystemConfigFolder));
    MakeFolder(QString::fromStdString(folders.MeasResultFolder));

    ReadExeDate();

    ui.TestReportAction->setVisible(true);
    ConnectionPanel->setGeometry(430, 112, 340, 335);
    connection.GPIB_GB->setVisible(true);
    connection.LAN_GB->setVisible(true);
    connection.RS232USB_GB->setTitle(QStringLiteral("RS232"));
    // LinkType 1 matches the RS232 button checked further down.
    link.LinkType = 1;

    identity = Identity{};
    SoftwareVersionText = "Version:1.191004";
    link.LastReply.clear();
    link.LastCommand.clear();
    link.RetryCount = 0;
    setStatusText(QStringLiteral("PC Software ") + QString::fromStdString(SoftwareVersionText));

    LockOffLinePanels();

    // The window keeps one size: the pages are laid out for it.
    move(229, 80);
    ui.ZEMFormPanel->setFixedSize(1204, 658);
    // The window size follows from the fixed client size set just before it.
    setFixedSize(sizeHint());
    ui.ZEMPage->setCurrentIndex(PageMeasure);
    ui.ZEMPage->setTabVisible(PageTestReport, false);
    ui.ZEMPage->setTabVisible(PageTest, false);
    measure.MeasResultPage->setCurrentIndex(0);
    measure.GraphPage->setCurrentIndex(0);
    measure.MeasItemStopBtn->setEnabled(false);
    measure.LogFileNameEdit->setEnabled(false);
    measure.LogTimeEdit->setEnabled(false);
    measure.LogTimeEdit->setText(QStringLiteral("1"));

    ResetList();
    cycle.reset();
    cycle.IntegRunning = false;
    cycle.IntegStopped = false;
    link.clearReceive();
    settings = SettingCache{};
    ranges.reset();
    cycle.IntegPostStopLimit = 2;
    // This emits idToggled, but the handlers are only wired at the end of this method, so
    // IOType_RGClick does not run here.
    connection.IOTypeRS232->setChecked(true);

    LoadParaPanel->setGeometry(410, 160, 390, 41);
    SetEnlargeItemPanel->setGeometry(152, 225, 340, 335);
    VASkippingEditPanel->setGeometry(400, 178, 522, 280);
    // The ranges that can never be skipped are ticked in the panel from the start.
    RefillRangeConfigGroups();

    folders.ReportConfigFolder = JoinPath(root, "TestReportConfiguration");
    folders.ReportResultFolder = JoinPath(root, "TestReportMeasResult");
    MakeFolder(root);
    MakeFolder(QString::fromStdString(folders.ReportConfigFolder));
    MakeFolder(QString::fromStdString(folders.ReportResultFolder));
    ReportMode = false;
    ReportTestSavePanel->setGeometry(425, 190, 340, 170);
    BuildReportGrids();
    FillReportDefaults();

    // Wired last, so none of the setup above runs a handler.
    WireHandlers();
}

void TZEMForm::ReadExeDate()
{
    ExeDateText.clear();
    // The first candidate that exists supplies the time; if none exists, ExeDateText stays empty.
    for (const QString &candidate : platform_.programFileCandidates()) {
        const QFileInfo info(candidate);
        if (!info.exists())
            continue;
        const QDateTime modified = info.lastModified();
        std::tm t{};
        // QDate counts months from 1 and tm from 0: month 10 becomes tm_mon 9.
        t.tm_year = modified.date().year() - 1900;
        t.tm_mon = modified.date().month() - 1;
        t.tm_mday = modified.date().day();
        t.tm_hour = modified.time().hour();
        t.tm_min = modified.time().minute();
        t.tm_sec = modified.time().second();
        ExeDateText = zem::FormatExeDate(t);
        return;
    }
}

void TZEMForm::ResetConnectionState()
{
    // A link lost during a run leaves the run's locks behind on controls that unlocking the on-line
    // panels does not reach; the new connection starts idle.
    ui.TestReportAction->setEnabled(true);
    measure.ListMeasItemScreenSync->setEnabled(true);
    SetIntegSettingsLocked(false);
    SetSettingControlsLocked(false);
    cycle.reset();
    cycle.IntegRunning = false;
    cycle.IntegStopped = false;
    link.RetryCount = 0;
    link.clearReceive();
    settings = SettingCache{};
    ranges.reset();
    cycle.IntegPostStopLimit = 2;
    IntegSetSeconds = 0;
    EndConfigWaits();
    ShowIntegStatus();
    // The handshake stops and resets the meter's integrator; the tab starts from its reset state.
    measure.IntegStateLab->setText(QStringLiteral("Reset"));
    SetIntegButtons("Reset");
    graphs.clearValues();
    // The list keeps its items; the meter's numeric list is rebuilt by the handshake.
    list.SlotCount = 8;
    // Cleared so that no slot counts as already sent to the meter.
    list.SlotFunc.fill(0);
    list.SentSlotFunc.fill(0);
    list.SentSlotFunc[0] = 8;
    list.SlotChanged.fill(false);
    list.ScreenItemFunc.fill(0);
    // Only columns 2 to 4 of each row are cleared; the item columns keep their text.
    for (int row = 1; row <= list.ListItemCount; ++row)
        for (int column = 2; column <= 4; ++column)
            SetListCell(row, column, QString());
    InitEnlargeBox(0);
    ResetIntegratorReadings();
    ResetLogsAndLoad();
}

QString TZEMForm::statusText() const
{
    return StatusBarText->text();
}

void TZEMForm::setStatusText(const QString &text)
{
    StatusBarText->setText(text);
}

void TZEMForm::UpdateStatusBar()
{
    setWindowTitle(QStringLiteral("ZEM-4410 Series"));
    static const char *const kBauds[] = {"9600", "19200", "38400", "57600", "115200"};
    const QString p = QStringLiteral("PC Software ") + QString::fromStdString(SoftwareVersionText);
    const QString s =
        QStringLiteral("  /  Serial No: ") + QString::fromStdString(zem::ShownIdentityText(identity.InstrumentSerial));
    const QString f =
        QStringLiteral("  /  FW Version: ") + QString::fromStdString(zem::ShownIdentityText(identity.FirmwareVersion));
    const QString c = QStringLiteral("  /  Com Port: ") + QString::number(ZEMCom->port());
    const QString b =
        QStringLiteral("  /  Baud Rate: ")
        + (link.BaudIndex >= 0 && link.BaudIndex <= 4 ? QLatin1String(kBauds[link.BaudIndex]) : QLatin1String(""));
    const QString l = QStringLiteral("  /  LAN Address: ") + connection.LANIPAddressEdit->text();
    const QString g = QStringLiteral("  /  GPIB Address: ") + connection.GPIBAddress->currentText();
    // Type 1 shows port and baud rate, type 2 the port only, type 3 the LAN address, and any other
    // type the GPIB address.
    switch (link.LinkType) {
    case 1:
        setStatusText(p + c + b + s + f);
        break;
    case 2:
        setStatusText(p + c + s + f);
        break;
    case 3:
        setStatusText(p + l + s + f);
        break;
    default:
        setStatusText(p + g + s + f);
        break;
    }
}

void TZEMForm::ZEMPageChange(int index)
{
    // Before a connection, page changes do nothing here.
    if (!link.Connected)
        return;
    if (index == PageMeasure) {
        // The warning timer restarts only when no cycle is busy; otherwise it stays stopped.
        if (!cycle.busy()) {
            WarnRangeTimer->start();
            WarnTimerSuspended = false;
        }
        measure.MeasurePanel->setFocus();
    } else {
        // Any page other than measurement stops the warning timer.
        WarnRangeTimer->stop();
        if (index == PageSystemConfiguration)
            sysConfig.SysConfigPanel->setFocus();
    }
    // Runs on every page change while connected, whichever page is chosen.
    CancelRangeSettle(mainSet);
}
