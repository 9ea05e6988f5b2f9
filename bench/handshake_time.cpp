// Wall time of the connect-time handshake over LAN against zem-sim, beside the sum of the protocol's
// own waits during it (every wait the program takes goes through the platform's sleep). The program
// should add little on top: the target ratio is under 1.05.
//
//   zem_handshake_time [runs, default 5]

#include "e2e/rig.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    std::vector<double> ratios;
    for (int run = 0; run < runs; ++run) {
        Rig rig;
        if (!rig.start()) {
            std::fprintf(stderr, "zem-sim did not start\n");
            return 1;
        }
        rig.platform.clearRecords();
        QElapsedTimer wall;
        wall.start();
        const bool connected = rig.connect(Link::LAN);
        const double elapsed = static_cast<double>(wall.elapsed());
        if (!connected) {
            std::fprintf(stderr, "the handshake failed\n");
            return 1;
        }
        const auto sleeps = rig.platform.sleeps();
        const double waits = std::accumulate(sleeps.begin(), sleeps.end(), 0.0);
        ratios.push_back(elapsed / waits);
        std::printf("run %d: handshake %.0f ms, protocol waits %.0f ms, ratio %.4f\n", run + 1, elapsed, waits,
                    elapsed / waits);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("median ratio %.4f\n", ratios[ratios.size() / 2]);
    return 0;
}
