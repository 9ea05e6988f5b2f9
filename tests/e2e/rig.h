#pragma once
// zem-sim on every link and a window on a test platform pointing at it; connects through the
// connection dialog as a user would.

#include "app/zemform.h"
#include "fixtures/test_platform.h"
#include "support/sim_process.h"

#include <memory>
#include <string>
#include <vector>

enum class Link { RS232 = 1, USB = 2, LAN = 3, GPIB = 4 };

std::string LinkName(Link link);
// The wire log's name of the link.
std::string WireName(Link link);

class Rig {
public:
    explicit Rig(SimOptions options = {});
    ~Rig();
    Rig(const Rig &) = delete;
    Rig &operator=(const Rig &) = delete;

    // Starts zem-sim and makes the window; false when zem-sim did not come up.
    bool start();
    // Chooses the link in the dialog and presses Ok; true when the window ended up connected.
    bool connect(Link link, int baudIndex = 4);
    // Fills the connection dialog and presses Ok; the handshake goes on while the caller waits.
    void beginConnect(Link link, int baudIndex = 4);
    // Commands zem-sim received on the link, without the empty lines LAN adds.
    std::vector<std::string> received(Link link) const;
    // Pumps events until pred holds.
    // Waits for a handshake under way to end; true when it ended connected.
    bool waitConnected() const;
    bool waitUntil(const std::function<bool()> &pred, int timeoutMs) const;

    TestPlatform platform;
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<TZEMForm> form;

private:
    SimOptions options_;
};
