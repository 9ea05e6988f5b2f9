/*
 * Shows a Transcript in a read-only text box. A 250 ms timer calls refresh, which fetches the
 * lines numbered above shown_, formats and appends them, then moves shown_ to the newest number.
 * showEvent starts recording and the timer; hideEvent stops both and takes one last refresh. Save
 * writes every line still kept in the transcript itself, not the text in the box.
 */
#include "link/transcript_window.h"

#include "app/platform.h"

#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTimer>
#include <QVBoxLayout>

TranscriptWindow::TranscriptWindow(zem::Transcript &transcript, Platform &platform, QWidget *parent)
    : QDialog(parent), transcript_(transcript), platform_(platform)
{
    setObjectName(QStringLiteral("TranscriptWindow"));
    setWindowTitle(QStringLiteral("Command Transcript"));
    setModal(false);
    resize(760, 480);

    Lines = new QPlainTextEdit(this);
    Lines->setObjectName(QStringLiteral("TranscriptLines"));
    Lines->setAccessibleName(QStringLiteral("Command Transcript"));
    Lines->setReadOnly(true);
    Lines->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The box keeps no more lines than the transcript does, so both drop old lines at the same
    // count.
    Lines->setMaximumBlockCount(static_cast<int>(zem::Transcript::kKeptLines));
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    Lines->setFont(mono);

    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAccessibleName(text);
        // Without this, a focused button could become the dialog's default and be pressed by
        // Enter.
        b->setAutoDefault(false);
        return b;
    };
    SaveBtn = button("TranscriptSaveBtn", QStringLiteral("Save as Text..."));
    ClearBtn = button("TranscriptClearBtn", QStringLiteral("Clear"));
    CloseBtn = button("TranscriptCloseBtn", QStringLiteral("Close"));
    connect(SaveBtn, &QPushButton::clicked, this, [this] { (void)saveAsText(); });
    connect(ClearBtn, &QPushButton::clicked, this, [this] {
        // Unfetched lines are appended first, then both lists are emptied. shown_ keeps its value,
        // which stays valid because numbers keep rising after a clear.
        refresh();
        transcript_.clear();
        Lines->clear();
    });
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::close);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(SaveBtn);
    buttons->addWidget(ClearBtn);
    buttons->addStretch(1);
    buttons->addWidget(CloseBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Lines, 1);
    layout->addLayout(buttons);

    // New lines are fetched a few times a second, however fast the meter talks.
    timer_ = new QTimer(this);
    timer_->setInterval(250);
    connect(timer_, &QTimer::timeout, this, [this] { refresh(); });
}

QString TranscriptWindow::Format(const zem::Transcript::Line &line)
{
    const qint64 ms = std::chrono::duration_cast<std::chrono::milliseconds>(line.time.time_since_epoch()).count();
    // The link name is left-aligned in five characters, so "LAN" and "RS232" line up; the
    // direction enum's own character ('>' or '<') follows.
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
           + QStringLiteral("  %1  %2 ")
                 .arg(QString::fromStdString(line.link), -5)
                 .arg(QLatin1Char(static_cast<char>(line.direction)))
           + QString::fromStdString(line.text);
}

void TranscriptWindow::refresh()
{
    const auto lines = transcript_.linesAfter(shown_);
    if (lines.empty())
        return;
    QStringList text;
    text.reserve(static_cast<qsizetype>(lines.size()));
    for (const auto &line : lines)
        text.push_back(Format(line));
    // shown_ takes the newest number fetched, so the next call starts after it even if older lines
    // were dropped meanwhile.
    shown_ = lines.back().number;
    Lines->appendPlainText(text.join(QLatin1Char('\n')));
}

bool TranscriptWindow::saveAsText()
{
    refresh();
    const Platform::FileDialog dialog{QStringLiteral("Save Command Transcript"), QDir::homePath(),
                                      QStringLiteral("transcript.txt"), QStringLiteral("Text (*.txt)"),
                                      QStringLiteral("txt")};
    const QString chosen = platform_.saveFileName(this, dialog);
    if (chosen.isEmpty())
        return false;
    QByteArray bytes;
    // Numbers start at 1, so 0 returns every kept line.
    for (const auto &line : transcript_.linesAfter(0))
        bytes += Format(line).toUtf8() + "\r\n";
    // QSaveFile replaces the chosen file only on commit, so a failed write leaves any existing
    // file as it was.
    QSaveFile file(chosen);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        platform_.showWarning(this, QStringLiteral("Warning"),
                              QStringLiteral("The transcript could not be saved to %1 !").arg(chosen));
        return false;
    }
    return true;
}

void TranscriptWindow::showEvent(QShowEvent *event)
{
    transcript_.setRecording(true);
    timer_->start();
    QDialog::showEvent(event);
}

void TranscriptWindow::hideEvent(QHideEvent *event)
{
    transcript_.setRecording(false);
    timer_->stop();
    // Picks up lines recorded up to the moment recording stopped.
    refresh();
    QDialog::hideEvent(event);
}
