// The marker of one colour stop and its value label.

#include "palettes/palettecolorslider.h"
#include "palettes/popupvalue.h"

#include <QtTest>

using hmi::palettes::PaletteColorSlider;
using hmi::palettes::PopupValue;

// Puts a marker on a bare parent widget and checks its value label and its painted picture. The
// label is a child of the ramp, not of the marker, so its geometry is in ramp coordinates and the
// marker itself has to remove it. Each test builds its own ramp on the stack, which deletes a
// marker that is still its child when the test ends.
class TestPaletteColorSlider : public QObject
{
    Q_OBJECT

private slots:
    void labelShowsTheRoundedValueFromTheStart()
    {
        QWidget ramp;
        ramp.resize(620, 110);
        auto* marker = new PaletteColorSlider(&ramp, 37.6, Qt::red);
        ramp.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ramp));
        PopupValue* label = marker->popup();
        QCOMPARE(label->parentWidget(), &ramp);
        QCOMPARE(label->text(), QStringLiteral("38"));
        QVERIFY(label->isVisible());
        QCOMPARE(label->size(), QSize(50, 15));
        marker->hideValue();
        QVERIFY(!label->isVisible());
        // Setting a value brings the hidden label back. Rounding keeps the sign, so -0.4 reads
        // "-0" and not "0".
        marker->setValue(-0.4);
        QVERIFY(label->isVisible());
        QCOMPARE(label->text(), QStringLiteral("-0"));

        // The label goes with its marker.
        const QPointer<PopupValue> guard = label;
        delete marker;
        QVERIFY(!guard);
    }

    // Centred over the marker, right above its colour box.
    void labelFollowsTheMarker()
    {
        QWidget ramp;
        ramp.resize(620, 110);
        auto* marker = new PaletteColorSlider(&ramp, 10, Qt::red);
        marker->setSliderGeometry(QRect(100, 0, 20, 75));
        // The marker's centre is 100 + 20 / 2 = 110, and half the label's width of 50 to the left
        // of it gives 85.
        QCOMPARE(marker->popup()->geometry(), QRect(85, 2, 50, 15));
        marker->setSliderGeometry(QRect(303, 4, 20, 75));
        QCOMPARE(marker->popup()->geometry(), QRect(288, 6, 50, 15));
    }

    void colourShowsAtTheNextRepaint()
    {
        QWidget ramp;
        ramp.resize(620, 110);
        auto* marker = new PaletteColorSlider(&ramp, 10, Qt::red);
        marker->setSliderGeometry(QRect(100, 0, 20, 75));
        marker->setColor(Qt::blue);
        // grab() paints the widget at once, so the new colour is seen without waiting for the
        // event loop.
        const QImage picture = marker->grab().toImage();
        int blue = 0;
        for (int y = 18; y < 25; ++y) {
            for (int x = 6; x < 14; ++x)
                blue += picture.pixelColor(x, y) == QColor(Qt::blue) ? 1 : 0;
        }
        QVERIFY(blue > 0);
        // The tip and the line down across the ramp.
        QCOMPARE(picture.pixelColor(10, 50), QColor(Qt::black));
        QCOMPARE(picture.pixelColor(10, 74), QColor(Qt::black));
    }
};

QTEST_MAIN(TestPaletteColorSlider)
#include "tst_palettecolorslider.moc"
