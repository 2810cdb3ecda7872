// A person's annotation box on the sample recording's C-scan, gated over the plate's hole
// echoes: added as the view's menu adds it, its corners dragged with the mouse onto the
// cells around the strongest echo, and its values read in the annotation table. What the
// table shows is worked out apart from the program, from the frames as stored. The
// pictures of the view with its box and of the table stay in annotation-images/.

#include "annotationtesting.h"
#include "views2d/tests/platecrossings.h"
#include "views2d/tests/viewtestsupport.h"

#include "annotations/annotationcolumns.h"
#include "annotations/annotationmodel.h"
#include "views2d/cursors/boxcursorbase.h"
#include "views2d/cursors/cursorlist.h"

#include "base/unitlabels.h"

#include "model/config/inspectionnode.h"
#include "model/palettes/palettestore.h"
#include "model/state/annotationcursornode.h"

#include <QHeaderView>
#include <QPainter>
#include <QRegularExpression>
#include <QTableView>
#include <QtTest>

#include <cmath>

using namespace viewtest;
using hmi::annotations::AnnotationModel;

namespace {

// The middle of the pixels that show a line and value of the composed result; (-1, -1)
// when none does.
QPoint pixelShowing(ViewBase& view, int line, int value, int lineLength)
{
    QPoint sum;
    int count = 0;
    for (int y = 0; y < view.image().height; ++y) {
        for (int x = 0; x < view.image().width; ++x) {
            if (laidOutAt(view, x, y, lineLength) == QPoint(line, value)) {
                sum += QPoint(x, y);
                ++count;
            }
        }
    }
    return count > 0 ? sum / count : QPoint(-1, -1);
}

void moveTo(QWidget* widget, const QPoint& point)
{
    QMouseEvent move(QEvent::MouseMove, point, widget->mapToGlobal(point), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// Presses at from, moves in a few steps to to and lets go there, as a hand does.
void drag(QWidget* widget, const QPoint& from, const QPoint& to)
{
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, from);
    constexpr int steps = 4;
    for (int i = 1; i <= steps; ++i)
        moveTo(widget, from + (to - from) * i / steps);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, to);
}

// A cell's number and how far its last shown digit reaches (half a unit of it).
struct Shown
{
    double value = qQNaN();
    double tolerance = 0.0;
};

Shown shownNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*(-?\\d+)(?:\\.(\\d+))?"));
    const QRegularExpressionMatch match = number.match(text);
    Shown shown;
    if (!match.hasMatch())
        return shown;
    shown.value = match.captured(0).toDouble();
    shown.tolerance = 0.5 * std::pow(10.0, -match.captured(2).size()) + 1e-9;
    return shown;
}

} // namespace

