// The CSV export of the annotation table, read back as a spreadsheet reads it: the title
// and header rows, one row per annotation with the columns the preferences show, in the
// order and with the texts of the dock's table; every title and text one cell; an
// annotation whose view has gone keeps its row; the progress it shows.

#include "annotationtesting.h"

#include "annotations/annotationcolumns.h"
#include "annotations/annotationmodel.h"
#include "annotations/annotationtableexporter.h"
#include "model/document/filessection.h"
#include "ui/currentfileid.h"
#include "ui/tests/csvrowsreader.h"

#include <QProgressBar>
#include <QProgressDialog>
#include <QtTest>

using namespace annotationtest;
using hmi::annotations::AnnotationModel;
using hmi::annotations::AnnotationTableExporter;
using Texts = hmi::annotations::AnnotationTableExporter::Texts;

namespace {

// The rows after the header block ("#" rows): title, header, annotations, the end line.
csvtest::Rows tableRows(const csvtest::Rows& rows)
{
    csvtest::Rows table;
    for (const QStringList& row : rows) {
        if (row.isEmpty() || !row.first().startsWith(QLatin1Char('#')))
            table << row;
    }
    return table;
}

// A window that shows the file, with an exporter in it, as the dock builds one.
struct Export
{
    QWidget window;
    explicit Export(const QString& fileId) { window.setProperty(hmi::ui::currentFileIdProperty, fileId); }

    // The rows the file holds after the header block; empty with the reason in failure.
    csvtest::Rows run(const QString& path, QString& failure)
    {
        AnnotationTableExporter exporter(&window);
        if (!exporter.save(path)) {
            failure = QStringLiteral("not written");
            return {};
        }
        return tableRows(csvtest::spreadsheetRows(path, failure));
    }
};

// Records the values the export's progress dialog shows, from its first show on.
class ProgressRecorder : public QObject
{
public:
    QList<int> values;

    ProgressRecorder() { qApp->installEventFilter(this); }
    ~ProgressRecorder() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<QProgressDialog*>(watched);
        if (event->type() == QEvent::Show && dialog && values.isEmpty()) {
            values << dialog->value();
            auto* bar = dialog->findChild<QProgressBar*>();
            connect(bar, &QProgressBar::valueChanged, this, [this](int value) {
                // A dialog that reaches its maximum and resets itself goes back below its minimum.
                if (value >= 0 && values.last() != value)
                    values << value;
            });
        }
        return false;
    }
};

} // namespace

class TestAnnotationTableExporter : public AnnotationFixture
{
    Q_OBJECT
private slots:
    // With every column shown, each cell of the export equals the dock's cell under the
    // same title, for every annotation; the view of one annotation has gone, its view
    // cell is empty and its row goes on. Elements that are no annotations give no row.
    void cellsAreTheDockTables()
    {
        Scene scene = makeScene();
        const auto [first, second, orphan] = addMixedAnnotations(scene);
        {
            ParamSysLocker locker;
            first->setAxisBounds(1.0, 4.5, 1);
            second->setAxisBounds(-2.0, 7.25, 0);
        }
        first->setUserText(QStringLiteral("crack, open"), 0);
        second->setUserText(QStringLiteral("pore \"small\"\nsecond line"), 3);

        Export exported(scene.file->objectName());
        QString failure;
        const csvtest::Rows rows = exported.run(pathOf(QStringLiteral("table.csv")), failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        auto model = std::make_unique<AnnotationModel>(scene.worker->itemsB, nullptr, QString());
        if (model->canFetchMore(QModelIndex()))
            model->fetchMore(QModelIndex());
        // The dock's lock column has no counterpart; its name column is the export's first.
        const int shown = model->columnCount() - 2;
        QCOMPARE(shown, 30 + hmi::model::prefs::AnnotationColumnList::numberedFlagLimit);
        QCOMPARE(rows.size(), 2 + 3 + 1);
        QCOMPARE(rows.at(0), QStringList{QLatin1String(Texts::title)});
        QCOMPARE(rows.last(), QStringList());
        const QStringList header = rows.at(1);
        QCOMPARE(header.size(), 1 + shown);
        QCOMPARE(header.first(), QLatin1String(Texts::headerKey));
        for (int column = 1; column <= shown; ++column)
            QCOMPARE(header.at(column), model->headerData(column + 1, Qt::Horizontal).toString());

        const QList<AnnotationEntryNode*> annotations{first, second, orphan};
        for (int i = 0; i < annotations.size(); ++i) {
            const QStringList& row = rows.at(2 + i);
            QCOMPARE(row.size(), 1 + shown);
            int modelRow = -1;
            for (int r = 0; r < model->rowCount(); ++r) {
                if (model->data(model->index(r, 0), hmi::param::ParamTreeModel::NodeRole).value<Param*>()
                    == annotations.at(i))
                    modelRow = r;
            }
            QVERIFY(modelRow >= 0);
            for (int column = 0; column <= shown; ++column)
                QCOMPARE(row.at(column), model->index(modelRow, column + 1).data().toString());
        }
        // The cells the comparison leans on hold what they should.
        QCOMPARE(rows.at(2).at(1), QStringLiteral("A-scan"));
        QCOMPARE(rows.at(3).at(1), QStringLiteral("Top, merged"));
        QCOMPARE(rows.at(4).at(1), QString());
        QCOMPARE(rows.at(4).at(0), QStringLiteral("zone3"));
        QVERIFY(rows.at(2).contains(QStringLiteral("crack, open")));
        QVERIFY(rows.at(3).contains(QStringLiteral("pore \"small\"\nsecond line")));
    }

    // Each row has the key or name and one cell per column shown, whatever the texts
    // hold; with no column shown, the key and the names alone. The header's titles are
    // named by their flags.
    void cellCounts_data()
    {
        QTest::addColumn<QStringList>("flags");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("row");
        QTest::newRow("no column") << QStringList() << QStringList() << QStringList{QStringLiteral("zone1")};
        QTest::newRow("view name with a comma")
            << QStringList{QStringLiteral("viewName")} << QStringList{QStringLiteral("viewName")}
            << QStringList{QStringLiteral("zone1"), QStringLiteral("Top, merged")};
        QTest::newRow("user texts with commas and quotes")
            << QStringList{QStringLiteral("customColumn1"), QStringLiteral("customColumn2"), QStringLiteral("viewName")}
            << QStringList{QStringLiteral("viewName"), QStringLiteral("customColumn1"), QStringLiteral("customColumn2")}
            << QStringList{QStringLiteral("zone1"), QStringLiteral("Top, merged"), QStringLiteral("a,b,,c"),
                           QStringLiteral("\"quoted\", too")};
    }
    void cellCounts()
    {
        QFETCH(QStringList, flags);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, row);
        QStringList header{QLatin1String(Texts::headerKey)};
        for (const QString& flag : qAsConst(titles))
            header << labelOf(flag);
        Scene scene = makeScene();
        scene.addView(QStringLiteral("view1"), QStringLiteral("Top, merged"));
        AnnotationEntryNode* zone = scene.addAnnotation(QStringLiteral("zone1"), QStringLiteral("view1"));
        zone->setUserText(QStringLiteral("a,b,,c"), 0);
        zone->setUserText(QStringLiteral("\"quoted\", too"), 1);
        showColumns(flags);
        Export exported(scene.file->objectName());
        QString failure;
        const csvtest::Rows rows = exported.run(pathOf(QStringLiteral("table.csv")), failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(1), header);
        QCOMPARE(rows.at(2), row);
    }

