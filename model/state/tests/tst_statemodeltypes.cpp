// The state model's start-up registrations: the stored keys, the view list's registry
// before and after registerStateModelTypes(), and the frame handle's metatype.

#include "../../document/tests/documentfixture.h"
#include "model/document/fileworkernode.h"
#include "model/state/cursormeasurements.h"
#include "model/state/statemodeltypes.h"
#include "model/state/truegeometryviewnode.h"
#include "model/state/valuerecordnode.h"
#include "model/state/view3dnode.h"
#include "model/state/viewcontaineritemnode.h"
#include "model/state/viewnode.h"
#include "model/worker/framechain.h"

#include <QThread>
#include <QtTest>

using namespace hmi;
using namespace hmi::model;
using namespace hmi::param;

// Takes a frame handle by a slot found by name, as queued calls find it.
class HandleReceiver : public QObject
{
    Q_OBJECT
public:
    ChainHandle received;
    // Null until take() has run, then the thread it ran in, which tells a queued call from a
    // direct one.
    QThread* thread = nullptr;

public slots:
    // The parameter type is written with its full namespace because moc records it as spelled, and
    // a call by name matches it against the text in Q_ARG. A shortened spelling would no longer
    // match.
    void take(hmi::model::ChainHandle frame)
    {
        received = frame;
        thread = QThread::currentThread();
    }
};

// The order of the slots matters, as Qt Test runs them as declared. The metatype lookup comes
// first, before other tests can register the type by using it, and registerStateModelTypes() may
// run only once in the process, so no test ahead of viewClassesNeedTheRegistration() may call it.
class tst_StateModelTypes : public documenttest::Fixture
{
    Q_OBJECT

private slots:
    // Before anything of the test asks for the type: static initialisation made it known.
    void chainHandleIsKnownByNameFromTheStart()
    {
        // A lookup by string does not register anything, whereas qMetaTypeId<ChainHandle>() would
        // do so itself and make the check pass for the wrong reason.
        QVERIFY(QMetaType::type("hmi::model::ChainHandle") != QMetaType::UnknownType);
    }

    // A functor invoked on an object runs in that object's thread, so moving source to the sender
    // makes the inner call start there. That call is queued to the receiver, which lives in the
    // test's thread.
    void chainHandleCrossesAQueuedConnection()
    {
        QThread sender;
        HandleReceiver receiver;
        const ChainHandle frame(7, nullptr, nullptr);
        QObject source;
        source.moveToThread(&sender);
        sender.start();
        // Invoked from the other thread by the slot's name: only a registered type can be queued.
        QMetaObject::invokeMethod(
            &source,
            [&receiver, frame] {
                QMetaObject::invokeMethod(&receiver, "take", Qt::QueuedConnection,
                                          Q_ARG(hmi::model::ChainHandle, frame));
            },
            Qt::BlockingQueuedConnection);
        // The outer call blocked until the functor was done, so take() already waits in the
        // receiver's event queue. Stopping the sender here does not lose it, and source is
        // destroyed only after its thread has ended.
        sender.quit();
        sender.wait();
        // Spins the event loop while it waits; a plain comparison would come before the queued
        // call is delivered.
        QTRY_COMPARE(receiver.received.id(), quint64(7));
        QCOMPARE(receiver.thread, QThread::currentThread());
        QVERIFY(receiver.received == frame);
    }

    // Stored keys are literals: files name the view list's elements by them.
    void keysArePinned()
    {
        QCOMPARE(QString::fromLatin1(QMetaType::typeName(qMetaTypeId<ChainHandle>())),
                 QStringLiteral("hmi::model::ChainHandle"));
        // These keys start at model::, without the outer hmi:: that the metatype's name above
        // carries.
        QCOMPARE(ViewItemNode::staticClassName(), QStringLiteral("model::ViewItemNode"));
        QCOMPARE(ViewNode::staticClassName(), QStringLiteral("model::ViewNode"));
        QCOMPARE(ViewContainerItemNode::staticClassName(), QStringLiteral("model::ViewContainerItemNode"));
        QCOMPARE(TrueGeometryViewNode::staticClassName(), QStringLiteral("model::TrueGeometryViewNode"));
        QCOMPARE(View3DNode::staticClassName(), QStringLiteral("model::View3DNode"));
        QCOMPARE(ViewContainerSettingsNode::staticClassName(), QStringLiteral("model::ViewContainerSettingsNode"));
        QCOMPARE(CursorMeasurements::staticClassName(), QStringLiteral("model::CursorMeasurements"));
        QCOMPARE(ValueRecordNode::staticClassName(), QStringLiteral("model::ValueRecordNode"));
        // A registry bears the key of its base class.
        QCOMPARE(ownRegistry<ViewItemNode>()->name(), QStringLiteral("model::ViewItemNode"));
        QCOMPARE(ownRegistry<CursorMeasurements>()->name(), QStringLiteral("model::CursorMeasurements"));
        QCOMPARE(ownRegistry<ValueRecordNode>()->name(), QStringLiteral("model::ValueRecordNode"));
        int count = 0;
        const StateTypeRow* rows = viewItemTypeRows(&count);
        QStringList keys;
        for (int i = 0; i < count; ++i) {
            QCOMPARE(rows[i].registry(), ownRegistry<ViewItemNode>());
            keys << QLatin1String(rows[i].key);
        }
        // Pins the order of the rows too. The base class ViewItemNode has no row, as its registry
        // can create it without the start-up step.
        QCOMPARE(keys, QStringList({"model::ViewNode", "model::ViewContainerItemNode", "model::TrueGeometryViewNode",
                                    "model::View3DNode"}));
    }

