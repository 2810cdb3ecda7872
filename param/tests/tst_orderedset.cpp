// The insertion-ordered set behind observers and dependencies, against a plain list doing
// the same: the two items in place, small sets searched in place, large ones through their
// table, removals, compaction, clearing with the storage kept, and a large set cleared and
// filled again with few items.

#include "param/orderedset.h"

#include <QtTest>

#include <algorithm>
#include <random>
#include <vector>

using hmi::param::OrderedSet;

namespace {

struct Item
{
    int number;
};

// The set and the list it must agree with.
class Checked
{
public:
    explicit Checked(std::vector<Item>& pool)
        : m_pool(pool)
    {
    }

    bool insert(int i)
    {
        Item* item = &m_pool[size_t(i)];
        const bool fresh = std::find(m_model.begin(), m_model.end(), item) == m_model.end();
        if (fresh)
            m_model.push_back(item);
        return set.insert(item) == fresh;
    }

    bool remove(int i)
    {
        Item* item = &m_pool[size_t(i)];
        const auto at = std::find(m_model.begin(), m_model.end(), item);
        const bool present = at != m_model.end();
        if (present)
            m_model.erase(at);
        return set.remove(item) == present;
    }

    void clear()
    {
        m_model.clear();
        set.clear();
    }

    bool agrees() const
    {
        const QVector<Item*> items = set.items();
        if (set.size() != int(m_model.size()) || set.isEmpty() != m_model.empty()
            || items != QVector<Item*>(m_model.begin(), m_model.end()))
            return false;
        if (set.first() != (m_model.empty() ? nullptr : m_model.front()))
            return false;
        for (size_t i = 0; i < m_pool.size(); ++i) {
            Item* item = &m_pool[i];
            if (set.contains(item) != (std::find(m_model.begin(), m_model.end(), item) != m_model.end()))
                return false;
        }
        return true;
    }

    OrderedSet<Item> set;

private:
    std::vector<Item>& m_pool;
    std::vector<Item*> m_model;
};

} // namespace

class TestOrderedSet : public QObject
{
    Q_OBJECT
private slots:
    // Random inserts and removals over pools of several sizes (the two items in place, the
    // small form, the change to a table and tables that grow), each followed by a comparison.
    void agreesWithAList_data()
    {
        QTest::addColumn<int>("poolSize");
        QTest::addColumn<int>("steps");
        QTest::newRow("in place") << 2 << 200;
        QTest::newRow("small") << 6 << 400;
        QTest::newRow("around the small size") << 12 << 800;
        QTest::newRow("large") << 300 << 3000;
    }
    void agreesWithAList()
    {
        QFETCH(int, poolSize);
        QFETCH(int, steps);
        std::vector<Item> pool(size_t(poolSize), Item{0});
        Checked checked(pool);
        std::mt19937 random(7);
        std::uniform_int_distribution<int> pick(0, poolSize - 1);
        std::uniform_int_distribution<int> action(0, 99);
        for (int step = 0; step < steps; ++step) {
            const int a = action(random);
            // Mostly inserts, so that the set fills; now and then a clear.
            const bool ok = a < 60 ? checked.insert(pick(random)) : a < 99 ? checked.remove(pick(random)) : (checked.clear(), true);
            QVERIFY2(ok, qPrintable(QStringLiteral("step %1 answered wrongly").arg(step)));
            QVERIFY2(checked.agrees(), qPrintable(QStringLiteral("step %1 disagrees").arg(step)));
        }
    }

    // The order is the order of insertion, also after removals make the list compact
    // itself; an item inserted again goes to the end; null is never an item.
    void orderAfterRemovalsAndClears()
    {
        std::vector<Item> pool(2000, Item{0});
        Checked checked(pool);
        for (int i = 0; i < 2000; ++i)
            QVERIFY(checked.insert(i));
        for (int i = 0; i < 2000; i += 3)
            QVERIFY(checked.remove(i));
        QVERIFY(checked.insert(0));
        QVERIFY(checked.agrees());
        for (int i = 0; i < 1990; ++i)
            QVERIFY(checked.remove(i));
        QVERIFY(checked.agrees());
        // A large set emptied and filled with a few items, then large again.
        checked.clear();
        for (int i = 0; i < 5; ++i)
            QVERIFY(checked.insert(1000 + i));
        QVERIFY(checked.agrees());
        for (int i = 0; i < 2000; ++i)
            QVERIFY(checked.insert(i));
        QVERIFY(checked.agrees());
        QVERIFY(!checked.set.insert(nullptr));
        QVERIFY(!checked.set.contains(nullptr));
        QVERIFY(!checked.set.remove(nullptr));
        QVector<Item*> appended{&pool[0]};
        checked.set.appendItemsTo(appended);
        QCOMPARE(appended.size(), checked.set.size() + 1);
        QCOMPARE(appended.mid(1), checked.set.items());
    }
};

QTEST_GUILESS_MAIN(TestOrderedSet)
#include "tst_orderedset.moc"
