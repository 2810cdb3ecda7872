/*
 * Tests the item model that shows a parameter subtree in Qt views. Each test builds its own Tree,
 * puts a ParamTreeModel over config and compares the model's answers with the nodes. Rows are
 * fetched on demand, so a test first calls fetchMore(), looks a path up through rowOf() or lets a
 * view do it. Changes from worker threads reach the model later, through the event loop, which is
 * why those tests wait with QTRY_ checks. The tree lock guards direct access to nodes, and it must
 * be free whenever a worker is joined.
 */
#include "param/paramtreemodel.h"

#include "param/displayunits.h"
#include "param/listparam.h"
#include "param/paramsys.h"
#include "param/prefssection.h"
#include "param/startup.h"
#include "param/valueleaf.h"
#include "param/xmlcontext.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <QtTest>

#include <memory>
#include <thread>

using namespace hmi;
using namespace hmi::param;

namespace {

// A gain that refuses values above 80 when its transaction is validated.
class GainLeaf : public DoubleLeaf
{
public:
    using DoubleLeaf::DoubleLeaf;
    // The validation reads this bound: 30 and 40 are accepted in the tests below, 95 is refused.
    double maximum() const override { return 80.0; }
    double minimum() const override { return 0.0; }
};

// A node with the texts and states the role answers read.
class StateNode : public Param
{
public:
    using Param::Param;
    bool isMarked() const override { return marked; }
    QString infoText() const override { return QStringLiteral("What the node is for"); }
    QString noteText() const override { return note; }
    // HiddenRole answers the opposite: a marked node is shown, an unmarked one is hidden.
    bool marked = true;
    QString note;
};

// Its display text fails the way a leaf without its settings does.
class ThrowingLeaf : public DoubleLeaf
{
public:
    using DoubleLeaf::DoubleLeaf;
    // The model calls this inside data() and mimeData(), where the exception must not get through
    // to Qt.
    QString displayText() const override { throw Exception(QStringLiteral("no unit settings"), 3); }
};

// The tree as the program has it (root, preferences) with a small configuration below:
//   config: gain, name, enabled, probes (two elements), empty, thickness (with its holder),
//           state, action, group
struct Tree
{
    // Held by value and declared first, so it outlives the destructor body that deletes the nodes
    // below it.
    Param root{nullptr, QStringLiteral("System")};
    Param* config = nullptr;
    GainLeaf* gain = nullptr;
    TextLeaf* name = nullptr;
    BoolValueLeaf* enabled = nullptr;
    ListParam* probes = nullptr;
    Param* empty = nullptr;
    DoubleLeaf* thickness = nullptr;
    StateNode* state = nullptr;

    // The order of creation is the order of the rows: gain 0, name 1, enabled 2, probes 3, empty
    // 4. Tests address rows by these numbers, so a new node belongs at the end.
    Tree()
    {
        ParamSysLocker locker;
        // Paths such as "/config/probes" are looked up from the registered root.
        ParamSys::setRootNode(&root);
        createRootSection(&root, QLatin1String(prefsSectionName));
        config = new Param(&root, QStringLiteral("config"));
        gain = new GainLeaf(config, QStringLiteral("gain"), 20.0);
        name = new TextLeaf(config, QStringLiteral("name"), QStringLiteral("weld"));
        enabled = new BoolValueLeaf(config, QStringLiteral("enabled"), true);
        probes = new ListParam(config, QStringLiteral("probes"), 2);
        empty = new Param(config, QStringLiteral("empty"));
        // The holder makes "thickness/@" lead to a node of its own, unlike "empty/@".
        thickness = new DoubleLeaf(config, QStringLiteral("thickness"), 12.5, LengthHolder);
        state = new StateNode(config, QStringLiteral("state"));
        (new Param(config, QStringLiteral("action")))->setFlags(Param::EditableAction);
        (new Param(config, QStringLiteral("group")))->setFlags(Param::EditablePreference);
    }
    // Deletes the nodes under the lock and releases it while the root is still registered; only
    // then is the root taken out. Tests declare their model after the tree, so the model is gone
    // by this time.
    ~Tree()
    {
        {
            ParamSysLocker locker;
            delete config;
            destroyRootSection();
        }
        ParamSys::setRootNode(nullptr);
    }
    // The cast holds for the lifetime of the Tree, whose constructor makes this section through
    // createRootSection().
    PrefsSectionBase* prefs() { return static_cast<PrefsSectionBase*>(rootSection()); }
};

// A model over the configuration with a label and a value column.
std::unique_ptr<ParamTreeModel> makeModel(Tree& tree)
{
    auto model = std::make_unique<ParamTreeModel>(tree.config, nullptr, QStringLiteral("model"));
    // Column 0 is the label and column 1 the value; the column numbers in the tests refer to this
    // order.
    model->setColumns({new PropertyColumn("label", QStringLiteral("Name")), new ValueColumn(QStringLiteral("Value"))});
    return model;
}

// The lookup fetches the rows it passes, so no fetchMore() is needed before it. The flag is
// checked because an invalid index alone does not mean failure: the model's root is found and has
// no row either.
QModelIndex rowOf(ParamTreeModel& model, const QString& path, int column = 0)
{
    bool ok = false;
    const QModelIndex index = model.indexForPath(path, &ok);
    return ok ? index.siblingAtColumn(column) : QModelIndex();
}

// Changes the tree from a worker thread, as the model threads of the program do.
void onWorkerThread(const std::function<void()>& change)
{
    // Joined before returning, so the change is committed when the caller goes on. A caller that
    // holds the tree lock itself would wait here forever.
    std::thread worker([&change] {
        ParamSysLocker locker;
        change();
    });
    worker.join();
}

} // namespace

class TestParamTreeModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerParamCore(); }

    void rowsAreFetchedLazily()
    {
        Tree tree;
        auto model = makeModel(tree);
        // Not fetched yet: no rows, but an expander and something to fetch.
        QCOMPARE(model->rowCount(), 0);
        // The expander is answered from the node's children, not from the rows fetched so far;
        // without it a view would never ask for them.
        QVERIFY(model->hasChildren());
        QVERIFY(model->canFetchMore(QModelIndex()));
        QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
        model->fetchMore(QModelIndex());
        QCOMPARE(model->rowCount(), tree.config->childCount());
        // All rows arrive in a single insertion.
        QCOMPARE(inserted.count(), 1);
        QVERIFY(!model->canFetchMore(QModelIndex()));

        const QModelIndex probes = model->index(3, 0);
        QCOMPARE(model->nodeForIndex(probes), tree.probes);
        QCOMPARE(model->rowCount(probes), 0);
        QVERIFY(model->hasChildren(probes));
        model->fetchMore(probes);
        QCOMPARE(model->rowCount(probes), 2);
        // The parent is the cell in column 0, also for a child in column 1. Views rely on this
        // when they walk up the tree.
        QCOMPARE(model->parent(model->index(1, 1, probes)), probes);

        // A node without children: no expander, nothing to fetch, and no signal for it.
        const QModelIndex empty = model->index(4, 0);
        QVERIFY(!model->hasChildren(empty));
        QCOMPARE(model->rowCount(empty), 0);
        QVERIFY(!model->canFetchMore(empty));
        // Drops the two insertions recorded above, so the count below belongs to the childless
        // node alone.
        inserted.clear();
        model->fetchMore(empty);
        QCOMPARE(inserted.count(), 0);

        // Cells beyond the first column have no rows of their own.
        const QModelIndex probesValue = probes.siblingAtColumn(1);
        QCOMPARE(model->rowCount(probesValue), 0);
        QVERIFY(!model->hasChildren(probesValue));
        QVERIFY(!model->canFetchMore(probesValue));
    }

    void viewsAndProxiesStayConsistent_data()
    {
        QTest::addColumn<bool>("throughProxy");
        QTest::newRow("model") << false;
        QTest::newRow("sort filter proxy") << true;
    }

    // The model tester watches every signal while a view expands, the tree changes on a
    // worker thread, and the model is reconfigured.
    void viewsAndProxiesStayConsistent()
    {
        QFETCH(bool, throughProxy);
        Tree tree;
        auto model = makeModel(tree);
        QSortFilterProxyModel proxy;
        // The proxy is attached in both runs. The test data only decides whether the view and the
        // tester sit on it or on the model itself.
        proxy.setSourceModel(model.get());
        proxy.setDynamicSortFilter(true);
        QAbstractItemModel* shown = throughProxy ? static_cast<QAbstractItemModel*>(&proxy) : model.get();
        // Reports a broken model rule as a failure of this test. It is declared after the model
        // and the proxy, so it goes before them.
        QAbstractItemModelTester tester(shown, QAbstractItemModelTester::FailureReportingMode::QtTest);

        QTreeView view;
        view.setModel(shown);
        view.resize(400, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Only the source model knows paths, so the lookup starts there and the result is mapped
        // to the proxy where one is shown.
        auto shownIndex = [&](const QString& path) {
            const QModelIndex index = rowOf(*model, path);
            return throughProxy ? proxy.mapFromSource(index) : index;
        };
        // The rows come from the view's own fetching once it is on the screen; the test has not
        // asked for any.
        QTRY_COMPARE(shown->rowCount(), tree.config->childCount());

        // Persistent, because the expanded row has to be followed while its children are dropped
        // and fetched again.
        const QPersistentModelIndex probes = shownIndex(QStringLiteral("probes"));
        view.expand(probes);
        QTRY_COMPARE(shown->rowCount(probes), 2);

        onWorkerThread([&] { tree.probes->appendElement(); });
        QTRY_COMPARE(shown->rowCount(probes), 3); // the expanded row fetched its rows again
        QVERIFY(view.isExpanded(probes));

        QPersistentModelIndex element = shown->index(0, 0, probes);
        onWorkerThread([&] { tree.probes->removeElement(tree.probes->children().first()); });
        QTRY_COMPARE(shown->rowCount(probes), 2);
        // The removed element's row is gone, so its persistent index is void, while the index of
        // the list above stays valid.
        QVERIFY(!element.isValid());

        onWorkerThread([&] { tree.gain->setValue(40.0); });
        QTRY_COMPARE(shownIndex(QStringLiteral("gain")).siblingAtColumn(1).data().toDouble(), 40.0);

        model->setMode(3);
        model->refresh();
        // Replaces both columns by three property columns. The count must hold below the list as
        // well, not just at the top level.
        model->setColumnNames({"label", "writeProtected", "valid"});
        QCOMPARE(shown->columnCount(), 3);
        QCOMPARE(shown->columnCount(probes), 3);
        QVERIFY(shown->index(0, 2, probes).isValid());
        QCOMPARE(shown->index(0, 2, probes).data(), QVariant(true));
        // This column has no title, so its header is an empty string.
        model->insertColumn(new ValueColumn, 1);
        QCOMPARE(shown->headerData(1, Qt::Horizontal).toString(), QString());
        QTRY_VERIFY(shown->rowCount() > 0);
        // The list has gained one element and lost one by now, hence two rows under the new root.
        model->setRoot(tree.probes);
        QTRY_COMPARE(shown->rowCount(), 2);
        // Without a root the model is empty but must still answer the view and the tester.
        model->setRoot(nullptr);
        QCOMPARE(shown->rowCount(), 0);
        QVERIFY(!shown->hasChildren());
    }

    // A view that has seen the old root without rows learns of the new root's rows.
    void setRootShowsTheNewSubtreeInAView()
    {
        Tree tree;
        // Starts on a node without children, so the view has already been told that there is
        // nothing to expand or fetch.
        ParamTreeModel model(tree.empty);
        model.setColumnNames({"label"});
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTreeView view;
        view.setModel(&model);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(!model.hasChildren());
        model.setRoot(tree.config);
        QTRY_COMPARE(model.rowCount(), tree.config->childCount());
        // A valid rectangle means that the view has laid the first row out, not only that the
        // model reports it.
        QVERIFY(view.visualRect(model.index(0, 0)).isValid());
    }

    void rowOfDeletedNodeIsEmptyUntilItsParentRefreshes()
    {
        Tree tree;
        auto model = makeModel(tree);
        const QPersistentModelIndex gain = rowOf(*model, QStringLiteral("gain"), 1);
        QVERIFY(gain.isValid());
        // Nothing waits here: the checks that follow must hold right after the deletion, before
        // the event loop has run.
        onWorkerThread([&] { delete tree.gain; });
        // The row stays in place, with nothing behind it.
        QVERIFY(gain.isValid());
        QCOMPARE(model->nodeForIndex(gain), nullptr);
        QVERIFY(!gain.data().isValid());
        QVERIFY(!gain.data(ParamTreeModel::ValidRole).isValid());
        QCOMPARE(model->flags(gain), Qt::NoItemFlags);
        QVERIFY(!model->setData(gain, 1.0));
        QCOMPARE(model->rowCount(gain.sibling(gain.row(), 0)), 0);
        QVERIFY(!model->hasChildren(gain.sibling(gain.row(), 0)));
        QVERIFY(!model->canFetchMore(gain.sibling(gain.row(), 0)));
        // With no live node among the rows there is nothing to drag, and the answer is null rather
        // than empty data.
        QVERIFY(!model->mimeData({gain}));
        // The parent's change drops the stale rows; they come back as they are now.
        onWorkerThread([&] { tree.config->notifyObservers(); });
        QTRY_VERIFY(!gain.isValid());
        QVERIFY(model->canFetchMore(QModelIndex()));
        model->fetchMore(QModelIndex());
        QCOMPARE(model->rowCount(), tree.config->childCount());
        // gain was row 0; with it gone, name has moved up to its place.
        QCOMPARE(model->nodeForIndex(model->index(0, 0)), tree.name);
    }

    // One line for each answer: path, role, expected value and column. An invalid QVariant stands
    // for a role the node does not answer.
    void rolesAnswerTheNodeState_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<int>("column"); // 0 the label, 1 the value
        using M = ParamTreeModel;
        auto editor = [](M::EditorKind kind) { return QVariant::fromValue(kind); };

        QTest::newRow("label") << "gain" << int(Qt::DisplayRole) << QVariant(QStringLiteral("gain")) << 0;
        QTest::newRow("node text") << "gain" << int(M::NodeTextRole) << QVariant(QStringLiteral("gain")) << 0;
        QTest::newRow("valid") << "gain" << int(M::ValidRole) << QVariant(true) << 0;
        // A valid node answers with an empty string, not with an invalid variant; the comparison
        // of the types tells them apart.
        QTest::newRow("no validation message") << "gain" << int(M::ValidationMessageRole) << QVariant(QString("")) << 0;
        QTest::newRow("editable") << "gain" << int(M::EditableRole) << QVariant(true) << 0;
        // A leaf's display text is its name here, not its value, which belongs to the value
        // column.
        QTest::newRow("leaf display text") << "gain" << int(M::DisplayTextRole) << QVariant(QStringLiteral("gain")) << 0;
        QTest::newRow("no display text off leaves") << "empty" << int(M::DisplayTextRole) << QVariant() << 0;
        QTest::newRow("bool value texts") << "enabled" << int(M::ValueTextsRole)
                                          << QVariant(QStringList{QStringLiteral("false"), QStringLiteral("true")}) << 0;
        QTest::newRow("no value texts off leaves") << "empty" << int(M::ValueTextsRole) << QVariant() << 0;
        QTest::newRow("marked is shown") << "state" << int(M::HiddenRole) << QVariant(false) << 0;
        QTest::newRow("description") << "state" << int(M::DescriptionRole) << QVariant(QStringLiteral("What the node is for")) << 0;
        // Without a validation message the tooltip falls back to the description.
        // rolesFollowChangedState() covers the other case.
        QTest::newRow("tooltip of a valid node") << "state" << int(Qt::ToolTipRole)
                                                 << QVariant(QStringLiteral("What the node is for")) << 0;
        QTest::newRow("empty short text") << "state" << int(M::ShortTextRole) << QVariant() << 0;
        QTest::newRow("not a group") << "empty" << int(M::GroupRole) << QVariant(false) << 0;
        // The flag set in Tree's constructor makes the node a group, not its name or its children.
        // It has none and still counts as one.
        QTest::newRow("group") << "group" << int(M::GroupRole) << QVariant(true) << 0;
        QTest::newRow("number editor") << "gain" << int(M::EditorKindRole) << editor(M::NumberEditor) << 0;
        QTest::newRow("text editor") << "name" << int(M::EditorKindRole) << editor(M::TextEditor) << 0;
        // A bool is edited as a choice between its two value texts, "false" and "true".
        QTest::newRow("choice editor") << "enabled" << int(M::EditorKindRole) << editor(M::ChoiceEditor) << 0;
        QTest::newRow("no editor off leaves") << "empty" << int(M::EditorKindRole) << editor(M::NoEditor) << 0;
        QTest::newRow("action editor") << "action" << int(M::EditorKindRole) << editor(M::ActionEditor) << 0;
        QTest::newRow("group without editor") << "group" << int(M::EditorKindRole) << editor(M::NoEditor) << 0;
        QTest::newRow("roles of no answer") << "gain" << int(Qt::FontRole) << QVariant() << 0;
        // The value column hands out the number itself, not a text made from it.
        QTest::newRow("value") << "gain" << int(Qt::DisplayRole) << QVariant(20.0) << 1;
        QTest::newRow("value to edit") << "name" << int(Qt::EditRole) << QVariant(QStringLiteral("weld")) << 1;
        QTest::newRow("no value") << "empty" << int(Qt::DisplayRole) << QVariant() << 1;
        QTest::newRow("shared answers in the value column") << "gain" << int(M::ValidRole) << QVariant(true) << 1;
    }

    void rolesAnswerTheNodeState()
    {
        QFETCH(QString, path);
        QFETCH(int, role);
        QFETCH(QVariant, expected);
        QFETCH(int, column);
        Tree tree;
        auto model = makeModel(tree);
        const QModelIndex index = rowOf(*model, path, column);
        QVERIFY(index.isValid());
        const QVariant actual = index.data(role);
        // The types are compared first, because QVariant may convert when it compares: an int 1
        // could pass for true.
        QCOMPARE(actual.userType(), expected.userType());
        QCOMPARE(actual, expected);
    }

    void rolesFollowChangedState()
    {
        Tree tree;
        auto model = makeModel(tree);
        {
            ParamSysLocker locker;
            tree.state->marked = false;
            tree.state->note = QStringLiteral("short");
            tree.name->setProtectionMode(Param::Protected);
            // Kept although out of range: validation is off for the configuration.
            tree.config->setValidationMode(Param::ValidationOff);
            // Above the maximum of 80. With validation on, the release would refuse it and take
            // the changes to state and name back as well.
            tree.gain->setValue(95.0);
        }
        const QModelIndex gain = rowOf(*model, QStringLiteral("gain"));
        // Switching the validation off lets the value through, but the node still reports it as
        // invalid.
        QCOMPARE(gain.data(ParamTreeModel::ValidRole), QVariant(false));
        const QString message = gain.data(ParamTreeModel::ValidationMessageRole).toString();
        QVERIFY(!message.isEmpty());
        // The validation message now takes the tooltip over from the description.
        QCOMPARE(gain.data(Qt::ToolTipRole).toString(), message);
        const auto traits = gain.data(ParamTreeModel::TraitsRole).value<Leaf::Traits>();
        QCOMPARE(traits.size(), 5);
        // Entry 1 of the traits is the leaf's maximum, as GainLeaf overrides it.
        QCOMPARE(traits.at(1).toDouble(), 80.0);

        const QModelIndex state = rowOf(*model, QStringLiteral("state"));
        QCOMPARE(state.data(ParamTreeModel::HiddenRole), QVariant(true));
        QCOMPARE(state.data(ParamTreeModel::ShortTextRole), QVariant(QStringLiteral("short")));
        const QModelIndex name = rowOf(*model, QStringLiteral("name"), 1);
        QCOMPARE(name.data(ParamTreeModel::EditableRole), QVariant(false));
        QVERIFY(!(model->flags(name) & Qt::ItemIsEditable));
        // Protection stops editing only; the row can still be dragged.
        QVERIFY(model->flags(name) & Qt::ItemIsDragEnabled);
    }

    void nodeRoleCarriesTheNodeForEveryColumn()
    {
        Tree tree;
        auto model = makeModel(tree);
        // An invalid index stands for the model's root, so it answers with config.
        const QVariant rootValue = model->data(QModelIndex(), ParamTreeModel::NodeRole);
        // The variant carries the base pointer type for any kind of node, so value<Param*>() works
        // without knowing the subclass.
        QCOMPARE(rootValue.userType(), QMetaType::type("hmi::param::Param*"));
        QCOMPARE(rootValue.value<Param*>(), tree.config);
        for (int column = 0; column < model->columnCount(); ++column)
            QCOMPARE(rowOf(*model, QStringLiteral("probes/#1"), column).data(ParamTreeModel::NodeRole).value<Param*>(),
                     tree.probes->children().at(1));
    }

    void exceptionsOfNodesStayOutOfViews()
    {
        Tree tree;
        {
            // Added before the model exists, so the node is fetched along with the other rows.
            ParamSysLocker locker;
            new ThrowingLeaf(tree.config, QStringLiteral("broken"), 1.0);
        }
        auto model = makeModel(tree);
        const QModelIndex broken = rowOf(*model, QStringLiteral("broken"));
        QVERIFY(!broken.data(ParamTreeModel::DisplayTextRole).isValid());
        QCOMPARE(broken.data(), QVariant(QStringLiteral("broken"))); // the other roles still answer
        // The drag text is built from the display text, so the same exception comes up here and
        // leaves no data to drag.
        QVERIFY(!model->mimeData({broken}));
    }

    void setDataKeepsOnlyAcceptedChanges()
    {
        Tree tree;
        auto model = makeModel(tree);
        const QModelIndex gain = rowOf(*model, QStringLiteral("gain"), 1);
        QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);

        // setData() runs its own transaction here, so true means that the value has been
        // committed.
        QVERIFY(model->setData(gain, 30.0));
        QCOMPARE(tree.gain->value(), 30.0);
        QCOMPARE(changed.count(), 1);

        // Refused by the validation at the end of the transaction: rolled back, and said so.
        QVERIFY(!model->setData(gain, 95.0));
        QCOMPARE(tree.gain->value(), 30.0);
        // The refused write sends no dataChanged, since the shown value is the same as before.
        QCOMPARE(changed.count(), 1);

        // Inside a transaction of the caller, the caller's release decides.
        {
            ParamSysLocker outer;
            // Nothing has been validated yet, so the write is accepted for now. The release of
            // outer then refuses 95 and the value returns to 30.
            QVERIFY(model->setData(gain, 95.0));
        }
        QCOMPARE(tree.gain->value(), 30.0);

        // Only the edit role, the default argument, writes; a display role is refused even with a
        // valid number.
        QVERIFY(!model->setData(gain, 40.0, Qt::DisplayRole));
        QVERIFY(!model->setData(QModelIndex(), 40.0));
        QCOMPARE(tree.gain->value(), 30.0);
    }

    // A property column writes only what the node declares and allows. Unknown and read-only
    // properties refuse, and the node stays as it was.
    void propertyColumnWritesDeclaredPropertiesOnly()
    {
        Tree tree;
        auto model = std::make_unique<ParamTreeModel>(tree.config);
        model->setColumnNames({"label", "noSuchProperty", "valid"});
        // An unknown name still gets a column, headed by that name, though no cell in it can be
        // edited.
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("noSuchProperty"));
        const QModelIndex name = rowOf(*model, QStringLiteral("name"));
        // The label property of a leaf is written through its value.
        QVERIFY(model->flags(name) & Qt::ItemIsEditable);
        QVERIFY(model->setData(name, QStringLiteral("seam")));
        QCOMPARE(tree.name->value(), QStringLiteral("seam"));

        const QModelIndex missing = name.siblingAtColumn(1);
        QVERIFY(!(model->flags(missing) & Qt::ItemIsEditable));
        QVERIFY(!model->setData(missing, 5));
        // QObject::setProperty() with an undeclared name would add a dynamic property to the node,
        // so the model has to refuse before calling it.
        QVERIFY(tree.name->dynamicPropertyNames().isEmpty());
        QVERIFY(!model->setData(name.siblingAtColumn(2), false));
        QCOMPARE(name.siblingAtColumn(2).data(), QVariant(true));
    }

    void dragCarriesXmlTextAndPaths()
    {
        Tree tree;
        auto model = makeModel(tree);
        QVERIFY(model->mimeTypes().contains(QLatin1String(treemodel::pathMimeType)));
        const QModelIndex gain = rowOf(*model, QStringLiteral("gain"));
        const QModelIndex empty = rowOf(*model, QStringLiteral("empty"));
        QVERIFY(model->flags(gain) & Qt::ItemIsDragEnabled);
        // A row dragged with both its cells counts once.
        std::unique_ptr<QMimeData> mime(model->mimeData({gain, gain.siblingAtColumn(1), empty}));
        QVERIFY(mime);

        // Needed for the direct reads of the nodes below; the model's own calls above were made
        // without it.
        ParamSysLocker locker;
        // The XML of the dragged nodes follows one another in the order of the rows.
        QCOMPARE(mime->data(QLatin1String(treemodel::xmlMimeType)),
                 XmlContext(tree.gain, XmlContext::Plain).text() + XmlContext(tree.empty, XmlContext::Plain).text());
        // The node empty is no leaf and has no display text, so it adds no words here.
        QCOMPARE(mime->text(), tree.gain->displayText() + QStringLiteral("\t\t\n"));
        QByteArray paths = mime->data(QLatin1String(treemodel::pathMimeType));
        QDataStream in(&paths, QIODevice::ReadOnly);
        QStringList read;
        in >> read;
        QCOMPARE(read, (QStringList{tree.gain->path(), tree.empty->path()}));
        QVERIFY(in.atEnd());
        QCOMPARE(readParamPaths(paths), std::optional<QStringList>(read));
    }

    // Paths dropped from any process: the writer's form reads back; a count that lies,
    // runs past the end or past the cap, and bytes after the last path are refused
    // before anything is reserved for them.
    void droppedPathsRead_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("paths");
        const QStringList two{QStringLiteral("/files/f1/measurementsPool/a"), QStringLiteral("/prefs/b")};
        // Writes the count apart from the paths, so that it can lie about them. The layout is that
        // of a streamed QStringList: a 32-bit count, then the strings.
        const auto stated = [](int count, const QStringList& paths) {
            QByteArray payload;
            QDataStream out(&payload, QIODevice::WriteOnly);
            // Pins the stream format, so the bytes do not depend on the default of the Qt in use.
            out.setVersion(QDataStream::Qt_4_8);
            out << count;
            for (const QString& path : paths)
                out << path;
            return payload;
        };
        QTest::newRow("two") << writeParamPaths(two) << true << two;
        QTest::newRow("none") << writeParamPaths({}) << true << QStringList();
        // The cap itself is still allowed; the next line goes over it by one.
        QTest::newRow("at the cap") << stated(maximumDroppedPaths, QStringList(QVector<QString>(maximumDroppedPaths, "p").toList()))
                                    << true << QStringList(QVector<QString>(maximumDroppedPaths, "p").toList());
        QTest::newRow("one past the cap")
            << stated(maximumDroppedPaths + 1, QStringList(QVector<QString>(maximumDroppedPaths + 1, "p").toList()))
            << false
            << QStringList();
        // Close to the largest int. Reserving room for that many paths before checking would
        // exhaust the memory.
        QTest::newRow("huge count") << stated(0x7FFFFFF0, {}) << false << QStringList();
        QTest::newRow("negative count") << stated(-1, {}) << false << QStringList();
        QTest::newRow("fewer paths than said") << stated(3, two) << false << QStringList();
        QTest::newRow("bytes after the last") << writeParamPaths(two) + QByteArray(1, 'x') << false << QStringList();
        // Two bytes, where the count alone takes four.
        QTest::newRow("count cut short") << QByteArray(2, '\0') << false << QStringList();
        // The last path has 8 characters, which are 16 bytes in the stream. Three bytes less leave
        // 13, so its stated length runs past the end.
        QTest::newRow("path cut short") << writeParamPaths(two).chopped(3) << false << QStringList();
    }
    void droppedPathsRead()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, accepted);
        QFETCH(QStringList, paths);
        const std::optional<QStringList> read = readParamPaths(payload);
        // A refused payload gives no list at all, not the paths read up to the error.
        QCOMPARE(read.has_value(), accepted);
        if (accepted)
            QCOMPARE(*read, paths);
    }

    void indexForPathFindsTheRowOfTheTreePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("found");
        QTest::newRow("name") << "gain" << true;
        // Positions count from 0, so "#1" is the second element and "#2" lies beyond a list of
        // two.
        QTest::newRow("nested by position") << "probes/#1" << true;
        QTest::newRow("position beyond the rows") << "probes/#2" << false;
        QTest::newRow("position not a number") << "probes/#x" << false;
        QTest::newRow("holder") << "thickness/@" << true;
        QTest::newRow("no holder: the row itself") << "empty/@" << true;
        // A "." stops the lookup at the list, and the "#0" behind it no longer counts.
        QTest::newRow("current row ends the walk") << "probes/./#0" << true;
        QTest::newRow("missing name") << "probes/none" << false;
        QTest::newRow("below a leaf without children") << "gain/x" << false;
        QTest::newRow("the root") << "" << true;
    }

    void indexForPathFindsTheRowOfTheTreePath()
    {
        QFETCH(QString, path);
        QFETCH(bool, found);
        Tree tree;
        auto model = makeModel(tree);
        // Preset to the wrong answer, so a lookup that never sets the flag fails.
        bool ok = !found;
        const QModelIndex index = model->indexForPath(path, &ok);
        QCOMPARE(ok, found);
        // The tree's own path lookup is the reference: model and tree must agree on each path, on
        // the failures too.
        Param* expected = findParamByPath(QStringLiteral("/config/") + path);
        QCOMPARE(expected != nullptr, found);
        if (found)
            QCOMPARE(model->nodeForIndex(index), expected);
        else
            QVERIFY(!index.isValid());
    }

    void setRootPathIgnoresWhatNamesNoNewRoot_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("changes");
        QTest::newRow("another node") << "/config/probes" << true;
        // A path with a blank in it is ignored, and the root stays.
        QTest::newRow("a blank") << "/config/pro bes" << false;
        QTest::newRow("no node") << "/config/none" << false;
        // Naming the root already shown causes no reset, so a view keeps its expanded rows.
        QTest::newRow("the current root") << "/config" << false;
    }

    void setRootPathIgnoresWhatNamesNoNewRoot()
    {
        QFETCH(QString, path);
        QFETCH(bool, changes);
        Tree tree;
        auto model = makeModel(tree);
        QSignalSpy rootChanged(model.get(), &ParamTreeModel::rootChanged);
        QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
        model->setRootPath(path);
        QCOMPARE(rootChanged.count(), changes ? 1 : 0);
        QCOMPARE(reset.count(), changes ? 1 : 0);
        QCOMPARE(model->rootNode(), changes ? static_cast<Param*>(tree.probes) : tree.config);
        if (changes)
            QCOMPARE(rootChanged.first().first().toString(), tree.probes->path());
        model->setRoot(nullptr);
        // Clearing the root is announced too, with a fixed text in place of a path.
        QCOMPARE(rootChanged.last().first().toString(), QLatin1String(treemodel::noRootText));
    }

    void repaintsNameEveryFetchedRange()
    {
        Tree tree;
        auto model = makeModel(tree);
        // Called for its side effect: it fetches the rows of config and those of probes, the two
        // ranges counted below.
        rowOf(*model, QStringLiteral("probes/#0"));
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(model.get());
        // A proxy maps a level only when asked about it and passes on no changes of levels it has
        // not mapped.
        proxy.rowCount(proxy.index(3, 0)); // the proxy maps both levels
        QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
        QSignalSpy proxyChanged(&proxy, &QAbstractItemModel::dataChanged);
        model->setMode(2);
        QCOMPARE(model->mode(), 2);
        // One signal for each of the two levels; a model that named only the top level would give
        // one.
        QCOMPARE(proxyChanged.count(), 2);
        // The configuration's rows, then the rows of the list: valid ranges only.
        QCOMPARE(changed.count(), 2);
        for (const QList<QVariant>& signal : changed) {
            const auto topLeft = signal.at(0).toModelIndex();
            const auto bottomRight = signal.at(1).toModelIndex();
            QVERIFY(topLeft.isValid() && bottomRight.isValid());
            QCOMPARE(topLeft.parent(), bottomRight.parent());
            QCOMPARE(bottomRight.column(), model->columnCount() - 1);
            // Together with the column check this makes each range end at the last cell of its
            // level. A range past the end would be invalid for proxies.
            QCOMPARE(bottomRight.row(), model->rowCount(topLeft.parent()) - 1);
        }
        // Setting the same mode again repaints nothing.
        model->setMode(2);
        QCOMPARE(changed.count(), 2);

        // The unit system changes the display texts of every row, the list's rows among them.
        changed.clear();
        const QModelIndex probes = rowOf(*model, QStringLiteral("probes"));
        // Looks for a signal whose range lies below the list. The top level alone would not show
        // that nested rows are repainted.
        auto listRowsRepainted = [&] {
            for (const QList<QVariant>& signal : changed)
                if (signal.at(0).toModelIndex().parent() == probes)
                    return true;
            return false;
        };
        // No node under config changes here, only a preference that their display texts depend on,
        // so the model has to follow the preference itself.
        onWorkerThread([&] { tree.prefs()->unitSystem().setValue(1); });
        QTRY_VERIFY(listRowsRepainted());

        model->setMode(-1);
        model->setColumnNames({"label"});
        // After a negative mode and new columns the mode reads 0, never -1.
        QCOMPARE(model->mode(), 0);
    }
};

// Needs the full application object, because the tests open real tree views.
QTEST_MAIN(TestParamTreeModel)
#include "tst_paramtreemodel.moc"
