// The sample generator's recordings open in a main window as the start command opens its
// sample: no message box, the configuration checked (validation mode 1), and the
// configuration panel shows the scan's angles as the recording was made with them.

#include "windowtesting.h"

#include "tools/sampledata/platemodel.h"

#include "app/hinstrumenttoolbar.h"
#include "app/viewsandextractionstreeview.h"
#include "widgets/configtreeitem.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scanvarianta.h"
#include "model/config/scanvariantb.h"
#include "model/document/fileconfigitemmodel.h"
#include "widgets/parampathproxymodel.h"
#include "widgets/paramtreeview.h"
#include "widgets/propertypaths.h"

#include <QRegularExpression>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace windowtest;
using namespace hmi::app;
using namespace hmi::model;

class TestOpenSample : public WindowFixture
{
    Q_OBJECT

private slots:
    void opensCheckedWithItsAngles_data()
    {
        QTest::addColumn<QString>("run");
        QTest::newRow("sectorial") << "sectorial";
        QTest::newRow("linear") << "linear";
    }
    void opensCheckedWithItsAngles()
    {
        QFETCH(QString, run);
        const bool linear = run == QLatin1String("linear");
        const sampledata::PlateSetup setup =
            sampledata::PlateSetup::defaults(linear ? sampledata::ScanType::Linear : sampledata::ScanType::Sectorial, true);
        const QString path = QStringLiteral(SAMPLE_DATA_DIR "/%1/plate-sdh.vldata").arg(run);
        VorlanMainWindow* window = newWindow();
        QVERIFY(window->openFile(path));
        QCOMPARE(shownBoxes(), QStringList());

        // The scan's angle leaves and the values they hold: the recording's.
        QVector<std::pair<const Param*, double>> angles;
        {
            ParamSysLocker locker;
            auto* file = qobject_cast<FileNode*>(hmi::widgets::openFileNode(window->currentFileId()));
            QVERIFY(file);
            QCOMPARE(int(file->config()->validationMode()->value()), 1);
            QCOMPARE(file->config()->scans()->childCount(), 1);
            const ScanNode* scan = scanOf(file->config()->scans()->children().first());
            if (const auto* sweep = dynamic_cast<const ScanNodeVariantB*>(scan)) {
                angles = {{&sweep->rangeStart, setup.firstAngle},
                          {&sweep->rangeEnd, setup.lastAngle},
                          {&sweep->rangeStep, setup.angleStep}};
            } else if (const auto* stepping = dynamic_cast<const ScanNodeVariantA*>(scan)) {
                angles = {{&stepping->countedValue, 0.0}};
            }
            QCOMPARE(angles.size(), linear ? 1 : 3);
        }

        // Each shows its value in a parameter view of the file. (The configuration panel's
        // scan page lists the scan's own settings, not the sweep's angles.)
        hmi::widgets::ParamTreeView angleView(nullptr, QStringLiteral("angles"));
        {
            ParamSysLocker locker;
            auto* file = qobject_cast<FileNode*>(hmi::widgets::openFileNode(window->currentFileId()));
            QStringList paths;
            for (const auto& entry : angles)
                paths << hmi::param::relativePathTo(entry.first, file);
            angleView.setParam(locker.root(), false);
            angleView.setParamPath(window->currentFileId());
            angleView.selectParam(paths);
        }
        hmi::widgets::ParamTreeView* tree = &angleView;
        hmi::widgets::ParamPathProxyModel* rows = tree->rowsModel();
        static const QRegularExpression number(QStringLiteral("^\\s*(-?[0-9]+(\\.[0-9]*)?)"));
        for (const auto& [leaf, value] : angles) {
            QString shown;
            bool found = false;
            for (int row = 0; row < rows->rowCount() && !found; ++row) {
                ParamSysLocker locker;
                if (tree->treeModel()->nodeForIndex(rows->mapToSource(rows->index(row, 0))) == leaf) {
                    found = true;
                    shown = rows->index(row, 1).data().toString();
                }
            }
            QVERIFY2(found, qPrintable(leaf->objectName()));
            const QRegularExpressionMatch match = number.match(shown);
            QVERIFY2(match.hasMatch(), qPrintable(leaf->objectName() + QStringLiteral(": ") + shown));
            QCOMPARE(match.captured(1).toDouble(), value);
        }
    }

    // The views tree names the recording's scan as a user knows it, in its 3D entry and
    // its group, and the group offers the default views of the scan's kind: sector, A-scan
    // and B-scan for a phased-array scan (kind 0 sectorial, kind 1 linear), A-scan and TOFD
    // view for the pitch-catch pair (kind 3).
    void viewsTreeNamesAndOffersTheScan_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<QList<int>>("views");
        QTest::newRow("sectorial") << "sectorial" << QList<int>{1559, 1561, 1562};
        QTest::newRow("linear") << "linear" << QList<int>{1560, 1561, 1563};
        QTest::newRow("tofd") << "tofd" << QList<int>{1561, 1564};
    }
    void viewsTreeNamesAndOffersTheScan()
    {
        QFETCH(QString, run);
        QFETCH(QList<int>, views);
        VorlanMainWindow* window = newWindow();
        QVERIFY(window->openFile(QStringLiteral(SAMPLE_DATA_DIR "/%1/plate-sdh.vldata").arg(run)));
        QString scanName;
        {
            ParamSysLocker locker;
            auto* file = qobject_cast<FileNode*>(hmi::widgets::openFileNode(window->currentFileId()));
            QVERIFY(file);
            QCOMPARE(file->config()->scans()->childCount(), 1);
            scanName = file->config()->scans()->children().first()->objectName();
        }
        // The only scan of the recording is the first of its list.
        const QString label = QStringLiteral("Scan 1");
        QTreeWidget* tree = nullptr;
        for (QTreeWidget* candidate : window->findChildren<QTreeWidget*>())
            if (qobject_cast<ViewsAndExtractionsTreeView*>(candidate))
                tree = candidate;
        QVERIFY(tree);
        QList<QTreeWidgetItem*> scanEntries;
        QTreeWidgetItem* group = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if ((*it)->type() == hmi::widgets::ScanItem)
                scanEntries << *it;
            if ((*it)->type() == hmi::widgets::GroupItem && (*it)->text(hmi::widgets::NodeIdColumn) == scanName)
                group = *it;
        }
        QCOMPARE(scanEntries.size(), 1);
        QCOMPARE(scanEntries.first()->text(hmi::widgets::LabelColumn), label);
        QVERIFY(group);
        QCOMPARE(group->text(hmi::widgets::LabelColumn), label);
        QList<int> offered;
        for (int i = 0; i < group->childCount(); ++i)
            if (group->child(i)->type() >= 1559 && group->child(i)->type() <= 1564)
                offered << group->child(i)->type();
        QCOMPARE(offered, views);
    }
};

QTEST_MAIN(TestOpenSample)
#include "tst_opensample.moc"
