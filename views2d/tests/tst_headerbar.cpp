// The overlay panel of a view's labels and the value labels, offscreen: the placement rules,
// the placement a real view over the sample recording gets (its scan's beam angles, its
// mirroring, the A-scan's gate groups), where the labels of each placement sit, one layout
// per burst of resizes, and labels over real leaves: their text, their colours, and a leaf
// deleted by another thread while the label still shows it.

#include "viewtestsupport.h"

#include "views2d/headerbar.h"
#include "views2d/valuelabel.h"

#include "model/config/scannode.h"
#include "model/state/viewnode.h"
#include "param/leafvaluetext.h"
#include "param/valueleaf.h"

#include <QGridLayout>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <thread>

using namespace viewtest;
using hmi::model::ViewNode;
using hmi::param::Param;

namespace {

constexpr int spacing = HeaderBar::gridSpacing;

void setMirrored(ViewBase& view, bool mirrored)
{
    ParamSysLocker locker;
    ViewNode* node = view.viewNode();
    hmi::model::ViewItemWriteLock write(node);
    node->settings.mode1.setValue(mirrored ? 1 : 0);
}

int countPixels(const QImage& image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == colour ? 1 : 0;
    return count;
}

// A view of the code over the recording as the factory makes it, its node's orientation
// set, and a panel over it; the scan's velocity is the leaf the labels show.
struct PanelOnView
{
    PanelOnView(FileNode* file, int code, bool mirrored)
        : hosted(file, code)
    {
        if (!hosted.view)
            return;
        setMirrored(*hosted.view, mirrored);
        ParamSysLocker locker;
        if (hmi::model::ScanNode* scan = hosted.view->viewNode()->scan())
            velocity = &scan->velocity();
        bar.setView(hosted.view.get());
    }

    HostedView hosted;
    hmi::param::Param* velocity = nullptr;
    HeaderBar bar;
};

// The grid cell of a label; (-1, -1) when the grid does not hold it.
QPoint cellOf(HeaderBar& bar, QWidget* label)
{
    auto* grid = qobject_cast<QGridLayout*>(bar.layout());
    const int index = grid->indexOf(label);
    if (index < 0)
        return QPoint(-1, -1);
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    return QPoint(column, row);
}

// A standalone branch of leaves, deleted under the tree lock.
struct LeafTree
{
    LeafTree()
    {
        ParamSysLocker locker;
        root = new Param(nullptr, QStringLiteral("labelLeaves"));
    }
    ~LeafTree()
    {
        ParamSysLocker locker;
        delete root;
    }
    template <typename Leaf>
    Leaf* add(const QString& name)
    {
        ParamSysLocker locker;
        return new Leaf(root, name);
    }
    Param* root = nullptr;
};

template <typename Leaf, typename Value>
void setLeaf(Leaf* leaf, const Value& value)
{
    ParamSysLocker locker;
    QVERIFY(leaf->setValue(value));
}

} // namespace

