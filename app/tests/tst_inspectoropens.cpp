// An inspector opens a recording the sample generator made and looks at it: the whole
// program, started as bin/vorlan starts it, driven through its own commands.

#include "wholeprogram.h"

using namespace wholeprogram;

class TestInspectorOpens : public WholeProgramTest
{
    Q_OBJECT

private slots:
    void opensWithoutAnErrorBox_data()
    {
        QTest::addColumn<QString>("run");
        QTest::newRow("sectorial") << "sectorial";
        QTest::newRow("linear") << "linear";
    }
    void opensWithoutAnErrorBox()
    {
        QFETCH(QString, run);
        const QString path = QStringLiteral(VORLAN_SAMPLE_DATA_DIR "/%1/plate-sdh.vldata").arg(run);
        VorlanMainWindow* window = openRecording(path);
        QVERIFY2(window, qPrintable(boxes().join(QLatin1Char('\n'))));
        QCOMPARE(boxes(), QStringList());
        QVERIFY(dropFromTree(window, run == QLatin1String("sectorial") ? QStringLiteral("Sector Scan and A-Scan")
                                                                       : QStringLiteral("A-Scan, B-Scan and C-Scan")));
        const QList<ViewFrame> frames = waitForViews(window, run == QLatin1String("sectorial") ? 2 : 3);
        QVERIFY(!frames.isEmpty());
        for (const ViewFrame& frame : frames)
            keepPicture(settledPicture(frame), QStringLiteral("%1-%2").arg(run).arg(frame.typeCode));
        closeAllWindows();
    }
};

VORLAN_WHOLE_PROGRAM_MAIN(TestInspectorOpens)
#include "tst_inspectoropens.moc"
