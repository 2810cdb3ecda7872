// An inspector opens each recording the sample generator makes and drags every view and
// layout the views tree offers for its scan onto a sheet of its own: each comes up with
// its views, no box on the way, and each view draws the recording (no view is one colour,
// an A-scan is a trace across its width).

#include "wholeprogram.h"

#include "app/viewsandextractionstreeview.h"

#include <QAction>
#include <QScopeGuard>

using namespace wholeprogram;

namespace {

constexpr int aScanType = 1;

} // namespace

class TestInspectorCatalogue : public WholeProgramTest
{
    Q_OBJECT

private slots:
    // Every entry the views tree offers under the recording's scan: the scan's own views
    // and its standard layouts, as the tree names them for that kind of scan.
    void everyOfferedViewDraws_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<QStringList>("entries");
        const QStringList views{QStringLiteral("A-Scan"), QStringLiteral("B-Scan")};
        QTest::newRow("sectorial") << "sectorial"
                                   << (QStringList{QStringLiteral("Phased Array")} + views
                                       + QStringList{QStringLiteral("Sector Scan and A-Scan"),
                                                     QStringLiteral("Sector Scan, A-Scan and Top View")});
        QTest::newRow("linear") << "linear"
                                << (QStringList{QStringLiteral("Phased Array")} + views
                                    + QStringList{QStringLiteral("A-Scan, B-Scan and C-Scan"),
                                                  QStringLiteral("C-Scan and A-Scan"),
                                                  QStringLiteral("Sector Scan and A-Scan"),
                                                  QStringLiteral("Sector Scan, A-Scan and Top View")});
        QTest::newRow("conventional") << "conventional" << (views + QStringList{QStringLiteral("B-Scan and A-Scan")});
        QTest::newRow("tofd") << "tofd"
                              << QStringList{QStringLiteral("A-Scan"), QStringLiteral("TOFD"),
                                             QStringLiteral("TOFD and A-Scan")};
    }
    void everyOfferedViewDraws()
    {
        QFETCH(QString, run);
        QFETCH(QStringList, entries);
        forgetBoxes();
        const auto closing = qScopeGuard([] { closeAllWindows(); });
        VorlanMainWindow* window =
            openRecording(runFile(run, "vldata"));
        QVERIFY2(window, qPrintable(boxes().join(QLatin1Char('\n'))));
        waitForViews(window, 1);
        QAction* addSheet = command(window, "layout_addTabSheet");
        QVERIFY(addSheet);
        for (const QString& entry : entries) {
            addSheet->trigger();
            QCoreApplication::processEvents();
            QVERIFY2(viewFrames(window).isEmpty(), qPrintable(QStringLiteral("the new sheet for %1 is not empty").arg(entry)));
            QVERIFY2(dropFromTree(window, entry), qPrintable(QStringLiteral("the sheet refused \"%1\"").arg(entry)));
            const QList<ViewFrame> frames = waitForViews(window, 1);
            QVERIFY2(!frames.isEmpty(), qPrintable(QStringLiteral("\"%1\" brought no view").arg(entry)));
            QVERIFY2(boxes().isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(entry, boxes().join(QLatin1Char('\n')))));
            for (const ViewFrame& frame : frames) {
                const QImage picture = settledPicture(frame);
                keepPicture(frame.frame->grab().toImage(), QStringLiteral("%1-%2-%3").arg(run, entry).arg(frame.typeCode));
                // An A-scan put on its own stands where its data starts: the first frame and
                // law, which its trace draws and its exports and published values name.
                const Standing standing = standingOf(frame);
                QVERIFY2(frame.typeCode != aScanType || (standing.frame >= 0 && standing.law >= 0),
                         qPrintable(QStringLiteral("%1: view %2 stands on frame %3, law %4")
                                        .arg(entry).arg(frame.typeCode).arg(standing.frame).arg(standing.law)));
                if (frame.typeCode == aScanType)
                    QVERIFY2(traceColumnShare(picture) > 0.9,
                             qPrintable(QStringLiteral("%1: the A-scan's trace misses columns").arg(entry)));
                else
                    QVERIFY2(largestColourShare(picture) < 0.9,
                             qPrintable(QStringLiteral("%1: view %2 is one colour").arg(entry).arg(frame.typeCode)));
            }
        }
    }

    // The window's keys reach it while a view has the focus: Ctrl+T opens a new, empty
    // sheet over the recording's, whichever view the inspector last clicked.
    void newSheetKeyWhileAViewHasTheFocus()
    {
        VorlanMainWindow* window = openRecording(runFile(QStringLiteral("sectorial"), "vldata"));
        QVERIFY(window);
        const QList<ViewFrame> frames = waitForViews(window, 4);
        QCOMPARE(frames.size(), 4);
        for (const ViewFrame& frame : frames) {
            frame.widget->setFocus();
            QCoreApplication::processEvents();
            QTest::keyClick(frame.widget, Qt::Key_T, Qt::ControlModifier);
            QCoreApplication::processEvents();
            QVERIFY2(viewFrames(window).isEmpty(),
                     qPrintable(QStringLiteral("Ctrl+T with view %1 in the focus left the sheet of the views shown")
                                    .arg(frame.typeCode)));
            // Back to the recording's sheet for the next view, as a click on its tab.
            auto* sheets = window->findChild<QTabWidget*>();
            QVERIFY(sheets);
            sheets->setCurrentIndex(0);
            QCoreApplication::processEvents();
        }
        closeAllWindows();
    }
};

VORLAN_WHOLE_PROGRAM_MAIN(TestInspectorCatalogue)
#include "tst_inspectorcatalogue.moc"
