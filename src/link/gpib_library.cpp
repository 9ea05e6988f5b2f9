/*
 * Binds the GPIB driver's functions at run time and forwards each call to it. load tries each name
 * in turn and keeps a library only once all ten entry points resolve; otherwise it records why and
 * clears every pointer before trying the next name. Each wrapper checks its pointer first. When
 * unbound, it sets this thread's status to ERR and its error to EDVR, then returns that status, so
 * status() and error() read as they would after a driver failure.
 */
#include "gpib_library.h"

#include <QLibrary>

#include <memory>

namespace {
// Status and error of a call made while no driver is bound; kept per thread like the driver's own.
thread_local int unboundStatus = 0;
thread_local int unboundError = 0;

// Stores and returns the same status word, so the wrappers can return this call's result directly.
int failUnbound()
{
    unboundStatus = gpib::ERR;
    unboundError = gpib::EDVR;
    return unboundStatus;
}
} // namespace

GpibLibrary::GpibLibrary() = default;
GpibLibrary::~GpibLibrary()
{
    unload();
}

void GpibLibrary::unload()
{
    library_.reset();
    ibdev_ = nullptr;
    ibclr_ = nullptr;
    ibconfig_ = nullptr;
    ibwrt_ = nullptr;
    ibrd_ = nullptr;
    ibloc_ = nullptr;
    ibonl_ = nullptr;
    threadIbsta_ = threadIberr_ = threadIbcnt_ = nullptr;
}

bool GpibLibrary::load(const QStringList &names)
{
    // Already bound: the call keeps the bound library and its error text, and tries no name.
    if (library_ != nullptr)
        return true;
    loadError_.clear();
    for (const QString &name : names) {
        // A bare file name makes the loader use the system's search path only, never the working
        // folder's copy.
        auto library = std::make_unique<QLibrary>(name);
        if (!library->load()) {
            // Overwritten by each failing name, so after a full miss it holds the last name's
            // reason.
            loadError_ = library->errorString();
            continue;
        }
        auto bind = [&library](const char *symbol) { return library->resolve(symbol); };
        ibdev_ = reinterpret_cast<IbDev>(bind("ibdev"));
        ibclr_ = reinterpret_cast<IbUd>(bind("ibclr"));
        ibconfig_ = reinterpret_cast<IbConfig>(bind("ibconfig"));
        ibwrt_ = reinterpret_cast<IbWrt>(bind("ibwrt"));
        ibrd_ = reinterpret_cast<IbRd>(bind("ibrd"));
        ibloc_ = reinterpret_cast<IbUd>(bind("ibloc"));
        ibonl_ = reinterpret_cast<IbOnl>(bind("ibonl"));
        threadIbsta_ = reinterpret_cast<ThreadWord>(bind("ThreadIbsta"));
        threadIberr_ = reinterpret_cast<ThreadWord>(bind("ThreadIberr"));
        threadIbcnt_ = reinterpret_cast<ThreadWord>(bind("ThreadIbcnt"));
        if (ibdev_ && ibclr_ && ibconfig_ && ibwrt_ && ibrd_ && ibloc_ && ibonl_ && threadIbsta_ && threadIberr_
            && threadIbcnt_) {
            library_ = std::move(library);
            return true;
        }
        loadError_ = QStringLiteral("%1 lacks a GPIB entry point").arg(name);
        // Drops the partly resolved pointers, so no wrapper calls into a library that was not
        // kept.
        unload();
    }
    return false;
}

int GpibLibrary::ibdev(int board, int pad, int sad, int tmo, int eot, int eos)
{
    if (ibdev_ == nullptr) {
        failUnbound();
        // ibdev returns a device descriptor, not a status word, so the unbound case gives -1.
        return -1;
    }
    return ibdev_(board, pad, sad, tmo, eot, eos);
}

int GpibLibrary::ibclr(int ud)
{
    return ibclr_ ? ibclr_(ud) : failUnbound();
}
int GpibLibrary::ibconfig(int ud, int option, int value)
{
    return ibconfig_ ? ibconfig_(ud, option, value) : failUnbound();
}
int GpibLibrary::ibwrt(int ud, const void *buffer, long count)
{
    return ibwrt_ ? ibwrt_(ud, buffer, count) : failUnbound();
}
int GpibLibrary::ibrd(int ud, void *buffer, long count)
{
    return ibrd_ ? ibrd_(ud, buffer, count) : failUnbound();
}
int GpibLibrary::ibloc(int ud)
{
    return ibloc_ ? ibloc_(ud) : failUnbound();
}
int GpibLibrary::ibonl(int ud, int online)
{
    return ibonl_ ? ibonl_(ud, online) : failUnbound();
}
int GpibLibrary::status() const
{
    return threadIbsta_ ? threadIbsta_() : unboundStatus;
}
int GpibLibrary::error() const
{
    return threadIberr_ ? threadIberr_() : unboundError;
}
int GpibLibrary::count() const
{
    // Unbound, no call has moved any bytes, so the count is zero.
    return threadIbcnt_ ? threadIbcnt_() : 0;
}
