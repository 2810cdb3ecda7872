// The columns of the annotation-column preferences dialog over a group of column
// switches, checked by Qt's model tester: titles, constant flags, what each column
// answers for which role, and that writes through the check box and the description
// store the same switch while the name column takes nothing.

#include "model/definitions/annotationcolumns.h"
#include "model/document/annotationprefscolumns.h"
#include "param/startup.h"

#include "base/logger.h"

#include <QAbstractItemModelTester>
#include <QtTest>

#include <memory>

using namespace hmi;
using namespace hmi::model;
using namespace hmi::model::prefs;
using namespace hmi::param;

namespace {

// A fixture builds a parameter group, puts a tree model with the dialog's columns over it and
// attaches Qt's model tester, and each test makes its own. The enumerators serve as column
// positions, so their order must match the order in which createAnnotationPrefsColumns() supplies
// the columns. Tests change nodes under the parameter-system lock, deliver the notifications and
// then read or write through the model. Some checks call the columns directly, which allows a null
// node to be passed.
enum Column { NameColumn, CheckColumn, DefinitionColumn };

// A group of switches shown through the dialog's columns, with a foreign row (a plain
// boolean leaf that is no column switch) after them.
struct ColumnsFixture
{
    ColumnsFixture()
    {
        ParamSysLocker locker;
        group = std::make_unique<BoxColumns>(nullptr, QStringLiteral("boxColumns"),
                                                  QVector<const char*>{"first", "second"});
        stranger = new BooleanLeaf(group.get(), QStringLiteral("stranger"), true);
        // Delivered before the model exists, so that it starts on a settled group.
        ParamSys::deliverNotifications();
        model = std::make_unique<ParamTreeModel>(group.get());
        model->setColumns(createAnnotationPrefsColumns());
        // Attached before the rows are fetched, so that the tester also watches them being added.
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                             QAbstractItemModelTester::FailureReportingMode::QtTest);
        if (model->canFetchMore(QModelIndex()))
            model->fetchMore(QModelIndex());
    }
    // The tester refers to the model and the model to the group, so they go in that order. The
    // resets are explicit because the locker is a local of this body: members left to be destroyed
    // on their own would go after the lock was released, and the group has to go under it.
    ~ColumnsFixture()
    {
        tester.reset();
        model.reset();
        ParamSysLocker locker;
        group.reset();
    }

    // Answers null for the foreign row, which is no ColumnFlag. It takes the lock itself and is
    // also called with the lock already held, so it relies on the lock being nestable.
    ColumnFlag* flag(int row) const
    {
        ParamSysLocker locker;
        return dynamic_cast<ColumnFlag*>(group->childAt(row));
    }
    QModelIndex index(int row, Column column) const { return model->index(row, column); }

    std::unique_ptr<BoxColumns> group;
    BooleanLeaf* stranger = nullptr;
    std::unique_ptr<ParamTreeModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

} // namespace

