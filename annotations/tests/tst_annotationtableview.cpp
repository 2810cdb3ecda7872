// The annotation table's view and header: the empty table's text, the taller header with
// its group row (runs of equal group titles merged, as drawn), and the halves the header
// style draws into.

#include "annotationtesting.h"

#include "annotations/annotationheaderview.h"
#include "annotations/annotationmodel.h"
#include "annotations/annotationtableview.h"

#include <QHeaderView>
#include <QtTest>

using namespace annotationtest;
using hmi::annotations::AnnotationHeaderStyle;
using hmi::annotations::AnnotationHeaderView;
using hmi::annotations::AnnotationModel;
using hmi::annotations::AnnotationTableView;

namespace {

// Pixels of the image's middle band darker than the view's base colour by a margin:
// the strokes of a text.
int darkPixelsInMiddle(const QImage& image, const QColor& base)
{
    int dark = 0;
    for (int y = image.height() * 2 / 5; y < image.height() * 3 / 5; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < qGray(base.rgb()) - 64)
                ++dark;
        }
    }
    return dark;
}

struct ShownTable
{
    std::unique_ptr<AnnotationModel> model;
    std::unique_ptr<AnnotationTableView> view;
};

ShownTable showTable(Scene& scene)
{
    ShownTable table;
    table.model = std::make_unique<AnnotationModel>(scene.worker->itemsB, nullptr, QString());
    if (table.model->canFetchMore(QModelIndex()))
        table.model->fetchMore(QModelIndex());
    table.view = std::make_unique<AnnotationTableView>(nullptr);
    table.view->setModel(table.model.get());
    table.view->resize(900, 240);
    table.view->show();
    QTest::qWait(0);
    table.view->viewport()->repaint();
    return table;
}

} // namespace

class TestAnnotationTableView : public AnnotationFixture
{
    Q_OBJECT
private slots:
    // Without rows the header hides and "No Annotations" is written across the middle;
    // with a row the header shows and the middle stays empty.
    void emptyTableText()
    {
        Scene scene = makeScene();
        showColumns({QStringLiteral("viewName")});
        ShownTable table = showTable(scene);
        QCOMPARE(AnnotationTableView::emptyText(), QStringLiteral("No Annotations"));
        const QColor base = table.view->palette().color(QPalette::Base);
        const QImage empty = table.view->viewport()->grab().toImage();
        keepImage(empty, QStringLiteral("empty-table"));
        QVERIFY(table.view->horizontalHeader()->isHidden());
        QVERIFY(darkPixelsInMiddle(empty, base) > 20);

        scene.addAnnotation(QStringLiteral("zone1"), QStringLiteral("view1"));
        ShownTable filled = showTable(scene);
        QCOMPARE(filled.model->rowCount(), 1);
        const QImage rows = filled.view->viewport()->grab().toImage();
        keepImage(filled.view->grab().toImage(), QStringLiteral("one-row"));
        QVERIFY(filled.view->horizontalHeader()->isVisible());
        QCOMPARE(darkPixelsInMiddle(rows, base), 0);
    }

    // The runs of the group row over the visible columns, left to right: equal adjacent
    // titles merge, the same title apart from itself makes two cells, lock and name share
    // an empty one.
    void groupRuns_data()
    {
        QTest::addColumn<QStringList>("shown");
        // One run per entry: "first-last:flag whose group titles it", "-" for the empty title.
        QTest::addColumn<QStringList>("runs");
        QTest::newRow("lock and name") << QStringList() << QStringList{"0-1:-"};
        QTest::newRow("view and type merged")
            << QStringList{"viewName", "cursorType"} << QStringList{"0-1:-", "2-3:viewName"};
        QTest::newRow("same group apart")
            << QStringList{"viewName", "evalAmplitude1", "eval3Position2", "customColumn1"}
            << QStringList{"0-1:-", "2-2:viewName", "3-4:evalAmplitude1", "5-5:viewName"};
        QTest::newRow("every group")
            << QStringList{"viewName", "cursorType", "extent0", "boxValue17", "evalAmplitude1", "boundStart0",
                           "evalBoxValue", "customColumn1", "customColumn2"}
            << QStringList{"0-1:-", "2-3:viewName", "4-5:extent0", "6-6:evalAmplitude1", "7-8:boundStart0",
                           "9-10:viewName"};
    }
    void groupRuns()
    {
        QFETCH(QStringList, shown);
        QFETCH(QStringList, runs);
        Scene scene = makeScene();
        scene.addAnnotation(QStringLiteral("zone1"), QStringLiteral("view1"));
        showColumns(shown);
        ShownTable table = showTable(scene);
        AnnotationHeaderView* header = table.view->annotationHeader();
        QStringList found;
        int left = 0;
        for (const AnnotationHeaderView::GroupRun& run : header->groupRuns()) {
            // Named by the first flag shown of its group.
            QString title = QStringLiteral("-");
            for (const QString& name : shown) {
                if (groupLabelOf(name) == run.title) {
                    title = name;
                    break;
                }
            }
            found << QStringLiteral("%1-%2:%3").arg(run.firstSection).arg(run.lastSection).arg(title);
            // Each run spans its sections exactly, next to the one before.
            QCOMPARE(run.rect.left(), left);
            QCOMPARE(run.rect.right(),
                     header->sectionViewportPosition(run.lastSection) + header->sectionSize(run.lastSection) - 1);
            left = run.rect.right() + 1;
        }
        QCOMPARE(found, runs);
        keepImage(header->grab().toImage(), QStringLiteral("header-") + QTest::currentDataTag());
    }

    // The header is a plain header's height and 25 pixels more.
    void headerHeight()
    {
        Scene scene = makeScene();
        scene.addAnnotation(QStringLiteral("zone1"), QStringLiteral("view1"));
        showColumns({QStringLiteral("viewName")});
        ShownTable table = showTable(scene);
        QHeaderView plain(Qt::Horizontal);
        plain.setFont(table.view->annotationHeader()->font());
        plain.setModel(table.model.get());
        QCOMPARE(table.view->annotationHeader()->sizeHint().height(),
                 plain.sizeHint().height() + AnnotationHeaderView::groupRowHeight);
    }

    // A column's own cell goes into the lower half, a group cell into the upper half; the
    // middle is rounded toward zero.
    void styleHalves_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<int>("section");
        QTest::addColumn<QRect>("half");
        QTest::newRow("section, even height") << QRect(0, 0, 80, 40) << 0 << QRect(0, 19, 80, 21);
        QTest::newRow("group, even height") << QRect(0, 0, 80, 40) << -1 << QRect(0, 0, 80, 20);
        QTest::newRow("section, odd height") << QRect(5, 10, 30, 9) << 4 << QRect(5, 14, 30, 5);
        QTest::newRow("group, odd height") << QRect(5, 10, 30, 9) << -1 << QRect(5, 10, 30, 5);
        QTest::newRow("group above the origin") << QRect(0, -12, 30, 10) << -1 << QRect(0, -12, 30, 5);
    }
    void styleHalves()
    {
        QFETCH(QRect, rect);
        QFETCH(int, section);
        QFETCH(QRect, half);
        QCOMPARE(AnnotationHeaderStyle::halfFor(rect, section), half);
    }
};

QTEST_MAIN(TestAnnotationTableView)
#include "tst_annotationtableview.moc"
