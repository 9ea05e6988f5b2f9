/*
 * Runs the main window on the desktop Platform; a std::exception thrown while building or running
 * it shows a critical box and exits with 1.
 */
#include "platform.h"
#include "zemform.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Declared before the try so it outlives the window, which keeps a reference to it.
    Platform platform;
    try {
        TZEMForm form(platform);
        form.show();
        return app.exec();
    } catch (const std::exception &e) {
        QMessageBox::critical(nullptr, QStringLiteral("ZEM-4410"), QString::fromLocal8Bit(e.what()));
        return 1;
    }
}
