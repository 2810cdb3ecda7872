/*
 * Pins down how point lists copy and compare, and the bytes in which lists and maps of lists are
 * stored. streamed() produces the bytes, which the tests then read back through the stream
 * operators. The expected list layout and the damaged lists are written from plain numbers, not
 * with the list's own writer, so a mistake shared by writer and reader still shows. Reads of
 * damaged data start from a filled object to prove that its old content goes.
 */
#include "base/eigenpointlist.h"

#include "pointlists.h"

#include <QtTest>

#include <functional>
#include <limits>

using namespace hmi;

namespace {
// Collects what write puts on a fresh stream; the version is fixed because the form of some types,
// QVariant among them, depends on it.
QByteArray streamed(const std::function<void(QDataStream&)>& write)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_4_8);
    write(out);
    return bytes;
}
} // namespace

class TestEigenPointList : public QObject
{
    Q_OBJECT
private slots:
    void valueSemantics()
    {
        const EigenPointList none;
        QVERIFY(!none.hasValue() && none.isEmpty());
        // A default list holds -1.0 and counts as having no value, whereas 0.0 is a real one.
        QCOMPARE(none.value(), -1.0);
        QVERIFY(EigenPointList(0.0).hasValue());

        EigenPointList list = listOf(2, {{1, 2}, {3, 4}});
        EigenPointList copy = list;
        copy.appendPoint(Vector2(5, 6));
        QCOMPARE(list.points().size(), 2); // copies are deep
        QVERIFY(copy != list);

        // Only the points are taken over, not the 9: list keeps its value 2 and so equals copy
        // again.
        list.appendPoints(listOf(9, {{5, 6}}));
        QVERIFY(copy == list);
        QVERIFY(listOf(1, {{1, 2}}) != listOf(2, {{1, 2}}));
        QVERIFY(listOf(1, {{1, 2}}) != listOf(1, {{2, 1}}));

        const double nan = std::numeric_limits<double>::quiet_NaN();
        // NaN is unequal to itself, so two lists built alike differ as soon as a coordinate is
        // NaN.
        QVERIFY(listOf(1, {{nan, 0}}) != listOf(1, {{nan, 0}}));

        // Clearing drops the points but keeps the list's value.
        list.clear();
        QVERIFY(list.isEmpty());
        QCOMPARE(list.value(), 2.0);
    }

    void streamLayout()
    {
        const EigenPointList list = listOf(7.5, {{1, 2}, {-3, 4.25}});
        // The point count comes first, then x and y of each point, and the list's value last: 4 +
        // 4 * 8 + 8 = 44 bytes here.
        const QByteArray expected = streamed([](QDataStream& out) { out << qint32(2) << 1.0 << 2.0 << -3.0 << 4.25 << 7.5; });
        QCOMPARE(streamed([&](QDataStream& out) { out << list; }), expected);

        EigenPointList read;
        // No version needs to be set here, as a qint32 and doubles look the same in both versions.
        QDataStream in(expected);
        in >> read;
        QCOMPARE(in.status(), QDataStream::Ok);
        QVERIFY(read == list);
    }

    void mapIsStoredFromTheGreatestKey()
    {
        EigenPointListMap map;
        // Inserted in ascending order, which is also how a QMap iterates, so finding 2.0 first in
        // the bytes shows that the writer reverses it.
        map.insert(1.0, listOf(1, {{0, 1}}));
        map.insert(2.0, listOf(2, {}));
        const QByteArray bytes = streamed([&](QDataStream& out) { out << map; });

        QDataStream in(bytes);
        quint32 count = 0;
        double firstKey = 0;
        in >> count >> firstKey;
        QCOMPARE(count, 2u);
        QCOMPARE(firstKey, 2.0);

        // A second stream over the same bytes starts from the beginning again, since the first one
        // has already consumed the head.
        QDataStream again(bytes);
        EigenPointListMap read;
        again >> read;
        QCOMPARE(again.status(), QDataStream::Ok);
        QVERIFY(read == map);
    }

