#pragma once
// A CSV export read back as a spreadsheet reads it: through Python's csv module
// (csvrows.py, its path given to the test as CSV_ROWS_SCRIPT), which also refuses a file
// that is not UTF-8 or has carriage returns.

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStringList>

namespace csvtest {

using Rows = QList<QStringList>;

// The rows of the file; empty, with the reason in failure, when it could not be read.
inline Rows spreadsheetRows(const QString& path, QString& failure)
{
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral(CSV_ROWS_SCRIPT), path});
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit) {
        failure = QStringLiteral("python3 did not run: ") + python.errorString();
        return {};
    }
    if (python.exitCode() != 0) {
        failure = QString::fromUtf8(python.readAllStandardError()).trimmed();
        return {};
    }
    Rows rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray())
            cells << cell.toString();
        rows << cells;
    }
    return rows;
}

} // namespace csvtest
