// The configuration panel's item model: which rows stay editable in which validation
// mode, with the inspection's restriction and with acquisition data, and the roles it
// answers from the configuration it follows.

#include "documentfixture.h"

#include "model/document/fileconfigitemmodel.h"
#include "param/paramtreemodel.h"

using namespace documenttest;

// Each test builds a configuration with the fixture, wraps it in a model with a label and a value
// column, and asks for flags or roles at an index found by path. The constructor supplies the tree
// the paths are looked up in, and a separate setConfigNode() call decides whose settings restrict
// the rows. Changes to the tree are made inside a short ParamSysLocker block that ends before the
// model is asked again.
class TestFileConfigItemModel : public Fixture
{
    Q_OBJECT

    QModelIndex valueIndexOf(FileConfigItemModel& model, const QString& path)
    {
        // The lookup's index is moved to column 1 of its row, where every test puts its
        // ValueColumn. An unknown path gives an invalid index.
        bool ok = false;
        const QModelIndex index = model.indexForPath(path, &ok);
        return ok ? index.sibling(index.row(), 1) : QModelIndex();
    }

private slots:
    // The first row switches on every restricting condition but follows nothing, so the leaf must
    // stay editable. The others show the limit between modes 1 and 2, then one further restriction
    // at a time in mode 1, which alone would still allow editing.
    void flagsFollowTheConfiguration_data()
    {
        QTest::addColumn<bool>("follow");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("restricted");
        QTest::addColumn<bool>("hasData");
        QTest::addColumn<bool>("editable");
        QTest::newRow("no configuration followed") << false << 2 << true << true << true;
        QTest::newRow("mode 0") << true << 0 << false << false << true;
        QTest::newRow("mode 1") << true << 1 << false << false << true;
        QTest::newRow("mode 2") << true << 2 << false << false << false;
        QTest::newRow("mode 3") << true << 3 << false << false << false;
        QTest::newRow("mode 1, restricted") << true << 1 << true << false << false;
        QTest::newRow("mode 1, with data") << true << 1 << false << true << false;
    }
    void flagsFollowTheConfiguration()
    {
        QFETCH(bool, follow);
        QFETCH(int, mode);
        QFETCH(bool, restricted);
        QFETCH(bool, hasData);
        QFETCH(bool, editable);
        FileNode* file = addFile();
        ConfigNode* config = file->config();
        {
            ParamSysLocker locker(false);
            // A plain leaf of the part: the part's own parameters answer the flags of their definitions.
            auto* leaf = new DoubleLeaf(config->part(), QStringLiteral("plainValue"), 1.0);
            leaf->setFlags(Param::ModeOne);
            config->validationMode()->setValue(ValidationModeLeaf::Mode(mode));
            config->inspection()->annotationFlagA()->setValue(restricted);
            config->hasData()->setValue(hasData);
        }
        FileConfigItemModel model(config);
        model.setColumns({new PropertyColumn("label"), new ValueColumn});
        // The model was built on this configuration in either case, so rows that skip this call
        // show that construction alone does not bring in the restrictions.
        if (follow)
            model.setConfigNode(config);
        const QModelIndex index = valueIndexOf(model, QStringLiteral("part/plainValue"));
        QVERIFY(index.isValid());
        // The base class must call the cell editable first. Otherwise a refusal below could come
        // from the leaf or the column and prove nothing about the configuration.
        QVERIFY(model.ParamTreeModel::flags(index) & Qt::ItemIsEditable);
        QCOMPARE(bool(model.flags(index) & Qt::ItemIsEditable), editable);
        if (!follow)
            QCOMPARE(model.flags(index), model.ParamTreeModel::flags(index));
    }

    void rolesAnswerFromTheConfiguration()
    {
        FileNode* file = addFile();
        ConfigNode* config = file->config();
        DoubleLeaf* leaf = nullptr;
        {
            ParamSysLocker locker(false);
            leaf = new DoubleLeaf(config->part(), QStringLiteral("plainValue"), 1.0);
        }
        FileConfigItemModel model(config);
        model.setColumns({new PropertyColumn("label"), new ValueColumn});
        model.setConfigNode(config);
        const QModelIndex index = valueIndexOf(model, QStringLiteral("part/plainValue"));
        QVERIFY(index.isValid());
        // The same index is asked before and after the flag changes, with no call to the model in
        // between, so the second answer must come from the configuration's current state.
        QCOMPARE(model.data(index, ParamTreeModel::HiddenRole).toBool(), false);
        {
            ParamSysLocker locker(false);
            config->inspection()->annotationFlagB()->setValue(true);
        }
        QCOMPARE(model.data(index, ParamTreeModel::HiddenRole).toBool(), true);
        QVERIFY(model.data(index, ParamTreeModel::TraitsRole).isValid());
        QVERIFY(!model.data(valueIndexOf(model, QStringLiteral("part")), ParamTreeModel::TraitsRole).isValid());

        // Without the product text there is no description at all. The property supplies only
        // "Wall"; the model adds the part in brackets.
        QVERIFY(!model.data(index, ParamTreeModel::DescriptionRole).isValid());
        leaf->setProperty(FileConfigItemModel::productTextProperty, QStringLiteral("Wall"));
        QCOMPARE(model.data(index, ParamTreeModel::DescriptionRole).toString(),
                 QStringLiteral("Wall (Generic instrument)"));
    }

    void followingAnotherConfigurationRefreshes()
    {
        FileNode* first = addFile();
        FileNode* second = addFile();
        FileConfigItemModel model(first->config());
        model.setColumns({new PropertyColumn("label"), new ValueColumn});
        QVERIFY(valueIndexOf(model, QStringLiteral("part/thickness")).isValid());
        // The spy starts after the columns are set, so it counts only what the setConfigNode()
        // calls emit. Following the node already followed must emit nothing more, while another
        // node must repaint again.
        QSignalSpy repaints(&model, &QAbstractItemModel::dataChanged);
        model.setConfigNode(first->config());
        const int afterFirst = repaints.count();
        QVERIFY(afterFirst > 0);
        model.setConfigNode(first->config());
        QCOMPARE(repaints.count(), afterFirst);
        model.setConfigNode(second->config());
        QVERIFY(repaints.count() > afterFirst);
        QCOMPARE(model.configNode(), second->config());
        model.setConfigNode(nullptr);
        QVERIFY(!model.configNode());
    }
};

QTEST_GUILESS_MAIN(TestFileConfigItemModel)
#include "tst_fileconfigitemmodel.moc"
