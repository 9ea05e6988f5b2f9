#pragma once
// The meter's serial link (RS232, or USB as a virtual serial port). Reading never blocks and always
// returns what the system has received so far, even when the caller spent the time inside one of the
// protocol's fixed waits. Reads and writes may come from the link thread while the port's events run
// on the window thread: arriving characters raise the receive event, and a device that disappears (a
// pulled USB cable, a closed pseudo-terminal, a DSR drop) raises the line event, both on the window
// thread.

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

class QSocketNotifier;
class QTimer;

class SerialPort : public QObject {
    Q_OBJECT
public:
    explicit SerialPort(QObject *parent = nullptr);
    ~SerialPort() override;

    // Opens the device 8N1 without flow control and raises DTR and RTS. False with errorString() set
    // when the device cannot be opened.
    bool open(const QString &device);
    void close();
    bool isOpen() const { return fd_.load() >= 0; }
    int port() const { return port_; }
    void setPort(int n) { port_ = n; }
    const QString &errorString() const { return error_; }

    void setBaudRate(int baud);
    int baudRate() const { return baud_; }

    // Everything received so far; empty when nothing waits.
    std::string readAll();
    // At most count of the characters received so far.
    std::string read(int count);
    // Reads and drops what waits.
    void discardInput() { (void)readAll(); }
    // Number of characters waiting without taking them.
    int bytesWaiting();
    // Writes the whole text; false when the device refused it.
    bool write(const std::string &bytes);

    // Receive event: characters arrived (their count). Runs on the thread that owns the port.
    std::function<void(int)> onReceived;
    // Line event: DSR changed or the device went away.
    std::function<void()> onLineChange;

private:
    void pullFromDevice();
    void handleReadable();
    void pollModemLines();
    void markLost();
    void applyBaud();

    std::mutex mutex_; // guards everything below that the two threads share
    std::atomic<int> fd_{-1};
    int port_ = 1;
    int baud_ = 9600;
    bool lost_ = false;
    int lastDsr_ = -1;
    QString error_;
    std::string pending_; // received from the device, not yet read by the program
    QSocketNotifier *notifier_ = nullptr;
    QTimer *modemTimer_ = nullptr;
};
