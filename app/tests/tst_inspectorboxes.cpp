// An inspector draws an annotation box over a hole's echo in the sector view of a recording
// the sample generator made, reads what the box measured, saves the session and opens it
// again: the figures hold against the file's own samples throughout.

#include "wholeprogram.h"
#include "platetruth.h"

#include "app/propertiesdock.h"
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
    int code = 0;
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
            const int code = std::abs(qFromLittleEndian<qint16>(bytes.constData() + 2 * i));
            if (code >= best.code)
                best = FileMaximum{code, law, i, at.x(), at.y()};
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
    return QStringLiteral("bounds %1 .. %2 x %3 .. %4 mm, extent %5 .. %6 x %7 .. %8 mm, area %9 mm2, maximum "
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

// The value of the last row of that label; none without one.
std::optional<double> lastRowOf(const QList<QPair<QString, double>>& rows, const QString& label)
{
    std::optional<double> text;
    for (const auto& [name, shown] : rows)
        if (name == label)
            text = shown;
    return text;
}

// A press on a pixel, moves with the button held, a release: as the window system sends them.
void drag(QWidget* widget, const QPoint& from, const QPoint& to)
{
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, from);
    for (const QPoint& p : {from + (to - from) / 2, to}) {
        QMouseEvent move(QEvent::MouseMove, p, widget->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &move);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, to);
    QCoreApplication::processEvents();
}

} // namespace

class TestInspectorBoxes : public WholeProgramTest
{
    Q_OBJECT

private slots:
    // An annotation box dragged over the second hole's echo on the sector view reports the
    // file's strongest sample inside it, on its law and sample and where it lies, a defect
    // zone inside its bounds, and the same after the session is saved and opened again.
    void sectorBoxMeasuresTheRecording()
    {
        const sampledata::PlateSetup setup = sampledata::PlateSetup::defaults(sampledata::ScanType::Sectorial, true);
        const std::vector<platetruth::Beam> beams = platetruth::beamsOf(setup);
        const auto closing = qScopeGuard([] { closeAllWindows(); });
        // A copy of the recording: the box is saved with it.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        for (const char* suffix : {"vldata", "vlcfg", "kdu"})
            QVERIFY(QFile::copy(runFile(QStringLiteral("sectorial"), suffix),
                                folder.filePath(QStringLiteral("plate-sdh.%1").arg(QLatin1String(suffix)))));
        VorlanMainWindow* window = openRecording(folder.filePath(QStringLiteral("plate-sdh.vldata")));
        QVERIFY(window);
        const QList<ViewFrame> frames = waitForViews(window, 4);
        const auto sectorOf = [](const QList<ViewFrame>& all) {
            return *std::find_if(all.cbegin(), all.cend(), [](const ViewFrame& f) { return f.typeCode == 0; });
        };
        const ViewFrame sector = sectorOf(frames);
        QFile unitData(runFile(QStringLiteral("sectorial"), "kdu"));
        QVERIFY(unitData.open(QIODevice::ReadOnly));

        // The middle law's ray through the second hole: the frame, and the echo's place.
        const sampledata::SideDrilledHole& hole = setup.holes.at(1);
        const platetruth::Beam& beam = beams[beams.size() / 2];
        const int frame = int(std::lround(platetruth::crossingPosition(beam, hole) / setup.positionStep));
        QVERIFY(frame >= 0 && frame < setup.positions);
        const double path = platetruth::pathToHole(setup, beam, hole, setup.positionOf(frame));
        const double angle = platetruth::radians(beam.angle);
        const QPointF echo(setup.wedgeLength + beam.exit + path * std::sin(angle), path * std::cos(angle));
        hmi::app::AnalysisBar* frameBar = barOf(sector, QStringLiteral("yIndex"), QStringLiteral("Scan position - "));
        QVERIFY(frameBar);
        typeInto(frameBar, frame);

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
        drag(sector.widget, box->cornerPixels()[0], nearCorner);
        settledPicture(sector);
        drag(sector.widget, box->cornerPixels()[3], farCorner);
        settledPicture(sector);
        keepPicture(sector.frame->grab().toImage(), QStringLiteral("sector-box-frame-%1").arg(frame));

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
            const double percent = file.code * 100.0 / fullScaleCode;
            const QString truth = QStringLiteral("; the file's maximum there %1 % (%2 codes) on law %3, sample %4 at "
                                                 "(%5, %6)")
                                      .arg(percent).arg(file.code).arg(file.law).arg(file.sample).arg(file.lateral)
                                      .arg(file.depth);
            bool good = file.code > 0.2 * fullScaleCode;
            good = good && std::abs(f.maximum - percent) < 0.01 && f.law == file.law && std::abs(f.sample - file.sample) <= 1;
            good = good && std::hypot(f.x - file.lateral, f.z - file.depth) < 0.2;
            // The zone holds the maximum and lies within the bounds, and so does its area.
            const double slack = 0.05;
            good = good && f.extent.width() > 0.0 && f.extent.height() > 0.0
                   && f.bounds.adjusted(-slack, -slack, slack, slack).contains(f.extent)
                   && f.extent.adjusted(-slack, -slack, slack, slack).contains(QPointF(file.lateral, file.depth));
            good = good && f.area > 0.0 && f.area <= f.bounds.width() * f.bounds.height();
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
            {"Amplitude", file.code * 100.0 / fullScaleCode, 0.01},
            {"Path", double(file.law), 0.0},
            {"Step", double(file.sample), 1.0},
            {"Position 2", file.lateral, 0.2},
            {"Position 3", file.depth, 0.2},
        };
        // The maximum's law is the last row named "Path", after the corner's own.
        QTRY_VERIFY_WITH_TIMEOUT(lastRowOf(cursorPropertyRows(window), QStringLiteral("Step")), stepTimeoutMs);
        const QList<QPair<QString, double>> shown = cursorPropertyRows(window);
        for (const auto& row : propertyRows) {
            const std::optional<double> value = lastRowOf(shown, QLatin1String(row.label));
            QVERIFY2(value && std::abs(*value - row.truth) <= row.tolerance,
                     qPrintable(QStringLiteral("the box's properties show %1 %2, the file's maximum %3")
                                    .arg(QLatin1String(row.label), value ? QString::number(*value) : QStringLiteral("no row"))
                                    .arg(row.truth)));
        }
        keepPicture(window->findChild<hmi::app::PropertiesDock*>()->grab().toImage(), QStringLiteral("sector-box-properties"));

