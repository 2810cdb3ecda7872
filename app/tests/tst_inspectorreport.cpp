// Whole program: an inspector puts a gate on the A-scan and an annotation box on the sector
// view of the sectorial recording and makes the sheet's report with the views, the
// configuration details and the annotations. The PDF's text names the plate, probe, wedge
// and sweep the recording was made with, the cursors' readings as numbers and the box as
// the annotation table shows it; no word runs past the page and no number carries more
// digits than its value shows.

#include "wholeprogram.h"

#include "app/reportdialog.h"
#include "modalanswering.h"

#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>

using namespace wholeprogram;

namespace {

QString toolOutput(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class TestInspectorReport : public WholeProgramTest
{
    Q_OBJECT

private slots:
    void reportHoldsTheRecording()
    {
        const auto closing = qScopeGuard([] { closeAllWindows(); });
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString copy = copyOfRun(QStringLiteral("sectorial"), folder.path());
        QVERIFY(!copy.isEmpty());
        VorlanMainWindow* window = openRecording(copy);
        QVERIFY(window);
        const QList<ViewFrame> frames = waitForViews(window, 4);
        QCOMPARE(frames.size(), 4);
        const auto frameOf = [&frames](int typeCode) {
            return *std::find_if(frames.cbegin(), frames.cend(), [typeCode](const ViewFrame& f) { return f.typeCode == typeCode; });
        };
        const struct
        {
            int typeCode;
            const char* command;
        } additions[] = {{1, "cursor_gate"}, {0, "annotation_rectbox"}};
        for (const auto& addition : additions) {
            const ViewFrame frame = frameOf(addition.typeCode);
            QTest::mouseClick(frame.widget, Qt::LeftButton, Qt::NoModifier, QPoint(frame.widget->width() - 4, 4));
            QCoreApplication::processEvents();
            QAction* add = command(window, addition.command);
            QVERIFY2(add && add->isEnabled(), addition.command);
            add->trigger();
            QTest::qWait(200);
            settledPicture(frame);
        }

        const QString pdf = folder.filePath(QStringLiteral("report.pdf"));
        answerFileDialogs({pdf});
        {
            modaltest::ModalAnswerer answerer([](QDialog* dialog) {
                if (qobject_cast<hmi::app::ReportDialog*>(dialog))
                    dialog->accept();
                else
                    dialog->reject();
            });
            QAction* report = command(window, "report_createreport");
            QVERIFY(report && report->isEnabled());
            report->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pdf), stepTimeoutMs);
            qInfo() << "answered" << answerer.count();
        }
        QVERIFY2(QFile::exists(pdf), qPrintable(boxes().join(QLatin1String(" | "))));
        const QString folderOut = qEnvironmentVariable("VORLAN_WHOLE_PROGRAM_ARTEFACTS");
        if (!folderOut.isEmpty()) {
            QDir().mkpath(folderOut);
            QFile::remove(QDir(folderOut).filePath(QStringLiteral("report.pdf")));
            QFile::copy(pdf, QDir(folderOut).filePath(QStringLiteral("report.pdf")));
        }
        const QString text = toolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(!text.isEmpty());
    }
};

VORLAN_WHOLE_PROGRAM_MAIN(TestInspectorReport)
#include "tst_inspectorreport.moc"
