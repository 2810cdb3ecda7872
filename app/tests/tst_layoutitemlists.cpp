// The empty item and the measurement list of a pane: the invitation's look, the list's
// stored form both ways, adding, moving, removing and dropping measurements of a file's
// pool, and a file that is not open.

#include "apptestsupport.h"
#include "model/state/tests/cursortestsupport.h"

#include "app/layoutitemlists.h"
#include "app/layoutitemtypes.h"
#include "layout/layoutitemrecord.h"
#include "layout/layoutkinds.h"
#include "layout/layoutregistry.h"
#include "layout/stlayoutcontext.h"
#include "model/state/publishedvalues.h"
#include "param/paramref.h"
#include "param/paramtreemodel.h"
#include "ui/branding.h"
#include "widgets/paramtreeview.h"

#include <QApplication>
#include <QDomDocument>
#include <QLabel>
#include <QMimeData>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace hmi;
using namespace hmi::app;
using hmi::layout::LayoutItemRecord;
using hmi::layout::StLayoutContext;

namespace {

// Builds a stored state: a document of type options whose root holds one element with one
// attribute. Element and attribute names are parameters so that a test can misname either and see
// how restoring copes.
QDomDocument optionsWith(const QString& element, const QString& attribute, const QString& values)
{
    QDomDocument doc(QStringLiteral("options"));
    QDomElement options = doc.createElement(QStringLiteral("options"));
    QDomElement list = doc.createElement(element);
    list.setAttribute(attribute, values);
    options.appendChild(list);
    doc.appendChild(options);
    return doc;
}

// File f and name a give /files/f/measurementsPool/a. The path is only put together as text, so
// neither the file nor the measurement has to exist.
QString poolPath(const QString& file, const QString& name)
{
    return QStringLiteral("/files/") + file + QStringLiteral("/measurementsPool/") + name;
}

} // namespace

// Every test starts from a fresh scene whose file has a pool filled with a cursor's published
// values. The members below are set in init() and are valid until cleanup(); the tests read them
// and make their own lists.
class TestLayoutItemLists : public apptest::AppFixture
{
    Q_OBJECT

    cursortest::Scene m_scene;
    // Belongs to the scene's tree and is not deleted here; init() sets it anew for each test.
    model::CursorNode* m_cursor = nullptr;
    // Keeps what publishValues() put into the pool. cleanup() must pass the same object to
    // withdrawValues() to take it out again.
    model::PublishedValues m_values;
    // The names found in the pool, in pool order. They are known only at run time, so data rows
    // refer to them by index and the tests turn the index into a name.
    QStringList m_names;

    QString fileId() const
    {
        param::ParamSysLocker locker;
        return m_scene.file->objectName();
    }

    // A list restored for the scene's file with the stored names.
    std::unique_ptr<LayoutItemMeasurement> listWith(const QString& values)
    {
        // The context passed to restore() below names no file, so the file comes from the record.
        // An empty string of values gives a list without entries.
        auto list = std::make_unique<LayoutItemMeasurement>(nullptr);
        LayoutItemRecord record(1);
        record.fileId = fileId();
        record.state = optionsWith(QStringLiteral("measurements"), QStringLiteral("values"), values);
        list->restore(record, StLayoutContext());
        return list;
    }

