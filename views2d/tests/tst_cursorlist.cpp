// The cursor list and the crosshair cursors on a view of the sample recording: a view kind
// with linear axes (one axis unit per pixel) on 200 x 100 pixels, events driven through
// the list, drawing into an image.

#include "viewtestsupport.h"

#include "views2d/cursors/angularcursor.h"
#include "views2d/cursors/crosshaircursors.h"
#include "views2d/cursors/cursorbase.h"
#include "views2d/cursors/cursorlist.h"
#include "views2d/cursors/positionlabel.h"

#include "model/config/scancomputeddefinitions.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/cursorvariants.h"
#include "model/state/displaypreferences.h"
#include "model/state/publishedvalues.h"
#include "model/state/viewnode.h"
#include "param/deventry.h"
#include "param/listparam.h"
#include "param/paramref.h"
#include "param/leafvaluetext.h"
#include "base/unitlabels.h"
#include "model/config/inspectionnode.h"
#include "model/document/confignode.h"

#include <QDomElement>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <functional>
#include <map>
#include <optional>

using namespace viewtest;
using hmi::model::CursorNode;
using hmi::model::StyleHandle;
using hmi::model::StyleKind;

namespace {


// The test kind with linear axes: x over the width, the second x over the height, one
// unit a pixel; inside the plate's sector the two coordinates of a point move apart.
class LinearView : public TestView
{
public:
    LinearView(const QString& fileId, const QString& scanId, int typeCode = 2)
        : TestView(fileId, scanId, QString(), typeCode, StyleHandle(StyleKind::XAxis), StyleHandle(StyleKind::SecondXAxis))
    {
        setAxisRanges(&horizontalRange, &verticalRange);
    }
    // The worker calls the view's virtual functions until it stops: before this kind goes.
    ~LinearView() override { shutdown(); }
};

std::unique_ptr<LinearView> makeLinearView(FileNode* file, int typeCode = 2)
{
    auto view = makeView<LinearView>(file, nullptr, typeCode);
    view->resize(viewWidth, viewHeight, nullptr);
    view->hostWidget.setView(view.get());
    return view;
}

CursorNode* nodeOf(CursorBase* cursor)
{
    ParamSysLocker locker;
    return cursor->node();
}

QPointF pointOf(CursorBase* cursor)
{
    ParamSysLocker locker;
    CursorNode* node = cursor->node();
    return QPointF(node->styles.first.coordinateOf(node->point(0)), node->styles.second.coordinateOf(node->point(0)));
}

void placeAt(CursorBase* cursor, double x, double y)
{
    {
        ParamSysLocker locker;
        CursorNode* node = cursor->node();
        node->styles.first.setCoordinate(node->point(0), x);
        node->styles.second.setCoordinate(node->point(0), y);
    }
    cursor->updatePixelPositions();
}

// A data file's view of the test kind and its cursor list.
struct ListFixture
{
    explicit ListFixture(int typeCode = 2, const char* suffix = "vldata")
        : file(openFile(runFile(suffix)))
        , view(makeLinearView(file, typeCode))
        , list(view->cursors())
    {
    }

    // A cartesian cursor appended and placed at (x, y).
    CursorBase* addCartesianAt(double x, double y)
    {
        list.addCartesianCursor(-1);
        CursorBase* cursor = list.at(list.count() - 1);
        placeAt(cursor, x, y);
        return cursor;
    }

    FileNode* file;
    std::unique_ptr<LinearView> view;
    CursorList& list;
};

int cursorNodeCount(FileNode* file)
{
    ParamSysLocker locker;
    return file->worker()->itemsA->elementCount();
}

QMouseEvent mouseEvent(QEvent::Type type, QPoint position, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    return QMouseEvent(type, position, position, position, button, buttons, Qt::NoModifier);
}

QImage drawn(CursorList& list)
{
    QImage image(viewWidth, viewHeight, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    list.drawCursors(&painter);
    return image;
}

bool isWhite(const QImage& image, int x, int y)
{
    return image.pixel(x, y) == qRgb(255, 255, 255);
}

// The end of the name of a cartesian cursor's published value k (0 to 4).
QString cartesianSuffix(int k)
{
    return QLatin1String(hmi::model::publishedValueRows(hmi::model::PublishedGroup::Cartesian).rows[k].suffix);
}

// A published value as a display reads it: whether it is there, whether it is available,
// and its number.
struct PublishedReading
{
    bool found = false;
    bool available = false;
    double value = 0.0;
};

PublishedReading readingOf(FileNode* file, const QString& name)
{
    ParamSysLocker locker;
    hmi::param::Param* node = file->measurementPool()->elementNamed(name);
    if (auto* position = dynamic_cast<hmi::model::CursorValueDefinition*>(node))
        return {true, !position->isInvalid(), position->value()};
    if (auto* ratio = dynamic_cast<hmi::model::PublishedRatioLeaf*>(node))
        return {true, !ratio->isUnavailable(), ratio->value()};
    if (auto* copy = dynamic_cast<hmi::model::PublishedCopyLeaf*>(node))
        return {true, true, copy->value()};
    return {};
}

QStringList poolNames(FileNode* file)
{
    ParamSysLocker locker;
    QStringList names;
    for (hmi::param::Param* value : file->measurementPool()->children())
        names.append(value->objectName());
    return names;
}


// The stage factories of the stage-code views, one per code, kept for the whole run.
StageFactory* decoderWithCode(int code)
{
    static std::map<int, std::unique_ptr<NamedStageFactory>> factories;
    std::unique_ptr<NamedStageFactory>& factory = factories[code];
    if (!factory)
        factory = std::make_unique<NamedStageFactory>(QStringLiteral("FrameDecoder"), code);
    return factory.get();
}

// A view of type code 4 (its cartesian cursors publish readings) with linear axes whose
// sample path starts and ends with stages of the given codes. It is never started: only
// the test hands it data. What reaches it before its cursors is noted.
class StageCodeView : public ViewBase
{
public:
    StageCodeView(const QString& fileId, const QString& scanId, int firstCode, int lastCode)
        : ViewBase(4, fileId, scanId, false, false, StyleHandle(StyleKind::XAxis), StyleHandle(StyleKind::SecondXAxis),
                   QString(), {decoderWithCode(firstCode), decoderWithCode(lastCode)})
    {
        setAxisRanges(&horizontalRange, &verticalRange);
        setInitialising(true);
        registerDependencies();
        applyConfiguration();
        setDataState(2);
        setInitialising(false);
        ViewBase::resize(viewWidth, viewHeight, nullptr);
    }
    ~StageCodeView() override { shutdown(); }

    void beforeCursorData(const CursorDataRecord& record) override
    {
        records.append(record);
        if (onRecord)
            onRecord();
    }

    QList<CursorDataRecord> records;
    std::function<void()> onRecord;
};

bool sameReading(const PublishedReading& a, const PublishedReading& b)
{
    return a.found == b.found && a.available == b.available
        && (a.value == b.value || (std::isnan(a.value) && std::isnan(b.value)));
}

// A cursor of the list's kinds that counts the view's notices of unlinked points.
template <typename Cursor>
class UnlinkCounting : public Cursor
{
public:
    using Cursor::Cursor;
    void pointsUnlinked() override { ++unlinked; }
    int unlinked = 0;
};
} // namespace

class TestCursorList : public QObject
{
    Q_OBJECT