    // The progress goes up by each id's share after the header and reaches the maximum
    // only at the end; an element that is no annotation takes its share but gives no row
    // and does not move it.
    void progress_data()
    {
        QTest::addColumn<QList<bool>>("elements"); // true: an annotation, false: a gate
        QTest::addColumn<QList<int>>("values");
        QTest::newRow("one annotation") << QList<bool>{true} << QList<int>{0, 10, 99, 100};
        QTest::newRow("two annotations and a gate")
            << QList<bool>{true, true, false} << QList<int>{0, 10, 40, 70, 100};
        QTest::newRow("a gate alone") << QList<bool>{false} << QList<int>{0, 10, 100};
        QTest::newRow("empty list") << QList<bool>() << QList<int>{0, 10, 100};
    }
    void progress()
    {
        QFETCH(QList<bool>, elements);
        QFETCH(QList<int>, values);
        Scene scene = makeScene();
        for (int i = 0; i < elements.size(); ++i)
            scene.addAnnotation(QStringLiteral("zone%1").arg(i), QStringLiteral("view1"),
                                elements.at(i) ? int(CursorNode::RectBoxKind) : int(CursorNode::GateKind));
        ProgressRecorder recorder;
        Export exported(scene.file->objectName());
        QString failure;
        const csvtest::Rows rows = exported.run(pathOf(QStringLiteral("table.csv")), failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(rows.size(), 3 + int(elements.count(true)));
        QCOMPARE(recorder.values, values);
    }

    // Without a current file nothing is written (the header block needs the file too).
    void withoutFile_data()
    {
        QTest::addColumn<bool>("fileOpen");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("no current file") << false << QStringList();
        QTest::newRow("current file") << true
                                      << QStringList{QLatin1String(Texts::title), QLatin1String(Texts::headerKey),
                                                     QString()};
    }
    void withoutFile()
    {
        QFETCH(bool, fileOpen);
        QFETCH(QStringList, rows);
        Scene scene = makeScene();
        scene.addAnnotation(QStringLiteral("zone1"), QStringLiteral("view1"));
        showColumns({});
        Export exported(fileOpen ? scene.file->objectName() : QString());
        const QString path = pathOf(QStringLiteral("table.csv"));
        QString failure;
        const csvtest::Rows written = exported.run(path, failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QStringList firstCells;
        for (const QStringList& row : written)
            firstCells << row.value(0);
        if (fileOpen)
            rows.insert(2, QStringLiteral("zone1"));
        QCOMPARE(firstCells, rows);
    }
};

QTEST_MAIN(TestAnnotationTableExporter)
#include "tst_annotationtableexporter.moc"