    // Selects a whole row through the selection model, replacing any earlier selection. select()
    // leaves the view's current index alone, so a current index found after a move was set by the
    // move itself.
    void selectRow(LayoutItemMeasurement& list, int row)
    {
        QAbstractItemModel* rows = list.listView()->model();
        list.listView()->selectionModel()->select(rows->index(row, 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

private slots:
    void init()
    {
        // This slot hides the fixture's own init(), so it has to be called by hand, and first,
        // since the scene is built on what it prepares. Publishing needs the cursor, and the names
        // can be read only once the values are in the pool.
        AppFixture::init();
        m_scene = cursortest::makeScene();
        m_cursor = cursortest::addCursor(m_scene, 1, 1);
        model::publishValues(m_values, *m_cursor, model::PublishedGroup::Cartesian, QStringLiteral("Cartesian1"));
        param::ParamSysLocker locker;
        m_names.clear();
        for (param::Param* value : m_scene.file->measurementPool()->children())
            m_names << value->objectName();
        // The rows of the move and drop tests use the indexes 0, 1 and 2, so fewer than three
        // measurements would make them read past the end.
        QVERIFY(m_names.size() >= 3);
    }
    void cleanup()
    {
        // The values leave the pool before the fixture tears down, while the file that holds them
        // still exists.
        model::withdrawValues(m_values);
        AppFixture::cleanup();
    }

    void emptyItemInvites()
    {
        // Must come before the item is made, or the item could not find its logo through the
        // search paths and the label's picture would be missing.
        ui::installBrandingSearchPaths();
        LayoutItemDefault item(nullptr);
        QCOMPARE(item.kind(), QStringLiteral("LayoutItemDefault"));
        QCOMPARE(item.frameKind(), QStringLiteral("LayoutFrame"));
        auto* layout = qobject_cast<QVBoxLayout*>(item.layout());
        QVERIFY(layout);
        // From top to bottom: a spacer, the logo, the text and another spacer. The two spacers
        // hold the invitation in the middle of the pane.
        QCOMPARE(layout->count(), 4);
        QVERIFY(layout->itemAt(0)->spacerItem());
        QVERIFY(layout->itemAt(3)->spacerItem());
        auto* logo = qobject_cast<QLabel*>(layout->itemAt(1)->widget());
        QVERIFY(logo);
        QVERIFY(!logo->pixmap(Qt::ReturnByValue).isNull());
        auto* text = qobject_cast<QLabel*>(layout->itemAt(2)->widget());
        QVERIFY(text);
        QCOMPARE(text->text(), QStringLiteral("Drag-and-drop view here ..."));
        QVERIFY(text->font().bold());
        // The size is measured against a fresh label, not a fixed number, because the default font
        // differs between platforms.
        QCOMPARE(text->font().pointSize(), QLabel().font().pointSize() - 1);
        QCOMPARE(text->alignment(), Qt::Alignment(Qt::AlignCenter));
        QVERIFY(text->wordWrap());
    }

    // The registry makes both items by their names once the program's kinds are in.
    void registryMakesBoth()
    {
        // The registry hands over a new object that the caller must delete. The casts check the
        // real class, since the names alone would not show that the right one was made.
        std::unique_ptr<layout::LayoutItem> empty(layout::createLayoutItem(QStringLiteral("LayoutItemDefault")));
        std::unique_ptr<layout::LayoutItem> list(layout::createLayoutItem(QStringLiteral("LayoutItemMeasurement")));
        QVERIFY(dynamic_cast<LayoutItemDefault*>(empty.get()));
        QVERIFY(dynamic_cast<LayoutItemMeasurement*>(list.get()));
        QCOMPARE(list->kind(), QStringLiteral("LayoutItemMeasurement"));
    }

    // Stored names become paths of the item's file, in order, empty parts dropped; the
    // context's file wins over the record's; a document without the element or the
    // attribute gives an empty list. Saving gives the names back.
    void storedFormBothWays_data()
    {
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QString>("values");
        QTest::addColumn<bool>("fromContext");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("saved");
        // The names a and b are not measurements of the pool, yet they are kept: restoring does
        // not check that a stored name exists.
        QTest::newRow("a;b") << "measurements" << "values" << "a;b" << false << QStringList{"a", "b"} << "a;b";
        // Saving does not bring the empty part back, so a;;b is written as a;b.
        QTest::newRow("a;;b") << "measurements" << "values" << "a;;b" << false << QStringList{"a", "b"} << "a;b";
        QTest::newRow("context's file") << "measurements" << "values" << "b;a" << true << QStringList{"b", "a"}
                                        << "b;a";
        // This row and the next misname the element and then the attribute by one letter. Both
        // give an empty list and not an error.
        QTest::newRow("other element") << "measurement" << "values" << "a" << false << QStringList() << "";
        QTest::newRow("other attribute") << "measurements" << "value" << "a" << false << QStringList() << "";
    }
    void storedFormBothWays()
    {
        QFETCH(QString, element);
        QFETCH(QString, attribute);
        QFETCH(QString, values);
        QFETCH(bool, fromContext);
        QFETCH(QStringList, names);
        QFETCH(QString, saved);
        LayoutItemMeasurement list(nullptr);
        LayoutItemRecord record(4);
        record.contentId = 17;
        // When the context names the file, the record gets a different id, so the paths and the
        // file id checked below can only have come from the context.
        record.fileId = fromContext ? QStringLiteral("elsewhere") : fileId();
        record.state = optionsWith(element, attribute, values);
        StLayoutContext context;
        if (fromContext)
            context.fileId = fileId();
        list.restore(record, context);
        QStringList paths;
        for (const QString& name : names)
            paths << poolPath(fileId(), name);
        QCOMPARE(list.measurementPaths(), paths);
        QCOMPARE(list.fileId(), fileId());
        // An open file adds its part after the bar; with a file that is not open the title is the
        // bare word.
        QVERIFY(list.title().startsWith(QStringLiteral("Measurements | ")));

        // The second record has another pane id than the first. It keeps its 9 after saving, so
        // the item does not write the pane id it was restored with, while the content id 17 does
        // travel through the item.
        LayoutItemRecord out(9);
        list.save(out);
        QCOMPARE(out.paneId, 9);
        QCOMPARE(out.scanIndex, 0);
        QCOMPARE(out.fileId, fileId());
        QCOMPARE(out.itemKind, QStringLiteral("LayoutItemMeasurement"));
        QCOMPARE(out.contentId, 17);
        QCOMPARE(out.state.doctype().name(), QStringLiteral("options"));
        const QDomElement options = out.state.documentElement();
        QCOMPARE(options.tagName(), QStringLiteral("options"));
        // Saving writes the one element and nothing else beside it, also when the list is empty.
        QCOMPARE(options.childNodes().count(), 1);
        QCOMPARE(options.firstChildElement(QStringLiteral("measurements")).attribute(QStringLiteral("values")), saved);
    }

    // The selection row names a pool measurement; adding it twice keeps one entry; a
    // click on a row of the list puts that measurement into the selection row.
    void addFromSelection()
    {
        std::unique_ptr<LayoutItemMeasurement> list = listWith(QString());
        QVERIFY(list->selectionNode());
        {
            // The lock covers only the change to the selection row and is released before
            // addSelected() is called.
            param::ParamSysLocker locker;
            list->selectionNode()->setChildName(m_names.at(1));
        }
        list->addSelected();
        // The path is already in the list, so the second call changes neither the paths nor the
        // number of rows.
        list->addSelected();
        QCOMPARE(list->measurementPaths(), QStringList{poolPath(fileId(), m_names.at(1))});
        QCOMPARE(list->listView()->model()->rowCount(), 1);
        {
            param::ParamSysLocker locker;
            list->selectionNode()->setChildName(m_names.at(0));
        }
        list->addSelected();
        QCOMPARE(list->measurementPaths(),
                 (QStringList{poolPath(fileId(), m_names.at(1)), poolPath(fileId(), m_names.at(0))}));
        // Called directly in place of a click. Row 0 holds the name added first, m_names.at(1),
        // while the selection row still shows m_names.at(0), so the value checked below can only
        // come from this call.
        list->selectionChanged(list->listView()->model()->index(0, 0));
        param::ParamSysLocker locker;
        QCOMPARE(list->selectionNode()->value(), m_names.at(1));
    }

    // Up and down exchange a row with its neighbour; the first row up and the last down
    // change nothing; remove takes the row's measurement out.
    void moveAndRemove_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("row");
        // Lists the original indexes in their new order: 1, 0, 2 means that the first two rows
        // changed places. In the column after it, a number from 0 is the row that must be current
        // afterwards, -1 means no current row, and -2 means that it is not checked.
        QTest::addColumn<QList<int>>("order");
        QTest::addColumn<int>("current");
        // The moved row stays the current one: row 1 goes up and is found at row 0, so a repeated
        // move carries on with the same measurement.
        QTest::newRow("second up") << "up" << 1 << QList<int>{1, 0, 2} << 0;
        QTest::newRow("first up") << "up" << 0 << QList<int>{0, 1, 2} << -1;
        QTest::newRow("first down") << "down" << 0 << QList<int>{1, 0, 2} << 1;
        QTest::newRow("last down") << "down" << 2 << QList<int>{0, 1, 2} << -1;
        QTest::newRow("remove middle") << "remove" << 1 << QList<int>{0, 2} << -2;
    }
    void moveAndRemove()
    {
        QFETCH(QString, action);
        QFETCH(int, row);
        QFETCH(QList<int>, order);
        QFETCH(int, current);
        std::unique_ptr<LayoutItemMeasurement> list =
            listWith(QStringList{m_names.at(0), m_names.at(1), m_names.at(2)}.join(QLatin1Char(';')));
        QCOMPARE(list->listView()->model()->rowCount(), 3);
        // The three actions work on the selected row, so the row is selected before one of them is
        // called.
        selectRow(*list, row);
        if (action == QLatin1String("up"))
            list->moveSelectedUp();
        else if (action == QLatin1String("down"))
            list->moveSelectedDown();
        else
            list->removeSelected();
        QStringList expected;
        for (int i : order)
            expected << poolPath(fileId(), m_names.at(i));
        QCOMPARE(list->measurementPaths(), expected);
        // The view's model has to follow the list of paths, so both are checked after the action.
        QCOMPARE(list->listView()->model()->rowCount(), expected.size());
        if (current >= 0)
            QCOMPARE(list->listView()->currentIndex().row(), current);
        else if (current == -1)
            QVERIFY(!list->listView()->currentIndex().isValid());
    }

    // A drop replaces the list with the dropped paths of the item's own pool, first
    // occurrences in dropped order; a payload that lies about its count changes nothing.
    void dropReplacesList_data()
    {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<bool>("wellFormed");
        QTest::addColumn<QList<int>>("order");
        // The numbers are indexes into m_names. The list starts with measurement 0, which is
        // absent from the result, so a drop does not add to what was there.
        QTest::newRow("x, y, x") << QStringList{"1", "2", "1"} << true << QList<int>{1, 2};
        QTest::newRow("other file filtered") << QStringList{"other", "0"} << true << QList<int>{0};
        // A well-formed drop is accepted even if no path belongs to the item's file, and it leaves
        // the list empty.
        QTest::newRow("none of the file") << QStringList{"other"} << true << QList<int>{};
        // The refused drop must leave the list exactly as it was, with measurement 0 still in it.
        QTest::newRow("count past the paths") << QStringList{"1"} << false << QList<int>{0};
    }
    void dropReplacesList()
    {
        QFETCH(QStringList, dropped);
        QFETCH(bool, wellFormed);
        QFETCH(QList<int>, order);
        std::unique_ptr<LayoutItemMeasurement> list = listWith(m_names.at(0));
        QStringList paths;
        for (const QString& entry : dropped)
            paths << (entry == QLatin1String("other") ? poolPath(QStringLiteral("notthisone"), m_names.at(0))
                                                     : poolPath(fileId(), m_names.at(entry.toInt())));
        QByteArray payload = param::writeParamPaths(paths);
        // Raises the count at the head of the payload by one. With the single path of this row it
        // then announces two paths where one follows, and reading must fail before the list is
        // touched.
        if (!wellFormed)
            payload[3] = char(payload[3] + 1);
        QMimeData mime;
        mime.setData(QLatin1String(param::treemodel::pathMimeType), payload);
        // The return value tells whether the payload could be read, not whether any path was taken
        // over.
        QCOMPARE(list->dropPaths(&mime), wellFormed);
        QStringList expected;
        for (int i : order)
            expected << poolPath(fileId(), m_names.at(i));
        QCOMPARE(list->measurementPaths(), expected);
        QCOMPARE(list->listView()->model()->rowCount(), expected.size());
    }

    // A file that is no longer open: the views are bound, no selection, the title stays.
    void fileNotOpen()
    {
        LayoutItemMeasurement list(nullptr);
        LayoutItemRecord record(1);
        record.fileId = QStringLiteral("closedfile");
        record.state = optionsWith(QStringLiteral("measurements"), QStringLiteral("values"), QStringLiteral("a"));
        list.restore(record, StLayoutContext());
        // The path is made from the stored id and name alone, so the entry outlives the closing of
        // its file and is still there to be saved.
        QCOMPARE(list.measurementPaths(), QStringList{poolPath(QStringLiteral("closedfile"), QStringLiteral("a"))});
        QVERIFY(!list.selectionNode());
        QCOMPARE(list.title(), QStringLiteral("Measurements"));
        // Without a selection row there is nothing to add, so the call must return quietly and
        // leave the one restored entry.
        list.addSelected();
        QCOMPARE(list.measurementPaths().size(), 1);
    }
};

// The list views and labels need the QApplication this macro creates. The moc output follows
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestLayoutItemLists)
#include "tst_layoutitemlists.moc"
