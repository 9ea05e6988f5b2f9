#pragma once
// Everything the window needs from outside the program: folders, device names, driver names, the
// clock, sleeping and every modal dialog. The desktop program uses this class as it is; tests derive
// from it to record messages, answer questions and point the window at a temporary folder and at
// zem-sim, so that no modal window ever blocks a test.

#include "link/port_discovery.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

class QWidget;
class QLocale;
class QPrinter;

class Platform {
public:
    Platform();
    virtual ~Platform();
    Platform(const Platform &) = delete;
    Platform &operator=(const Platform &) = delete;

    // The folder that holds the four working folders ("C:\ZEM-4410" on Windows, ~/ZEM-4410 here).
    virtual QString dataRoot() const;
    // Device file or port name for COM port number n. linkType 1 is RS232, 2 USB.
    virtual QString serialDeviceFor(int n, int linkType) const;
    // Reads what the system says of serial devices (the machine's own device tree, as this user).
    virtual zem::PortScanner portScanner() const;
    // GPIB driver libraries in the order they are tried; only the driver's own names, found
    // through the system's library search.
    virtual QStringList gpibLibraryNames() const;
    // TCP port of the meter's LAN interface.
    virtual quint16 lanPort() const;
    // Candidate paths of the installed program file whose time goes into file headers.
    virtual QStringList programFileCandidates() const;
    // The locale the user runs under; the window only reads its separators.
    virtual QLocale systemLocale() const;
    // Raises the process priority where the system allows it; false when refused.
    virtual bool raisePriority();

    virtual std::chrono::steady_clock::time_point now() const;
    // The local date and time that file names, file heads and log records are stamped with.
    virtual QDateTime currentDateTime() const;
    virtual void sleep(int milliseconds);

    // Modal boxes. Every box of the product carries a caption; warnings show the warning icon and
    // an OK button, questions OK and Cancel (true for OK) with the icon the question calls for.
    enum class BoxIcon { None, Warning };
    virtual void showWarning(QWidget *owner, const QString &caption, const QString &text);
    virtual bool askOkCancel(QWidget *owner, const QString &caption, const QString &text, BoxIcon icon);
    // Returns nothing when the user cancels.
    virtual std::optional<QString> inputBox(QWidget *owner, const QString &caption, const QString &prompt,
                                            const QString &initial);
    // A file dialog: its title, the folder it opens in, the name it proposes, its filter
    // ("Text (*.txt)") and the suffix added to a name typed without one.
    struct FileDialog {
        QString caption;
        QString folder;
        QString fileName;
        QString filter;
        QString defaultSuffix;
    };
    // The chosen file's full path, or empty when the user cancels. The save dialog asks nothing about
    // an existing file: the product asks itself.
    virtual QString openFileName(QWidget *owner, const FileDialog &dialog);
    virtual QString saveFileName(QWidget *owner, const FileDialog &dialog);
    virtual bool printDialog(QWidget *owner, QPrinter &printer);
};
