// An inspector opens a recording the sample generator made and looks at it: the whole
// program, started as bin/vorlan starts it, driven through its own commands.

#include "platetruth.h"
#include "wholeprogram.h"

#include <algorithm>

using namespace wholeprogram;

namespace {

QString recordingOf(const QString& run)
{
    return QStringLiteral(VORLAN_SAMPLE_DATA_DIR "/%1/plate-sdh.vldata").arg(run);
}

QList<int> typeCodesOf(const QList<ViewFrame>& frames)
{
    QList<int> codes;
    for (const ViewFrame& frame : frames)
        codes << frame.typeCode;
    std::sort(codes.begin(), codes.end());
    return codes;
}

// The share of the picture's pixels that have its most common colour.
double largestColourShare(const QImage& picture)
{
    QHash<QRgb, int> counts;
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    int most = 0;
    for (int count : counts)
        most = std::max(most, count);
    return image.isNull() ? 1.0 : double(most) / (image.width() * image.height());
}

} // namespace

class TestInspectorOpens : public WholeProgramTest
{
    Q_OBJECT

private slots:
    // The recording comes up on the sheet it was recorded with: its views, bound to its
    // scan, each drawing something, and no box on the way.
    void opensOnItsAcquisitionLayout_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<QList<int>>("views");
        QTest::newRow("sectorial") << "sectorial" << QList<int>{0, 1, 2, 7};
        QTest::newRow("linear") << "linear" << QList<int>{1, 2, 7};
        QTest::newRow("conventional") << "conventional" << QList<int>{1, 2};
    }
    void opensOnItsAcquisitionLayout()
    {
        QFETCH(QString, run);
        QFETCH(QList<int>, views);
        forgetBoxes();
        VorlanMainWindow* window = openRecording(recordingOf(run));
        QVERIFY2(window, qPrintable(boxes().join(QLatin1Char('\n'))));
        const QList<ViewFrame> frames = waitForViews(window, views.size());
        QCOMPARE(boxes(), QStringList());
        QCOMPARE(typeCodesOf(frames), views);
        for (const ViewFrame& frame : frames) {
            const QImage picture = settledPicture(frame);
            keepPicture(frame.frame->grab().toImage(), QStringLiteral("%1-%2").arg(run).arg(frame.typeCode));
            // A view of one colour shows the inspector nothing.
            QVERIFY2(largestColourShare(picture) < 0.9,
                     qPrintable(QStringLiteral("view %1 is one colour").arg(frame.typeCode)));
        }
        closeAllWindows();
    }
};

VORLAN_WHOLE_PROGRAM_MAIN(TestInspectorOpens)
#include "tst_inspectoropens.moc"
