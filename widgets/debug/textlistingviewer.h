#pragma once
// Shows a list of text lines in an external program: the lines go to a temporary file,
// the program opens it, and the viewer deletes itself (and the file) when the program
// ends or cannot be started. Create it with new and let it go:
//
//     new TextListingViewer(lines);
//
// At most maximumRunning viewers live at a time; a further one starts nothing and
// deletes itself at once. The program is xdot (Debian package "xdot"), which reads the
// graph descriptions of the dependency listing; tests put a program of their own in its
// place. GUI thread only.

#include <QProcess>
#include <QStringList>
#include <QTemporaryFile>

namespace hmi::widgets {

class TextListingViewer : public QProcess
{
    Q_OBJECT
public:
    static constexpr unsigned maximumRunning = 11;

    explicit TextListingViewer(const QStringList& lines);
    ~TextListingViewer() override;

    // Viewers accepted and not yet destroyed.
    static unsigned runningCount();

    // The program and the arguments put before the file's name. An empty program restores
    // the default ("xdot" with "-f" "dot").
    static void setViewerProgram(const QString& program, const QStringList& leadingArguments = QStringList());
    static QString viewerProgram();

    bool isAccepted() const { return m_accepted; }
    QString listingFileName() const { return m_listingFile.fileName(); }

private:
    void onErrorOccurred(QProcess::ProcessError error);

    QTemporaryFile m_listingFile;
    bool m_accepted = false;
};

} // namespace hmi::widgets
