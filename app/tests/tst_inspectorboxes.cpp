// An inspector draws an annotation box over a hole's echo in the sector view of a recording
// the sample generator made, reads what the box measured, saves the session and opens it
// again: the figures hold against the file's own samples throughout.

#include "wholeprogram.h"
#include "platetruth.h"

#include "app/propertiesdock.h"

#include <QSet>
#include "app/savefilesdialog.h"
#include "model/state/annotationcursornode.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "param/paramsys.h"
#include "tools/sampledata/platemodel.h"
#include "views2d/cursors/cursorkinds.h"
#include "views2d/cursors/cursorlist.h"
#include "views2d/cursors/rectboxcursor.h"
#include "widgets/paramtreeview.h"

#include <QFile>
#include <QScopeGuard>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

using namespace wholeprogram;

namespace {

// The samples' full scale: the views' top row.
constexpr double fullScaleCode = 16377.0;

// The strongest sample the file holds inside a rectangle of the part (lateral, depth), each
// law's sample i standing at its sound path i / rate x v / 2 from the law's exit point along
// the law's angle; the view measures across from the wedge's back.
struct FileMaximum
{
    int code = 0;   // its magnitude
    int signedCode = 0;
    int law = -1;
    int sample = -1;
    double lateral = 0.0;
    double depth = 0.0;
};

FileMaximum fileMaximumIn(QFile& unitData, const sampledata::PlateSetup& setup, int frame, const QRectF& part)
{
    FileMaximum best;
    const std::vector<platetruth::Beam> beams = platetruth::beamsOf(setup);
    for (int law = 0; law < int(beams.size()); ++law) {
        if (!unitData.seek(sampledata::unitDataOffset(setup, frame, law)))
            return FileMaximum();
        const QByteArray bytes = unitData.read(2 * setup.samples);
        const double angle = platetruth::radians(beams[size_t(law)].angle);
        const double exit = setup.wedgeLength + beams[size_t(law)].exit;
        for (int i = 0; i < bytes.size() / 2; ++i) {
            const double path = i / setup.samplingRate * beams[size_t(law)].velocity / 2.0;
            const QPointF at(exit + path * std::sin(angle), path * std::cos(angle));
            if (!part.contains(at))
                continue;
            const int value = qFromLittleEndian<qint16>(bytes.constData() + 2 * i);
            if (std::abs(value) >= best.code)
                best = FileMaximum{std::abs(value), value, law, i, at.x(), at.y()};
        }
    }
    return best;
}

// What the box reports, as the annotation table reads it.
struct BoxFigures
{
    QRectF bounds; // lateral (axis 1) by depth (axis 2)
    QRectF extent;
    double area = 0.0;
    // The box's own extent along the view's two axes and its area, as the annotation
    // table shows them.
    double width = 0.0;
    double height = 0.0;
    double boxArea = 0.0;
    double maximum = 0.0;
    int law = -1;
    int sample = -1;
    double x = 0.0;
    double z = 0.0;
};

hmi::views2d::RectBoxCursor* annotationBoxOf(ViewBase* view)
{
    for (int i = 0; i < view->cursors().count(); ++i) {
        auto* box = dynamic_cast<hmi::views2d::RectBoxCursor*>(view->cursors().at(i));
        if (box && box->isAnnotation())
            return box;
    }
    return nullptr;
}

std::optional<BoxFigures> figuresOf(hmi::views2d::RectBoxCursor* box)
{
    hmi::param::ParamSysLocker locker;
    auto* node = box ? dynamic_cast<hmi::model::AnnotationCursorNode*>(box->node()) : nullptr;
    if (!node)
        return std::nullopt;
    BoxFigures f;
    f.bounds = hmi::views2d::BoxCursorBase::boxRect(node).first;
    const auto range = [node](int axis) {
        return std::make_pair(node->boundStart(axis)->value(), node->boundEnd(axis)->value());
    };
    const auto [x0, x1] = range(node->horizontalAxis.value());
    const auto [z0, z1] = range(node->verticalAxis.value());
    f.extent = QRectF(QPointF(x0, z0), QPointF(x1, z1)).normalized();
    f.area = node->evalBoxValue.value();
    const hmi::param::DerivedLeaf<double>* extents[] = {&node->extentAxis0, &node->extentAxis1, &node->extentAxis2};
    f.width = extents[std::clamp(node->horizontalAxis.value(), 0, 2)]->value();
    f.height = extents[std::clamp(node->verticalAxis.value(), 0, 2)]->value();
    f.boxArea = node->planeArea.value();
    f.maximum = node->evalAmplitude1.value();
    hmi::model::CursorMeasurements* at = node->firstMeasurementNode();
    f.law = at->pathIndex->value();
    f.sample = at->stepIndex->value();
    // Where the view's two axes place it.
    f.x = node->styles.first.coordinateOf(at);
    f.z = node->styles.second.coordinateOf(at);
    return f;
}

QString describe(const BoxFigures& f)
{
    return QStringLiteral("box %1 x %2 mm, its area %3 mm2; ").arg(f.width).arg(f.height).arg(f.boxArea)
           + QStringLiteral("bounds %1 .. %2 x %3 .. %4 mm, extent %5 .. %6 x %7 .. %8 mm, area %9 mm2, maximum "
                          "%10 % on law %11, sample %12 at (%13, %14)")
        .arg(f.bounds.left()).arg(f.bounds.right()).arg(f.bounds.top()).arg(f.bounds.bottom())
        .arg(f.extent.left()).arg(f.extent.right()).arg(f.extent.top()).arg(f.extent.bottom())
        .arg(f.area).arg(f.maximum).arg(f.law).arg(f.sample).arg(f.x).arg(f.z);
}

// The rows the cursor properties show under their groups, in order: each label with the
// value shown beside it.
QList<QPair<QString, double>> cursorPropertyRows(VorlanMainWindow* window)
{
    QList<QPair<QString, double>> rows;
    auto* dock = window->findChild<hmi::app::PropertiesDock*>();
    hmi::widgets::ParamTreeView* tab = dock ? dock->cursorTab() : nullptr;
    QAbstractItemModel* model = tab ? tab->model() : nullptr;
    if (!model)
        return rows;
    for (int group = 0; group < model->rowCount(); ++group) {
        const QModelIndex parent = model->index(group, 0);
        for (int row = 0; row < model->rowCount(parent); ++row)
            rows << qMakePair(model->index(row, 0, parent).data().toString(), model->index(row, 1, parent).data().toDouble());
    }
    return rows;
}

// The labels a group of the cursor properties shows twice, as "group: label".
QStringList labelsShownTwice(VorlanMainWindow* window)
{
    QStringList twice;
    auto* dock = window->findChild<hmi::app::PropertiesDock*>();
    hmi::widgets::ParamTreeView* tab = dock ? dock->cursorTab() : nullptr;
    QAbstractItemModel* model = tab ? tab->model() : nullptr;
    if (!model)
        return {QStringLiteral("no cursor properties")};
    for (int group = 0; group < model->rowCount(); ++group) {
        const QModelIndex parent = model->index(group, 0);
        QSet<QString> seen;
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QString label = model->index(row, 0, parent).data().toString();
            if (seen.contains(label))
                twice << parent.data().toString() + QStringLiteral(": ") + label;
            seen.insert(label);
        }
    }
    return twice;
}

