// An inspector makes every kind of cursor a view's "Add Cursor" menu offers, on each view of
// the opening sheet of each recording the sample generator made, and drags it by its handle
// with the mouse: the handle ends where the pointer let go of it, or on the law or sample
// nearest there for the kinds that stand on one; what the cursor publishes is a number or
// marked as not there, and its labels read their values with their units.

#include "wholeprogram.h"
#include "modalanswering.h"
#include "platetruth.h"

#include "app/commandtable.h"
#include "layout/viewlayoutitem.h"
#include "param/paramsys.h"
#include "tools/sampledata/platemodel.h"
#include "views2d/cursors/cursorbase.h"
#include "views2d/cursors/cursorkinds.h"
#include "views2d/cursors/rectboxcursor.h"
#include "views2d/cursors/cursorlist.h"

#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>

using namespace wholeprogram;
using hmi::layout::ViewLayoutItem;
using hmi::views2d::CursorBase;
using hmi::views2d::HitRegion;

namespace {

// Where the handle of a kind ends after the drag, worked out from the pointer and the plate.
enum class Landing {
    Pointer,       // under the pointer
    Across,        // a line across the view: under the pointer along the axis it marks
    LawBand,       // the law whose band, one row per law down the view, holds the pointer: its middle row
    WholeAcross,   // across at the whole value nearest on the ruler (the B-scan's angle or law number)
    LawRay,        // the ray turns to the law whose ray points nearest the pointer from its exit point
    GridPoint,     // the grid point nearest the pointer: on the nearest law's ray, at the nearest sample
    LevelKept,     // a gate's end: along the time under the pointer, at the gate's level
};

struct DragRow
{
    const char* run;
    sampledata::ScanType scanType;
    int views;
    int viewType;
    const char* command;
    Landing landing;
    // A fault the program still has, that this row shows, and the step that fails by it.
    const char* knownFault = nullptr;
    enum Step { FailsMaking, FailsLanding } faultStep = FailsLanding;
};

using T = sampledata::ScanType;
using L = Landing;
// Each view of each recording's opening sheet and the kinds of cursor its menu offers.
const DragRow dragRows[] = {
    {"sectorial", T::Sectorial, 4, 7, "cursor_cartesian", L::LawBand},
    {"sectorial", T::Sectorial, 4, 7, "cursor_frameextractor", L::Across},
    {"sectorial", T::Sectorial, 4, 7, "cursor_freehand", L::Pointer},
    {"sectorial", T::Sectorial, 4, 2, "cursor_cartesian", L::WholeAcross},
    {"sectorial", T::Sectorial, 4, 2, "cursor_freehand", L::WholeAcross},
    {"sectorial", T::Sectorial, 4, 1, "cursor_cartesian", L::Pointer},
    {"sectorial", T::Sectorial, 4, 1, "cursor_gate", L::LevelKept},
    {"sectorial", T::Sectorial, 4, 0, "cursor_cartesian", L::Pointer},
    {"sectorial", T::Sectorial, 4, 0, "cursor_angular", L::LawRay},
    {"sectorial", T::Sectorial, 4, 0, "cursor_freehand", L::Pointer},
    {"sectorial", T::Sectorial, 4, 0, "cursor_angularbox", L::GridPoint},
    {"sectorial", T::Sectorial, 4, 0, "cursor_rectbox", L::Pointer},
    {"linear", T::Linear, 3, 7, "cursor_cartesian", L::LawBand},
    {"linear", T::Linear, 3, 7, "cursor_frameextractor", L::Across},
    {"linear", T::Linear, 3, 7, "cursor_freehand", L::Pointer},
    {"linear", T::Linear, 3, 2, "cursor_cartesian", L::WholeAcross},
    {"linear", T::Linear, 3, 2, "cursor_freehand", L::WholeAcross},
    {"linear", T::Linear, 3, 1, "cursor_cartesian", L::Pointer},
    {"linear", T::Linear, 3, 1, "cursor_gate", L::LevelKept},
    {"conventional", T::Conventional, 2, 8, "cursor_cartesian", L::Pointer},
    {"conventional", T::Conventional, 2, 8, "cursor_frameextractor", L::Across},
    {"conventional", T::Conventional, 2, 8, "cursor_freehand", L::Pointer},
    {"conventional", T::Conventional, 2, 1, "cursor_cartesian", L::Pointer},
    {"conventional", T::Conventional, 2, 1, "cursor_gate", L::LevelKept},
    {"tofd", T::Tofd, 2, 1, "cursor_cartesian", L::Pointer},
    {"tofd", T::Tofd, 2, 1, "cursor_gate", L::LevelKept},
    {"tofd", T::Tofd, 2, 31, "cursor_cartesian", L::Pointer},
    {"tofd", T::Tofd, 2, 31, "cursor_freehand", L::Pointer},
    {"tofd", T::Tofd, 2, 31, "cursor_hyperbolic", L::Pointer},
};

// How far a handle may land from where the truth puts it: the pixel the rulers round to.
constexpr double tolerance = 1.5;

QStringList kindCommands()
{
    for (const hmi::app::CommandPopup& popup : hmi::app::commandPopups())
        if (QLatin1String(popup.command) == QLatin1String("cursor_all"))
            return [&popup] {
                QStringList names;
                for (const char* name : popup.entries)
                    names << QLatin1String(name);
                return names;
            }();
    return {};
}

// The part a press grabs: the highest of the cursor's hit regions a user can reach, its
// middle inside the view, as the view's own search takes the highest part.
std::optional<HitRegion> grip(CursorBase* cursor, const QSize& size)
{
    std::optional<HitRegion> best;
    for (const HitRegion& region : cursor->hitRegions())
        if (QRect(QPoint(0, 0), size).contains(region.area.boundingRect().center()) && (!best || region.part > best->part))
            best = region;
    return best;
}

std::optional<HitRegion> regionOf(CursorBase* cursor, int part, int pointIndex)
{
    for (const HitRegion& region : cursor->hitRegions())
        if (region.part == part && region.pointIndex == pointIndex)
            return region;
    return std::nullopt;
}

QList<CursorBase*> cursorsOf(ViewBase* view)
{
    QList<CursorBase*> list;
    for (int i = 0; i < view->cursors().count(); ++i)
        list << view->cursors().at(i);
    return list;
}

// The plate's laws as the sector view draws them, in its pixels by its rulers: each law's
// exit point and a point 10 mm along its ray.
struct PixelRay
{
    QPointF start;
    QPointF direction;
};

std::vector<PixelRay> pixelRays(const sampledata::PlateSetup& setup, const ViewFrame& sector)
{
    std::vector<PixelRay> rays;
    const auto across = rulerSpan(sector, {ViewLayoutItem::BottomRuler, ViewLayoutItem::TopRuler});
    const auto down = rulerSpan(sector, {ViewLayoutItem::LeftRuler, ViewLayoutItem::RightRuler});
    if (!across || !down)
        return rays;
    const auto pixelOf = [&](const QPointF& mm) {
        return QPointF((mm.x() - across->first) / (across->second - across->first) * sector.widget->width(),
                       (mm.y() - down->first) / (down->second - down->first) * sector.widget->height());
    };
    for (const platetruth::Beam& beam : platetruth::beamsOf(setup)) {
        const double angle = platetruth::radians(beam.angle);
        const QPointF exit(setup.wedgeLength + beam.exit, 0.0);
        const QPointF start = pixelOf(exit);
        rays.push_back({start, pixelOf(exit + 10.0 * QPointF(std::sin(angle), std::cos(angle))) - start});
    }
    return rays;
}

// The foot of the perpendicular from p on the ray, and how far p lies from it.
std::pair<QPointF, double> footOn(const PixelRay& ray, const QPointF& p)
{
    const double share = std::max(0.0, QPointF::dotProduct(p - ray.start, ray.direction)
                                            / QPointF::dotProduct(ray.direction, ray.direction));
    const QPointF foot = ray.start + share * ray.direction;
    return {foot, std::hypot(foot.x() - p.x(), foot.y() - p.y())};
}

double distanceToLine(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF d = b - a;
    const double length = std::hypot(d.x(), d.y());
    return length > 0.0 ? std::abs(d.x() * (p.y() - a.y()) - d.y() * (p.x() - a.x())) / length
                        : std::hypot(p.x() - a.x(), p.y() - a.y());
}

QString pointText(const QPointF& p)
{
    return QStringLiteral("(%1, %2)").arg(p.x(), 0, 'f', 1).arg(p.y(), 0, 'f', 1);
}

} // namespace

