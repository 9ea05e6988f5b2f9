// The communication test page: send a command line and read replies by hand, through the same
// primitives as the rest of the program.

#include "app/zemform.h"
#include "link/link_thread.h"

#include <cstring>
#include <memory>

// Both run on the link thread in the order they were pressed, between two polls; the window does
// not wait for the meter.
void TZEMForm::SendButClick()
{
    linkThread->submit(
        [this, command = test.SendEdit->text().toLocal8Bit().toStdString()] {
            link.clearReceive();
            link.LastReply.clear();
            SendCommand(command);
            SleepMs(100);
        },
        [] {});
}

void TZEMForm::ReceiveBtnClick()
{
    auto reply = std::make_shared<std::string>();
    linkThread->submit([this, reply] { *reply = ReadResponse(); },
                       [this, reply] {
                           test.ReceiveMemo->appendPlainText(
                               QString::fromLocal8Bit(reply->data(), static_cast<qsizetype>(reply->size())));
                       });
}

void TZEMForm::ClearBtnClick()
{
    test.ReceiveMemo->clear();
    // The link thread may be polling: what it reads is its own until it lets the link go.
    linkThread->call([this] {
        link.LastReply.clear();
        link.LastCommand.clear();
        std::memset(link.RxBuffer.data(), 0, 4096);
        link.RxLength = 0;
    });
}

// The console's Start and Stop buttons are placeholders on the page; they act on nothing.
void TZEMForm::VrShadowButton2Click() {}
void TZEMForm::VrShadowButton1Click() {}
