// A view's settings in the properties dock's tree view: the names, units and limits
// their definitions give, and a setting that does not apply to a file with data greyed
// while the others of the view stay editable.

#include "propertyscene.h"

#include "model/document/fileconfigitemmodel.h"
#include "model/document/rootsection.h"
#include "param/paramtreemodel.h"
#include "widgets/parampathproxymodel.h"
#include "widgets/paramtreeview.h"
#include "widgets/propertypaths.h"

using namespace documenttest;
using namespace hmi::widgets;

namespace {

// Begins below the file, because the tree view gets the file itself through setParamPath.
const QString settingsPath = QStringLiteral("worker/views/view1/settings/");

// Column 1 holds the value. The flags are read through the view's own model, so they are those the
// user meets in the tree.
bool isValueEditable(const ParamTreeView& view, int row)
{
    return bool(view.model()->flags(view.model()->index(row, 1)) & Qt::ItemIsEditable);
}

} // namespace

class TestViewSettingsRows : public Fixture
{
    Q_OBJECT

private slots:
    // Hides the slot of the base class and therefore calls it, once the root section is installed.
    void initTestCase()
    {
        installRootSection();
        Fixture::initTestCase();
    }

    void namesUnitsAndLimits()
    {
        const QString fileId = propertytest::addFileWithViewAndCursors();
        ParamTreeView view(nullptr, QStringLiteral("TabViewProperties"));
        {
            ParamSysLocker locker;
            view.setParam(locker.root(), false);
        }
        // The file is set before the selection, since the selected paths are looked up below it.
        view.setParamPath(fileId);
        view.selectParam({settingsPath + QStringLiteral("offset1"), settingsPath + QStringLiteral("option5")});
        // Rows come in the order of the paths given here: offset1 is row 0 and option5 row 1.
        QCOMPARE(view.model()->rowCount(), 2);
        const QModelIndex offset = view.model()->index(0, 0);
        const QModelIndex option = view.model()->index(1, 0);
        QCOMPARE(offset.data().toString(), QStringLiteral("Offset"));
        QCOMPARE(option.data().toString(), QStringLiteral("Show display option 5"));
        // The unit is part of the display text only and follows the number.
        QVERIFY(view.model()->index(0, 1).data(ParamTreeModel::DisplayTextRole).toString().endsWith(
            QLatin1String(" (mm)")));
        const auto limits = view.model()->index(0, 1).data(ParamTreeModel::TraitsRole).value<Leaf::Traits>();
        QCOMPARE(limits.size(), 5);
        // The traits are minimum, maximum, default, step and decimals, so element 2 is the default
        // and element 0 the lower limit, which has to allow negative offsets.
        QCOMPARE(limits.at(2).toDouble(), 0.0);
        QVERIFY(limits.at(0).toDouble() < 0.0);
        // This option is on in a new view.
        QCOMPARE(view.model()->index(1, 1).data().toBool(), true);
    }

    // The rows pass the view's protection whether or not the caller holds the view's write
    // lock, so the flags decide: with data in the file the setting flagged 0x02 is greyed,
    // one flagged 0x57 is not.
    void settingOfAFileWithDataIsGreyed_data()
    {
        QTest::addColumn<bool>("hasData");
        QTest::addColumn<bool>("writeLock");
        // Expected for option8, the setting that depends on the file's data; the next column is
        // for option1, which does not.
        QTest::addColumn<bool>("fixedEditable");
        QTest::addColumn<bool>("commonEditable");
        QTest::newRow("no data") << false << true << true << true;
        QTest::newRow("with data") << true << true << false << true;
        // The last two rows repeat the first two without the write lock and expect the same, so a
        // result that hangs on the lock would show.
        QTest::newRow("no data, no lock") << false << false << true << true;
        QTest::newRow("with data, no lock") << true << false << false << true;
    }
    void settingOfAFileWithDataIsGreyed()
    {
        QFETCH(bool, hasData);
        QFETCH(bool, writeLock);
        QFETCH(bool, fixedEditable);
        QFETCH(bool, commonEditable);
        const QString fileId = propertytest::addFileWithViewAndCursors();
        FileNode* file = nullptr;
        ViewNode* shown = nullptr;
        {
            ParamSysLocker locker;
            file = qobject_cast<FileNode*>(openFileNode(fileId));
            // The first child is the view whose settings the tree shows, so the leaf read at the
            // end is the one the row writes.
            shown = dynamic_cast<ViewNode*>(file->worker()->itemsC->children().first());
            // Set before the tree view is built, so its rows start out with the final state of the
            // file.
            file->config()->hasData()->setValue(hasData);
        }
        ParamTreeView view(nullptr, QStringLiteral("TabViewProperties"));
        {
            ParamSysLocker locker;
            view.setParam(locker.root(), false);
        }
        view.setParamPath(fileId);
        view.selectParam({settingsPath + QStringLiteral("option8"), settingsPath + QStringLiteral("option1")});
        QCOMPARE(view.model()->rowCount(), 2);
        QCOMPARE(view.model()->index(0, 0).data().toString(), QStringLiteral("Display option 8"));

        // Held through a pointer because only some rows take it; it then lasts to the end of the
        // test, past the flags and the write.
        std::unique_ptr<ViewItemWriteLock> lock;
        if (writeLock)
            lock = std::make_unique<ViewItemWriteLock>(shown);
        QCOMPARE(isValueEditable(view, 0), fixedEditable);
        QCOMPARE(isValueEditable(view, 1), commonEditable);
        // An editable row writes its setting.
        const QModelIndex common = view.model()->index(1, 1);
        // The starting value is read and inverted, so the write changes the setting whatever its
        // default is.
        const bool before = common.data().toBool();
        QCOMPARE(view.model()->setData(common, !before), commonEditable);
        ParamSysLocker locker;
        // Read from the leaf itself and not from the model, which proves that the write reached
        // the view.
        QCOMPARE(shown->settings.option1.value(), commonEditable ? !before : before);
    }
};

QTEST_MAIN(TestViewSettingsRows)
#include "tst_viewsettingsrows.moc"