class TestInspectorDrags : public WholeProgramTest
{
    Q_OBJECT

    // The recording the rows of one run share, opened once.
    QString m_run;
    VorlanMainWindow* m_window = nullptr;
    QList<ViewFrame> m_frames;

    bool openRun(const DragRow& row)
    {
        if (m_run == QLatin1String(row.run) && m_window)
            return true;
        closeAllWindows();
        m_run = QLatin1String(row.run);
        m_window = openRecording(runFile(m_run, "vldata"));
        m_frames = m_window ? waitForViews(m_window, row.views) : QList<ViewFrame>();
        return m_window && m_frames.size() == row.views;
    }

    std::optional<ViewFrame> frameOf(int viewType) const
    {
        for (const ViewFrame& frame : m_frames)
            if (frame.typeCode == viewType)
                return frame;
        return std::nullopt;
    }

    // The view's frame made the active one, as a click on its title bar does.
    static void activate(const ViewFrame& frame)
    {
        QTest::mouseClick(frame.frame, Qt::LeftButton, Qt::NoModifier, QPoint(frame.frame->width() / 2, 4));
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase() { WholeProgramTest::initTestCase(); }
    void cleanupTestCase() { WholeProgramTest::cleanupTestCase(); }

    // The "Add Cursor" menu of each view offers enabled exactly the kinds the table gives it.
    void menusOfferTheViewsKinds_data()
    {
        QTest::addColumn<int>("first");
        for (int i = 0; i < int(std::size(dragRows)); ++i)
            if (i == 0 || QLatin1String(dragRows[i].run) != QLatin1String(dragRows[i - 1].run))
                QTest::newRow(dragRows[i].run) << i;
    }
    void menusOfferTheViewsKinds()
    {
        QFETCH(int, first);
        const DragRow& runRow = dragRows[first];
        QVERIFY(openRun(runRow));
        std::map<int, QStringList> wanted;
        for (const DragRow& row : dragRows)
            if (QLatin1String(row.run) == QLatin1String(runRow.run))
                wanted[row.viewType] << QLatin1String(row.command);
        QCOMPARE(int(wanted.size()), runRow.views);
        for (const ViewFrame& frame : m_frames) {
            activate(frame);
            QAction* all = command(m_window, "cursor_all");
            QVERIFY(all && all->isEnabled() && all->menu());
            QStringList offered;
            for (const QString& name : kindCommands()) {
                QAction* entry = command(m_window, qPrintable(name));
                if (entry && entry->isEnabled() && all->menu()->actions().contains(entry))
                    offered << name;
            }
            QCOMPARE(offered, wanted[frame.typeCode]);
        }
    }

    void cursorFollowsTheDrag_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(dragRows)); ++i)
            QTest::newRow(qPrintable(QStringLiteral("%1 view %2 %3")
                                         .arg(QLatin1String(dragRows[i].run))
                                         .arg(dragRows[i].viewType)
                                         .arg(QLatin1String(dragRows[i].command))))
                << i;
    }
    void cursorFollowsTheDrag()
    {
        QFETCH(int, index);
        const DragRow& row = dragRows[index];
        const sampledata::PlateSetup setup = sampledata::PlateSetup::defaults(row.scanType, true);
        QVERIFY(openRun(row));
        const std::optional<ViewFrame> found = frameOf(row.viewType);
        QVERIFY2(found, "the opening sheet has no such view");
        const ViewFrame frame = *found;
        activate(frame);
        QAction* add = command(m_window, row.command);
        QVERIFY2(add && add->isEnabled(), "the view's menu does not offer the kind");

        const QList<CursorBase*> before = cursorsOf(frame.view);
        forgetBoxes();
        add->trigger();
        QTest::qWait(200);
        CursorBase* made = nullptr;
        for (CursorBase* cursor : cursorsOf(frame.view))
            if (!before.contains(cursor))
                made = cursor;
        // The rows after this one find the view as the table left it.
        const auto removing = qScopeGuard([&] {
            if (!made || !cursorsOf(frame.view).contains(made))
                return;
            // The cursor a press took is the view's current one, which the command deletes.
            activate(frame);
            if (QAction* remove = command(m_window, "cursor_delete"))
                remove->trigger();
            QTest::qWait(100);
        });
        if (row.knownFault && row.faultStep == DragRow::FailsMaking)
            QEXPECT_FAIL("", row.knownFault, Abort);
        QVERIFY2(made, qPrintable(QStringLiteral("the command made no cursor: %1").arg(boxes().join(QLatin1String(" | ")))));
        settledPicture(frame);

        const QSize size = frame.widget->size();
        // A new box lies where the view shows data: its corners can all be taken.
        if (auto* box = qobject_cast<hmi::views2d::RectBoxCursor*>(made))
            for (const QPoint& corner : box->cornerPixels())
                QVERIFY2(QRect(QPoint(-1, -1), size + QSize(2, 2)).contains(corner),
                         qPrintable(QStringLiteral("a new box's corner stands at (%1, %2) in a view of %3 x %4")
                                        .arg(corner.x()).arg(corner.y()).arg(size.width()).arg(size.height())));
        const auto held = grip(made, size);
        QVERIFY2(held, "no part of the new cursor lies in the view for the mouse to take");
        const QPointF handleBefore = QRectF(held->area.boundingRect()).center();
        const QPoint to(int(std::lround(0.4 * size.width())), int(std::lround(0.6 * size.height())));
        drag(frame.widget, held->area.boundingRect().center(), to);
        const QImage picture = settledPicture(frame);
        keepPicture(frame.frame->grab().toImage(),
                    QStringLiteral("%1-%2-%3").arg(m_run).arg(row.viewType).arg(QLatin1String(row.command)));
        const auto after = regionOf(made, held->part, held->pointIndex);
        QVERIFY2(after, "the grabbed part is gone after the drag");
        const QPointF landed = QRectF(after->area.boundingRect()).center();

        // Where the handle should be, from the pointer and the plate.
        QPointF expected = to;
        bool acrossOnly = false;
        QString snap;
        const int laws = platetruth::lawCountOf(setup);
        switch (row.landing) {
        case Landing::Pointer:
            break;
        case Landing::Across:
            acrossOnly = true;
            break;
        case Landing::LawBand: {
            const int law = int(std::floor(double(to.y()) * laws / size.height()));
            expected.setY((law + 0.5) * size.height() / laws);
            snap = QStringLiteral("the band of law %1 of %2").arg(law).arg(laws);
            break;
        }
        case Landing::WholeAcross: {
            const auto across = rulerSpan(frame, {ViewLayoutItem::BottomRuler, ViewLayoutItem::TopRuler});
            QVERIFY(across);
            const double value = std::round(across->first + (across->second - across->first) * to.x() / size.width());
            expected.setX((value - across->first) / (across->second - across->first) * size.width());
            snap = QStringLiteral("%1 on the ruler").arg(value);
            break;
        }
        case Landing::LawRay:
        case Landing::GridPoint: {
            const std::vector<PixelRay> rays = pixelRays(setup, frame);
            QCOMPARE(int(rays.size()), laws);
            int nearest = -1;
            double best = std::numeric_limits<double>::infinity();
            for (int law = 0; law < laws; ++law) {
                const PixelRay& ray = rays[size_t(law)];
                const QPointF towards = QPointF(to) - ray.start;
                const double apart = row.landing == Landing::LawRay
                                         ? std::abs(std::remainder(std::atan2(towards.y(), towards.x())
                                                                       - std::atan2(ray.direction.y(), ray.direction.x()),
                                                                   2.0 * platetruth::pi))
                                         : footOn(ray, to).second;
                if (apart < best) {
                    best = apart;
                    nearest = law;
                }
            }
            expected = footOn(rays[size_t(nearest)], to).first;
            snap = QStringLiteral("the ray of law %1 (%2 degrees)").arg(nearest).arg(platetruth::beamsOf(setup)[size_t(nearest)].angle);
            break;
        }
        case Landing::LevelKept:
            expected.setY(handleBefore.y());
            snap = QStringLiteral("the gate's level");
            break;
        }
        const QString where = QStringLiteral("the %1 handle (part %2) taken at %3 and dropped at %4 stands at %5, %6 puts it at %7")
                                  .arg(QLatin1String(row.command)).arg(held->part).arg(pointText(handleBefore))
                                  .arg(pointText(to)).arg(pointText(landed))
                                  .arg(snap.isEmpty() ? QStringLiteral("the pointer") : snap).arg(pointText(expected));
        if (row.knownFault && row.faultStep == DragRow::FailsLanding)
            QEXPECT_FAIL("", row.knownFault, Continue);
        if (row.landing == Landing::LawRay) {
            // The ray, not its target mark, is what turns: it runs through the expected point.
            const double off = distanceToLine(expected, made->pixel(1), made->pixel(2));
            QVERIFY2(off <= tolerance, qPrintable(where + QStringLiteral(": the ray passes %1 px from it").arg(off)));
        } else {
            QVERIFY2(std::abs(landed.x() - expected.x()) <= tolerance
                         && (acrossOnly || std::abs(landed.y() - expected.y()) <= tolerance),
                     qPrintable(where));
        }

        // A step up and back down with the arrow keys, then what it publishes and how its
        // labels read.
        QTest::keyClick(frame.widget, Qt::Key_Up);
        QTest::keyClick(frame.widget, Qt::Key_Down);
        settledPicture(frame);
        verifyFinite(publishedOf(made), row.command);
        // A label is the cursor's name, or a value with its unit to a tenth or a hundredth,
        // after the name where it has one.
        const QRegularExpression name(QStringLiteral("^[A-Za-z]+\\d+$"));
        const QRegularExpression value(QStringLiteral("^-?\\d+(\\.\\d{1,2})?\\s?(mm|in|\u00b0|%|\u00b5s|laws)(, -?\\d+\\.\\d dB)?$"));
        for (const QString& text : labelsOf(made)) {
            const int separator = text.indexOf(QLatin1String(": "));
            const QString shown = separator >= 0 ? text.mid(separator + 2) : text;
            QVERIFY2(name.match(shown).hasMatch() || value.match(shown).hasMatch(),
                     qPrintable(QStringLiteral("a label of the %1 reads \"%2\"").arg(QLatin1String(row.command), text)));
        }
        // An edge label reads what the ruler beside it reads at the cursor, to the label's
        // rounding or the ruler's change over the landing's tolerance, whichever is more.
        const QRegularExpression number(QStringLiteral("^-?\\d+(\\.(\\d+))?"));
        for (int slot = 0; slot < 3; ++slot) {
            hmi::views2d::PositionLabel* label = made->positionLabel(slot);
            QString text;
            int lx = 0;
            int ly = 0;
            if (!label || label->placement() == hmi::views2d::PositionLabel::BesidePoint || !label->compute(text, lx, ly))
                continue;
            const QRegularExpressionMatch read = number.match(text.mid(text.indexOf(QLatin1String(": ")) + 1).trimmed());
            if (!read.hasMatch())
                continue;
            const bool bottom = label->placement() == hmi::views2d::PositionLabel::BottomEdge;
            hmi::views2d::ScaleBar* ruler = bottom ? shownRuler(frame, {ViewLayoutItem::BottomRuler, ViewLayoutItem::TopRuler})
                                                   : shownRuler(frame, {ViewLayoutItem::LeftRuler, ViewLayoutItem::RightRuler});
            QVERIFY2(ruler, qPrintable(QStringLiteral("the %1's edge label \"%2\" stands by no ruler").arg(QLatin1String(row.command), text)));
            const double extent = bottom ? frame.widget->width() : frame.widget->height();
            const double pixel = bottom ? made->pixel(0).x() : made->pixel(0).y();
            const auto rulerAt = [&](double p) {
                const double share = std::clamp(p / extent, 0.0, 1.0);
                return ruler->valueRecord()->valueAt(ruler->reversed() ? 1.0 - share : share);
            };
            const double reads = rulerAt(pixel);
            const double slack = std::max({std::abs(rulerAt(pixel + tolerance) - reads), std::abs(rulerAt(pixel - tolerance) - reads),
                                           0.5 * std::pow(10.0, -read.captured(2).size())});
            QVERIFY2(std::abs(read.captured(0).toDouble() - reads) <= slack,
                     qPrintable(QStringLiteral("the %1's edge label reads \"%2\" where its ruler reads %3 at the cursor")
                                    .arg(QLatin1String(row.command), text).arg(reads)));
        }
        Q_UNUSED(picture);
    }

    // A cursor made from a view's menu, saved in the sheet's layout, comes back when that
    // layout is dropped on a new sheet: the kind the layout names is made again. The sector
    // view's comes from a layout the file offers (the opening sheet's C-scan keeps a sheet
    // saved from it out of the sector scan's list).
    void savedLayoutMakesTheKindAgain_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("viewType");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("startLayout");
        QTest::addColumn<int>("startViews");
        QTest::newRow("angular box") << 0 << 0 << QStringLiteral("cursor_angularbox") << int(hmi::views2d::AngularBoxKind)
                                     << QStringLiteral("Sector Scan and A-Scan") << 2;
        const int linear = int(std::find_if(std::begin(dragRows), std::end(dragRows),
                                            [](const DragRow& row) { return row.scanType == T::Linear; })
                               - std::begin(dragRows));
        QTest::newRow("frame extractor") << linear << 7 << QStringLiteral("cursor_frameextractor")
                                         << int(hmi::views2d::FrameExtractorKind) << QString() << 0;
    }
    void savedLayoutMakesTheKindAgain()
    {
        QFETCH(int, first);
        QFETCH(int, viewType);
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(QString, startLayout);
        QFETCH(int, startViews);
        const DragRow& runRow = dragRows[first];
        closeAllWindows();
        m_window = nullptr;
        QVERIFY(openRun(runRow));
        int views = runRow.views;
        if (!startLayout.isEmpty()) {
            QAction* addSheet = command(m_window, "layout_addTabSheet");
            QVERIFY(addSheet && addSheet->isEnabled());
            addSheet->trigger();
            QCoreApplication::processEvents();
            QVERIFY(dropFromTree(m_window, startLayout));
            views = startViews;
            m_frames = waitForViews(m_window, views);
            QCOMPARE(m_frames.size(), views);
        }
        const auto frame = frameOf(viewType);
        QVERIFY(frame);
        activate(*frame);
        QAction* add = command(m_window, qPrintable(name));
        QVERIFY(add && add->isEnabled());
        add->trigger();
        QTest::qWait(200);
        QVERIFY(frame->view->cursors().findByKind(kind));
        settledPicture(*frame);

        const QString layout = QStringLiteral("Saved with the %1").arg(QTest::currentDataTag());
        {
            modaltest::ModalAnswerer answerer([&](QDialog* dialog) {
                auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("nameLineEdit"));
                if (!edit) {
                    dialog->reject();
                    return;
                }
                edit->setText(layout);
                dialog->accept();
            });
            QAction* save = command(m_window, "layout_saveSheet");
            QVERIFY(save && save->isEnabled());
            save->trigger();
            QTRY_COMPARE(answerer.count(), 1);
        }
        QAction* addSheet = command(m_window, "layout_addTabSheet");
        QVERIFY(addSheet && addSheet->isEnabled());
        addSheet->trigger();
        QCoreApplication::processEvents();
        QVERIFY2(viewFrames(m_window).isEmpty(), "the new sheet is not the current one");
        QVERIFY(dropFromTree(m_window, layout));
        const QList<ViewFrame> again = waitForViews(m_window, views);
        QCOMPARE(again.size(), views);
        const auto shown = std::find_if(again.cbegin(), again.cend(), [&](const ViewFrame& f) { return f.typeCode == viewType; });
        QVERIFY(shown != again.cend());
        CursorBase* cursor = shown->view->cursors().findByKind(kind);
        keepPicture(shown->frame->grab().toImage(), QStringLiteral("layout-again-%1").arg(name));
        QVERIFY2(cursor, "the view of the dropped layout has no cursor of that kind");
        QVERIFY2(grip(cursor, shown->widget->size()), "the cursor made again lies outside its view");
        closeAllWindows();
        m_window = nullptr;
    }
};

VORLAN_WHOLE_PROGRAM_MAIN(TestInspectorDrags)
#include "tst_inspectordrags.moc"