    std::unique_ptr<hmi::model::ReplayUnit> m_unit;
    std::optional<QPointF> m_absolutePosition;

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(runFile("kdu")), "the SampleData fixture's recording is missing");
        m_unit = setUpViewTests();
        qRegisterMetaType<hmi::views2d::CursorBase*>();
        auto& preferences = hmi::model::DisplayPreferences::instance();
        preferences.targetPixelSize = 5;
        preferences.cursorLineWidth = 1;
        preferences.autoShowPosition = true;
    }

    void cleanupTestCase()
    {
        hmi::model::closeAllFiles();
        hmi::param::deinitParamSys();
        // No cursor operation took the view lock while it held the tree lock.
        QCOMPARE(ViewLocker::takenUnderTreeLock(), 0);
    }

    void cleanup()
    {
        hmi::model::closeAllFiles();
        QCoreApplication::processEvents();
    }

    void automaticCrosshairsNeedAcquisitionData_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("made");
        QTest::newRow("configuration file") << QStringLiteral("vlcfg") << false;
        QTest::newRow("data file") << QStringLiteral("vldata") << true;
    }

    void automaticCrosshairsNeedAcquisitionData()
    {
        QFETCH(QString, suffix);
        QFETCH(bool, made);
        FileNode* file = openFile(runFile(qPrintable(suffix)));
        auto view = makeLinearView(file);
        CursorList& list = view->cursors();
        QCOMPARE(list.addLinkedCrosshairCursor(-1).isNull(), !made);
        list.addHoverCrosshairCursor();
        QCOMPARE(list.count(), made ? 2 : 0);
        // Asked again, neither kind is made twice.
        QVERIFY(list.addLinkedCrosshairCursor(-1).isNull());
        list.addHoverCrosshairCursor();
        QCOMPARE(list.count(), made ? 2 : 0);
    }

    void aFullListRefusesAndLeavesNoNode()
    {
        ListFixture f;
        for (int i = 0; i < CursorList::maxCursors; ++i)
            QVERIFY(!f.list.addCartesianCursor(-1).isNull());
        const int nodes = cursorNodeCount(f.file);
        QVERIFY(f.list.addCartesianCursor(-1).isNull());
        QCOMPARE(f.list.count(), CursorList::maxCursors);
        QCOMPARE(cursorNodeCount(f.file), nodes);
    }

    void idsReuseFreedNumbersAndNamesTakeTheNextNumber()
    {
        ListFixture f;
        const QString first = f.list.addCartesianCursor(-1);
        const QString second = f.list.addCartesianCursor(-1);
        QCOMPARE(first, f.view->viewId() + QStringLiteral("cursor1"));
        QCOMPARE(second, f.view->viewId() + QStringLiteral("cursor2"));
        f.list.removeCursorById(first);
        QCOMPARE(f.list.addCartesianCursor(-1), first);

        // Names 1, 2 and 5 of a kind: the next cursor of that kind is 6, of another kind 1.
        f.list.clear();
        for (int i = 0; i < 3; ++i)
            f.list.addCartesianCursor(-1);
        f.list.at(2)->renumber(5);
        f.list.addCartesianCursor(-1);
        QCOMPARE(f.list.at(3)->displayName(), cursorKindDisplayText(CartesianKind) + QStringLiteral("6"));
        f.list.addLinkedCrosshairCursor(-1);
        QCOMPARE(f.list.at(4)->displayName(), cursorKindDisplayText(LinkedCrosshairKind) + QStringLiteral("1"));
    }

    void theLayoutRestoreKeepsTheSavedNumber()
    {
        FileNode* file = openFile(runFile("vldata"));
        auto view = makeLinearView(file);
        // The view's kind table makes the cartesian cursor by its kind code.
        const QString id = view->createCursorByKind(int(CartesianKind), QDomElement(), 4242);
        QVERIFY(!id.isNull());
        ParamSysLocker locker;
        auto* node = dynamic_cast<CursorNode*>(file->worker()->itemsA->tryChild(id));
        QVERIFY(node);
        QCOMPARE(node->cursorId.value(), 4242);
        QCOMPARE(node->kindValue(), int(CartesianKind));
    }

    void kindTextsNameTheirClasses_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shortName");
        QTest::newRow("cartesian") << int(CartesianKind) << QStringLiteral("Cartesian");
        QTest::newRow("linked crosshair") << int(LinkedCrosshairKind) << QStringLiteral("LinkedCrosshair");
        QTest::newRow("hover crosshair") << int(HoverCrosshairKind) << QStringLiteral("HoverCrosshair");
        QTest::newRow("no class at 8") << 8 << QString();
        QTest::newRow("outside the table") << 17 << QString();
    }

    void kindTextsNameTheirClasses()
    {
        QFETCH(int, kind);
        QFETCH(QString, shortName);
        QCOMPARE(cursorKindShortName(kind), shortName);
        QCOMPARE(cursorKindDisplayText(kind).isEmpty(), shortName.isEmpty());
    }

    void selectionSkipsTheHoverCrosshairAndWraps()
    {
        ListFixture f;
        QSignalSpy focus(&f.list, &CursorList::signalCursorGotFocus);
        // An empty f.list: nothing to step to, and the empty text as focus.
        f.list.selectNext();
        QVERIFY(!f.list.current());
        f.list.setCurrent(0);
        QCOMPARE(focus.count(), 1);
        QCOMPARE(focus.takeFirst().at(0).toString(), QString());

        f.list.addHoverCrosshairCursor();
        QVERIFY(!f.list.current());
        f.list.selectNext();
        QVERIFY(!f.list.current());
        const QString a = f.list.addCartesianCursor(-1);
        const QString b = f.list.addCartesianCursor(-1);
        f.list.addHoverCrosshairCursor();
        QCOMPARE(f.list.currentCursorId(), b);
        f.list.selectNext();
        QCOMPARE(f.list.currentCursorId(), a);
        f.list.selectPrevious();
        QCOMPARE(f.list.currentCursorId(), b);
        // Page Down through the view's widget.
        QTest::keyClick(&f.view->hostWidget, Qt::Key_PageDown);
        QCOMPARE(f.list.currentCursorId(), a);
    }

    void removalMovesTheSelectionAndRefusesWhatMustStay()
    {
        ListFixture f;
        const QString linked = f.list.addLinkedCrosshairCursor(-1);
        const QString a = f.list.addCartesianCursor(-1);
        const QString b = f.list.addCartesianCursor(-1);
        const QString c = f.list.addCartesianCursor(-1);
        QSignalSpy changed(&f.list, &CursorList::signalCursorListChanged);

        // Removing a cursor that is not current moves the selection to the first of its kind.
        f.list.removeCursorById(b);
        QCOMPARE(f.list.currentCursorId(), a);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.list.count(), 3);

        // A locked cursor stays, silently.
        {
            ParamSysLocker locker(false);
            nodeOf(f.list.at(f.list.indexOfId(c)))->locked.setValue(true);
        }
        f.list.removeCursorById(c);
        QCOMPARE(f.list.indexOfId(c), 2);

        // Delete on the linked crosshair leaves it in place.
        f.list.setCurrent(f.list.indexOfId(linked));
        QTest::keyClick(&f.view->hostWidget, Qt::Key_Delete);
        QCOMPARE(f.list.indexOfId(linked), 0);
        QCOMPARE(changed.count(), 1);

        // Delete on a cartesian cursor removes it and its node.
        const int nodes = cursorNodeCount(f.file);
        f.list.setCurrent(f.list.indexOfId(a));
        QTest::keyClick(&f.view->hostWidget, Qt::Key_Delete);
        QCOMPARE(f.list.indexOfId(a), -1);
        QCOMPARE(cursorNodeCount(f.file), nodes - 1);
        QCOMPARE(changed.count(), 2);
    }

    void aPressHitsTheHighestPart_data()
    {
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<int>("part");
        // The point stands at (100, 50); the handle reaches 5 pixels, the lines 3.
        QTest::newRow("handle, 4 right") << QPoint(4, 0) << 11;
        QTest::newRow("horizontal line, 7 right") << QPoint(7, 0) << 5;
        QTest::newRow("vertical line, far below") << QPoint(2, 40) << 6;
        QTest::newRow("empty space") << QPoint(30, 30) << 0;
    }

    void aPressHitsTheHighestPart()
    {
        QFETCH(QPoint, offset);
        QFETCH(int, part);
        ListFixture f;
        CursorBase* cursor = f.addCartesianAt(100.0, 50.0);
        QCOMPARE(cursor->pixel(0), QPoint(100, 50));
        const QPoint press = QPoint(100, 50) + offset;
        QCOMPARE(f.list.hoverPartAt(press), part);
        QCOMPARE(f.list.cursorIdAt(press).isNull(), part == 0);
    }

    void aDragMovesWhatWasGrabbed_data()
    {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QPointF>("expected");
        // A line drag offsets one coordinate, which the plate's sector may bend a little;
        // the other stays exactly where it was.
        QTest::addColumn<double>("tolerance");
        QTest::newRow("handle") << QPoint(102, 51) << QPoint(150, 20) << QPointF(150, 20) << 0.51;
        QTest::newRow("vertical line: x only") << QPoint(101, 90) << QPoint(40, 10) << QPointF(40, 50) << 3.0;
        QTest::newRow("horizontal line: y only") << QPoint(10, 49) << QPoint(60, 70) << QPointF(100, 70) << 0.51;
        QTest::newRow("beyond the right edge") << QPoint(100, 50) << QPoint(400, -30) << QPointF(200, 0) << 0.51;
    }

    void aDragMovesWhatWasGrabbed()
    {
        QFETCH(QPoint, press);
        QFETCH(QPoint, to);
        QFETCH(QPointF, expected);
        QFETCH(double, tolerance);
        ListFixture f;
        CursorBase* cursor = f.addCartesianAt(100.0, 50.0);
        QMouseEvent pressEvent = mouseEvent(QEvent::MouseButtonPress, press);
        QVERIFY(f.list.mousePress(&f.view->hostWidget, &pressEvent));
        QMouseEvent move = mouseEvent(QEvent::MouseMove, to);
        f.list.mouseMove(&f.view->hostWidget, &move);
        QMouseEvent release = mouseEvent(QEvent::MouseButtonRelease, to);
        f.list.mouseRelease(&f.view->hostWidget, &release);
        QVERIFY(!f.list.grabbed());
        const QPointF point = pointOf(cursor);
        const QString where = QStringLiteral("(%1, %2)").arg(point.x()).arg(point.y());
        QVERIFY2(std::abs(point.x() - expected.x()) <= (expected.x() == 100.0 ? 0.0 : tolerance), qPrintable(where));
        QVERIFY2(std::abs(point.y() - expected.y()) <= (expected.y() == 50.0 ? 0.0 : tolerance), qPrintable(where));
    }

    void aRightPressSelectsWithoutGrabbing()
    {
        ListFixture f;
        const QString a = f.list.addCartesianCursor(-1);
        f.list.addCartesianCursor(-1);
        placeAt(f.list.at(0), 50.0, 20.0);
        placeAt(f.list.at(1), 150.0, 80.0);
        QMouseEvent right = mouseEvent(QEvent::MouseButtonPress, QPoint(50, 20), Qt::RightButton);
        QVERIFY(!f.list.mousePress(&f.view->hostWidget, &right));
        QCOMPARE(f.list.currentCursorId(), a);
        // A press on empty space grabs nothing and keeps the current cursor.
        QMouseEvent empty = mouseEvent(QEvent::MouseButtonPress, QPoint(10, 90));
        QVERIFY(!f.list.mousePress(&f.view->hostWidget, &empty));
        QCOMPARE(f.list.currentCursorId(), a);
    }

    void theHoverCrosshairShowsOnlyOverEmptySpaceAfterARealMove()
    {
        ListFixture f;
        f.list.addHoverCrosshairCursor();
        f.list.addCartesianCursor(-1);
        CursorBase* hover = f.list.findByKind(HoverCrosshairKind);
        placeAt(f.list.at(1), 100.0, 50.0);
        QVERIFY(!hover->isVisible());

        const struct
        {
            QPoint position;
            bool visible;
        } moves[] = {{QPoint(20, 20), false},  // hidden until the pointer really moves:
                     {QPoint(20, 20), false},  // a move to the same place is none
                     {QPoint(30, 70), true},   // empty space
                     {QPoint(101, 50), false}, // the handle
                     {QPoint(60, 80), true}};
        bool first = true;
        for (const auto& step : moves) {
            QMouseEvent move(QEvent::MouseMove, step.position, step.position, step.position + QPoint(1000, 1000),
                             Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            f.list.mouseMove(&f.view->hostWidget, &move);
            // The first move of this test may follow another test's last one anywhere.
            if (!first)
                QCOMPARE(hover->isVisible(), step.visible);
            first = false;
        }
        QCOMPARE(pointOf(hover), QPointF(60, 80));
        // Never current, and a click on its lines grabs nothing.
        QVERIFY(f.list.current() != hover);
        QCOMPARE(f.list.hoverPartAt(QPoint(60, 10)), 0);
        f.list.hideHoverCrosshair();
        QVERIFY(!hover->isVisible());
    }

    void heldArrowKeysAccelerateUntilReleased()
    {
        ListFixture f;
        CursorBase* cursor = f.addCartesianAt(100.0, 10.0);
        double previousStep = 0.0;
        double y = pointOf(cursor).y();
        for (int i = 0; i < 10; ++i) {
            // Each step changes the point, which hands the cursors the view's data again;
            // data between two steps of a held key leaves the step growing.
            const int served = f.view->worker()->cursorRefreshesRun();
            f.list.stepCurrent(1, 2);
            QTRY_VERIFY(f.view->worker()->cursorRefreshesRun() > served);
            QCoreApplication::processEvents();
            const double now = pointOf(cursor).y();
            QVERIFY2(now - y >= previousStep, qPrintable(QStringLiteral("step %1: %2 to %3").arg(i).arg(y).arg(now)));
            previousStep = now - y;
            y = now;
        }
        QVERIFY2(previousStep > 1.0, qPrintable(QStringLiteral("last step %1 to %2").arg(previousStep).arg(y)));
        QTest::keyRelease(&f.view->hostWidget, Qt::Key_Down);
        QCOMPARE(f.list.stepScale(), 1.0);
        f.list.stepCurrent(1, 2);
        QCOMPARE(pointOf(cursor).y(), y + 1.0);
        // No steps leave the cursor where it is.
        cursor->nudge(0, 2);
        QCOMPARE(pointOf(cursor).y(), y + 1.0);
    }

    void theCurrentCursorIsDrawnLastAndTwiceAsWide()
    {
        ListFixture f;
        f.list.addCartesianCursor(-1);
        f.list.addCartesianCursor(-1);
        placeAt(f.list.at(0), 100.0, 50.0);
        placeAt(f.list.at(1), 150.0, 20.0);
        f.list.setCurrent(1);
        QImage image = drawn(f.list);
        // The current cursor's vertical line is two pixels wide, the other's one.
        auto lineWidthAt = [&image](int x, int y) {
            int width = 0;
            for (int dx = -3; dx <= 3; ++dx)
                width += isWhite(image, x + dx, y) ? 0 : 1;
            return width;
        };
        QCOMPARE(lineWidthAt(100, 70), 1);
        QCOMPARE(lineWidthAt(150, 70), 2);
        // The handle square spans 2 x 5 pixels.
        QVERIFY(!isWhite(image, 100 - 5, 50 - 5));
        QVERIFY(!isWhite(image, 100 + 4, 50 + 4));
        QVERIFY(isWhite(image, 100 + 5, 50 + 5));
        // A hidden cursor is not drawn.
        f.list.at(0)->setVisible(false);
        image = drawn(f.list);
        QVERIFY(isWhite(image, 100, 70));
    }

    void theLinkedCrosshairIsThinAndHasNoHandle()
    {
        ListFixture f;
        f.list.addLinkedCrosshairCursor(-1);
        CursorBase* linked = f.list.at(0);
        placeAt(linked, 100.0, 50.0);
        const QImage image = drawn(f.list);
        // Difference with #222222 on white leaves #DDDDDD; the outer lines #555555.
        QCOMPARE(QColor(image.pixel(100, 10)).red(), 0xDD);
        QCOMPARE(QColor(image.pixel(99, 10)).red(), 0x55);
        QVERIFY(isWhite(image, 102, 10));
        // No handle square around the point.
        QVERIFY(isWhite(image, 95, 45));
    }

    // A view that follows the linked crosshair of another view links its own crosshair to
    // it when its cursors are updated; moving one then moves the other.
    void linkedCrosshairsFollowTheFollowedView()
    {
        FileNode* file = openFile(runFile("vldata"));
        auto first = makeLinearView(file);
        const QString firstCrosshair = first->cursors().addLinkedCrosshairCursor(-1);
        auto second = makeView<TestView>(file, nullptr, firstCrosshair, 2, StyleHandle(StyleKind::XAxis),
                                         StyleHandle(StyleKind::SecondXAxis));
        second->setAxisRanges(&horizontalRange, &verticalRange);
        second->resize(viewWidth, viewHeight, nullptr);
        QVERIFY(!second->cursors().addLinkedCrosshairCursor(-1).isNull());
        CursorBase* a = first->cursors().at(0);
        CursorBase* b = second->cursors().at(0);
        placeAt(b, 120.0, 30.0);
        placeAt(a, 100.0, 50.0);
        QCOMPARE(pointOf(b), QPointF(120.0, 30.0));
        second->cursors().updateCursors();
        placeAt(a, 80.0, 60.0);
        QCOMPARE(pointOf(b), QPointF(80.0, 60.0));
        // The followed view's own crosshair follows nothing of the other's view.
        first->cursors().updateCursors();
        placeAt(b, 90.0, 40.0);
        QCOMPARE(pointOf(a), QPointF(90.0, 40.0));
    }

    // A point that changes outside the cursor reaches the cursor through its watch on the
    // next event-loop turn, and the cursors are handed the view's data again; the picture,
    // which shows the same data, is not made again.
    void aPointChangeServesTheCursorsWithoutANewPicture()
    {
        FileNode* file = openFile(runFile("vldata"));
        auto view = makeLinearView(file);
        view->cursors().addCartesianCursor(-1);
        CursorBase* cursor = view->cursors().at(0);
        QCoreApplication::processEvents();
        QTest::qWait(50);
        const int applied = view->applied;
        const int served = view->worker()->cursorRefreshesRun();
        {
            ParamSysLocker locker;
            CursorNode* node = cursor->node();
            node->styles.first.setCoordinate(node->point(0), 70.0);
        }
        QTRY_VERIFY(view->worker()->cursorRefreshesRun() > served);
        cursor->updatePixelPositions();
        QCOMPARE(cursor->pixel(0).x(), 70);
        QTest::qWait(50);
        QCOMPARE(view->applied.load(), applied);
    }

    void theHoverCrosshairIsDashed()
    {
        ListFixture f;
        f.list.addHoverCrosshairCursor();
        CursorBase* hover = f.list.at(0);
        placeAt(hover, 100.0, 50.0);
        hover->setVisible(true);
        const QImage image = drawn(f.list);
        int gaps = 0;
        for (int y = 0; y < viewHeight; ++y)
            gaps += isWhite(image, 100, y) ? 1 : 0;
        QVERIFY(gaps > 10);
        QVERIFY(gaps < viewHeight - 10);
        QVERIFY(isWhite(image, 95, 45));
    }

    void labelsStandInsideTheView_data()
    {
        QTest::addColumn<int>("placement");
        QTest::addColumn<QPoint>("cursor");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("beside, right edge") << int(PositionLabel::BesidePoint) << QPoint(140, 50) << QPoint(75, 45);
        QTest::newRow("beside, top edge") << int(PositionLabel::BesidePoint) << QPoint(20, 9) << QPoint(25, 37);
        QTest::newRow("beside, inside") << int(PositionLabel::BesidePoint) << QPoint(20, 10) << QPoint(25, 5);
        QTest::newRow("left, near the bottom") << int(PositionLabel::LeftEdge) << QPoint(20, 80) << QPoint(1, 62);
        QTest::newRow("left, high") << int(PositionLabel::LeftEdge) << QPoint(20, 72) << QPoint(1, 100);
        QTest::newRow("bottom, near the left") << int(PositionLabel::BottomEdge) << QPoint(59, 50) << QPoint(64, 99);
        QTest::newRow("bottom, inside") << int(PositionLabel::BottomEdge) << QPoint(60, 50) << QPoint(0, 99);
    }

    void labelsStandInsideTheView()
    {
        QFETCH(int, placement);
        QFETCH(QPoint, cursor);
        QFETCH(QPoint, expected);
        int x = -1;
        int y = -1;
        PositionLabel::placementPoint(placement, viewWidth, viewHeight, CartesianKind, 0, cursor.x(), cursor.y(), 0,
                                      0, x, y);
        QCOMPARE(QPoint(x, y), expected);
    }

    // The edge labels read the point's values along the view's axes, not the names of the
    // leaves that hold them: on the x and z axes the point in the scan's plane, which the
    // view lays out and its rulers read.
    void edgeLabelsShowThePointsValues()
    {
        ListFixture f;
        CursorBase* cursor = f.addCartesianAt(17.0, 23.0);
        for (int index : {0, 1}) {
            PositionLabel* label = cursor->positionLabel(index);
            QVERIFY(label);
            QString text;
            int x = 0;
            int y = 0;
            QVERIFY(label->compute(text, x, y));
            QString expected;
            QString leafName;
            {
                ParamSysLocker locker;
                CursorNode* node = cursor->node();
                const auto& style = index == 0 ? node->styles.first : node->styles.second;
                const bool planeAxis = style.kind() == int(hmi::model::StyleKind::XAxis)
                                       || style.kind() == int(hmi::model::StyleKind::ZAxis);
                auto* leaf = dynamic_cast<hmi::param::Leaf*>(planeAxis ? style.sourceNodeOf(node->point(0))
                                                                       : style.coordinateLeafOf(node->point(0)));
                QVERIFY(leaf);
                leafName = leaf->objectName();
                expected = leaf->roundedText();
            }
            QVERIFY2(text.startsWith(expected), qPrintable(text));
            QVERIFY2(!text.contains(leafName), qPrintable(text));
        }
    }

    void aLabelWhoseRecordWentDrawsNothing()
    {
        ListFixture f;
        f.list.addCartesianCursor(-1);
        PositionLabel* label = f.list.at(0)->positionLabel(2);
        QVERIFY(label);
        QString text;
        int x = 0;
        int y = 0;
        QVERIFY(label->compute(text, x, y));
        QVERIFY(text.startsWith(f.list.at(0)->displayName()));
        {
            ParamSysLocker locker(false);
            nodeOf(f.list.at(0))->pointCount.setCount(0);
        }
        QVERIFY(!label->compute(text, x, y));
    }

    void theFirstSlotHoldsThePeak_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QList<bool>>("valid");
        QTest::addColumn<bool>("second");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("keptValid");
        QTest::addColumn<double>("kept");
        const int cartesian = CartesianKind;
        QTest::newRow("peak") << cartesian << QList<double>{3.0, -7.0, 5.0} << QList<bool>{true, true, true} << false
                              << false << true << -7.0;
        QTest::newRow("invalid after") << cartesian << QList<double>{3.0, -7.0, 0.0} << QList<bool>{true, true, false}
                                       << false << false << true << -7.0;
        QTest::newRow("second: last valid") << int(FreehandKind) << QList<double>{3.0, -7.0, 5.0, 9.0}
                                            << QList<bool>{true, true, true, false} << true << false << true << 5.0;
        // A cartesian cursor's node has no second record: nothing is kept for it.
        QTest::newRow("second without a record") << cartesian << QList<double>{3.0} << QList<bool>{true} << true
                                                 << false << false << 0.0;
        // Offline every candidate ends its pass: the last one stands, valid or not.
        QTest::newRow("offline: no peak hold") << cartesian << QList<double>{3.0, -7.0, 5.0}
                                               << QList<bool>{true, true, true} << false << true << true << 5.0;
        QTest::newRow("offline: an invalid one clears") << cartesian << QList<double>{3.0, -7.0, 0.0}
                                                        << QList<bool>{true, true, false} << false << true << false
                                                        << 0.0;
    }

    void theFirstSlotHoldsThePeak()
    {
        QFETCH(int, kind);
        QFETCH(QList<double>, values);
        QFETCH(QList<bool>, valid);
        QFETCH(bool, second);
        QFETCH(bool, offline);
        QFETCH(bool, keptValid);
        QFETCH(double, kept);
        ListFixture f;
        hmi::param::DevEntry* device = nullptr;
        {
            ParamSysLocker locker(false);
            device = dynamic_cast<hmi::param::DevEntry*>(f.file->config()->inspection()->devReference()->target());
            QVERIFY2(device, "the view tests' file is bound to a device");
            device->offline.setValue(offline);
        }
        auto online = qScopeGuard([device] {
            ParamSysLocker locker(false);
            device->offline.setValue(false);
        });
        CursorBase* cursor = nullptr;
        if (kind == CartesianKind) {
            f.list.addCartesianCursor(-1);
            cursor = f.list.at(0);
        } else {
            // The measuring cursors' classes are the base's with drawing of their own: the
            // base on the kind's measuring node keeps the samples alike.
            cursor = new CursorBase(-1, f.view.get(), *f.list.stylePair(), kind, 2, false);
            QVERIFY(!f.list.append(cursor).isNull());
        }
        for (int i = 0; i < values.size(); ++i)
            cursor->storeSample(second, valid.at(i), 0, i, 0, values.at(i), 0.0);
        QCOMPARE(cursor->keptSample(second).value, kept);
        QCOMPARE(cursor->keptSample(second).valid, keptValid);
        if (offline && !second) {
            // Each candidate reached the node as it came.
            ParamSysLocker locker;
            QCOMPARE(cursor->node()->measurementValid.value(), keptValid);
            QCOMPARE(cursor->node()->firstMeasurement.sizingAmplitude->value(), kept);
        }
        // A pass with no valid candidate keeps nothing.
        cursor->flushSamples();
        cursor->storeSample(second, false, 0, 0, 0, 4.0, 0.0);
        cursor->flushSamples();
        QVERIFY(!cursor->keptSample(second).valid);
        QCOMPARE(cursor->keptSample(second).value, 0.0);
    }

    // A drag or a keyboard step of a measuring cursor makes its kept measurements stale.
    void aMoveClearsTheStoredMeasurements_data()
    {
        QTest::addColumn<bool>("drag");
        QTest::newRow("drag") << true;
        QTest::newRow("keyboard step") << false;
    }

    void aMoveClearsTheStoredMeasurements()
    {
        QFETCH(bool, drag);
        ListFixture f;
        auto* cursor = new CursorBase(-1, f.view.get(), *f.list.stylePair(), FreehandKind, 2, false);
        QVERIFY(!f.list.append(cursor).isNull());
        hmi::model::ExtendedCursorNode* node = nullptr;
        {
            ParamSysLocker locker(false);
            node = dynamic_cast<hmi::model::ExtendedCursorNode*>(cursor->node());
            QVERIFY(node);
            node->storedA.setValue(true);
            node->storedB.setValue(true);
        }
        if (drag)
            cursor->dragTo(11, 60, 30, 0);
        else
            cursor->nudge(3, 2);
        ParamSysLocker locker;
        QVERIFY(!node->storedA.value());
        QVERIFY(!node->storedB.value());
    }

    void publishedReadingsAreUnavailableInsteadOfInfinite_data()
    {
        QTest::addColumn<quint32>("samples");
        QTest::addColumn<double>("reference");
        QTest::addColumn<bool>("positionsAvailable");
        QTest::addColumn<bool>("deviationAvailable");
        QTest::newRow("ordinary") << quint32(50) << 80.0 << true << true;
        QTest::newRow("no samples") << quint32(0) << 80.0 << false << false;
        QTest::newRow("no part reference") << quint32(50) << 0.0 << true << false;
    }

    void publishedReadingsAreUnavailableInsteadOfInfinite()
    {
        QFETCH(quint32, samples);
        QFETCH(double, reference);
        QFETCH(bool, positionsAvailable);
        QFETCH(bool, deviationAvailable);
        ListFixture f(4);
        f.view->setPartReference(reference);
        f.list.addCartesianCursor(-1);
        const QString name = f.list.at(0)->displayName();

        std::vector<qint16> data(samples, 100);
        SampleBuffer buffer = SampleBuffer::view(data.data(), samples);
        for (int k = 0; k < 4; ++k)
            buffer.setResult(k, 10 * (k + 1));
        buffer.setUnmeasured(false);
        f.list.notifyCursors({buffer}, 0, 2);

        for (int k = 0; k < 5; ++k) {
            const PublishedReading reading = readingOf(f.file, name + cartesianSuffix(k));
            QVERIFY(reading.found);
            const bool available = k < 4 ? positionsAvailable : deviationAvailable;
            QCOMPARE(reading.available, available);
            QVERIFY2(!std::isinf(reading.value), qPrintable(QStringLiteral("value %1").arg(k + 1)));
        }
    }

    // Delete on the current cursor: a gate stays while the view is being edited; other
    // kinds go whatever the flag says.
    void deleteRespectsTheViewsEditFlag_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("removed");
        QTest::newRow("gate, editing") << int(GateKind) << true << false;
        QTest::newRow("gate, not editing") << int(GateKind) << false << true;
        QTest::newRow("cartesian, editing") << int(CartesianKind) << true << true;
    }

    void deleteRespectsTheViewsEditFlag()
    {
        QFETCH(int, kind);
        QFETCH(bool, editing);
        QFETCH(bool, removed);
        ListFixture f;
        QString id;
        if (kind == CartesianKind) {
            id = f.list.addCartesianCursor(-1);
        } else {
            auto* cursor = new CursorBase(-1, f.view.get(), *f.list.stylePair(), kind, 2, false);
            id = f.list.append(cursor);
        }
        QVERIFY(!id.isNull());
        {
            hmi::model::ViewItemWriteLock locker(f.view->viewNode());
            f.view->viewNode()->editFlag.setValue(editing);
        }
        f.list.setCurrent(f.list.indexOfId(id));
        const int nodes = cursorNodeCount(f.file);
        f.list.deleteSelected();
        QCOMPARE(f.list.indexOfId(id) == -1, removed);
        QCOMPARE(cursorNodeCount(f.file), removed ? nodes - 1 : nodes);
    }

    // The measurement of a one-point cursor: the sample under its point in the buffer the
    // data mode chooses, at the gate position the gate mode chooses, written to its node.
    void aOnePointCursorMeasuresTheSampleAtItsGate_data()
    {
        QTest::addColumn<int>("gateMode");
        QTest::addColumn<int>("dataMode");
        QTest::addColumn<int>("sample");
        QTest::addColumn<bool>("gateEnabled");
        QTest::addColumn<bool>("measuring");
        QTest::addColumn<int>("dataOffset");
        QTest::addColumn<bool>("offsetFlag");
        QTest::addColumn<int>("firstIndexShift");
        QTest::addColumn<bool>("depthData");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("extra");
        // The sample axis spans 50 units over the buffer's samples (at + 8 of them).
        QTest::newRow("half scale") << 0 << 2 << 8189 << true << true << 0 << false << 0 << false << true << 0.0;
        QTest::newRow("negative") << 0 << 2 << -32752 << true << true << 0 << false << 0 << false << true << 0.0;
        QTest::newRow("no data marker") << 0 << 2 << 32753 << true << true << 0 << false << 0 << false << false << 0.0;
        QTest::newRow("negative no data") << 0 << 2 << -32760 << true << true << 0 << false << 0 << false << false
                                          << 0.0;
        QTest::newRow("gate mode 1") << 1 << 2 << 8000 << true << true << 0 << false << 0 << false << true << 0.0;
        QTest::newRow("gate mode 1, depth view") << 1 << 2 << 8000 << true << true << 0 << false << 0 << true << true
                                                 << 0.0;
        QTest::newRow("gate mode 2, amplitude view") << 2 << 2 << 8000 << true << true << 0 << false << 0 << false
                                                     << true << 0.0;
        QTest::newRow("gate mode 2, depth view") << 2 << 2 << 40 << true << true << 0 << false << 0 << true << true
                                                 << 40.0 * 50.0;
        QTest::newRow("gate off") << 0 << 2 << 16384 << false << true << 0 << false << 0 << false << false << 0.0;
        QTest::newRow("line buffer") << 0 << 1 << 12000 << true << true << 0 << false << 0 << false << true << 0.0;
        QTest::newRow("line before the first") << 0 << 3 << 12000 << true << true << 0 << false << 1 << false << false
                                               << 0.0;
        QTest::newRow("data offset") << 0 << 2 << 9000 << true << true << 3 << false << 0 << false << true << 0.0;
        QTest::newRow("data offset off by flag") << 0 << 2 << 9000 << true << true << 3 << true << 0 << false << true
                                                 << 0.0;
        // Gate mode 3 measures only on the views that show the followed cursor's data.
        QTest::newRow("gate mode 3, plain view") << 3 << 2 << 9000 << true << true << 0 << false << 0 << false
                                                 << false << 0.0;
        QTest::newRow("not measuring") << 0 << 2 << 16384 << true << false << 0 << false << 0 << false << false << 0.0;
    }

    void aOnePointCursorMeasuresTheSampleAtItsGate()
    {
        QFETCH(int, gateMode);
        QFETCH(int, dataMode);
        QFETCH(int, sample);
        QFETCH(bool, gateEnabled);
        QFETCH(bool, measuring);
        QFETCH(int, dataOffset);
        QFETCH(bool, offsetFlag);
        QFETCH(int, firstIndexShift);
        QFETCH(bool, depthData);
        QFETCH(bool, valid);
        QFETCH(double, extra);
        ListFixture f;
        CursorBase* cursor = f.addCartesianAt(40.0, 30.0);
        CursorNode* node = nodeOf(cursor);
        f.view->setDepthData(depthData);
        {
            ViewLocker viewLock(f.view.get());
            f.view->grid().sampleStart = 10.0f;
            f.view->grid().sampleEnd = 60.0f;
        }
        int line = 0;
        int gateIndex = 0;
        {
            ParamSysLocker locker(false);
            hmi::model::CursorMeasurements* point = node->point(0);
            point->gateEnabled->setValue(gateEnabled);
            node->measurementEnabled.setValue(measuring);
            // A stale reading that a measurement overwrites and a cursor that does not
            // measure keeps.
            node->measurementValid.setValue(true);
            node->firstMeasurement.sizingAmplitude->setValue(7.0);
            line = point->stepIndex->value();
            gateIndex = gateMode == 0 ? point->pathIndex->value() : point->xIndex->value();
        }
        QVERIFY(line >= 0);
        QVERIFY(gateIndex >= 0);
        {
            hmi::model::ViewItemWriteLock locker(f.view->viewNode());
            f.view->viewNode()->dataOffsetFlag.setValue(offsetFlag);
        }
        f.view->setDataOffset(dataOffset);
        f.view->setFirstIndex(firstIndexShift == 0 ? 0 : line + firstIndexShift);
        // The buffer holds a background everywhere and the sample where the gate reads.
        const int at = gateIndex + (offsetFlag ? 0 : dataOffset);
        const qint16 background = 1000;
        SampleBuffer buffer = SampleBuffer::zeros(quint32(at + 8));
        for (quint32 i = 0; i < buffer.count(); ++i)
            buffer.set(i, background);
        buffer.set(quint32(at), qint16(sample));
        QList<SampleBuffer> buffers;
        if (dataMode == 2) {
            buffers.append(buffer);
        } else {
            for (int i = 0; i <= line; ++i)
                buffers.append(i == line ? buffer : SampleBuffer::zeros(4));
        }
        f.list.notifyCursors(buffers, gateMode, dataMode);

        ParamSysLocker locker;
        if (!measuring) {
            QVERIFY(node->measurementValid.value());
            QCOMPARE(node->firstMeasurement.sizingAmplitude->value(), 7.0);
            return;
        }
        // The recording's full scale: 16377 codes are 100 %.
        const double expected = valid ? double(sample) * 100.0 / 16377.0 : 0.0;
        QCOMPARE(node->measurementValid.value(), valid);
        QCOMPARE(cursor->keptSample(false).valid, valid);
        QCOMPARE(node->firstMeasurement.sizingAmplitude->value(), expected);
        QCOMPARE(node->extraValue.value(), extra / double(at + 8));
    }

    // The record of a measurement stands at the encoder cells of the point it was taken
    // at: the cells read back from the record are the point's.
    void aMeasurementIsPlacedAtThePointsCells()
    {
        ListFixture f;
        CursorBase* cursor = f.addCartesianAt(150.0, 70.0);
        CursorNode* node = nodeOf(cursor);
        int cellX = 0;
        int cellY = 0;
        {
            ParamSysLocker locker(false);
            node->point(0)->gateEnabled->setValue(true);
            cellX = node->point(0)->xIndex->value();
            cellY = node->point(0)->yIndex->value();
            QVERIFY2(cellX != node->firstMeasurement.xIndex->value() || cellY != node->firstMeasurement.yIndex->value(),
                     "the fixture's point must stand away from where the record starts");
        }
        f.list.notifyCursors({SampleBuffer::zeros(4096)}, 0, 2);
        ParamSysLocker locker;
        QCOMPARE(node->firstMeasurement.xIndex->value(), cellX);
        QCOMPARE(node->firstMeasurement.yIndex->value(), cellY);
    }

    // Gate mode 3 on the views that show the followed cursor's data: the frame is the
    // followed cursor's (type 14) or the point's own (the merged strips 37 and 41), a frame
    // outside the recorded ones is read at their middle, and the sample is the one under
    // the point's path distance along the sample axis (on the strips counted from the
    // followed cursor's).
    void gateModeThreeReadsByPosition_data()
    {
        QTest::addColumn<int>("typeCode");
        QTest::addColumn<bool>("frameRecorded");
        for (int code : {14, 37, 41}) {
            QTest::newRow(qPrintable(QStringLiteral("type %1").arg(code))) << code << true;
            QTest::newRow(qPrintable(QStringLiteral("type %1, frame not recorded").arg(code))) << code << false;
        }
    }

    void gateModeThreeReadsByPosition()
    {
        QFETCH(int, typeCode);
        QFETCH(bool, frameRecorded);
        FileNode* file = openFile(runFile("vldata"));
        auto followedView = makeLinearView(file);
        const QString followedId = followedView->cursors().addCartesianCursor(-1);
        CursorBase* followed = followedView->cursors().at(0);
        placeAt(followed, 40.0, 30.0);
        auto view = makeView<TestView>(file, nullptr, followedId, typeCode, StyleHandle(StyleKind::XAxis),
                                       StyleHandle(StyleKind::SecondXAxis));
        view->setAxisRanges(&horizontalRange, &verticalRange);
        view->resize(viewWidth, viewHeight, nullptr);
        view->cursors().addCartesianCursor(-1);
        CursorBase* cursor = view->cursors().at(view->cursors().count() - 1);
        const bool strip = typeCode != 14;
        int ownFrame = 0;
        int followedFrame = 0;
        double distance = 0.0;
        {
            ParamSysLocker locker(false);
            CursorNode* node = cursor->node();
            // The point beside the followed one, a little further along the beam.
            const hmi::model::PointPosition& at = nodeOf(followed)->point(0)->position();
            node->point(0)->setPosition(at.value3 + 2.0, at.value4, at.value5 + 4.0);
            node->point(0)->gateEnabled->setValue(true);
            ownFrame = node->point(0)->stepIndex->value();
            followedFrame = nodeOf(followed)->point(0)->stepIndex->value();
            distance = node->point(0)->pathDistance->value();
            if (strip)
                distance -= nodeOf(followed)->point(0)->pathDistance->value();
        }
        const int frame = strip ? ownFrame : followedFrame;
        QVERIFY2(frame >= 1 && ownFrame != followedFrame, "the fixture's points must stand on frames of their own");
        // The sample axis spans 100 units over 100 samples from 0; the buffer of the frame
        // that must be read holds 2000 + j at sample j, every other one a background.
        const int samples = 100;
        {
            ViewLocker viewLock(view.get());
            view->grid().sampleStart = 0.0f;
            view->grid().sampleEnd = float(samples);
            view->grid().count0 = frameRecorded ? frame + 1 : frame;
            view->grid().step0 = 1.0;
        }
        const int read = frameRecorded ? frame : (frame - 1) / 2;
        const int sampleIndex = int(std::floor(distance));
        QVERIFY2(sampleIndex >= 0 && sampleIndex < samples, "the point's path distance must lie on the sample axis");
        QList<SampleBuffer> buffers;
        for (int b = 0; b <= frame; ++b) {
            SampleBuffer buffer = SampleBuffer::zeros(quint32(samples));
            for (int j = 0; j < samples; ++j)
                buffer.set(quint32(j), qint16(b == read ? 2000 + j : 1000));
            buffers.append(buffer);
        }
        view->cursors().notifyCursors(buffers, 3, 1);

        ParamSysLocker locker;
        CursorNode* node = cursor->node();
        QVERIFY(node->measurementValid.value());
        QCOMPARE(node->firstMeasurement.sizingAmplitude->value(), (2000.0 + sampleIndex) * 100.0 / 16377.0);
    }

    // A position from pixels on a view of relative coordinates is taken from the first
    // point's reference value along the x axis; other views keep it absolute.
    void relativeViewsTakePositionsFromTheReference_data()
    {
        QTest::addColumn<int>("typeCode");
        QTest::addColumn<bool>("relative");
        for (int code : {36, 37, 39, 40, 41})
            QTest::newRow(qPrintable(QStringLiteral("type %1").arg(code))) << code << true;
        for (int code : {2, 38})
            QTest::newRow(qPrintable(QStringLiteral("type %1").arg(code))) << code << false;
    }

    void relativeViewsTakePositionsFromTheReference()
    {
        QFETCH(int, typeCode);
        QFETCH(bool, relative);
        // The absolute view's position is the same for every row: taken once, it spares
        // each later row a file of its own.
        if (!m_absolutePosition) {
            ListFixture absoluteFixture;
            CursorBase* absolute = absoluteFixture.addCartesianAt(40.0, 30.0);
            absolute->dragTo(11, 120, 50, 0);
            m_absolutePosition = pointOf(absolute);
        }
        ListFixture f(typeCode);
        CursorBase* cursor = f.addCartesianAt(40.0, 30.0);
        double reference = 0.0;
        {
            ParamSysLocker locker;
            reference = CursorBase::referenceValueOf(nodeOf(cursor)->point(0));
        }
        cursor->dragTo(11, 120, 50, 0);
        const QPointF expected = *m_absolutePosition;
        const QPointF got = pointOf(cursor);
        QCOMPARE(got.y(), expected.y());
        if (relative) {
            QVERIFY2(std::abs(reference) > 1e-9, "the fixture's reference must move the position");
            QVERIFY(std::abs(got.x() - (expected.x() - reference)) < 1e-6);
        } else {
            QCOMPARE(got.x(), expected.x());
        }
    }

    void aRemovedCursorTakesItsPublishedValues()
    {
        ListFixture f(5);
        f.list.addCartesianCursor(-1);
        const QString name = f.list.at(0)->displayName();
        QVERIFY(readingOf(f.file, name + cartesianSuffix(0)).found);
        // One of them deleted in between.
        {
            ParamSysLocker locker(false);
            hmi::param::ListParam* pool = f.file->measurementPool();
            pool->snapshotElements();
            pool->removeElement(pool->elementNamed(name + cartesianSuffix(1)));
            pool->commitElements();
        }
        f.list.removeCursor(f.list.at(0));
        QCOMPARE(poolNames(f.file), QStringList());
    }

    // What a cursor publishes follows its view's type: every view but those of the type
    // codes 6 and 18 to 23 shows the first point's position values (a one-point cursor's
    // marked), the views of the sample records add the cartesian readings.
    void publishedValuesFollowTheViewType_data()
    {
        QTest::addColumn<int>("typeCode");
        QTest::addColumn<QStringList>("names");
        const QStringList positions{"Cartesian1_PPath", "Cartesian1_PX", "Cartesian1_PY"};
        const QStringList readings{"Cartesian1Dv", "Cartesian1S1", "Cartesian1S2", "Cartesian1S3", "Cartesian1S4"};
        QTest::newRow("plain view") << 2 << positions;
        QTest::newRow("record view 4") << 4 << readings + positions;
        QTest::newRow("record view 5") << 5 << readings + positions;
        QTest::newRow("type 6") << 6 << QStringList();
        QTest::newRow("type 18") << 18 << QStringList();
        QTest::newRow("type 23") << 23 << QStringList();
        QTest::newRow("type 24") << 24 << positions;
    }

    void publishedValuesFollowTheViewType()
    {
        QFETCH(int, typeCode);
        QFETCH(QStringList, names);
        ListFixture f(typeCode);
        CursorBase* cursor = f.addCartesianAt(120.0, 40.0);
        QStringList sorted = poolNames(f.file);
        sorted.sort();
        QStringList expected = names;
        expected.sort();
        QCOMPARE(sorted, expected);
        QCOMPARE(cursor->derivedNodes().size(), names.size());
        if (names.isEmpty())
            return;
        // The copies follow the point.
        double pointX = 0.0;
        {
            ParamSysLocker locker;
            pointX = cursor->node()->point(0)->pointX->value();
        }
        QCOMPARE(readingOf(f.file, QStringLiteral("Cartesian1_PX")).value, pointX);
        // Each is shown as its row says: lengths in millimetres to the hundredth, the
        // deviation in percent to the tenth; never the ten decimals of a bare double.
        {
            ParamSysLocker locker;
            for (const QString& name : names) {
                auto* leaf = dynamic_cast<hmi::param::Leaf*>(f.file->measurementPool()->elementNamed(name));
                QVERIFY(leaf);
                const bool deviation = name.endsWith(cartesianSuffix(4));
                const QString unit = hmi::labelTableText(deviation ? hmi::Ratio : hmi::LengthMm, true);
                const QRegularExpression shown(QStringLiteral("^-?\\d+\\.\\d{%1}%2$")
                                                   .arg(deviation ? 1 : 2)
                                                   .arg(QRegularExpression::escape(unit)));
                const QString text = hmi::param::leafValueText(leaf);
                QVERIFY2(shown.match(text).hasMatch(), qPrintable(name + QStringLiteral(": ") + text));
            }
        }
        // A new number replaces them by values under the new name.
        cursor->renumber(7);
        sorted = poolNames(f.file);
        sorted.sort();
        expected.replaceInStrings(QStringLiteral("Cartesian1"), QStringLiteral("Cartesian7"));
        expected.sort();
        QCOMPARE(sorted, expected);
    }

    // The linked crosshair's point is marked as one point's; the hover crosshair publishes
    // nothing.
    void theCrosshairsPublishTheirPositions()
    {
        ListFixture f;
        f.list.addLinkedCrosshairCursor(-1);
        f.list.addHoverCrosshairCursor();
        QStringList names = poolNames(f.file);
        names.sort();
        const QString prefix = cursorKindDisplayText(LinkedCrosshairKind) + QStringLiteral("1_P");
        QCOMPARE(names, (QStringList{prefix + "Path", prefix + "X", prefix + "Y"}));
    }

    // A step limit of the cursor's style bounds each keyboard step; without one a step
    // moves the pixels' worth of the axis.
    void aNudgeMovesNoFurtherThanTheStepLimit_data()
    {
        QTest::addColumn<double>("limit");
        QTest::addColumn<int>("steps");
        QTest::addColumn<double>("moved");
        QTest::newRow("no limit") << 0.0 << 10 << 10.0;
        QTest::newRow("limit 2") << 2.0 << 10 << 2.0;
        QTest::newRow("limit 2, backwards") << 2.0 << -10 << -2.0;
        QTest::newRow("limit above the step") << 50.0 << 10 << 10.0;
        QTest::newRow("no steps") << 2.0 << 0 << 0.0;
    }

    void aNudgeMovesNoFurtherThanTheStepLimit()
    {
        QFETCH(double, limit);
        QFETCH(int, steps);
        QFETCH(double, moved);
        ListFixture f;
        CursorBase* cursor = f.addCartesianAt(100.0, 50.0);
        {
            ParamSysLocker locker(false);
            cursor->node()->styles.first.style().stepSize = limit;
        }
        cursor->nudge(steps, 1);
        QCOMPARE(pointOf(cursor), QPointF(100.0 + moved, 50.0));
    }

    // On the sector views (type codes 0 and 9) of a scan of kind 1 that starts at 0 the
    // crosshair shares its x with the view's angular cursors; elsewhere it does not.
    void theLinkedCrosshairLinksTheAngularCursors_data()
    {
        QTest::addColumn<int>("typeCode");
        QTest::addColumn<double>("rangeStart");
        QTest::addColumn<bool>("linked");
        QTest::newRow("sector view 9") << 9 << 0.0 << true;
        QTest::newRow("sector view 0") << 0 << 0.0 << true;
        QTest::newRow("another view") << 2 << 0.0 << false;
        QTest::newRow("range not from 0") << 9 << 5.0 << false;
    }

    void theLinkedCrosshairLinksTheAngularCursors()
    {
        QFETCH(int, typeCode);
        QFETCH(double, rangeStart);
        QFETCH(bool, linked);
        // The recording's scan is of kind 0 and its data fix it; its configuration's scan
        // takes the kind 1 the link is for (a new kind is a new scan node: before the view).
        FileNode* file = openFile(runFile("vlcfg"));
        {
            ParamSysLocker locker(false);
            auto* entry = dynamic_cast<hmi::model::ScanEntry*>(file->config()->scans()->children().first());
            QVERIFY(entry && entry->scanObject());
            entry->scanObject()->kind().setValue(hmi::param::ScanKind(1));
        }
        auto view = makeLinearView(file, typeCode);
        CursorList& list = view->cursors();
        CursorNode* angular = nullptr;
        {
            ParamSysLocker locker(false);
            hmi::model::ScanNode* scan = view->viewNode()->scan();
            QVERIFY(scan && scan->isKind1());
            scan->rangeStart().setValue(rangeStart);
            QCOMPARE(scan->rangeStart().value(), rangeStart);
            hmi::param::ListParam* cursors = file->worker()->itemsA;
            cursors->snapshotElements();
            angular = hmi::model::createCursorNode(hmi::model::CursorNodeClass::Plain, cursors,
                                                   QStringLiteral("angular"), -1, AngularKind, *list.stylePair(),
                                                   view->viewId());
            cursors->commitElements();
            angular->pointCount.setCount(1);
            angular->styles.first.setCoordinate(angular->point(0), 30.0);
        }
        // The list makes no crosshair on a file without acquisition data: made directly.
        auto* crosshair = new LinkedCrosshairCursor(-1, view.get(), *list.stylePair());
        QVERIFY(!list.append(crosshair).isNull());
        placeAt(crosshair, 100.0, 50.0);
        list.updateCursors();
        placeAt(crosshair, 140.0, 60.0);
        ParamSysLocker locker;
        QCOMPARE(angular->styles.first.coordinateOf(angular->point(0)), linked ? 140.0 : 30.0);
    }

    // A record handed to the view reaches the view kind first, then every cursor with
    // the view's first and last stage codes: a cartesian cursor reads its readings from
    // the first buffer under the last code 2 and takes nothing under another code. A
    // list goes as a record with both values 0. Another kind of cursor in the list takes
    // its share without harm.
    void deliveredDataReachesEveryCursor_data()
    {
        QTest::addColumn<int>("firstCode");
        QTest::addColumn<int>("lastCode");
        QTest::addColumn<bool>("asRecord");
        QTest::addColumn<bool>("read");
        QTest::newRow("last code 2") << 7 << 2 << false << true;
        QTest::newRow("last code 2, a record") << 7 << 2 << true << true;
        QTest::newRow("first code 2 only") << 2 << 7 << false << false;
        QTest::newRow("no code the cursors read") << 7 << 7 << true << false;
    }
    void deliveredDataReachesEveryCursor()
    {
        QFETCH(int, firstCode);
        QFETCH(int, lastCode);
        QFETCH(bool, asRecord);
        QFETCH(bool, read);
        FileNode* file = openFile(runFile("vldata"));
        StageCodeView view(file->objectName(), firstScanId(file), firstCode, lastCode);
        QCOMPARE(view.firstStageCode(), firstCode);
        QCOMPARE(view.lastStageCode(), lastCode);
        CursorList& list = view.cursors();
        QVERIFY(!list.addCartesianCursor(-1).isNull());
        QVERIFY(!list.addAngularCursor(-1).isNull());
        QVERIFY(!list.addCartesianCursor(-1).isNull());
        const QString names[] = {list.at(0)->displayName(), list.at(2)->displayName()};

        constexpr quint32 samples = 50;
        std::vector<qint16> data(samples, 100);
        SampleBuffer buffer = SampleBuffer::view(data.data(), samples);
        for (int k = 0; k < 4; ++k)
            buffer.setResult(k, 10 * (k + 1));
        buffer.setUnmeasured(false);

        const PublishedReading before[] = {readingOf(file, names[0] + cartesianSuffix(0)),
                                           readingOf(file, names[1] + cartesianSuffix(0))};
        PublishedReading heardFirst;
        view.onRecord = [&] { heardFirst = readingOf(file, names[1] + cartesianSuffix(0)); };
        if (asRecord)
            view.deliverCursorData(CursorDataRecord{{buffer}, 5, 6});
        else
            view.deliverCursorData(QList<SampleBuffer>{buffer});

        QCOMPARE(view.records.size(), 1);
        const CursorDataRecord& heard = view.records.constFirst();
        QCOMPARE(heard.buffers.size(), 1);
        QCOMPARE(heard.buffers.constFirst().constData(), buffer.constData());
        QCOMPARE(heard.valueA, asRecord ? 5 : 0);
        QCOMPARE(heard.valueB, asRecord ? 6 : 0);
        // The view kind hears of the data before the cursors read it.
        QVERIFY(sameReading(heardFirst, before[1]));

        double start = 0.0;
        double range = 0.0;
        {
            ViewLocker locker(&view);
            start = double(view.grid().sampleStart);
            range = double(view.grid().sampleEnd) - start;
        }
        for (int i = 0; i < 2; ++i) {
            const PublishedReading after = readingOf(file, names[i] + cartesianSuffix(0));
            QVERIFY(after.found);
            if (!read) {
                QVERIFY(sameReading(after, before[i]));
                continue;
            }
            QVERIFY(after.available);
            QCOMPARE(after.value, 10.0 / samples * range + start);
        }
    }

    // Unlinking a cursor tells the view's cursor of that id, after its points left their
    // chains, and no other; a view's point cursor is refused with the text and hears
    // nothing, and so does every cursor when the id names none.
    void unlinkingTellsTheCursor_data()
    {
        QTest::addColumn<int>("target");  // 0 the cartesian, 1 the angular, 2 the crosshair, 3 none
        QTest::addColumn<QString>("result");
        QTest::newRow("cartesian") << 0 << QString();
        QTest::newRow("angular") << 1 << QString();
        QTest::newRow("the view's crosshair") << 2 << "The point cursor of a view cannot be unlinked from it.";
        QTest::newRow("no such cursor") << 3 << "The cursor could not be unlinked: There is no cursor nothing";
    }
    void unlinkingTellsTheCursor()
    {
        QFETCH(int, target);
        QFETCH(QString, result);
        ListFixture f;
        auto* cartesian = new UnlinkCounting<CartesianCursor>(-1, f.view.get(), *f.list.stylePair(), CartesianKind);
        auto* angular = new UnlinkCounting<AngularCursor>(-1, f.view.get());
        auto* crosshair = new UnlinkCounting<LinkedCrosshairCursor>(-1, f.view.get(), *f.list.stylePair());
        QVERIFY(!f.list.append(cartesian).isNull());
        QVERIFY(!f.list.addCartesianCursor(-1).isNull());
        QVERIFY(!f.list.append(angular).isNull());
        QVERIFY(!f.list.append(crosshair).isNull());
        CursorBase* partner = f.list.at(1);
        // The cartesian cursor's point follows its partner's along x.
        const StyleHandle x(StyleKind::XAxis);
        {
            ParamSysLocker locker;
            x.linkCursors(nodeOf(partner)->point(0), nodeOf(cartesian)->point(0));
        }
        const QString ids[] = {cartesian->id(), angular->id(), crosshair->id(), QStringLiteral("nothing")};

        QCOMPARE(f.view->unlinkCursor(ids[target]), result);
        QCOMPARE(cartesian->unlinked, target == 0 ? 1 : 0);
        QCOMPARE(angular->unlinked, target == 1 ? 1 : 0);
        QCOMPARE(crosshair->unlinked, 0);
        // Past the sample axis' end, between the sector's edge lines, at the partner's
        // depth and the cartesian cursor's alike: both points keep the x they are given
        // there. (x 20 at depth 30 lies outside the sector's first edge since its
        // outlines start at the surface: the point is moved onto the edge.)
        placeAt(partner, 60.0, 30.0);
        QCOMPARE(pointOf(partner).x(), 60.0);
        QCOMPARE(pointOf(cartesian).x(), target == 0 ? 100.0 : 60.0);
    }
};

QTEST_MAIN(TestCursorList)
#include "tst_cursorlist.moc"