class TestCScanAnnotation : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<hmi::model::ReplayUnit> m_unit;

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(runFile("vldata")), "the SampleData fixture's recording is missing");
        m_unit = setUpViewTests();
        hmi::model::loadPaletteDirectory(QStringLiteral(":/palettes"), true);
    }
    void cleanupTestCase()
    {
        hmi::model::closeAllFiles();
        hmi::param::deinitParamSys();
    }

    // The box dragged over the cells around the strongest hole echo: the table shows the
    // strongest and the mean gated value of the stored frames under it, and the defect
    // zone (the cells within 6 dB of the strongest) from its first to its last position
    // along the scan and from its first to its last law across it.
    void boxOverAHoleEcho()
    {
        FileNode* file = openFile(runFile("vldata"));
        {
            ParamSysLocker locker;
            hmi::model::InspectionNode* inspection = file->config()->inspection();
            inspection->annotationDetectionMode()->setFromVariant(0);
            inspection->annotationDbAtt()->setValue(6.0);
            inspection->annotationDbInverted()->setValue(false);
        }
        const int laws = lawCount();
        const int positions = positionCount();
        constexpr int pixelsPerPosition = 8;
        constexpr int pixelsPerLaw = 24;
        DrawnView hosted(file, CScanView::typeCode, pixelsPerPosition * positions, pixelsPerLaw * laws);
        QVERIFY(hosted.view);
        ViewBase& view = *hosted.view;
        QVERIFY(hosted.showWindow(0, positions));
        auto& cScan = static_cast<CScanView&>(view);
        gateOverTheHoles(cScan);
        const QVector<qint16> plan = hosted.draw(positions * laws);
        QCOMPARE(plan.size(), positions * laws);

        // The strongest echo, and the cells six positions and two laws around it.
        int strongest = 0;
        int strongestMagnitude = -1;
        for (int i = 0; i < plan.size(); ++i) {
            const int magnitude = std::abs(int(plan[i]));
            if (magnitude < invalidSampleMagnitude && magnitude > strongestMagnitude) {
                strongestMagnitude = magnitude;
                strongest = i;
            }
        }
        const int kPeak = strongest / laws;
        const int lPeak = strongest % laws;
        const int k0 = std::max(0, kPeak - 6);
        const int k1 = std::min(positions - 1, kPeak + 6);
        const int l0 = std::max(0, lPeak - 2);
        const int l1 = std::min(laws - 1, lPeak + 2);
        const QPoint from = pixelShowing(view, k0, l0, laws);
        const QPoint to = pixelShowing(view, k1, l1, laws);
        QVERIFY(from.x() >= 0 && to.x() >= 0);

        // The menu's annotation box, its two corners dragged onto those cells.
        hosted.widget.setView(&view);
        const QString id = view.addRectBoxCursor(-1, true);
        QVERIFY(!id.isEmpty());
        CursorList& cursors = view.cursors();
        auto* box = qobject_cast<BoxCursorBase*>(cursors.at(cursors.indexOfId(id)));
        QVERIFY(box);
        cursors.updateCursors();
        for (const auto& [corner, target] : {std::pair{0, from}, std::pair{3, to}}) {
            box->updatePixelPositions();
            const QPoint at = box->cornerPixels()[size_t(corner)];
            const QPoint inside(std::clamp(at.x(), 0, view.image().width - 1),
                                std::clamp(at.y(), 0, view.image().height - 1));
            drag(&hosted.widget, inside, target);
            cursors.updateCursors();
        }
        box->updatePixelPositions();
        QCOMPARE(laidOutAt(view, box->cornerPixels()[0].x(), box->cornerPixels()[0].y(), laws), QPoint(k0, l0));
        QCOMPARE(laidOutAt(view, box->cornerPixels()[3].x(), box->cornerPixels()[3].y(), laws), QPoint(k1, l1));

        // Brute force over the frames as stored: each cell's strongest magnitude in the
        // gate, their strongest and mean, and the cells within 6 dB of the strongest.
        const int samples = plate().samples;
        QVector<int> cells;
        for (int k = k0; k <= k1; ++k) {
            const QVector<qint16> frame = storedFrame(file, k);
            for (int law = l0; law <= l1; ++law) {
                int magnitude = 0;
                for (int s = cScan.gateFirst(); s < cScan.gateEnd(); ++s)
                    magnitude = std::max(magnitude, std::abs(int(frame.value(law * samples + s))));
                cells << magnitude;
            }
        }
        const int rows = l1 - l0 + 1;
        const int peak = *std::max_element(cells.cbegin(), cells.cend());
        double mean = 0.0;
        for (int magnitude : std::as_const(cells))
            mean += magnitude * 100.0 / 16377.0 / cells.size();
        const double threshold = peak * std::pow(10.0, -6.0 / 20.0);
        int zoneK0 = k1;
        int zoneK1 = k0;
        int zoneL0 = l1;
        int zoneL1 = l0;
        for (int i = 0; i < cells.size(); ++i) {
            if (cells[i] < threshold)
                continue;
            zoneK0 = std::min(zoneK0, k0 + i / rows);
            zoneK1 = std::max(zoneK1, k0 + i / rows);
            zoneL0 = std::min(zoneL0, l0 + i % rows);
            zoneL1 = std::max(zoneL1, l0 + i % rows);
        }
        // The zone's ends in the axes' values: a cell's middle, to the quarter of a cell
        // the dragged corners may stand off theirs.
        float low = 0.0f;
        float high = 0.0f;
        view.horizontalValueRange(low, high);
        const double positionStep = (double(high) - low) / positions;
        const double positionAt0 = low + positionStep / 2.0;
        view.verticalValueRange(low, high);
        const double lawStep = (double(high) - low) / laws;
        const double lawAt0 = low + lawStep / 2.0;

        // The next picture's result reaches the box; the table shows its node's values.
        view.refresh();
        const auto measured = [box, peak] {
            ParamSysLocker locker;
            auto* node = dynamic_cast<hmi::model::AnnotationCursorNode*>(box->node());
            return node && !node->evalAmplitude1.isUnset()
                   && std::abs(node->evalAmplitude1.value() - peak * 100.0 / 16377.0) < 1e-9;
        };
        QTRY_VERIFY_WITH_TIMEOUT(measured(), flowTimeoutMs);

        annotationtest::showColumns({QStringLiteral("evalAmplitude1"), QStringLiteral("evalAmplitude2"),
                                     QStringLiteral("boundStart0"), QStringLiteral("boundEnd0"),
                                     QStringLiteral("boundStart1"), QStringLiteral("boundEnd1")});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        AnnotationModel model(file->worker()->itemsB, nullptr, QString());
        if (model.canFetchMore(QModelIndex()))
            model.fetchMore(QModelIndex());
        int row = -1;
        for (int r = 0; r < model.rowCount(); ++r)
            if (model.data(model.index(r, 1), hmi::annotations::annotationroles::ObjectNameRole).toString() == id)
                row = r;
        QVERIFY2(row >= 0, "the box has no row in the annotation table");
        const auto cell = [&](const char* flag) {
            const QString header = annotationtest::labelOf(QLatin1String(flag));
            for (int column = 0; column < model.columnCount(); ++column)
                if (model.headerData(column, Qt::Horizontal).toString() == header)
                    return model.data(model.index(row, column)).toString();
            return QString();
        };
        // Each axis's zone in the unit its ruler shows: the scan positions in millimetres,
        // the laws at their beam angles in degrees.
        const QString positionUnit = QStringLiteral(" mm");
        const QString lawUnit = QStringLiteral("\u00b0");
        const struct
        {
            const char* flag;
            double expected;
            double tolerance;
            QString unit;
        } expectations[] = {
            {"evalAmplitude1", peak * 100.0 / 16377.0, 0.0, QString()},
            {"evalAmplitude2", mean, 0.0, QString()},
            {"boundStart0", positionAt0 + zoneK0 * positionStep, positionStep / 4.0, positionUnit},
            {"boundEnd0", positionAt0 + zoneK1 * positionStep, positionStep / 4.0, positionUnit},
            {"boundStart1", lawAt0 + zoneL0 * lawStep, std::abs(lawStep) / 4.0, lawUnit},
            {"boundEnd1", lawAt0 + zoneL1 * lawStep, std::abs(lawStep) / 4.0, lawUnit},
        };
        for (const auto& expectation : expectations) {
            const QString text = cell(expectation.flag);
            const Shown shown = shownNumber(text);
            const QString where = QStringLiteral("%1 shows \"%2\", expected %3%4")
                                      .arg(QLatin1String(expectation.flag), text)
                                      .arg(expectation.expected)
                                      .arg(expectation.unit);
            QVERIFY2(std::abs(shown.value - expectation.expected) <= shown.tolerance + expectation.tolerance,
                     qPrintable(where));
            QVERIFY2(expectation.unit.isEmpty() || text.endsWith(expectation.unit), qPrintable(where));
        }
        QCOMPARE(view.verticalAxisUnit(), int(hmi::Degrees));

        // The view as its widget paints it, the box drawn over the picture.
        QImage picture(view.image().width, view.image().height, QImage::Format_RGB32);
        picture.fill(Qt::black);
        {
            QPainter painter(&picture);
            view.paint(&painter);
        }
        annotationtest::keepImage(picture, QStringLiteral("cscan-box-over-a-hole"));
        QTableView table;
        table.setModel(&model);
        table.horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        table.resize(table.horizontalHeader()->length() + table.verticalHeader()->width() + 4, 80);
        annotationtest::keepImage(table.grab().toImage(), QStringLiteral("cscan-box-in-the-table"));
    }
};

QTEST_MAIN(TestCScanAnnotation)
#include "tst_cscanannotation.moc"