class TestHeaderBar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(runFile("vldata")), "the SampleData fixture's recording is missing");
        m_unit = setUpViewTests();
    }
    void cleanupTestCase()
    {
        hmi::model::closeAllFiles();
        hmi::param::deinitParamSys();
    }
    void init() { m_rows.beginRow(); }
    void cleanup()
    {
        m_rows.endRow();
        QCoreApplication::processEvents();
    }

    // The A-scan's groups beside the row labels while the widest group fits strictly, else
    // a band of their own; the other views by their scan's kind and beam angles; a mirrored
    // view swaps the sides, the own-row placements stay.
    void placementRules_data()
    {
        QTest::addColumn<int>("viewType");
        QTest::addColumn<int>("widthSlack"); // the panel's width beyond G x W + (G - 1) x spacing + R
        QTest::addColumn<int>("groupCount");
        QTest::addColumn<int>("scanKind");
        QTest::addColumn<double>("lowest");
        QTest::addColumn<double>("highest");
        QTest::addColumn<bool>("mirrored");
        QTest::addColumn<int>("placement");
        QTest::newRow("A-scan, the groups fit") << 1 << 1 << 2 << 0 << 0.0 << 0.0 << false << 8;
        QTest::newRow("A-scan, exactly the room: one group") << 1 << 0 << 1 << 0 << 0.0 << 0.0 << false << 4;
        QTest::newRow("A-scan, exactly the room: two groups") << 1 << 0 << 2 << 0 << 0.0 << 0.0 << false << 7;
        QTest::newRow("A-scan, mirrored keeps 7") << 1 << -5 << 3 << 0 << 0.0 << 0.0 << true << 7;
        QTest::newRow("A-scan, mirrored keeps 8") << 1 << 10 << 1 << 0 << 0.0 << 0.0 << true << 8;
        QTest::newRow("sector to the right") << 2 << 0 << 1 << 0 << 40.0 << 70.0 << false << 0;
        QTest::newRow("sector to the right, mirrored") << 2 << 0 << 1 << 0 << 40.0 << 70.0 << true << 1;
        QTest::newRow("sector to the left") << 7 << 0 << 1 << 0 << -70.0 << -40.0 << false << 1;
        QTest::newRow("sector across the normal") << 2 << 0 << 1 << 0 << -30.0 << 45.0 << false << 0;
        QTest::newRow("near-normal beams leaning right") << 2 << 0 << 1 << 1 << 0.0 << 10.0 << false << 3;
        QTest::newRow("near-normal beams leaning left") << 2 << 0 << 1 << 0 << -15.0 << 5.0 << false << 2;
        QTest::newRow("near-normal, mirrored") << 2 << 0 << 1 << 0 << -15.0 << 5.0 << true << 3;
        QTest::newRow("time of flight") << 2 << 0 << 1 << 2 << 0.0 << 0.0 << false << 3;
        QTest::newRow("pitch-catch") << 2 << 0 << 1 << 3 << 45.0 << 45.0 << false << 4;
        QTest::newRow("no scan") << 2 << 0 << 1 << -1 << 0.0 << 0.0 << false << 4;
        QTest::newRow("no view") << -1 << 0 << 1 << 0 << 40.0 << 70.0 << false << 4;
    }
    void placementRules()
    {
        QFETCH(int, viewType);
        QFETCH(int, widthSlack);
        QFETCH(int, groupCount);
        QFETCH(int, scanKind);
        QFETCH(double, lowest);
        QFETCH(double, highest);
        QFETCH(bool, mirrored);
        QFETCH(int, placement);
        PlacementInputs inputs;
        inputs.viewType = viewType;
        inputs.labelWidth = 50;
        inputs.spacing = spacing;
        inputs.rowWidth = 120;
        inputs.largestGroup = 4;
        inputs.nonEmptyGroups = groupCount;
        inputs.panelWidth = 4 * 50 + 3 * spacing + 120 + widthSlack;
        inputs.scanKind = scanKind;
        inputs.hasAngles = scanKind >= 0;
        inputs.lowestAngle = lowest;
        inputs.highestAngle = highest;
        inputs.mirrored = mirrored;
        QCOMPARE(choosePlacement(inputs), placement);
    }

    void mirroring_data()
    {
        QTest::addColumn<int>("placement");
        QTest::addColumn<int>("mirrored");
        const int pairs[][2] = {{0, 1}, {1, 0}, {2, 3}, {3, 2}, {4, 4}, {5, 6}, {6, 5}, {7, 7}, {8, 8}};
        for (const auto& pair : pairs)
            QTest::addRow("%d", pair[0]) << pair[0] << pair[1];
    }
    void mirroring()
    {
        QFETCH(int, placement);
        QFETCH(int, mirrored);
        QCOMPARE(mirroredPlacement(placement), mirrored);
    }

    // The panel of a real view reads its type, its scan's beam angles (the recording's
    // sector runs from 40 to 70 degrees) and the node's orientation; the A-scan's gate
    // groups against the room beside its row labels.
    void placementOfAView_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("mirrored");
        QTest::addColumn<int>("groupCount");
        QTest::addColumn<int>("widthSlack");
        QTest::addColumn<int>("placement");
        QTest::newRow("B-scan") << 2 << false << 1 << 200 << 0;
        QTest::newRow("B-scan, mirrored") << 2 << true << 1 << 200 << 1;
        QTest::newRow("C-scan, mirrored") << 7 << true << 2 << 200 << 1;
        QTest::newRow("A-scan, the gate fits") << 1 << false << 1 << 1 << 8;
        QTest::newRow("A-scan, one gate without room") << 1 << false << 1 << 0 << 4;
        QTest::newRow("A-scan, two gates without room") << 1 << false << 2 << 0 << 7;
        QTest::newRow("A-scan, two gates without room, mirrored") << 1 << true << 2 << -20 << 7;
    }
    void placementOfAView()
    {
        QFETCH(int, code);
        QFETCH(bool, mirrored);
        QFETCH(int, groupCount);
        QFETCH(int, widthSlack);
        QFETCH(int, placement);
        PanelOnView on(m_rows.open(runFile("vldata")), code, mirrored);
        QVERIFY(on.velocity);
        HeaderBar& bar = on.bar;
        auto* rowLabel = new ValueLabel(nullptr, QStringLiteral("Velocity"), on.velocity);
        bar.addRowLabel(rowLabel);
        int labelWidth = 0;
        for (int g = 0; g < groupCount; ++g) {
            QList<QWidget*> group;
            for (int i = 0; i < 4; ++i) {
                auto* label = new ValueLabel(nullptr, QStringLiteral("G%1 %2").arg(g).arg(i), on.velocity);
                labelWidth = std::max(labelWidth, label->sizeHint().width());
                group << label;
            }
            bar.addGroup(group);
        }
        const int w = labelWidth + spacing;
        const int width = 4 * w + 3 * spacing + rowLabel->sizeHint().width() + widthSlack;
        bar.resize(width, 200);
        bar.relayout();
        QCOMPARE(bar.placement(), placement);
        QCOMPARE(bar.placementFor(width), placement);
        QVERIFY(!bar.isLayoutPending());
    }

    // Where each placement puts the row frame, the column labels and the groups (a group
    // a grid row, the far band from column or row 20), and a group without room hidden.
    void labelCells_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("mirrored");
        QTest::addColumn<int>("frameColumn");
        QTest::addColumn<QPoint>("columnLabelCell");
        QTest::addColumn<QPoint>("firstGroupCell");
        QTest::addColumn<QPoint>("secondGroupCell");
        // B-scan, placement 0: all at the left, the column label under the row frame.
        QTest::newRow("top left") << 2 << false << 0 << QPoint(0, 1) << QPoint(0, 2) << QPoint(0, 3);
        // Placement 1: the row frame and the groups in the far columns, one group a row.
        QTest::newRow("top right") << 2 << true << 20 << QPoint(0, 0) << QPoint(20, 1) << QPoint(20, 2);
        // A-scan, two gates without room beside the row labels: a row each under them.
        QTest::newRow("own band") << 1 << false << 20 << QPoint(0, 0) << QPoint(0, 1) << QPoint(0, 2);
    }
    void labelCells()
    {
        QFETCH(int, code);
        QFETCH(bool, mirrored);
        QFETCH(int, frameColumn);
        QFETCH(QPoint, columnLabelCell);
        QFETCH(QPoint, firstGroupCell);
        QFETCH(QPoint, secondGroupCell);
        PanelOnView on(m_rows.open(runFile("vldata")), code, mirrored);
        QVERIFY(on.velocity);
        HeaderBar& bar = on.bar;
        hmi::param::Param* velocity = on.velocity;
        bar.addRowLabel(new ValueLabel(nullptr, QStringLiteral("Row"), velocity));
        auto* columnLabel = new ValueLabel(nullptr, QStringLiteral("Column"), velocity);
        bar.addColumnLabel(columnLabel);
        QList<QWidget*> first{new ValueLabel(nullptr, QStringLiteral("A1"), velocity),
                              new ValueLabel(nullptr, QStringLiteral("A2"), velocity)};
        QList<QWidget*> second{new ValueLabel(nullptr, QStringLiteral("B1"), velocity),
                               new ValueLabel(nullptr, QStringLiteral("B2"), velocity)};
        bar.addGroup(first);
        bar.addGroup(second);
        int widest = 0;
        for (QWidget* label : first + second + QList<QWidget*>{columnLabel})
            widest = std::max(widest, label->sizeHint().width());
        // Wide and tall enough for everything but two gates beside the A-scan's row labels.
        const int width = code == 1 ? widest * 2 + 20 : 2000;
        bar.resize(width, 400);
        bar.relayout();
        auto* grid = qobject_cast<QGridLayout*>(bar.layout());
        QVERIFY(grid);
        // The row frame is the one grid widget that is no label.
        int frameCell = -1;
        for (int i = 0; i < grid->count(); ++i) {
            auto* frame = qobject_cast<QFrame*>(grid->itemAt(i)->widget());
            if (frame && !qobject_cast<QLabel*>(frame)) {
                int row = 0, column = 0, rs = 0, cs = 0;
                grid->getItemPosition(i, &row, &column, &rs, &cs);
                frameCell = column;
            }
        }
        QCOMPARE(frameCell, frameColumn);
        QCOMPARE(cellOf(bar, columnLabel), columnLabelCell);
        QCOMPARE(cellOf(bar, first.first()), firstGroupCell);
        QCOMPARE(cellOf(bar, second.first()), secondGroupCell);
        QCOMPARE(cellOf(bar, first.last()), firstGroupCell + QPoint(1, 0));
        for (QWidget* label : first + second + QList<QWidget*>{columnLabel})
            QVERIFY(!label->isHidden());

        // Too narrow for a group of two: hidden; the column label stays.
        bar.resize(widest + 1, 400);
        bar.relayout();
        QVERIFY(first.first()->isHidden());
        QVERIFY(second.last()->isHidden());
        QVERIFY(!columnLabel->isHidden());

        // The groups are rebuilt: their labels go, the column label stays.
        QPointer<QWidget> gone = first.first();
        bar.clearGroups();
        QVERIFY(gone.isNull());
        QVERIFY(bar.groups().isEmpty());
        QCOMPARE(bar.columnLabels().size(), 1);
    }

    // However many resizes come before the event loop runs, the panel lays out once; the
    // labels added in between are placed by that same layout.
    void resizesCoalesce()
    {
        QWidget frame;
        frame.resize(400, 300);
        auto* bar = new HeaderBar(&frame);
        QSignalSpy laidOut(bar, &HeaderBar::laidOut);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QCoreApplication::processEvents();
        const int first = laidOut.count();
        QCOMPARE(first, 1);

        bar->resize(200, 50);
        bar->resize(220, 60);
        bar->resize(240, 70);
        auto* label = new QLabel(QStringLiteral("gate"));
        bar->addGroup({label});
        QVERIFY(label->isHidden());
        QVERIFY(bar->isLayoutPending());
        QCOMPARE(laidOut.count(), first);
        QCoreApplication::processEvents();
        QCOMPARE(laidOut.count(), first + 1);
        QVERIFY(!bar->isLayoutPending());
        QVERIFY(!label->isHidden());
        // Nothing more is queued.
        QCoreApplication::processEvents();
        QCOMPARE(laidOut.count(), first + 1);

        bar->resize(100, 40);
        QCoreApplication::processEvents();
        QCOMPARE(laidOut.count(), first + 2);
        // A group added without a resize is placed too.
        auto* later = new QLabel(QStringLiteral("later"));
        bar->addGroup({later});
        QCoreApplication::processEvents();
        QCOMPARE(laidOut.count(), first + 3);
        QVERIFY(!later->isHidden());
        QVERIFY(bar->updatesEnabled());
        // Clicks go through to the view below.
        QVERIFY(bar->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    // The own-row placements ask for the height their rows need at the current width; the
    // overlay placements for the panel's size.
    void preferredSize()
    {
        HeaderBar bar;
        bar.addRowLabel(new QLabel(QStringLiteral("row")));
        bar.addGroup({new QLabel(QStringLiteral("one")), new QLabel(QStringLiteral("two"))});
        bar.resize(300, 500);
        bar.relayout();
        QCOMPARE(bar.placement(), 4); // no view
        QCOMPARE(bar.sizeHint().width(), 300);
        QVERIFY(bar.sizeHint().height() > 0);
        QVERIFY(bar.sizeHint().height() < 500);
    }

    // A label over a value leaf shows its caption and the value with its unit, and follows
    // the leaf's changes once they are delivered.
    void labelFollowsItsLeaf()
    {
        LeafTree tree;
        auto* depth = tree.add<hmi::param::DoubleLeaf>(QStringLiteral("depth"));
        setLeaf(depth, 12.5);
        ValueLabel label(nullptr, QStringLiteral("Depth"), depth);
        QString expected;
        {
            ParamSysLocker locker;
            expected = QStringLiteral("Depth ") + hmi::param::leafValueText(depth);
        }
        QCOMPARE(label.displayText(), expected);
        QVERIFY(expected.contains(QStringLiteral("12.5")));
        const int narrow = label.labelSize().width();
        QCOMPARE(label.size(), label.labelSize());

        setLeaf(depth, 123456.25);
        QCoreApplication::processEvents();
        QVERIFY(label.displayText().contains(QStringLiteral("123456")));
        // The size follows the longer text.
        QVERIFY(label.labelSize().width() > narrow);
        QCOMPARE(label.size(), label.labelSize());
    }

    // A marked value's text is drawn in the mark colour; a boolean value as a frame whose
    // colour tells the value.
    void labelColours_data()
    {
        QTest::addColumn<bool>("boolean");
        QTest::addColumn<bool>("value");
        QTest::addColumn<QRgb>("present");
        QTest::addColumn<QRgb>("absent");
        QTest::newRow("marked value") << false << true << ValueLabel::markColour << ValueLabel::trueColour;
        QTest::newRow("unmarked value") << false << false << qRgb(0, 0, 0) << ValueLabel::markColour;
        QTest::newRow("true") << true << true << ValueLabel::trueColour << ValueLabel::markColour;
        QTest::newRow("false") << true << false << qRgb(0, 0, 0) << ValueLabel::trueColour;
    }
    void labelColours()
    {
        QFETCH(bool, boolean);
        QFETCH(bool, value);
        QFETCH(QRgb, present);
        QFETCH(QRgb, absent);
        LeafTree tree;
        auto* number = tree.add<hmi::param::DoubleLeaf>(QStringLiteral("amplitude"));
        auto* flag = tree.add<hmi::param::BoolValueLeaf>(QStringLiteral("current"));
        setLeaf(number, 80.0);
        if (value)
            setLeaf(flag, true);
        std::unique_ptr<ValueLabel> label;
        if (boolean)
            label = std::make_unique<ValueLabel>(nullptr, QStringLiteral("Gate"), flag);
        else
            label = std::make_unique<ValueLabel>(nullptr, QStringLiteral("Amplitude"), number, flag);
        const QImage image = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY(countPixels(image, present) > 0);
        QCOMPARE(countPixels(image, absent), 0);
        if (boolean) {
            // The caption alone, without the value.
            QCOMPARE(label->displayText(), QStringLiteral("Gate"));
            // The outline runs along the top edge.
            QCOMPARE(image.pixel(image.width() / 2, 0), present);
        }
    }

    // A leaf deleted by another thread, before its queued destroyed signal reaches the label:
    // the label paints its caption alone and holds no leaf.
    void deletedLeafPaintsCaption()
    {
        LeafTree tree;
        auto* depth = tree.add<hmi::param::DoubleLeaf>(QStringLiteral("depth"));
        setLeaf(depth, 3.5);
        ValueLabel label(nullptr, QStringLiteral("Depth"), depth);
        QVERIFY(label.displayText().contains(QStringLiteral("3.5")));

        std::thread([depth] {
            ParamSysLocker locker;
            delete depth;
        }).join();
        const QImage image = label.grab().toImage();
        QVERIFY(!image.isNull());
        QCOMPARE(label.displayText(), QStringLiteral("Depth"));
        QVERIFY(!label.sourceLeaf());
        QCoreApplication::processEvents();
        QCOMPARE(label.displayText(), QStringLiteral("Depth"));
    }

private:
    std::unique_ptr<hmi::model::ReplayUnit> m_unit;
    RowFile m_rows;
};

QTEST_MAIN(TestHeaderBar)
#include "tst_headerbar.moc"