    // The registry refuses the view classes until the start-up step has run, and the
    // step runs once.
    void viewClassesNeedTheRegistration()
    {
        FileNode* file = documenttest::addFile();
        ParamSysLocker locker;
        ListParam* views = file->worker()->itemsC;
        TypeRegistry* registry = views->elementRegistry();
        QCOMPARE(registry, ownRegistry<ViewItemNode>());
        // Shows that the registry and the parent list work already, so the refusals below come
        // from the unregistered keys alone.
        QVERIFY(dynamic_cast<ViewItemNode*>(registry->create(views, QStringLiteral("item"), ViewItemNode::staticClassName())));
        QVERIFY_EXCEPTION_THROWN(registry->create(views, QStringLiteral("view"), ViewNode::staticClassName()), Exception);
        QVERIFY_EXCEPTION_THROWN(registry->create(views, QStringLiteral("box"), ViewContainerItemNode::staticClassName()),
                                 Exception);
        QVERIFY_EXCEPTION_THROWN(registry->create(views, QStringLiteral("fan"), TrueGeometryViewNode::staticClassName()),
                                 Exception);
        QVERIFY_EXCEPTION_THROWN(registry->create(views, QStringLiteral("overall"), View3DNode::staticClassName()),
                                 Exception);

        registerStateModelTypes();
        // Asks the same registry object as before: the step adds to it and does not replace it.
        QVERIFY(dynamic_cast<ViewNode*>(registry->create(views, QStringLiteral("view"), ViewNode::staticClassName())));
        QVERIFY(dynamic_cast<ViewContainerItemNode*>(
            registry->create(views, QStringLiteral("box"), ViewContainerItemNode::staticClassName())));
        QVERIFY(dynamic_cast<TrueGeometryViewNode*>(
            registry->create(views, QStringLiteral("fan"), TrueGeometryViewNode::staticClassName())));
        QVERIFY(dynamic_cast<View3DNode*>(
            registry->create(views, QStringLiteral("overall"), View3DNode::staticClassName())));
        // Value records have a registry of their own, so this key is asked there and not in the
        // one of the views.
        QVERIFY(dynamic_cast<ValueRecordNode*>(
            ownRegistry<ValueRecordNode>()->create(views, QStringLiteral("record"), ValueRecordNode::staticClassName())));

        try {
            registerStateModelTypes();
            // Reached only if nothing was thrown; QFAIL then leaves the test. The code is compared
            // below so that an Exception raised for another reason does not pass as the refusal.
            QFAIL("a second registration was taken");
        } catch (const Exception& e) {
            QCOMPARE(e.code(), 3);
        }
    }

    // The container item counts its settings node among its members.
    void containerItemCountsItsSettings()
    {
        FileNode* file = documenttest::addFile();
        ParamSysLocker locker;
        ListParam* views = file->worker()->itemsC;
        // Built with new instead of through the registry, so this test does not depend on the
        // registration having run.
        auto* item = new ViewItemNode(views, QStringLiteral("item"));
        auto* box = new ViewContainerItemNode(views, QStringLiteral("box"));
        // The indices are consecutive: the settings node inside the box does not push the box's
        // own index further, so after an item with index 4 the box would have 5.
        QCOMPARE(box->itemIndex.value(), item->itemIndex.value() + 1);
        QCOMPARE(box->containerSettings.parentParam(), box);
        QCOMPARE(box->ownerLink.value(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_StateModelTypes)
#include "tst_statemodeltypes.moc"
