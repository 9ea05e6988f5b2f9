#pragma once
// zem-sim on one link and a window whose link is open to it, for the benchmarks that time exchanges
// with the meter. form is empty when zem-sim or the link did not come up.

#include "app/zemform.h"
#include "fixtures/test_platform.h"
#include "support/sim_process.h"

#include <memory>

struct LinkRig {
    TestPlatform platform;
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<TZEMForm> form;

    explicit LinkRig(int linkType)
    {
        SimOptions options;
        options.serial = linkType <= 2;
        options.gpib = linkType == 4;
        options.dataRoot = platform.dataRoot().toStdString();
        sim = std::make_unique<SimProcess>(options);
        if (!sim->start())
            return;
        platform.lanPortNumber = static_cast<quint16>(sim->tcpPort());
        sim->exportGpibEnvironment();
        form = std::make_unique<TZEMForm>(platform);
        form->link.LinkType = linkType;
        form->SetBaudIndex(4);
        bool open = false;
        if (linkType <= 2)
            open = form->OpenSerialPort(1);
        else if (linkType == 3)
            open = form->ConnectLan("127.0.0.1");
        else {
            form->OpenGpibDevice(15);
            open = form->link.GpibDevice != 0;
        }
        if (!open)
            form.reset();
    }
};

