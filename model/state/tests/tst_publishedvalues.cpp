// The file's measurement pool and the values cursors publish in it: the rows whose names
// layouts keep, the one builder, copies that follow their cursor, withdrawal as one
// change, and the pool's place in the file and in its copies.

#include "cursortestsupport.h"

#include "model/state/cursorvariants.h"
#include "model/state/publishedvalues.h"
#include "param/xmlcontext.h"

#include "base/logger.h"

#include <QSignalSpy>
#include <QtTest>

using namespace cursortest;

// Checks what a cursor publishes into the file's measurement pool, from the constant row tables to
// the life of the pool itself. The table-driven tests ask publishedValueRows() and
// publishedMarker() alone, with no document. The others build a scene and a cursor, pass a
// PublishedValues list to publishValues(), and then look at the pool by element name and at the
// list by row index. The list holds guarded pointers, so an element that is deleted elsewhere
// turns null in it while its place stays. withdrawValues() takes out of the pool what the list
// still holds and empties the list.
class TestPublishedValues : public documenttest::Fixture
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // One step past critical, set before the model starts so that its start-up already runs at
        // this level.
        setLogLevel(LogCritical + 1);
        documenttest::startModel();
    }

    // Layouts name published values by these suffixes: each row pinned.
    void rows_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("nodeClass");
        QTest::addColumn<int>("source");
        const int position = int(PublishedGroup::Position);
        const int cartesian = int(PublishedGroup::Cartesian);
        const int copy = int(PublishedClass::Copy);
        const int value = int(PublishedClass::CursorValue);
        const int point = int(PublishedSource::FirstPoint);
        const int own = int(PublishedSource::Cursor);
        // The double down arrow, given by its code point so that the expected text does not depend
        // on the encoding of this source file.
        const QString down = QString(QChar(0x21D3));
        QTest::newRow("position X") << position << 0 << "X" << "X" << "pointX" << copy << point;
        QTest::newRow("position Y") << position << 1 << "Y" << "Y" << "pointY" << copy << point;
        QTest::newRow("position path") << position << 2 << "Path" << "Path" << "pathDistance" << copy << point;
        QTest::newRow("cartesian 1") << cartesian << 0 << "S1" << "S1" + down << "" << value << own;
        QTest::newRow("cartesian 2") << cartesian << 1 << "S2" << "S2" + down << "" << value << own;
        QTest::newRow("cartesian 3") << cartesian << 2 << "S3" << "S3" + down << "" << value << own;
        QTest::newRow("cartesian 4") << cartesian << 3 << "S4" << "S4" + down << "" << value << own;
        // Suffix and text differ in this row: the suffix ends the element's name, the text its
        // label. With the prefix Cartesian1 the element is named Cartesian1Dv and labelled
        // Cartesian1Dev.
        QTest::newRow("cartesian 5") << cartesian << 4 << "Dv" << "Dev" << "" << int(PublishedClass::Ratio) << own;
    }
    void rows()
    {
        QFETCH(int, group);
        QFETCH(int, row);
        QFETCH(QString, suffix);
        QFETCH(QString, text);
        QFETCH(QString, path);
        QFETCH(int, nodeClass);
        QFETCH(int, source);
        const PublishedRows rows = publishedValueRows(PublishedGroup(group));
        // The rows come as a bare pointer with a count, so the index is checked before it is used;
        // a failing QVERIFY leaves the function here.
        QVERIFY(row < rows.count);
        const PublishedValueRow& r = rows.rows[row];
        QCOMPARE(QString::fromUtf8(r.suffix), suffix);
        QCOMPARE(QString::fromUtf8(r.text), text);
        // Unused pieces are null and are skipped. A row without a path, as the cartesian ones are,
        // therefore joins to an empty string.
        QStringList pieces;
        for (const char* piece : r.pathPieces) {
            if (piece)
                pieces << QLatin1String(piece);
        }
        QCOMPARE(pieces.join(QLatin1Char('/')), path);
        QCOMPARE(int(r.nodeClass), nodeClass);
        QCOMPARE(int(r.source), source);
    }

    // rows() looks only at the rows it lists and would not notice one appended to a table; the
    // counts here do.
    void groupSizes()
    {
        QCOMPARE(publishedValueRows(PublishedGroup::Position).count, 3);
        QCOMPARE(publishedValueRows(PublishedGroup::Cartesian).count, 5);
    }

    // Only one-point cursors of kinds 1, 9 and 11 mark their position values.
    void marker_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("marker");
        QTest::newRow("cartesian") << 1 << 1 << "_P";
        QTest::newRow("hyperbolic") << 9 << 1 << "_P";
        QTest::newRow("linked crosshair") << 11 << 1 << "_P";
        // The same kind as in the first row with one point more: the number of points alone takes
        // the marker away.
        QTest::newRow("cartesian, two points") << 1 << 2 << "";
        QTest::newRow("segment line") << 2 << 1 << "";
        QTest::newRow("hover crosshair") << 16 << 1 << "";
        QTest::newRow("gate") << 5 << 2 << "";
    }
    void marker()
    {
        QFETCH(int, kind);
        QFETCH(int, points);
        QFETCH(QString, marker);
        QCOMPARE(publishedMarker(kind, points), marker);
    }

    // The position values copy the first point's leaves and follow them; names and
    // descriptions start with the prefix.
    void positionValuesFollowTheirPoint()
    {
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 1, 1);
        PublishedValues values;
        // The marker is part of the prefix, so "Cartesian1" and "_P" give "Cartesian1_P", and the
        // suffix X then makes the name Cartesian1_PX.
        const QString prefix = QStringLiteral("Cartesian1") + publishedMarker(1, 1);
        publishValues(values, *cursor, PublishedGroup::Position, prefix);
        QCOMPARE(poolNames(scene.file), (QStringList{"Cartesian1_PX", "Cartesian1_PY", "Cartesian1_PPath"}));
        ParamSysLocker locker;
        QCOMPARE(values.size(), 3);
        auto* x = dynamic_cast<PublishedCopyLeaf*>(values[0].data());
        auto* y = dynamic_cast<PublishedCopyLeaf*>(values[1].data());
        QVERIFY(x && y);
        QCOMPARE(x->untranslatedLabel(), prefix + QStringLiteral("X"));
        QCOMPARE(values[2]->untranslatedLabel(), prefix + QStringLiteral("Path"));
        CursorMeasurements* point = cursor->point(0);
        // In the order of the published rows, so that index i pairs a copy with its source in the
        // loop below.
        const QList<Param*> sources = {point->pointX, point->pointY, point->pathDistance};
        // Empty at first, so the first pass differs from it in any case. The second pass is the
        // one that shows the copies moving on from their earlier values.
        QList<double> before;
        for (const double target : {1.5, 2.5}) {
            {
                // The inner block ends the update scope before the copies are read.
                CursorUpdateScope scope(*cursor, 0);
                // Hands over 1.5, 0.0 and 3.0 in the first pass, then 2.5, 0.0 and 5.0.
                point->setPosition(target, 0.0, 2.0 * target);
            }
            QList<double> now;
            for (int i = 0; i < 3; ++i) {
                now << static_cast<PublishedCopyLeaf*>(values[i].data())->value();
                QCOMPARE(now[i], sources[i]->toVariant().toDouble());
            }
            // Compares the lists as a whole, because the middle argument is 0.0 in both passes and
            // its copy need not change.
            QVERIFY(now != before);
            before = now;
        }
        withdrawValues(values);
    }

    // A source the cursor lacks (no point yet, no second record) leaves the copy at 0.
    void missingSourceReadsZero()
    {
        Scene scene = makeScene();
        // A cursor with no points: the position rows take their source from the first point, which
        // does not exist here.
        CursorNode* cursor = addCursor(scene, 1, 0);
        PublishedValues values;
        publishValues(values, *cursor, PublishedGroup::Position, QStringLiteral("Empty"));
        ParamSysLocker locker;
        for (const QPointer<Param>& value : values)
            QCOMPARE(static_cast<PublishedCopyLeaf*>(value.data())->value(), 0.0);
        withdrawValues(values);
    }

    // The cartesian values are of their classes, described by prefix and text; publishing
    // again replaces what was published, and the pool hears one change per publication.
    void cartesianValuesAndRepublication()
    {
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 1, 1);
        PublishedValues values;
        ListParam* pool = scene.file->measurementPool();
        // Listens from before the first publication, so that each signal the publication causes is
        // counted.
        QSignalSpy changes(pool, &Param::signalChanged);
        publishValues(values, *cursor, PublishedGroup::Cartesian, QStringLiteral("Cartesian1"));
        // Five elements were added with a single signal, so listeners see the group arrive as one
        // change.
        QCOMPARE(changes.count(), 1);
        ParamSysLocker locker;
        QCOMPARE(values.size(), 5);
        for (int i = 0; i < 4; ++i) {
            QVERIFY(dynamic_cast<CursorValueDefinition*>(values[i].data()));
            // Compares only the start, since the arrow follows in the label: the element at index
            // 0 has to begin with Cartesian1S1.
            QVERIFY(values[i]->untranslatedLabel().startsWith(QStringLiteral("Cartesian1S%1").arg(i + 1)));
        }
        QCOMPARE(values[4]->untranslatedLabel(), QStringLiteral("Cartesian1Dev"));
        auto* ratio = dynamic_cast<PublishedRatioLeaf*>(values[4].data());
        QVERIFY(ratio);
        QVERIFY(!ratio->isUnavailable());
        ratio->setUnavailable(true);
        QVERIFY(ratio->isUnavailable());

        // Guarded and taken before the second publication, because values[0] stands for the new
        // element afterwards. It turns null once the old element is deleted.
        QPointer<Param> first = values[0];
        publishValues(values, *cursor, PublishedGroup::Cartesian, QStringLiteral("Cartesian2"));
        ParamSys::commitPending();
        QVERIFY(!first);
        // Five and not ten: the list is refilled, not appended to.
        QCOMPARE(values.size(), 5);
        QCOMPARE(poolNames(scene.file),
                 (QStringList{"Cartesian2S1", "Cartesian2S2", "Cartesian2S3", "Cartesian2S4", "Cartesian2Dv"}));
        withdrawValues(values);
    }

    // Withdrawing removes every value still there, also when one went meanwhile, in one
    // change of the pool, and leaves others' values alone.
    void withdrawalAfterADeletion()
    {
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 1, 1);
        CursorNode* other = addCursor(scene, 1, 1);
        PublishedValues values;
        PublishedValues kept;
        publishValues(values, *cursor, PublishedGroup::Cartesian, QStringLiteral("A"));
        publishValues(kept, *other, PublishedGroup::Position, QStringLiteral("B"));
        ListParam* pool = scene.file->measurementPool();
        {
            // Removes one element through the pool itself, behind the back of the list. The list
            // keeps five places, of which the one at index 2 is now null, and withdrawValues() has
            // to step over it.
            ParamSysLocker locker;
            pool->snapshotElements();
            pool->removeElement(values[2]);
            pool->commitElements();
        }
        QVERIFY(!values[2]);
        // Created after the deletion above, so that change is not counted and the single signal
        // expected below stands for the four removals left.
        QSignalSpy changes(pool, &Param::signalChanged);
        withdrawValues(values);
        QVERIFY(values.isEmpty());
        QCOMPARE(changes.count(), 1);
        // Both cursors publish into the same pool; the withdrawal goes by the list it is given, so
        // the other cursor's three values stay in their order.
        QCOMPARE(poolNames(scene.file), (QStringList{"BX", "BY", "BPath"}));
        withdrawValues(kept);
        QVERIFY(poolNames(scene.file).isEmpty());
    }

    // The pool is the file's child of its name, added again when it went; stored files
    // leave it out, a state copy reads back equal.
    void poolInTheFile()
    {
        Scene scene = makeScene();
        CursorNode* cursor = addCursor(scene, 1, 1);
        FileNode* file = scene.file;
        {
            ParamSysLocker locker;
            QCOMPARE(file->child(QLatin1String(FileNode::Names::measurementPool)),
                     static_cast<Param*>(file->measurementPool()));
        }
        PublishedValues values;
        publishValues(values, *cursor, PublishedGroup::Cartesian, QStringLiteral("C"));
        ParamSysLocker locker;
        // Index 1 is CS2 and index 4 is CDv, the names under which both are looked up after the
        // restore. 12.25 and -3.5 have exact binary forms, so the exact comparison is not upset by
        // rounding.
        static_cast<CursorValueDefinition*>(values[1].data())->setValue(12.25);
        static_cast<PublishedRatioLeaf*>(values[4].data())->setValue(-3.5);
        ParamSys::commitPending();

        const XmlContext stored(file, XmlContext::Persistent);
        QVERIFY(!stored.text().contains("measurementsPool"));
        // Taken while the pool holds 12.25 and -3.5. The values are overwritten right after, so
        // the comparisons can pass only if restore() really writes them back.
        XmlContext copy(file->measurementPool(), XmlContext::StateCopy);
        static_cast<CursorValueDefinition*>(values[1].data())->setValue(1.0);
        static_cast<PublishedRatioLeaf*>(values[4].data())->setValue(2.0);
        ParamSys::commitPending();
        copy.restore(file->measurementPool());
        ParamSys::commitPending();
        QCOMPARE(poolNames(file), (QStringList{"CS1", "CS2", "CS3", "CS4", "CDv"}));
        // Looked up by name in the pool and not through the list, so the check holds whether the
        // restore reuses the elements or makes new ones.
        QCOMPARE(static_cast<CursorValueDefinition*>(file->measurementPool()->elementNamed("CS2"))->value(), 12.25);
        QCOMPARE(static_cast<PublishedRatioLeaf*>(file->measurementPool()->elementNamed("CDv"))->value(), -3.5);
        // Withdrawn while the pool still exists, since the next step deletes it.
        withdrawValues(values);

        delete file->measurementPool();
        // Asked through tryChild(), which gives null for a missing child. measurementPool() would
        // add the pool again and hide that it had gone.
        QVERIFY(!file->tryChild(QLatin1String(FileNode::Names::measurementPool)));
        MeasurementPool* added = file->measurementPool();
        QCOMPARE(file->tryChild(QLatin1String(FileNode::Names::measurementPool)), static_cast<Param*>(added));
        // The new pool starts empty; nothing of the deleted one is carried over.
        QCOMPARE(added->elementCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestPublishedValues)
#include "tst_publishedvalues.moc"
