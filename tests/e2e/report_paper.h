#pragma once
// Reading back what a standby test put on paper and on disk, independently of the program's own
// readers: the text of a printed PDF (poppler's pdftotext) and the cells of a saved result file.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace report_e2e {

// The printed text in reading order, runs of blanks and line ends made single blanks.
inline QString PdfText(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput()).simplified();
}

// The lines of a result file (CR LF or LF) split into cells at the commas outside quotation marks;
// a quoted cell loses its quotes and its doubled inner quotes become single. The comma that ends
// every grid line leaves no empty last cell.
inline std::vector<std::vector<std::string>> ResultFileCells(const std::string &bytes)
{
    std::vector<std::vector<std::string>> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> cells(1);
        bool quoted = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (quoted) {
                if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                    cells.back() += '"';
                    ++i;
                } else if (c == '"') {
                    quoted = false;
                } else {
                    cells.back() += c;
                }
            } else if (c == '"') {
                quoted = true;
            } else if (c == ',') {
                cells.emplace_back();
            } else {
                cells.back() += c;
            }
        }
        if (cells.size() > 1 && cells.back().empty() && !line.empty() && line.back() == ',')
            cells.pop_back();
        lines.push_back(std::move(cells));
    }
    return lines;
}

} // namespace report_e2e