class TestAnnotationPrefsColumns : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setLogLevel(LogCritical);
        registerParamCore();
    }

    void titlesAndFlags()
    {
        ColumnsFixture f;
        QCOMPARE(f.model->columnCount(), 3);
        QCOMPARE(f.model->rowCount(), 3);
        const QStringList titles{"Column", "Check", "Definition"};
        // The second and third values are the first with the bit 0x10 added. Each holds for the
        // whole column, for the foreign row and a null node as well.
        const QVector<int> flags{0x21, 0x31, 0x31};
        for (int column = 0; column < 3; ++column) {
            QCOMPARE(f.model->headerData(column, Qt::Horizontal).toString(), titles.at(column));
            const QList<ParamTreeColumn*>& columns = f.model->columns();
            ParamSysLocker locker;
            for (int row = 0; row < 3; ++row)
                QCOMPARE(int(columns.at(column)->flags(f.group->childAt(row))), flags.at(column));
            QCOMPARE(int(columns.at(column)->flags(nullptr)), flags.at(column));
        }
    }

    void eachColumnAnswersItsOwnRole()
    {
        ColumnsFixture f;
        {
            ParamSysLocker locker;
            // Only row 1 is switched off. Row 0 is expected to be checked without having been set,
            // so the test relies on a new switch starting as on.
            f.flag(1)->setValue(false);
            ParamSys::deliverNotifications();
        }
        QCOMPARE(f.model->data(f.index(0, NameColumn)).toString(), f.flag(0)->label());
        QCOMPARE(f.model->data(f.index(0, CheckColumn), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(f.model->data(f.index(1, CheckColumn), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QVERIFY(!f.model->data(f.index(0, CheckColumn), Qt::DisplayRole).isValid());
        const QVariant definition = f.model->data(f.index(0, DefinitionColumn), Qt::DisplayRole);
        QCOMPARE(definition.userType(), int(QMetaType::QString));
        QCOMPARE(definition.toString(), f.flag(0)->infoText());
        QVERIFY(!f.model->data(f.index(0, DefinitionColumn), Qt::CheckStateRole).isValid());
        QVERIFY(!f.model->data(f.index(0, NameColumn), Qt::CheckStateRole).isValid());

        // A row that is no column switch has no value in either column; a missing node none at all.
        QVERIFY(!f.model->data(f.index(2, CheckColumn), Qt::CheckStateRole).isValid());
        QVERIFY(!f.model->data(f.index(2, DefinitionColumn), Qt::DisplayRole).isValid());
        const QList<ParamTreeColumn*>& columns = f.model->columns();
        ParamSysLocker locker;
        QVERIFY(!columns.at(CheckColumn)->data(nullptr, Qt::CheckStateRole).isValid());
        QVERIFY(!columns.at(DefinitionColumn)->data(nullptr, Qt::DisplayRole).isValid());
    }

    // "answer" is what setData returns and "stored" is the leaf's value afterwards. Where a write
    // should take effect, "initial" is the opposite of "stored"; where it should not, "initial" is
    // true and the value written is 0, so a write that slipped through would show up as false.
    void writes_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("initial");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("stored");
        QTest::newRow("check on") << 0 << int(CheckColumn) << int(Qt::CheckStateRole) << 2 << false << true << true;
        QTest::newRow("check off") << 0 << int(CheckColumn) << int(Qt::CheckStateRole) << 0 << true << true << false;
        // Only the value 2 (Qt::Checked) switches on; 1 (Qt::PartiallyChecked) stores false just
        // as 0 does.
        QTest::newRow("partly checked is off")
            << 0 << int(CheckColumn) << int(Qt::CheckStateRole) << 1 << true << true << false;
        QTest::newRow("definition, edit role") << 0 << int(DefinitionColumn) << int(Qt::EditRole) << 2 << false << true
                                               << true;
        QTest::newRow("definition, check role")
            << 0 << int(DefinitionColumn) << int(Qt::CheckStateRole) << 0 << true << true << false;
        QTest::newRow("display role refused") << 0 << int(CheckColumn) << int(Qt::DisplayRole) << 0 << true << false
                                              << true;
        // The answer is true although nothing is stored, so a true answer does not prove that a
        // value was written. The foreign row behaves the same way, while the display role above is
        // answered with false.
        QTest::newRow("name column takes nothing")
            << 0 << int(NameColumn) << int(Qt::CheckStateRole) << 0 << true << true << true;
        QTest::newRow("name column, edit role") << 0 << int(NameColumn) << int(Qt::EditRole) << 0 << true << true
                                                << true;
        QTest::newRow("foreign row") << 2 << int(CheckColumn) << int(Qt::CheckStateRole) << 0 << true << true << true;
    }
    void writes()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, role);
        QFETCH(int, value);
        QFETCH(bool, initial);
        ColumnsFixture f;
        // Cast to the common boolean leaf type rather than fetched with flag(), because the
        // foreign row needs a leaf here too.
        auto* leaf = [&] {
            ParamSysLocker locker;
            return dynamic_cast<ValueLeaf<bool>*>(f.group->childAt(row));
        }();
        {
            ParamSysLocker locker;
            leaf->setValue(initial);
            // Settles the initial value, so that the pending check at the end speaks only of the
            // write made through the model.
            ParamSys::deliverNotifications();
        }
        QTEST(f.model->setData(f.index(row, Column(column)), value, role), "answer");
        ParamSysLocker locker;
        QTEST(leaf->value(), "stored");
        // The test delivers nothing after setData, so the write must have been completed by the
        // model itself.
        QVERIFY(!leaf->isPending());
    }
};

QTEST_GUILESS_MAIN(TestAnnotationPrefsColumns)
#include "tst_annotationprefscolumns.moc"
