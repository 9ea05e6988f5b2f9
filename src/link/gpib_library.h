#pragma once
// The GPIB driver, bound at run time. Machines without a GPIB board have no driver installed, so the
// program must start and run its other links without it; a missing library or entry point turns into
// the ordinary "Unable to open device" path instead of a start-up failure.

#include <QString>
#include <QStringList>

#include <memory>

class QLibrary;

// Status word bits and error codes of the NI-488.2 interface that the link relies on.
namespace gpib {
constexpr int ERR = 0x8000;
constexpr int TIMO = 0x4000;
constexpr int END = 0x2000;
constexpr int CMPL = 0x0100;
constexpr int EDVR = 0;
constexpr int IbcTMO = 3;
constexpr int T3s = 12;
} // namespace gpib

class GpibLibrary {
public:
    using IbDev = int (*)(int, int, int, int, int, int);
    using IbUd = int (*)(int);
    using IbConfig = int (*)(int, int, int);
    using IbWrt = int (*)(int, const void *, long);
    using IbRd = int (*)(int, void *, long);
    using IbOnl = int (*)(int, int);
    using ThreadWord = int (*)();

    GpibLibrary();
    ~GpibLibrary();
    GpibLibrary(const GpibLibrary &) = delete;
    GpibLibrary &operator=(const GpibLibrary &) = delete;

    // Tries the names in order; true once every entry point is bound. Binding again is a no-op.
    bool load(const QStringList &names);
    bool loaded() const { return library_ != nullptr; }
    // Why the last load failed, for the open-failure message.
    const QString &loadError() const { return loadError_; }

    // Each call returns the status word. When the driver is not bound, every call fails with ERR and
    // EDVR, as a driver would that has no board behind it.
    int ibdev(int board, int pad, int sad, int tmo, int eot, int eos);
    int ibclr(int ud);
    int ibconfig(int ud, int option, int value);
    int ibwrt(int ud, const void *buffer, long count);
    int ibrd(int ud, void *buffer, long count);
    int ibloc(int ud);
    int ibonl(int ud, int online);
    int status() const;
    int error() const;
    int count() const;

private:
    void unload();

    std::unique_ptr<QLibrary> library_;
    QString loadError_;
    IbDev ibdev_ = nullptr;
    IbUd ibclr_ = nullptr;
    IbConfig ibconfig_ = nullptr;
    IbWrt ibwrt_ = nullptr;
    IbRd ibrd_ = nullptr;
    IbUd ibloc_ = nullptr;
    IbOnl ibonl_ = nullptr;
    ThreadWord threadIbsta_ = nullptr;
    ThreadWord threadIberr_ = nullptr;
    ThreadWord threadIbcnt_ = nullptr;
};
