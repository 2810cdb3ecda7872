/*
 * Writes lines of text to a temporary file and opens it in an external program, with a limit on
 * how many viewers exist at once. The object is its own process handle and deletes itself when the
 * program finishes or fails to start, so it must be created with new and needs a running event
 * loop. The count and the program setting are shared by all viewers without a lock.
 */
#include "widgets/debug/textlistingviewer.h"

#include "base/logger.h"

namespace hmi::widgets {

namespace {

constexpr char viewerDefaultProgram[] = "xdot";
// xdot lays the graph out with dot itself.
const QStringList& viewerDefaultLeadingArguments()
{
    static const QStringList arguments{QStringLiteral("-f"), QStringLiteral("dot")};
    return arguments;
}

unsigned viewerRunningViewers = 0;

struct viewerViewerProgram
{
    QString program = QLatin1String(viewerDefaultProgram);
    QStringList leadingArguments = viewerDefaultLeadingArguments();
};

viewerViewerProgram& viewerViewerSetting()
{
    static viewerViewerProgram setting;
    return setting;
}

} // namespace

TextListingViewer::TextListingViewer(const QStringList& lines)
{
    if (viewerRunningViewers >= maximumRunning) {
        logWarning(QStringLiteral("Text listing viewer: %1 listings are open already; close one first")
                       .arg(viewerRunningViewers));
        // The constructor cannot delete the object it is still building, so a refused viewer goes
        // later, from the event loop.
        deleteLater();
        return;
    }
    ++viewerRunningViewers;
    // Tells the destructor that this viewer was counted and has to give its place back.
    m_accepted = true;

    if (m_listingFile.open()) {
        const QByteArray bytes = lines.join(QLatin1Char('\n')).toLocal8Bit();
        if (m_listingFile.write(bytes) != bytes.size())
            logWarning(QStringLiteral("Text listing viewer: could not write %1").arg(m_listingFile.fileName()));
        // Closing flushes the buffered text, so the program finds the listing complete.
        m_listingFile.close();
    } else {
        logWarning(QStringLiteral("Text listing viewer: no temporary file: %1").arg(m_listingFile.errorString()));
    }

    setProcessChannelMode(QProcess::MergedChannels);
    connect(this, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this, &QObject::deleteLater);
    // A program that never starts sends no finished(): without this the viewer and its
    // file would stay until the program ends.
    connect(this, &QProcess::errorOccurred, this, &TextListingViewer::onErrorOccurred);

    const viewerViewerProgram& setting = viewerViewerSetting();
    // Started after the connections, so that an early failure is not missed. The arguments are
    // copied before the file name is appended, which keeps the shared setting unchanged; by
    // default the command is xdot -f dot and the file.
    start(setting.program, QStringList(setting.leadingArguments) << m_listingFile.fileName(), QIODevice::ReadWrite);
}

TextListingViewer::~TextListingViewer()
{
    if (m_accepted)
        --viewerRunningViewers;
}

unsigned TextListingViewer::runningCount()
{
    return viewerRunningViewers;
}

void TextListingViewer::setViewerProgram(const QString& program, const QStringList& leadingArguments)
{
    viewerViewerProgram& setting = viewerViewerSetting();
    // An empty program restores the default program and its arguments together; the
    // leadingArguments passed are then ignored.
    if (program.isEmpty()) {
        setting = viewerViewerProgram();
        return;
    }
    setting.program = program;
    setting.leadingArguments = leadingArguments;
}

QString TextListingViewer::viewerProgram()
{
    return viewerViewerSetting().program;
}

void TextListingViewer::onErrorOccurred(QProcess::ProcessError error)
{
    // Only a failed start ends the viewer here: after the other errors the program may
    // still run, and finished() follows a crash.
    if (error != QProcess::FailedToStart)
        return;
    // program() is what this process was given, which may differ from the current setting.
    logWarning(QStringLiteral("Text listing viewer: %1 did not start: %2").arg(program(), errorString()));
    deleteLater();
}

} // namespace hmi::widgets