    // The stream form of a map written by anyone: one list per key, no NaN keys.
    void mapStreamsKeepOneListPerKey_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<EigenPointListMap>("map");
        QTest::addColumn<bool>("readable");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const EigenPointList one = listOf(1, {{1, 1}});
        const EigenPointList two = listOf(2, {{2, 2}});
        QTest::newRow("ascending keys") << streamed([&](QDataStream& out) { out << quint32(2) << 1.0 << one << 2.0 << two; })
                                        << EigenPointListMap{{1.0, one}, {2.0, two}} << true;
        // Key 1.0 comes with the point (5, 5) and again with (1, 1); the second list stays and the
        // map ends with two entries, although the stream counts three.
        QTest::newRow("a later list of a key replaces the earlier")
            << streamed([&](QDataStream& out) { out << quint32(3) << 1.0 << listOf(1, {{5, 5}}) << 2.0 << two << 1.0 << one; })
            << EigenPointListMap{{1.0, one}, {2.0, two}} << true;
        // The entry is dropped, but its list must still be read to the end, or the entry for 1.0
        // behind it would be read from the wrong place.
        QTest::newRow("NaN key")
            << streamed([&](QDataStream& out) { out << quint32(3) << 2.0 << two << nan << listOf(nan, {{7, 7}}) << 1.0 << one; })
            << EigenPointListMap{{1.0, one}, {2.0, two}} << true;
        // The key is valid here and the list's own value is NaN; that alone drops the entry.
        QTest::newRow("NaN value under a key")
            << streamed([&](QDataStream& out) { out << quint32(2) << 1.0 << listOf(nan, {{7, 7}}) << 2.0 << two; })
            << EigenPointListMap{{2.0, two}} << true;
        // Two entries are announced and one follows: the complete one is not kept either, so the
        // caller gets an empty map and a failed status.
        QTest::newRow("entry missing") << streamed([&](QDataStream& out) { out << quint32(2) << 1.0 << one; })
                                       << EigenPointListMap() << false;
    }
    void mapStreamsKeepOneListPerKey()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(EigenPointListMap, map);
        QFETCH(bool, readable);
        // Key 9.0 occurs in no row, so it would show up if reading added to the map instead of
        // replacing it, on failure too.
        EigenPointListMap read{{9.0, listOf(9, {})}};
        QDataStream in(bytes);
        in.setVersion(QDataStream::Qt_4_8);
        in >> read;
        QCOMPARE(in.status() == QDataStream::Ok, readable);
        QCOMPARE(read.size(), map.size());
        QVERIFY(read == map);
    }

    void damagedStreams_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("negative count") << streamed([](QDataStream& out) { out << qint32(-1) << 1.0; });
        // The count announces 2147483647 points and the data holds one. At two doubles a point,
        // making room for them in advance would take about 32 GiB.
        QTest::newRow("count beyond the data") << streamed([](QDataStream& out) { out << qint32(0x7fffffff) << 1.0 << 2.0; });
        // The one announced point is complete, but the list's value behind it is missing.
        QTest::newRow("value missing") << streamed([](QDataStream& out) { out << qint32(1) << 1.0 << 2.0; });
        QTest::newRow("empty") << QByteArray();
    }
    void damagedStreams()
    {
        QFETCH(QByteArray, bytes);
        // Both the point and the value 3 must be gone after the failed read, leaving a default
        // list with value -1.
        EigenPointList list = listOf(3, {{1, 1}});
        QDataStream in(bytes);
        in >> list;
        QVERIFY(in.status() != QDataStream::Ok);
        QVERIFY(list == EigenPointList());
    }

    void variantsStoreTheList()
    {
        // A QVariant stores a custom type under its registered name, so this name belongs to the
        // file format: after a renaming, stored variants would no longer be recognised.
        QCOMPARE(QByteArray(QMetaType::typeName(qMetaTypeId<EigenPointList>())), QByteArray("hmi::EigenPointList"));
        const EigenPointList list = listOf(4, {{1, 2}});
        const QByteArray bytes = streamed([&](QDataStream& out) { out << QVariant::fromValue(list); });
        QVERIFY(bytes.contains("hmi::EigenPointList"));

        QDataStream in(bytes);
        // Unlike plain numbers, a QVariant is stored differently before Qt 5, so the reader has to
        // use the writer's version.
        in.setVersion(QDataStream::Qt_4_8);
        QVariant read;
        in >> read;
        QCOMPARE(in.status(), QDataStream::Ok);
        QVERIFY(read.value<EigenPointList>() == list);
    }
};

// Runs without an application object, as no test here needs an event loop.
QTEST_APPLESS_MAIN(TestEigenPointList)
#include "tst_eigenpointlist.moc"
