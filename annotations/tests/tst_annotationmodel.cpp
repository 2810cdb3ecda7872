// The annotation table model: the columns each preference set shows, their headers and
// group titles, what the cells of each kind answer and take, and rows of nodes that are
// no annotations.

#include "annotationtesting.h"

#include "annotations/annotationcolumns.h"
#include "annotations/annotationmodel.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace annotationtest;
using hmi::annotations::AnnotationModel;
namespace roles = hmi::annotations::annotationroles;

namespace {

// The annotation list's model: its rows are the file's annotations.
std::unique_ptr<AnnotationModel> modelOf(Scene& scene)
{
    // The model takes the worker's itemsB node as its root, the node addAnnotation creates its
    // entries under. The scene must therefore outlive nothing less than its worker's tree, which
    // the returned model goes on reading.
    auto model = std::make_unique<AnnotationModel>(scene.worker->itemsB, nullptr, QString());
    // No view is attached that would ask for the rows, so the top level is fetched by hand. The
    // tests index row 0 right after this, which needs the row to be loaded.
    if (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    return model;
}

QStringList headersOf(const QAbstractItemModel& model)
{
    // headerData is called without a role, so these are the display titles; the group titles are
    // answered under Qt::UserRole and are compared separately.
    QStringList headers;
    for (int column = 0; column < model.columnCount(); ++column)
        headers << model.headerData(column, Qt::Horizontal).toString();
    return headers;
}

// The preference changes reach the model through the queued change notification.
void deliverQueued()
{
    // A null receiver means every object, and the MetaCall filter delivers queued slot calls
    // alone. Other posted events stay in the queue, and no event loop has to run before the test
    // can look at the model again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

} // namespace

// QtTest runs each slot once per row of the slot with the same name and "_data". The scene is new
// in each test, but the column preferences hang on the root section and not on the scene, so a
// test that counts or indexes columns first sets the flags with showColumns.
class TestAnnotationModel : public AnnotationFixture
{
    Q_OBJECT
private slots:
    // The columns follow the flags that are on: lock and name always, then view and type,
    // the attribute columns in their numbered order and the user texts last, whatever
    // order the flags were switched in.
    void columnsPerPreferences_data()
    {
        // "shown" is the set of flags to switch on, "order" the same flags as the columns must
        // stand after Lock and Name.
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("none") << QStringList() << QStringList();
        QTest::newRow("attribute 8") << QStringList{"evalAmplitude1"} << QStringList{"evalAmplitude1"};
        QTest::newRow("attribute 8 after view and type")
            << QStringList{"evalAmplitude1", "cursorType", "viewName"}
            << QStringList{"viewName", "cursorType", "evalAmplitude1"};
        // These are the attributes at the edges of the groups. By the numbers in columnPlaces_data
        // they are 0, 7, 17, 18 and 27, so the expected order is ascending across all three
        // groups, not just within one.
        QTest::newRow("group ends")
            << QStringList{"evalBoxValue", "boxValue17", "evalPosition2", "extent0", "boundStart0"}
            << QStringList{"extent0", "boxValue17", "evalPosition2", "boundStart0", "evalBoxValue"};
        QTest::newRow("user texts last") << QStringList{"customColumn2", "extent2", "customColumn1", "cursorType"}
                                         << QStringList{"cursorType", "extent2", "customColumn1", "customColumn2"};
    }
    // The model is built before the flags change, so this covers the update of a living model;
    // cellsPerKind covers a model built after the change.
    void columnsPerPreferences()
    {
        QFETCH(QStringList, shown);
        QFETCH(QStringList, order);
        Scene scene = makeScene();
        scene.addView(QStringLiteral("view1"), QStringLiteral("B-scan"));
        scene.addAnnotation(QStringLiteral("zone1"), QStringLiteral("view1"));
        std::unique_ptr<AnnotationModel> model = modelOf(scene);
        // The tester listens to the model from here on and checks that it stays consistent while
        // columns come and go. In QtTest mode a violation counts as a failure of this test, so it
        // must be attached before showColumns.
        QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        showColumns(shown);
        // Without this the model would still have the columns from before the change, because its
        // notification is only queued.
        deliverQueued();
        QStringList headers{QStringLiteral("Lock"), QStringLiteral("Name")};
        // Lock and Name belong to no group, so an invalid variant is expected for them, not an
        // empty string.
        QVariantList groups{QVariant(), QVariant()};
        for (const QString& name : order) {
            headers << labelOf(name);
            groups << groupLabelOf(name);
        }
        // This comparison also settles the column count. It returns from the test on a mismatch,
        // so groups.at(column) below stays in range.
        QCOMPARE(headersOf(*model), headers);
        for (int column = 0; column < model->columnCount(); ++column)
            QCOMPARE(model->headerData(column, Qt::Horizontal, Qt::UserRole), groups.at(column));
        // One past the last column and -1 are the nearest sections outside the range; both must
        // answer an invalid variant.
        QVERIFY(!model->headerData(model->columnCount(), Qt::Horizontal, Qt::UserRole).isValid());
        QVERIFY(!model->headerData(-1, Qt::Horizontal, Qt::UserRole).isValid());
    }

    // The flags' places: the first two of the first group are view and type, its list the
    // user texts, and the three groups after it number the attribute texts 0 to 27.
    void columnPlaces_data()
    {
        using Place = hmi::annotations::AnnotationColumnPlace;
        QTest::addColumn<QString>("flag");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("number");
        QTest::newRow("view") << "viewName" << int(Place::View) << 0;
        QTest::newRow("type") << "cursorType" << int(Place::Type) << 0;
        QTest::newRow("first of the first group") << "extent0" << int(Place::Attribute) << 0;
        // The first group holds attributes 0 to 7, the second 8 to 17 and the third 18 to 27: 8 +
        // 10 + 10 = 28 attributes. A flag inserted into a group shifts the numbers of all that
        // follow.
        QTest::newRow("last of the first group") << "boxValue17" << int(Place::Attribute) << 7;
        QTest::newRow("first of the second group") << "evalAmplitude1" << int(Place::Attribute) << 8;
        QTest::newRow("last of the second group") << "evalPosition2" << int(Place::Attribute) << 17;
        QTest::newRow("first of the third group") << "boundStart0" << int(Place::Attribute) << 18;
        QTest::newRow("last of the third group") << "evalBoxValue" << int(Place::Attribute) << 27;
        // User texts count from 0 while their stored names count from 1, so customColumn1 is
        // number 0 and customColumn4 is number 3.
        QTest::newRow("first user text") << "customColumn1" << int(Place::UserText) << 0;
        QTest::newRow("fourth user text") << "customColumn4" << int(Place::UserText) << 3;
        // The empty name makes the test pass the preferences node itself, which is a Param but no
        // column flag.
        QTest::newRow("not a flag") << "" << int(Place::None) << 0;
    }
    void columnPlaces()
    {
        QFETCH(QString, flag);
        QFETCH(int, kind);
        QFETCH(int, number);
        // The cast gives both branches the common type Param*; the two pointer types do not
        // convert to each other. A name that is not among the flags would yield a null pointer
        // here.
        Param* node = flag.isEmpty() ? static_cast<Param*>(&columnPreferences()) : columnFlags().value(flag);
        const auto place = hmi::annotations::annotationColumnPlace(columnPreferences(), node);
        QCOMPARE(int(place.kind), kind);
        QCOMPARE(place.number, number);
    }

    // Each kind's cell: its text, alignment, flags, and the group title and tool tip it
    // shares with the header; the header and group titles are the switch's and its
    // group's labels.
    void cellsPerKind_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QVariant>("display");
        // Qt's alignment bits: 0x80 centres vertically, and 0x01, 0x02 and 0x04 add left, right
        // and horizontal centre. Texts are thus left, attribute values right and the type centred.
        QTest::addColumn<int>("alignment");
        // Qt's item flags: 33 is selectable (1) plus enabled (32). The user text has 35, which
        // adds editable (2), and is the one kind here that can be edited.
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("group");
        QTest::newRow("view") << "viewName" << QVariant(QStringLiteral("B-scan")) << 0x81 << 33 << "View"
                              << "General";
        QTest::newRow("type") << "cursorType" << QVariant(QStringLiteral("RectBox")) << 0x84 << 33 << "Type"
                              << "General";
        QTest::newRow("attribute") << "evalAmplitude1" << QVariant(QStringLiteral("80.0%")) << 0x82 << 33
                                   << "Amplitude" << "Evaluation";
        // The value comes from setAxisBounds(1.0, 4.5, 1) in the test: 4.5 - 1.0 = 3.5, shown with
        // two decimals. Axis index 1 is titled as axis 2.
        QTest::newRow("attribute in the last group") << "boundLength1" << QVariant(QStringLiteral("3.50mm")) << 0x82
                                                     << 33 << "Length (axis 2)" << "Bounds and box value";
        QTest::newRow("user text") << "customColumn3" << QVariant(QStringLiteral("third")) << 0x81 << 35
                                   << "User text 3" << "General";
    }
    // One flag is shown at a time, so the cell under test is always in column 2, behind Lock and
    // Name.
    void cellsPerKind()
    {
        QFETCH(QString, flag);
        QFETCH(QVariant, display);
        QFETCH(int, alignment);
        QFETCH(int, flags);
        QFETCH(QString, header);
        QFETCH(QString, group);
        Scene scene = makeScene();
        scene.addView(QStringLiteral("view1"), QStringLiteral("A-scan"));
        scene.addView(QStringLiteral("view2"), QStringLiteral("B-scan"));
        // The annotation refers to the second view, so "B-scan" can only come from looking up its
        // view id, not from taking the first view.
        AnnotationEntryNode* zone = scene.addAnnotation(QStringLiteral("zone1"), QStringLiteral("view2"));
        // Index 2 is the third user text, the one customColumn3 shows.
        zone->setUserText(QStringLiteral("third"), 2);
        {
            ParamSysLocker locker;
            zone->evalAmplitude1.setValue(80.0);
            zone->setAxisBounds(1.0, 4.5, 1);
        }
        showColumns({flag});
        std::unique_ptr<AnnotationModel> model = modelOf(scene);
        QCOMPARE(model->columnCount(), 3);
        const QModelIndex cell = model->index(0, 2);
        QCOMPARE(model->data(cell, Qt::DisplayRole).toString(), display.toString());
        QCOMPARE(model->data(cell, Qt::TextAlignmentRole).toInt(), alignment);
        // The drag flag is masked out, so the expected numbers hold whether or not the row can be
        // dragged.
        QCOMPARE(int(model->flags(cell) & ~Qt::ItemIsDragEnabled), flags);
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), header);
        QCOMPARE(model->headerData(2, Qt::Horizontal, Qt::UserRole).toString(), group);
        QCOMPARE(model->data(cell, roles::GroupTitleRole).toString(), group);
        QString description;
        {
            // columnFlags takes the same lock again inside this scope, as it does in labelOf, so
            // the lock has to allow nesting.
            ParamSysLocker locker;
            description = columnFlags().value(flag)->infoText();
        }
        // An invalid variant also turns into an empty string, so with an empty description the two
        // comparisons below would pass without any tool tip.
        QVERIFY(!description.isEmpty());
        QCOMPARE(model->data(cell, Qt::ToolTipRole).toString(), description);
        QCOMPARE(model->data(cell, Qt::StatusTipRole).toString(), description);
        // The row's node stays where the tree model keeps it.
        QCOMPARE(model->data(cell, hmi::param::ParamTreeModel::NodeRole).value<Param*>(), static_cast<Param*>(zone));
    }

    // Lock and name: the check state follows the lock, a check stores it, the name
    // column answers the node's object name.
    void lockAndName()
    {
        Scene scene = makeScene();
        AnnotationEntryNode* zone = scene.addAnnotation(QStringLiteral("zone1"), QStringLiteral("view1"));
        showColumns({});
        std::unique_ptr<AnnotationModel> model = modelOf(scene);
        const QModelIndex lock = model->index(0, 0);
        const QModelIndex name = model->index(0, 1);
        QCOMPARE(model->data(lock, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // 49 is selectable (1), user checkable (16) and enabled (32). The lock is changed through
        // its check box and has no editable flag (2).
        QCOMPARE(int(model->flags(lock) & ~Qt::ItemIsDragEnabled), 49);
        QCOMPARE(model->data(lock, Qt::TextAlignmentRole).toInt(), 0x82);
        QVERIFY(!model->data(lock, roles::GroupTitleRole).isValid());
        QVERIFY(!model->data(lock, Qt::ToolTipRole).isValid());
        // The object name has a role of its own, answered by the name column and not by the lock
        // column. The displayed name is only required not to be empty.
        QCOMPARE(model->data(name, roles::ObjectNameRole).toString(), QStringLiteral("zone1"));
        QVERIFY(!model->data(lock, roles::ObjectNameRole).isValid());
        QCOMPARE(model->data(name, Qt::TextAlignmentRole).toInt(), 0x81);
        QVERIFY(!model->data(name, Qt::DisplayRole).toString().isEmpty());

        QVERIFY(model->setData(lock, Qt::Checked, Qt::CheckStateRole));
        {
            // The leaf is read directly, not through the model, to show that the check reached the
            // node. The lock is held just for that read.
            ParamSysLocker locker;
            QVERIFY(zone->locked.value());
        }
        QCOMPARE(model->data(lock, Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // A partly checked value is no lock.
        QVERIFY(model->setData(lock, Qt::PartiallyChecked, Qt::EditRole));
        {
            ParamSysLocker locker;
            // The zone was locked by the step before, so this sees the lock being cleared.
            // PartiallyChecked is 1, which a plain conversion to bool would take for a lock; only
            // Checked, which is 2, sets it.
            QVERIFY(!zone->locked.value());
        }
        // The lock column takes the check state and edit roles and refuses the display role; the
        // name column refuses even an edit.
        QVERIFY(!model->setData(lock, Qt::Checked, Qt::DisplayRole));
        QVERIFY(!model->setData(name, QStringLiteral("other"), Qt::EditRole));
    }

    // A user text column writes the user text of its index; an edit in another role
    // writes nothing.
    void userTextEdit()
    {
        Scene scene = makeScene();
        AnnotationEntryNode* zone = scene.addAnnotation(QStringLiteral("zone1"), QStringLiteral("view1"));
        showColumns({QStringLiteral("customColumn2")});
        std::unique_ptr<AnnotationModel> model = modelOf(scene);
        const QModelIndex cell = model->index(0, 2);
        QVERIFY(model->setData(cell, QStringLiteral("crack"), Qt::EditRole));
        // customColumn2 writes index 1. The neighbour at index 0 must stay empty, which would show
        // a write that is off by one.
        QCOMPARE(zone->userText(1), QStringLiteral("crack"));
        QCOMPARE(zone->userText(0), QString());
        QCOMPARE(model->data(cell, Qt::DisplayRole).toString(), QStringLiteral("crack"));
        QVERIFY(!model->setData(cell, QStringLiteral("pore"), Qt::DisplayRole));
        // The refused edit carried a different text, so the old one still being there proves that
        // nothing was written.
        QCOMPARE(zone->userText(1), QStringLiteral("crack"));
    }

    // A node that is not an annotation of the box kind shows empty cells and takes no
    // edit.
    void rowsThatAreNoAnnotation_data()
    {
        QTest::addColumn<bool>("annotationClass");
        // Each row meets one half of the condition: the first has the annotation class but the
        // gate kind, the second the box kind but the plain cursor class. A model that checked only
        // one of the two would fail on one of these rows.
        QTest::newRow("annotation node of another kind") << true;
        QTest::newRow("plain cursor node") << false;
    }
    void rowsThatAreNoAnnotation()
    {
        QFETCH(bool, annotationClass);
        Scene scene = makeScene();
        scene.addView(QStringLiteral("view1"), QStringLiteral("B-scan"));
        {
            ParamSysLocker locker;
            if (annotationClass)
                new AnnotationEntryNode(scene.worker->itemsB, QStringLiteral("gate"), -1, CursorNode::GateKind,
                                        defaultStylePair(), QStringLiteral("view1"));
            else
                new CursorNode(scene.worker->itemsB, QStringLiteral("gate"), -1, CursorNode::RectBoxKind,
                               defaultStylePair(), QStringLiteral("view1"));
        }
        showColumns({QStringLiteral("viewName"), QStringLiteral("cursorType"), QStringLiteral("customColumn1")});
        std::unique_ptr<AnnotationModel> model = modelOf(scene);
        // Two fixed columns and three flags make 5. The columns depend on the preferences alone,
        // so they are there although the row has nothing to show in them.
        QCOMPARE(model->columnCount(), 5);
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex cell = model->index(0, column);
            QVERIFY(!model->data(cell, Qt::DisplayRole).isValid());
            QVERIFY(!model->data(cell, Qt::CheckStateRole).isValid());
            QVERIFY(!model->data(cell, roles::ObjectNameRole).isValid());
            // The loop includes the lock and name columns, so a check is refused even in column 0,
            // where an annotation would accept it.
            QVERIFY(!model->setData(cell, Qt::Checked, Qt::CheckStateRole));
            QVERIFY(!model->setData(cell, QStringLiteral("x"), Qt::EditRole));
        }
    }

    // The columns follow every later change of the preferences.
    void columnsFollowPreferences()
    {
        Scene scene = makeScene();
        scene.addAnnotation(QStringLiteral("zone1"), QStringLiteral("view1"));
        showColumns({});
        std::unique_ptr<AnnotationModel> model = modelOf(scene);
        QCOMPARE(model->columnCount(), 2);
        showColumns({QStringLiteral("evalAmplitude1"), QStringLiteral("customColumn4")});
        deliverQueued();
        // mid(2) drops Lock and Name, leaving the attribute before the user text.
        QCOMPARE(headersOf(*model).mid(2), (QStringList{labelOf(QStringLiteral("evalAmplitude1")),
                                                        labelOf(QStringLiteral("customColumn4"))}));
        // The row is still there after the columns changed, with no second fetch.
        QCOMPARE(model->rowCount(), 1);
        showColumns({});
        deliverQueued();
        // Switching the flags off again must remove the columns, so the update is tested for
        // shrinking as well as growing.
        QCOMPARE(model->columnCount(), 2);
    }
};

// The test class is declared in this source file, so its moc output has to be included below the
// class; without it the class would lack its meta-object and QtTest could not find the slots.
QTEST_MAIN(TestAnnotationModel)
#include "tst_annotationmodel.moc"
