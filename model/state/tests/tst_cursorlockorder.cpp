// The order of the view lock, the tree lock and a cursor's mutex: taken in that order,
// nested or again by their holder they pass; any other order reaches the handler, once.

#include "model/state/cursorlockorder.h"
#include "param/paramsys.h"
#include "param/startup.h"

#include <QThread>
#include <QtTest>

#include <memory>
#include <vector>

using namespace hmi::model;
using hmi::param::ParamSysLocker;

namespace {

QStringList reported;

void record(const char* what)
{
    reported << QLatin1String(what);
}

} // namespace

class TestCursorLockOrder : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        hmi::param::registerParamCore();
        setLockOrderHandler(&record);
    }
    void cleanupTestCase() { setLockOrderHandler(nullptr); }
    void init() { reported.clear(); }

    // Steps taken in order, each held until the end: v the view lock, t the tree lock,
    // c a cursor's mutex (the same one each time).
    void order_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("broken");
        QTest::newRow("view, tree, cursor") << "vtc" << "";
        QTest::newRow("tree, cursor") << "tc" << "";
        QTest::newRow("view, cursor") << "vc" << "";
        QTest::newRow("nested tree under the cursor") << "tctc" << "";
        QTest::newRow("cursor again") << "vcc" << "";
        QTest::newRow("tree, then view") << "tv" << "a view's lock taken while holding the tree lock";
        QTest::newRow("cursor, then view") << "cv" << "a view's lock taken while holding a cursor's mutex";
        QTest::newRow("cursor, then tree") << "ct" << "the tree lock taken while holding a cursor's mutex";
        QTest::newRow("view, cursor, tree") << "vct" << "the tree lock taken while holding a cursor's mutex";
    }
    void order()
    {
        QFETCH(QString, steps);
        QFETCH(QString, broken);
        if (!lockOrderChecked())
            QSKIP("the order is checked in debug builds");
        QRecursiveMutex mutex;
        std::vector<std::shared_ptr<void>> held;
        for (const QChar step : steps) {
            if (step == QLatin1Char('v'))
                held.push_back(std::make_shared<ViewLockScope>());
            else if (step == QLatin1Char('t'))
                held.push_back(std::make_shared<ParamSysLocker>());
            else
                held.push_back(std::make_shared<CursorMutexLocker>(mutex));
        }
        while (!held.empty())
            held.pop_back();
        QCOMPARE(reported, broken.isEmpty() ? QStringList() : QStringList{broken});
    }

    // What another thread holds is no concern of this one's order.
    void otherThreads()
    {
        if (!lockOrderChecked())
            QSKIP("the order is checked in debug builds");
        QRecursiveMutex mutex;
        CursorMutexLocker cursor(mutex);
        std::unique_ptr<QThread> thread(QThread::create([] {
            ViewLockScope view;
            ParamSysLocker tree;
        }));
        thread->start();
        QVERIFY(thread->wait(10000));
        QVERIFY(reported.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCursorLockOrder)
#include "tst_cursorlockorder.moc"