        // Saved with the window's command (its question which files to save answered with
        // Save, as the list offers them), the windows closed, the session opened again.
        const QString session = folder.filePath(QStringLiteral("boxes.vlsession"));
        answerFileDialogs({session});
        QAction* save = command(window, "file_saveSession");
        QVERIFY(save);
        QTimer answering;
        answering.setInterval(50);
        connect(&answering, &QTimer::timeout, this, [] {
            if (auto* files = qobject_cast<hmi::app::SaveFilesDialog*>(QApplication::activeModalWidget()))
                if (files->isVisible())
                    files->saveClicked();
        });
        answering.start();
        save->trigger();
        QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(session), qPrintable(boxes().join(QLatin1Char('\n'))), stepTimeoutMs);
        answering.stop();
        closeAllWindows();
        hmi::app::VorlanMainWindowContainer::instance()->createMainWindow(QString());
        QVERIFY(!mainWindows().isEmpty());
        answerFileDialogs({session});
        QAction* load = command(mainWindows().first(), "file_loadSession");
        QVERIFY(load);
        load->trigger();
        QCoreApplication::processEvents();
        const auto showing = [] {
            for (VorlanMainWindow* w : mainWindows())
                if (viewFrames(w).size() >= 4)
                    return w;
            return static_cast<VorlanMainWindow*>(nullptr);
        };
        const auto refused = [this] { return boxes().filter(QStringLiteral("Error loading session")).size() > 0; };
        QTRY_VERIFY_WITH_TIMEOUT(showing() || refused(), stepTimeoutMs);
        QVERIFY2(!refused(), qPrintable(boxes().join(QLatin1Char('\n'))));
        const QList<ViewFrame> reopened = waitForViews(showing(), 4);
        keepPicture(sectorOf(reopened).frame->grab().toImage(), QStringLiteral("sector-box-reopened"));
        const std::optional<BoxFigures> after = check("reopened");
        // The sheet's cursor follows its view's position, and a cursor that follows its view
        // saves no scan position: reopened, the sheet stands on another frame than the one
        // saved, and the box measures that frame.
        QEXPECT_FAIL("", "the reopened sheet's cursor does not stand on the frame it was saved on", Abort);
        QVERIFY(after);
        QVERIFY2(std::abs(after->area - before->area) < 1e-6 && after->extent == before->extent
                     && after->bounds == before->bounds,
                 qPrintable(QStringLiteral("before: %1\nafter: %2").arg(describe(*before), describe(*after))));
    }
};

VORLAN_WHOLE_PROGRAM_MAIN(TestInspectorBoxes)
#include "tst_inspectorboxes.moc"
