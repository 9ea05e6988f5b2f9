#include "rig.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>

#include <cstdlib>

std::string LinkName(Link link)
{
    switch (link) {
    case Link::RS232:
        return "RS232";
    case Link::USB:
        return "USB";
    case Link::LAN:
        return "LAN";
    default:
        return "GPIB";
    }
}

std::string WireName(Link link)
{
    switch (link) {
    case Link::LAN:
        return "tcp";
    case Link::GPIB:
        return "gpib";
    default:
        return "serial";
    }
}

Rig::Rig(SimOptions options) : options_(std::move(options))
{
    options_.tcp = true;
    options_.serial = true;
    options_.comPort = "COM1";
    options_.dataRoot = platform.dataRoot().toStdString();
    options_.gpib = true;
    options_.gpibAddress = 15;
    // The meter on loopback answers far within the protocol's fixed waits; a quarter of each keeps the
    // exchanges in their order and the suite short. Tests of the waits themselves set 1.
    platform.sleepScale = 0.25;
    sim = std::make_unique<SimProcess>(options_);
}

Rig::~Rig()
{
    if (form) {
        // Close without a meter to hand back: nothing to ask.
        form->link.Connected = false;
        form->Handshaking = false;
        form.reset();
    }
    sim.reset();
    unsetenv("ZEM_SIM_GPIB");
}

bool Rig::start()
{
    if (!sim->start())
        return false;
    platform.lanPortNumber = static_cast<quint16>(sim->tcpPort());
    sim->exportGpibEnvironment();
    // Not shown: nothing here needs a painted window, and painting would bring the GUI library's
    // own worker threads into the threaded tests.
    form = std::make_unique<TZEMForm>(platform);
    return true;
}

bool Rig::connect(Link link, int baudIndex)
{
    beginConnect(link, baudIndex);
    return waitConnected();
}

void Rig::beginConnect(Link link, int baudIndex)
{
    auto &c = form->connection;
    form->ui.SerialPortAction->trigger();
    c.IOTypeGroup->button(static_cast<int>(link) - 1)->click();
    c.SetComPort->setCurrentIndex(0);
    c.BaudRate->setCurrentIndex(baudIndex);
    c.LANIPAddressEdit->setText(QStringLiteral("127.0.0.1"));
    c.GPIBAddress->setCurrentIndex(14);
    c.SetConnectionOkBtn->click();
}

std::vector<std::string> Rig::received(Link link) const
{
    return sim->received(WireName(link));
}

bool Rig::waitConnected() const
{
    // The handshake runs on the link thread; the window answers meanwhile.
    (void)waitUntil([this] { return !form->Handshaking; }, 60000);
    return !form->Handshaking && form->link.Connected;
}

bool Rig::waitUntil(const std::function<bool()> &pred, int timeoutMs) const
{
    return TestPlatform::waitUntil(pred, timeoutMs);
}
