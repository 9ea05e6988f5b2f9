/*
 * Implements the desktop behaviour of Platform. Folder, serial device, driver and program paths
 * are chosen at compile time with Q_OS_WIN. The clocks and sleeping come from the standard
 * library, and the modal boxes and file dialogs from Qt widgets. Every method is virtual, so a
 * derived class can replace any one of them. The open and save dialogs share one helper that
 * differs only in accept mode and file mode.
 */
#include "platform.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

#include <thread>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#ifndef ZEM_INSTALL_BINDIR
// The build may define the install folder; programFileCandidates looks for the program under this
// default only when it does not.
#define ZEM_INSTALL_BINDIR "/usr/local/bin"
#endif

Platform::Platform() = default;
Platform::~Platform() = default;

QString Platform::dataRoot() const
{
#ifdef Q_OS_WIN
    return QStringLiteral("C:\\ZEM-4410");
#else
    return QDir::homePath() + QStringLiteral("/ZEM-4410");
#endif
}

QString Platform::serialDeviceFor(int n, int linkType) const
{
#ifdef Q_OS_WIN
    (void)linkType;
    return QStringLiteral("COM%1").arg(n);
#else
    // A link the user made under the data root names any device, for example a stable
    // /dev/serial/by-id name; without one, COMn is the n-th port of its kind.
    const QString named = dataRoot() + QStringLiteral("/ports/COM%1").arg(n);
    // A link under ports/ wins over the derived name, whatever the link type.
    if (QFileInfo::exists(named))
        return named;
    // n is one-based and device numbers zero-based: n 3 gives /dev/ttyACM2 for link type 2 and
    // /dev/ttyS2 for any other type.
    return linkType == 2 ? QStringLiteral("/dev/ttyACM%1").arg(n - 1) : QStringLiteral("/dev/ttyS%1").arg(n - 1);
#endif
}

zem::PortScanner Platform::portScanner() const
{
#ifdef Q_OS_WIN
    return zem::PortScanner("C:\\", zem::PortUser{}, nullptr);
#else
    zem::PortUser user;
    user.uid = ::getuid();
    user.gids.push_back(::getgid());
    // The first getgroups call only returns the count; the list is then read into a vector of that
    // size.
    const int count = ::getgroups(0, nullptr);
    if (count > 0) {
        std::vector<gid_t> groups(static_cast<std::size_t>(count));
        // Only the count actually returned is read; a failing call returns -1 and adds no group.
        const int got = ::getgroups(count, groups.data());
        for (int i = 0; i < got; ++i)
            user.gids.push_back(groups[static_cast<std::size_t>(i)]);
    }
    zem::PortScanner scanner("/", user, [](std::uint32_t gid) {
        // getgrgid_r writes the entry's strings into this caller-owned buffer, so the name is
        // copied out before the buffer goes.
        std::vector<char> buffer(4096);
        group entry{};
        group *found = nullptr;
        // An error, including a buffer too small for the entry, or an unknown gid gives an empty
        // name.
        if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
            return std::string();
        return std::string(found->gr_name);
    });
    // The mode bits do not tell everything: an access list may grant the device to this user.
    scanner.setAccessCheck([](const std::string &path) { return ::access(path.c_str(), R_OK | W_OK) == 0; });
    return scanner;
#endif
}

QStringList Platform::gpibLibraryNames() const
{
#ifdef Q_OS_WIN
    return {QStringLiteral("ni4882.dll"), QStringLiteral("gpib-32.dll")};
#else
    return {QStringLiteral("libgpib.so.0")};
#endif
}

quint16 Platform::lanPort() const
{
    // The same port on every system.
    return 23;
}

QStringList Platform::programFileCandidates() const
{
#ifdef Q_OS_WIN
    return {QStringLiteral("C:\\Program Files\\ZEM-4410\\ZEM-4410.exe"),
            QStringLiteral("C:\\Program Files (x86)\\ZEM-4410\\ZEM-4410.exe")};
#else
    return {QStringLiteral(ZEM_INSTALL_BINDIR "/zem-4410")};
#endif
}

QLocale Platform::systemLocale() const
{
    // Reads QLocale::system(), not the default locale, so the user's real separators still show
    // after the window sets the default to C.
    return QLocale::system();
}

bool Platform::raisePriority()
{
#ifdef Q_OS_WIN
    return SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS) != 0;
#else
    // Asks for nice value -10; without the right to lower the nice value the call fails and this
    // returns false.
    return setpriority(PRIO_PROCESS, 0, -10) == 0;
#endif
}

std::chrono::steady_clock::time_point Platform::now() const
{
    // A steady clock, so measured intervals do not jump when the wall clock is set.
    return std::chrono::steady_clock::now();
}

QDateTime Platform::currentDateTime() const
{
    return QDateTime::currentDateTime();
}

void Platform::sleep(int milliseconds)
{
    // Zero or negative values return at once, without yielding the thread.
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void Platform::showWarning(QWidget *owner, const QString &caption, const QString &text)
{
    QMessageBox::warning(owner, caption, text, QMessageBox::Ok);
}

bool Platform::askOkCancel(QWidget *owner, const QString &caption, const QString &text, BoxIcon icon)
{
    // Only BoxIcon::Warning maps to a Qt icon. Closing the box any way other than OK returns
    // false.
    QMessageBox box(icon == BoxIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon, caption, text,
                    QMessageBox::Ok | QMessageBox::Cancel, owner);
    return box.exec() == QMessageBox::Ok;
}

std::optional<QString> Platform::inputBox(QWidget *owner, const QString &caption, const QString &prompt,
                                          const QString &initial)
{
    bool ok = false;
    const QString text = QInputDialog::getText(owner, caption, prompt, QLineEdit::Normal, initial, &ok);
    // Cancel gives no value, while OK on an empty field gives an empty string, so callers can tell
    // the two apart.
    if (!ok)
        return std::nullopt;
    return text;
}

namespace {
QString RunFileDialog(QWidget *owner, const Platform::FileDialog &request, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(owner, request.caption, request.folder, request.filter);
    dialog.setAcceptMode(mode);
    // Opening needs an existing file; saving accepts any name.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Without this option, Qt's own overwrite question would appear on top of the caller's
    // question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    // A rejected dialog and an empty selection both return an empty QString, the cancel value for
    // both open and save.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
} // namespace

QString Platform::openFileName(QWidget *owner, const FileDialog &dialog)
{
    return RunFileDialog(owner, dialog, QFileDialog::AcceptOpen);
}

QString Platform::saveFileName(QWidget *owner, const FileDialog &dialog)
{
    return RunFileDialog(owner, dialog, QFileDialog::AcceptSave);
}

bool Platform::printDialog(QWidget *owner, QPrinter &printer)
{
    // The dialog writes the user's choices into the caller's printer; the return value is true
    // only when it is accepted.
    QPrintDialog dialog(&printer, owner);
    return dialog.exec() == QDialog::Accepted;
}
