// The true-geometry view's node: made by its class name in a file's view list, written
// only by the view (under its write lock), and its saved values read back equal from a
// state copy of the view list.

#include "../../document/tests/documentfixture.h"
#include "model/document/fileworkernode.h"
#include "model/state/statemodeltypes.h"
#include "model/state/truegeometryviewnode.h"
#include "param/xmlcontext.h"

#include <QVector2D>
#include <QtTest>

#include <memory>

using namespace hmi;
using namespace hmi::model;
using namespace hmi::param;

namespace {

TrueGeometryViewNode* addNode(FileNode* file, const QString& name)
{
    ParamSysLocker locker;
    auto* views = dynamic_cast<ListParam*>(file->worker()->itemsC);
    return dynamic_cast<TrueGeometryViewNode*>(views->addElement(name, TrueGeometryViewNode::staticClassName()));
}

} // namespace

class tst_TrueGeometryViewNode : public documenttest::Fixture
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        documenttest::startModel();
        registerStateModelTypes();
    }

    // The list makes the node by its class name, a view among the views; a new node says
    // that the user has not zoomed, so the view is fitted.
    void madeByItsClassName()
    {
        FileNode* file = documenttest::addFile();
        TrueGeometryViewNode* node = addNode(file, QStringLiteral("fan"));
        QVERIFY(node);
        ParamSysLocker locker;
        QCOMPARE(node->nodeKind(), 1);
        auto* views = dynamic_cast<ViewItemList*>(file->worker()->itemsC);
        QCOMPARE(views->viewNodeById(node->viewId.value()), node);
        QCOMPARE(node->zoomFactor.value(), TrueGeometryViewNode::notZoomed);
        QCOMPARE(node->zoomBase.value(), TrueGeometryViewNode::notZoomed);
        QCOMPARE(node->contentSize.value(), Point2());
        QVERIFY(node->showOverlay.value());
        QVERIFY(node->fixedAspectRatio.value());
        QCOMPARE(node->levelLimit.value(), TrueGeometryViewNode::defaultLevelLimit);
    }

    // A later transaction is refused every write, and leaves the value; the view's write
    // lock lets it through.
    void writesNeedTheViewsLock_data()
    {
        QTest::addColumn<QString>("leaf");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("zoom factor") << "zoomFactor" << QVariant(2.5);
        QTest::newRow("zoom base") << "zoomBase" << QVariant(612.0);
        QTest::newRow("horizontal position") << "horizontalPosition" << QVariant(0.25);
        QTest::newRow("vertical position") << "verticalPosition" << QVariant(0.75);
        QTest::newRow("content size") << "contentSize" << QVariant(QVector2D(120.5f, 80.25f));
        QTest::newRow("fixed aspect ratio") << "fixedAspectRatio" << QVariant(false);
        QTest::newRow("show overlay") << "showOverlay" << QVariant(false);
        QTest::newRow("level limit") << "levelLimit" << QVariant(5);
    }

    void writesNeedTheViewsLock()
    {
        QFETCH(QString, leaf);
        QFETCH(QVariant, value);
        TrueGeometryViewNode* node = addNode(documenttest::addFile(), QStringLiteral("fan"));
        auto* target = dynamic_cast<Leaf*>(node->child(leaf));
        QVERIFY(target);
        QVariant before;
        {
            ParamSysLocker locker;
            before = target->toVariant();
            QVERIFY(!target->setFromVariant(value));
            QVERIFY(target->equals(before));
        }
        {
            ViewItemWriteLock locker(node);
            QVERIFY(target->setFromVariant(value));
        }
        ParamSysLocker locker;
        QVERIFY(target->equals(value));
    }

    // Values with no short decimal form come back from a state copy of the node exactly as
    // they were written.
    void savedValuesReadBackEqual()
    {
        TrueGeometryViewNode* node = addNode(documenttest::addFile(), QStringLiteral("fan"));
        const Point2 size{123.456789012345678, 1e-7 / 3.0};
        {
            ViewItemWriteLock locker(node);
            node->zoomFactor.setValue(1.0 / 3.0);
            node->zoomBase.setValue(517.0);
            node->horizontalPosition.setValue(0.1 + 0.2);
            node->verticalPosition.setValue(2.0 / 3.0);
            node->contentSize.setValue(size);
            node->fixedAspectRatio.setValue(false);
            node->showOverlay.setValue(false);
            node->levelLimit.setValue(7);
        }
        std::unique_ptr<XmlContext> saved;
        {
            ParamSysLocker locker;
            saved = std::make_unique<XmlContext>(node, XmlContext::StateCopy);
        }
        {
            ViewItemWriteLock locker(node);
            node->zoomFactor.setValue(4.0);
            node->zoomBase.setValue(100.0);
            node->horizontalPosition.setValue(0.5);
            node->verticalPosition.setValue(0.5);
            node->contentSize.setValue(Point2{1.0, 2.0});
            node->fixedAspectRatio.setValue(true);
            node->showOverlay.setValue(true);
            node->levelLimit.setValue(1);
        }
        {
            ViewItemWriteLock locker(node);
            saved->restore(node);
        }
        ParamSysLocker locker;
        QVERIFY(node->zoomFactor.value() == 1.0 / 3.0);
        QVERIFY(node->zoomBase.value() == 517.0);
        QVERIFY(node->horizontalPosition.value() == 0.1 + 0.2);
        QVERIFY(node->verticalPosition.value() == 2.0 / 3.0);
        QVERIFY(node->contentSize.value() == size);
        QVERIFY(!node->fixedAspectRatio.value());
        QVERIFY(!node->showOverlay.value());
        QCOMPARE(node->levelLimit.value(), 7);
    }
};

QTEST_GUILESS_MAIN(tst_TrueGeometryViewNode)
#include "tst_truegeometryviewnode.moc"
