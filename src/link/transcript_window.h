#pragma once
// The command transcript's window: the lines to and from the meter as they happen, newest last,
// with Save as text. Recording runs while the window is open and stops when it closes.

#include "link/transcript.h"

#include <QDialog>

#include <cstdint>

class Platform;
class QPlainTextEdit;
class QPushButton;
class QTimer;

class TranscriptWindow : public QDialog {
public:
    TranscriptWindow(zem::Transcript &transcript, Platform &platform, QWidget *parent);

    // One line as shown and saved: time to the millisecond, link, direction and text.
    static QString Format(const zem::Transcript::Line &line);
    // Shows what was recorded since the last look.
    void refresh();
    // Asks for a file and writes every line kept; false when cancelled or the write failed (the
    // user has been told).
    bool saveAsText();

    QPlainTextEdit *Lines = nullptr;
    QPushButton *SaveBtn = nullptr;
    QPushButton *ClearBtn = nullptr;
    QPushButton *CloseBtn = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    zem::Transcript &transcript_;
    Platform &platform_;
    QTimer *timer_ = nullptr;
    std::uint64_t shown_ = 0;
};
