// An inspector opens a recording the sample generator made and looks at it: the whole
// program, started as bin/vorlan starts it, driven through its own commands.

#include "wholeprogram.h"

#include "layout/viewlayoutitem.h"
#include "views2d/colourscalebar.h"
#include "views2d/scalebar.h"

#include <algorithm>
#include <optional>
#include <vector>

using namespace wholeprogram;

namespace {

QList<int> typeCodesOf(const QList<ViewFrame>& frames)
{
    QList<int> codes;
    for (const ViewFrame& frame : frames)
        codes << frame.typeCode;
    std::sort(codes.begin(), codes.end());
    return codes;
}

// The magnitude each pixel's colour shows on the view's palette (PaletteScale::magnitude,
// from its gradient: the scale's strip shows the palette under its handles, which cover most
// of it while the palette spans a tenth of the range); pixels of no colour of the palette
// (labels, lines) are left out, and so are pixels of the background colour (outside a sector
// view's fan), which are no data.
std::vector<double> paletteFractions(const QImage& picture, const QGradientStops& stops, std::optional<QRgb> background)
{
    std::vector<double> fractions;
    PaletteScale palette(stops);
    if (!palette.isValid())
        return fractions;
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (background && pixel == *background)
                continue;
            const double share = palette.magnitude(pixel);
            if (share >= 0.0)
                fractions.push_back(share);
        }
    }
    return fractions;
}

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return -1.0;
    const size_t at = std::min(values.size() - 1, size_t(share * double(values.size())));
    std::nth_element(values.begin(), values.begin() + long(at), values.end());
    return values[at];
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
        QTest::newRow("conventional") << "conventional" << QList<int>{1, 8};
        QTest::newRow("tofd") << "tofd" << QList<int>{1, 31};
    }
    void opensOnItsAcquisitionLayout()
    {
        QFETCH(QString, run);
        QFETCH(QList<int>, views);
        forgetBoxes();
        VorlanMainWindow* window = openRecording(runFile(run, "vldata"));
        QVERIFY2(window, qPrintable(boxes().join(QLatin1Char('\n'))));
        const QList<ViewFrame> frames = waitForViews(window, views.size());
        QVERIFY2(boxes().isEmpty(), qPrintable(boxes().join(QLatin1Char('\n'))));
        QCOMPARE(typeCodesOf(frames), views);
        for (const ViewFrame& frame : frames) {
            const QImage picture = settledPicture(frame);
            keepPicture(frame.frame->grab().toImage(), QStringLiteral("%1-%2").arg(run).arg(frame.typeCode));
            // A view of one colour shows the inspector nothing; an A-scan is a trace on its
            // background, across the whole view.
            if (frame.typeCode == 1)
                QVERIFY2(traceColumnShare(picture) > 0.9, qPrintable(QStringLiteral("the A-scan's trace misses columns")));
            else
                QVERIFY2(largestColourShare(picture) < 0.9,
                         qPrintable(QStringLiteral("view %1 is one colour").arg(frame.typeCode)));
            // The recording is mostly noise: nine pixels in ten of an image view lie in the
            // third of its palette around its middle (zero amplitude).
            hmi::views2d::ColourScaleBar* scale =
                frame.frame->viewItem() ? frame.frame->viewItem()->colourScale() : nullptr;
            if (!scale || !scale->isVisible())
                continue;
            std::optional<QRgb> background;
            if (frame.typeCode == 0)
                background = picture.pixel(picture.width() - 1, picture.height() - 1);
            const double high = percentile(paletteFractions(picture, scale->gradientStops(), background), 0.9);
            QVERIFY2(high >= 0.0 && high < 1.0 / 3.0,
                     qPrintable(QStringLiteral("view %1: nine pixels in ten lie within %2 of the palette's middle")
                                    .arg(frame.typeCode)
                                    .arg(high)));
        }
        closeAllWindows();
    }
};

VORLAN_WHOLE_PROGRAM_MAIN(TestInspectorOpens)
#include "tst_inspectoropens.moc"