// The value of the last row of that label; none without one.
std::optional<double> lastRowOf(const QList<QPair<QString, double>>& rows, const QString& label)
{
    std::optional<double> text;
    for (const auto& [name, shown] : rows)
        if (name == label)
            text = shown;
    return text;
}


} // namespace

class TestInspectorBoxes : public WholeProgramTest
{
    Q_OBJECT

private slots:
    // An annotation box dragged over each hole's echo on the sector view, the sheet
    // standing on the frame where the middle law's ray runs through the hole, reports the
    // file's strongest sample inside it, on its law and sample and where it lies, a defect
    // zone inside its bounds; the session saved and opened again, the sheet stands on the
    // same frame and law and the box reports the same.
    void sectorBoxMeasuresTheRecording_data()
    {
        QTest::addColumn<int>("hole");
        const sampledata::PlateSetup setup = sampledata::PlateSetup::defaults(sampledata::ScanType::Sectorial, true);
        for (int hole = 0; hole < int(setup.holes.size()); ++hole)
            QTest::newRow(qPrintable(QStringLiteral("hole %1").arg(hole + 1))) << hole;
    }
    void sectorBoxMeasuresTheRecording()
    {
        QFETCH(int, hole);
        const sampledata::PlateSetup setup = sampledata::PlateSetup::defaults(sampledata::ScanType::Sectorial, true);
        const std::vector<platetruth::Beam> beams = platetruth::beamsOf(setup);
        const auto closing = qScopeGuard([] { closeAllWindows(); });
        // A copy of the recording: the box is saved with it.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString copy = copyOfRun(QStringLiteral("sectorial"), folder.path());
        QVERIFY(!copy.isEmpty());
        VorlanMainWindow* window = openRecording(copy);
        QVERIFY(window);
        const QList<ViewFrame> frames = waitForViews(window, 4);
        const auto sectorOf = [](const QList<ViewFrame>& all) {
            return *std::find_if(all.cbegin(), all.cend(), [](const ViewFrame& f) { return f.typeCode == 0; });
        };
        const ViewFrame sector = sectorOf(frames);
        QFile unitData(runFile(QStringLiteral("sectorial"), "kdu"));
        QVERIFY(unitData.open(QIODevice::ReadOnly));

        // The middle law's ray through the hole: the frame, and the echo's place.
        const sampledata::SideDrilledHole& drilled = setup.holes.at(size_t(hole));
        const platetruth::Beam& beam = beams[beams.size() / 2];
        const int frame = int(std::lround(platetruth::crossingPosition(beam, drilled) / setup.positionStep));
        QVERIFY(frame >= 0 && frame < setup.positions);
        const double path = platetruth::pathToHole(setup, beam, drilled, setup.positionOf(frame));
        const double angle = platetruth::radians(beam.angle);
        const QPointF echo(setup.wedgeLength + beam.exit + path * std::sin(angle), path * std::cos(angle));
        hmi::app::AnalysisBar* frameBar = barOf(sector, QStringLiteral("yIndex"), QStringLiteral("Scan position - "));
        QVERIFY(frameBar);
        typeInto(frameBar, frame);
        const Standing stood = standingOf(sector);
        QCOMPARE(stood.frame, frame);

        // The box, added with the window's command on the sector view.
        sector.frame->setFocus();
        QTest::mouseClick(sector.widget, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        QAction* add = command(window, "annotation_rectbox");
        QVERIFY(add && add->isEnabled());
        add->trigger();
        QCoreApplication::processEvents();
        hmi::views2d::RectBoxCursor* box = annotationBoxOf(sector.view);
        QVERIFY2(box, "the command added no annotation box to the sector view");
        settledPicture(sector);

        // Its corners dragged to 3 mm either side of the echo, read off the rulers.
        const auto across = rulerSpan(sector, {hmi::layout::ViewLayoutItem::BottomRuler, hmi::layout::ViewLayoutItem::TopRuler});
        const auto down = rulerSpan(sector, {hmi::layout::ViewLayoutItem::LeftRuler, hmi::layout::ViewLayoutItem::RightRuler});
        QVERIFY(across && down);
        const QSize size = sector.widget->size();
        const auto pixelOf = [&](const QPointF& part) {
            return QPoint(int(std::lround((part.x() - across->first) / (across->second - across->first) * size.width())),
                          int(std::lround((part.y() - down->first) / (down->second - down->first) * size.height())));
        };
        const QPointF reach(3.0, 3.0);
        const QPoint nearCorner = pixelOf(echo - reach);
        const QPoint farCorner = pixelOf(echo + reach);
        QVERIFY2(sector.widget->rect().contains(nearCorner) && sector.widget->rect().contains(farCorner),
                 qPrintable(QStringLiteral("the echo at (%1, %2) mm lies outside the view").arg(echo.x()).arg(echo.y())));
        drag(sector.widget, box->cornerPixels()[0], nearCorner);
        settledPicture(sector);
        drag(sector.widget, box->cornerPixels()[3], farCorner);
        settledPicture(sector);
        keepPicture(sector.frame->grab().toImage(), QStringLiteral("sector-box-hole-%1-frame-%2").arg(hole + 1).arg(frame));
        const std::array<QPoint, 4> corners = box->cornerPixels();

        const auto check = [&](const char* when) -> std::optional<BoxFigures> {
            std::optional<BoxFigures> figures;
            for (VorlanMainWindow* w : mainWindows())
                if (viewFrames(w).size() >= 4 && !figures)
                    figures = figuresOf(annotationBoxOf(sectorOf(viewFrames(w)).view));
            if (!figures) {
                qWarning("%s: the sector view holds no annotation box", when);
                return std::nullopt;
            }
            const BoxFigures& f = *figures;
            const QString seen = QStringLiteral("%1: %2").arg(QLatin1String(when), describe(f));
            qInfo().noquote() << seen;
            // The box stands where it was dragged, within a pixel.
            const double pixelMm = std::abs(across->second - across->first) / size.width();
            if (std::abs(f.bounds.left() - (echo.x() - reach.x())) > 2.0 * pixelMm
                || std::abs(f.bounds.bottom() - (echo.y() + reach.y())) > 2.0 * pixelMm) {
                qWarning().noquote() << seen << "where the box was dragged to" << echo - reach << echo + reach;
                return std::nullopt;
            }
            const FileMaximum file = fileMaximumIn(unitData, setup, frame, f.bounds);
            // The table gives the strongest sample's value as the file holds it, its sign too.
            const double percent = file.signedCode * 100.0 / fullScaleCode;
            const QString truth = QStringLiteral("; the file's maximum there %1 % (%2 codes) on law %3, sample %4 at "
                                                 "(%5, %6)")
                                      .arg(percent).arg(file.code).arg(file.law).arg(file.sample).arg(file.lateral)
                                      .arg(file.depth);
            // The echo, not the noise around it (half a percent of full scale).
            bool good = file.code > 0.1 * fullScaleCode;
            good = good && std::abs(f.maximum - percent) < 0.01 && f.law == file.law && std::abs(f.sample - file.sample) <= 1;
            good = good && std::hypot(f.x - file.lateral, f.z - file.depth) < 0.2;
            // The zone holds the maximum and lies within the bounds, and so does its area.
            const double slack = 0.05;
            good = good && f.extent.width() > 0.0 && f.extent.height() > 0.0
                   && f.bounds.adjusted(-slack, -slack, slack, slack).contains(f.extent)
                   && f.extent.adjusted(-slack, -slack, slack, slack).contains(QPointF(file.lateral, file.depth));
            good = good && f.area > 0.0 && f.area <= f.bounds.width() * f.bounds.height();
            // The box's own extent and area, as its annotation row reads them, are its bounds'.
            good = good && std::abs(f.width - f.bounds.width()) < slack && std::abs(f.height - f.bounds.height()) < slack
                   && std::abs(f.boxArea - f.bounds.width() * f.bounds.height()) < slack * (f.bounds.width() + f.bounds.height());
            if (!good) {
                qWarning().noquote() << seen + truth;
                return std::nullopt;
            }
            return figures;
        };
        const std::optional<BoxFigures> before = check("dragged");
        QVERIFY(before);

        // The box made current with a click inside it, its properties show what it found,
        // each as the file gives it: the amplitude, the law and sample of the maximum, and
        // its place on the view's axes.
        QTest::mouseClick(sector.widget, Qt::LeftButton, Qt::NoModifier, (box->cornerPixels()[0] + box->cornerPixels()[3]) / 2);
        QAction* properties = command(window, "view_cursorproperties");
        QVERIFY(properties && properties->isEnabled());
        properties->trigger();
        const FileMaximum file = fileMaximumIn(unitData, setup, frame, before->bounds);
        const struct
        {
            const char* label;
            double truth;
            double tolerance;
        } propertyRows[] = {
            {"Amplitude", file.signedCode * 100.0 / fullScaleCode, 0.01},
            // Against full scale, 0 dB.
            {"Amplitude (dB)", 20.0 * std::log10(std::abs(file.signedCode) / double(fullScaleCode)), 0.01},
            {"Path", double(file.law), 0.0},
            {"Step", double(file.sample), 1.0},
            {"Maximum on axis 2", file.lateral, 0.2},
            {"Maximum on axis 3", file.depth, 0.2},
        };
        // The maximum's law is the last row named "Path", after the corner's own.
        QTRY_VERIFY_WITH_TIMEOUT(lastRowOf(cursorPropertyRows(window), QStringLiteral("Step")), stepTimeoutMs);
        const QList<QPair<QString, double>> listed = cursorPropertyRows(window);
        // An inspector tells the two corners apart: no group shows one name twice.
        const QStringList twice = labelsShownTwice(window);
        QVERIFY2(twice.isEmpty(), qPrintable(QStringLiteral("the box's properties show twice: %1").arg(twice.join(QLatin1String(", ")))));
        for (const auto& row : propertyRows) {
            const std::optional<double> value = lastRowOf(listed, QLatin1String(row.label));
            QVERIFY2(value && std::abs(*value - row.truth) <= row.tolerance,
                     qPrintable(QStringLiteral("the box's properties show %1 %2, the file's maximum %3")
                                    .arg(QLatin1String(row.label), value ? QString::number(*value) : QStringLiteral("no row"))
                                    .arg(row.truth)));
        }
        keepPicture(window->findChild<hmi::app::PropertiesDock*>()->cursorTab()->grab().toImage(), QStringLiteral("sector-box-properties"));

        VorlanMainWindow* shown = roundTripSession(window, folder.filePath(QStringLiteral("boxes.vlsession")), 4);
        QVERIFY(shown);
        const QList<ViewFrame> reopened = waitForViews(shown, 4);
        const ViewFrame sectorAgain = sectorOf(reopened);
        keepPicture(sectorAgain.frame->grab().toImage(), QStringLiteral("sector-box-hole-%1-reopened").arg(hole + 1));
        // The sheet stands where it was saved, and the box measures that frame again.
        const Standing standing = standingOf(sectorAgain);
        QVERIFY2(standing.frame == stood.frame && standing.law == stood.law,
                 qPrintable(QStringLiteral("saved on frame %1, law %2; reopened on frame %3, law %4")
                                .arg(stood.frame).arg(stood.law).arg(standing.frame).arg(standing.law)));
        const std::optional<BoxFigures> after = check("reopened");
        QVERIFY(after);
        const auto near = [](double a, double b) { return std::abs(a - b) < 1e-3; };
        const auto nearRect = [&near](const QRectF& a, const QRectF& b) {
            return near(a.left(), b.left()) && near(a.right(), b.right()) && near(a.top(), b.top())
                   && near(a.bottom(), b.bottom());
        };
        QVERIFY2(near(after->area, before->area) && nearRect(after->extent, before->extent)
                     && nearRect(after->bounds, before->bounds) && near(after->maximum, before->maximum)
                     && after->law == before->law && after->sample == before->sample && near(after->x, before->x)
                     && near(after->z, before->z),
                 qPrintable(QStringLiteral("before: %1\nafter: %2").arg(describe(*before), describe(*after))));
        // Its edges are drawn where they were: the window is as large as before.
        hmi::views2d::RectBoxCursor* boxAgain = annotationBoxOf(sectorAgain.view);
        QVERIFY(boxAgain);
        settledPicture(sectorAgain);
        for (size_t i = 0; i < corners.size(); ++i)
            QVERIFY2((boxAgain->cornerPixels()[i] - corners[i]).manhattanLength() <= 2,
                     qPrintable(QStringLiteral("corner %1 stood at (%2, %3), reopened at (%4, %5)")
                                    .arg(i).arg(corners[i].x()).arg(corners[i].y())
                                    .arg(boxAgain->cornerPixels()[i].x()).arg(boxAgain->cornerPixels()[i].y())));
    }

    // An annotation box dragged over each hole on the linear recording's C-scan (frames
    // across, laws down), the frames and laws either side of where a law's ray runs
    // through the hole, reports the file's strongest sample of those frames and laws, on
    // its law and sample, a zone inside its bounds, and the same after a session round trip.
    void cscanBoxMeasuresTheRecording_data()
    {
        QTest::addColumn<int>("hole");
        const sampledata::PlateSetup setup = sampledata::PlateSetup::defaults(sampledata::ScanType::Linear, true);
        for (int hole = 0; hole < int(setup.holes.size()); ++hole)
            QTest::newRow(qPrintable(QStringLiteral("hole %1").arg(hole + 1))) << hole;
    }
    void cscanBoxMeasuresTheRecording()
    {
        QFETCH(int, hole);
        const sampledata::PlateSetup setup = sampledata::PlateSetup::defaults(sampledata::ScanType::Linear, true);
        const std::vector<platetruth::Beam> beams = platetruth::beamsOf(setup);
        const auto closing = qScopeGuard([] { closeAllWindows(); });
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString copy = copyOfRun(QStringLiteral("linear"), folder.path());
        QVERIFY(!copy.isEmpty());
        VorlanMainWindow* window = openRecording(copy);
        QVERIFY(window);
        const auto cscanOf = [](const QList<ViewFrame>& all) {
            return *std::find_if(all.cbegin(), all.cend(), [](const ViewFrame& f) { return f.typeCode == 7; });
        };
        const ViewFrame cscan = cscanOf(waitForViews(window, 3));
        QVERIFY(cscan.view);
        QFile unitData(runFile(QStringLiteral("linear"), "kdu"));
        QVERIFY(unitData.open(QIODevice::ReadOnly));

        // Where the middle law's ray runs through the hole: the frame, and the law's band.
        const int laws = int(beams.size());
        const int law = laws / 2;
        const sampledata::SideDrilledHole& drilled = setup.holes.at(size_t(hole));
        const int frame = int(std::lround(platetruth::crossingPosition(beams[size_t(law)], drilled) / setup.positionStep));
        QVERIFY(frame >= 3 && frame + 3 < setup.positions);

        cscan.frame->setFocus();
        QTest::mouseClick(cscan.widget, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        QAction* add = command(window, "annotation_rectbox");
        QVERIFY(add && add->isEnabled());
        add->trigger();
        QCoreApplication::processEvents();
        hmi::views2d::RectBoxCursor* box = annotationBoxOf(cscan.view);
        QVERIFY2(box, "the command added no annotation box to the C-scan");
        settledPicture(cscan);

        // The frames across as the scan ruler reads their positions; the laws down in bands
        // of equal height, as their ruler runs. The corners a quarter of a cell beyond the
        // middles of the first and last cells the box is to hold, three frames and one law
        // either side of the hole's.
        const auto across = rulerSpan(cscan, {hmi::layout::ViewLayoutItem::BottomRuler, hmi::layout::ViewLayoutItem::TopRuler});
        const auto lawRuler = rulerSpan(cscan, {hmi::layout::ViewLayoutItem::LeftRuler, hmi::layout::ViewLayoutItem::RightRuler});
        QVERIFY(across && lawRuler && lawRuler->first != lawRuler->second);
        const QSize size = cscan.widget->size();
        const bool lawsDown = lawRuler->second > lawRuler->first;
        const auto columnOf = [&](double position) {
            return (position - across->first) / (across->second - across->first) * size.width();
        };
        const auto bandMiddle = [&](int index) {
            const int band = lawsDown ? index : laws - 1 - index;
            return (band + 0.5) * size.height() / laws;
        };
        const double frameWidth = columnOf(setup.positionStep) - columnOf(0.0);
        const double bandHeight = double(size.height()) / laws;
        const int firstFrame = frame - 3;
        const int lastFrame = frame + 3;
        const int firstLaw = std::max(0, law - 1);
        const int lastLaw = std::min(laws - 1, law + 1);
        const QPoint nearCorner(int(std::lround(columnOf(setup.positionOf(firstFrame)) - frameWidth / 4.0)),
                                int(std::lround(std::min(bandMiddle(firstLaw), bandMiddle(lastLaw)) - bandHeight / 4.0)));
        const QPoint farCorner(int(std::lround(columnOf(setup.positionOf(lastFrame)) + frameWidth / 4.0)),
                               int(std::lround(std::max(bandMiddle(firstLaw), bandMiddle(lastLaw)) + bandHeight / 4.0)));
        // The far corner first: a near corner dragged past the far one stops at it.
        drag(cscan.widget, box->cornerPixels()[3], farCorner);
        settledPicture(cscan);
        drag(cscan.widget, box->cornerPixels()[0], nearCorner);
        settledPicture(cscan);
        keepPicture(cscan.frame->grab().toImage(), QStringLiteral("cscan-box-hole-%1").arg(hole + 1));

        // The file's strongest sample over those frames and laws, every sample of each.
        struct Strongest
        {
            int code = -1;
            int frame = -1;
            int law = -1;
            int sample = -1;
        } file;
        for (int f = firstFrame; f <= lastFrame; ++f)
            for (int l = firstLaw; l <= lastLaw; ++l) {
                QVERIFY(unitData.seek(sampledata::unitDataOffset(setup, f, l)));
                const QByteArray bytes = unitData.read(2 * setup.samples);
                QCOMPARE(bytes.size(), 2 * setup.samples);
                for (int i = 0; i < setup.samples; ++i) {
                    const int code = std::abs(qFromLittleEndian<qint16>(bytes.constData() + 2 * i));
                    if (code > file.code)
                        file = Strongest{code, f, l, i};
                }
            }
        const double percent = file.code * 100.0 / fullScaleCode;
        const QString truth = QStringLiteral("the file's strongest sample %1 % on frame %2, law %3, sample %4")
                                  .arg(percent).arg(file.frame).arg(file.law).arg(file.sample);
        QVERIFY2(file.code > 0.1 * fullScaleCode, qPrintable(truth));

        // The box's figures as the C-scan shows them; each check names what it missed.
        const auto lawValueAt = [&](double row) {
            return lawRuler->first + (lawRuler->second - lawRuler->first) * row / size.height();
        };
        const double pixelMm = std::abs(across->second - across->first) / size.width();
        const double lawPixel = std::abs(lawValueAt(1.0) - lawValueAt(0.0));
        const auto check = [&](const char* when) {
            std::optional<BoxFigures> figures;
            for (VorlanMainWindow* w : mainWindows())
                if (viewFrames(w).size() >= 3 && !figures)
                    figures = figuresOf(annotationBoxOf(cscanOf(viewFrames(w)).view));
            QVERIFY2(figures, qPrintable(QStringLiteral("%1: the C-scan holds no annotation box").arg(QLatin1String(when))));
            const BoxFigures& f = *figures;
            const QString seen = QStringLiteral("%1: %2; %3").arg(QLatin1String(when), describe(f), truth);
            qInfo().noquote() << seen;
            // The box holds the frames and laws it was dragged over: its bounds read on the
            // rulers at the corners' pixels, the laws' numbers as their ruler reads them.
            const double lawLow = std::min(lawValueAt(nearCorner.y()), lawValueAt(farCorner.y()));
            const double lawHigh = std::max(lawValueAt(nearCorner.y()), lawValueAt(farCorner.y()));
            // The far corner dragged along the scan takes the corner beside it along, or the
            // near corner, dragged past that one, would stop at it (hole 4's box).
            QVERIFY2(std::abs(f.bounds.left() - (across->first + nearCorner.x() * pixelMm)) <= 2.0 * pixelMm
                         && std::abs(f.bounds.right() - (across->first + farCorner.x() * pixelMm)) <= 2.0 * pixelMm
                         && std::abs(f.bounds.top() - lawLow) <= 2.0 * lawPixel
                         && std::abs(f.bounds.bottom() - lawHigh) <= 2.0 * lawPixel,
                     qPrintable(seen));
            // What it found: the strongest sample's size, its law and its frame's position.
            QVERIFY2(std::abs(f.maximum - percent) < 0.01 && f.law == file.law
                         && std::abs(f.x - setup.positionOf(file.frame)) <= 0.5 * setup.positionStep,
                     qPrintable(seen));
            // The zone lies within the bounds.
            const double slackZ = 0.05 * std::abs(lawValueAt(bandHeight) - lawValueAt(0.0));
            QVERIFY2(f.extent.width() >= 0.0 && f.extent.height() >= 0.0
                         && f.bounds.adjusted(-0.05 * setup.positionStep, -slackZ, 0.05 * setup.positionStep, slackZ)
                                .contains(f.extent),
                     qPrintable(seen));
            // The sample of the law's trace the strongest value was found at.
            QVERIFY2(f.sample == file.sample, qPrintable(seen));
            // Its zone covers some of the cells it holds, and never more than their area.
            QVERIFY2(f.area > 0.0 && f.area <= f.bounds.width() * f.bounds.height() * (1.0 + 1e-9), qPrintable(seen));
        };
        check("dragged");
        if (QTest::currentTestFailed())
            return;
        std::optional<BoxFigures> before;
        {
            hmi::views2d::RectBoxCursor* dragged = annotationBoxOf(cscan.view);
            before = figuresOf(dragged);
        }
        QVERIFY(before);

        VorlanMainWindow* shown = roundTripSession(window, folder.filePath(QStringLiteral("cscan.vlsession")), 3);
        QVERIFY(shown);
        const ViewFrame again = cscanOf(waitForViews(shown, 3));
        keepPicture(again.frame->grab().toImage(), QStringLiteral("cscan-box-hole-%1-reopened").arg(hole + 1));
        check("reopened");
        if (QTest::currentTestFailed())
            return;
        const std::optional<BoxFigures> after = figuresOf(annotationBoxOf(again.view));
        QVERIFY(after);
        const auto near = [](double a, double b) { return std::abs(a - b) < 1e-3; };
        QVERIFY2(near(after->maximum, before->maximum) && after->law == before->law && near(after->x, before->x)
                     && near(after->bounds.left(), before->bounds.left()) && near(after->bounds.right(), before->bounds.right())
                     && near(after->bounds.top(), before->bounds.top()) && near(after->bounds.bottom(), before->bounds.bottom())
                     && near(after->extent.left(), before->extent.left()) && near(after->extent.right(), before->extent.right())
                     && near(after->area, before->area),
                 qPrintable(QStringLiteral("before: %1\nafter: %2").arg(describe(*before), describe(*after))));
    }
};

VORLAN_WHOLE_PROGRAM_MAIN(TestInspectorBoxes)
#include "tst_inspectorboxes.moc"
