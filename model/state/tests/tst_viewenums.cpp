// The view-settings enumerations in their stream form, and the unit texts by code.

#include "model/state/viewenums.h"
#include "param/startup.h"

#include <QtTest>

#include <functional>

using namespace hmi::model;
using namespace hmi::param;

namespace {

// Writes a value, reads it back as the same enumeration, and answers the bytes written,
// the value read and its text.
struct Trip
{
    QByteArray bytes;
    int readBack = 0;
    QString text;
};
using RoundTrip = std::function<Trip(int)>;

template <typename E>
RoundTrip roundTripOf()
{
    return [](int value) {
        Trip trip;
        {
            QDataStream out(&trip.bytes, QIODevice::WriteOnly);
            out.setVersion(QDataStream::Qt_4_8);
            out << E(value);
        }
        QDataStream in(trip.bytes);
        in.setVersion(QDataStream::Qt_4_8);
        E read{};
        in >> read;
        trip.readBack = int(read);
        trip.text = enumToString(read);
        // The same through a variant, as stored containers carry it.
        QByteArray variantBytes;
        {
            QDataStream out(&variantBytes, QIODevice::WriteOnly);
            out.setVersion(QDataStream::Qt_4_8);
            out << QVariant::fromValue(E(value));
        }
        QDataStream variantIn(variantBytes);
        variantIn.setVersion(QDataStream::Qt_4_8);
        QVariant variant;
        variantIn >> variant;
        if (variant.userType() != qMetaTypeId<E>() || int(variant.value<E>()) != value)
            trip.readBack = -1000;
        return trip;
    };
}

} // namespace

Q_DECLARE_METATYPE(RoundTrip)

class TestViewEnums : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerParamCore(); }

    // Every enumeration, at its ends and beyond: four bytes, most significant first, and
    // the number read back unchanged; a number beyond the values shows as "(BAD)".
    void streamForm_data()
    {
        QTest::addColumn<RoundTrip>("trip");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("value");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        const auto rows = [](const char* name, RoundTrip trip, int count, const QString& typeText,
                             const QString& first = QStringLiteral("Value0"), QString last = QString()) {
            if (last.isNull())
                last = QStringLiteral("Value%1").arg(count - 1);
            QTest::addRow("%s first", name) << trip << count << 0 << QByteArray("00000000") << first;
            QTest::addRow("%s last", name) << trip << count << count - 1
                                           << QByteArray::number(count - 1, 16).rightJustified(8, '0') << last;
            QTest::addRow("%s beyond", name) << trip << count << count
                                             << QByteArray::number(count, 16).rightJustified(8, '0')
                                             << QStringLiteral("%1::%2(BAD)").arg(typeText).arg(count);
            QTest::addRow("%s negative", name) << trip << count << -2 << QByteArray("fffffffe")
                                               << QStringLiteral("%1::-2(BAD)").arg(typeText);
        };
        rows("A", roundTripOf<ViewSettingsEnumA>(), 8, "param::ViewSettingsEnumA");
        rows("B", roundTripOf<ViewSettingsEnumB>(), 4, "param::ViewSettingsEnumB");
        rows("C", roundTripOf<ViewSettingsEnumC>(), 5, "param::ViewSettingsEnumC");
        rows("D", roundTripOf<ViewSettingsEnumD>(), 3, "param::ViewSettingsEnumD");
        // The view kinds, named as layouts name their view types.
        rows("E", roundTripOf<ViewSettingsEnumE>(), 46, "param::ViewSettingsEnumE", QStringLiteral("TrueGeometryView"),
             QStringLiteral("LawMetalPathView"));
    }
    void streamForm()
    {
        QFETCH(RoundTrip, trip);
        QFETCH(int, value);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        const Trip result = trip(value);
        QCOMPARE(result.bytes.toHex(), bytes);
        QCOMPARE(result.readBack, value);
        QCOMPARE(result.text, text);
    }

    void valueCounts()
    {
        QCOMPARE(EnumInfo<ViewSettingsEnumA>::count, 8);
        QCOMPARE(EnumInfo<ViewSettingsEnumC>::count, 5);
        QCOMPARE(EnumInfo<ViewSettingsEnumB>::count, 4);
        QCOMPARE(EnumInfo<ViewSettingsEnumD>::count, 3);
        QCOMPARE(EnumInfo<ViewSettingsEnumE>::count, 46);
        QCOMPARE(EnumInfo<CursorKind>::count, 17);
    }

    // Codes with equal texts, as the reports group them; every other code has a text of
    // its own, and only the last group is empty.
    void unitTextGroups()
    {
        const QVector<QVector<int>> groups = {{0, 9},          {1, 30},      {2, 3, 18, 24}, {4, 5, 6},
                                              {7, 19, 25},     {8, 22, 26},  {14, 21, 28},   {16, 20, 29},
                                              {23, 27, 31},    {36, 40},     {37, 41},       {38, 42},
                                              {32, 33, 34, 35}};
        QVector<int> grouped;
        QStringList groupTexts;
        for (const QVector<int>& group : groups) {
            for (int code : group) {
                QCOMPARE(unitText(code), unitText(group.first()));
                grouped << code;
            }
            groupTexts << unitText(group.first());
        }
        QVERIFY(unitText(32).isEmpty());
        QStringList seen = groupTexts;
        for (int code = 0; code < unitTextCodeCount; ++code) {
            if (grouped.contains(code))
                continue;
            QVERIFY2(!unitText(code).isEmpty(), qPrintable(QString::number(code)));
            QVERIFY2(!seen.contains(unitText(code)), qPrintable(QString::number(code)));
            seen << unitText(code);
        }
        QCOMPARE(seen.size(), groups.size() + 11); // 10-13, 15, 17, 39 and 43-46 stand alone
        QCOMPARE(int(QSet<QString>(seen.begin(), seen.end()).size()), seen.size());
        QVERIFY(unitText(-1).isEmpty());
        QVERIFY(unitText(unitTextCodeCount).isEmpty());
    }

    // Reports keep a unit column of five characters.
    void unitTextsFitTheirColumn()
    {
        for (int code = 0; code < unitTextCodeCount; ++code)
            QVERIFY2(unitText(code).size() <= 5, qPrintable(QStringLiteral("%1: %2").arg(code).arg(unitText(code))));
    }

    // The classes the catalogue names where the kinds differ in little: 14 and 16 share
    // their first axis, 4 and 5 are two classes under one CSV name, 46 is 45 under its own
    // class and code. A code has a class exactly when it has a base, two axes and a rule.
    void catalogueKinds_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("firstAxis");
        QTest::addColumn<int>("secondAxis");
        QTest::newRow("top view") << 14 << QStringLiteral("TopView") << int(StyleKind::YAxis) << int(StyleKind::XAxis);
        QTest::newRow("end view") << 16 << QStringLiteral("EndView") << int(StyleKind::YAxis) << int(StyleKind::ZAxis);
        QTest::newRow("slice top view") << 28 << QStringLiteral("SliceTopView") << int(StyleKind::YAxis) << int(StyleKind::XAxis);
        QTest::newRow("A-scan") << 1 << QStringLiteral("AScanView") << int(StyleKind::MetalPathAxis) << int(StyleKind::AmplitudeAxis);
        QTest::newRow("no class") << 9 << QString() << int(noAxis) << int(noAxis);
    }
    void catalogueKinds()
    {
        QFETCH(int, code);
        QFETCH(QString, className);
        QFETCH(int, firstAxis);
        QFETCH(int, secondAxis);
        const ViewKindRow* row = viewKindRow(code);
        QVERIFY(row);
        QCOMPARE(QString::fromLatin1(row->className), className);
        QCOMPARE(int(row->firstAxis), firstAxis);
        QCOMPARE(int(row->secondAxis), secondAxis);
    }
    void catalogueRowsAgree()
    {
        for (const ViewKindRow& row : viewKindTable()) {
            const QByteArray code = QByteArray::number(row.code);
            const bool hasClass = row.className != nullptr;
            QVERIFY2((row.base != ViewBaseClass::None) == hasClass, code.constData());
            QVERIFY2((row.bufferRule != ViewBufferRule::None) == hasClass, code.constData());
            QVERIFY2((row.firstAxis != noAxis && row.secondAxis != noAxis) == hasClass, code.constData());
            QVERIFY2((row.csvName != nullptr) == (row.code <= 45), code.constData());
        }
        QVERIFY(!viewKindRow(-1));
        QVERIFY(!viewKindRow(viewTypeCodeCount));
        QCOMPARE(viewCsvName(4), viewCsvName(5));
        QVERIFY(QString::fromLatin1(viewKindRow(4)->className) != QString::fromLatin1(viewKindRow(5)->className));
        const ViewKindRow& kind45 = *viewKindRow(45);
        const ViewKindRow& kind46 = *viewKindRow(46);
        QCOMPARE(kind46.base, ViewBaseClass::LawMetalPathView);
        QCOMPARE(QString::fromLatin1(kind45.className), QStringLiteral("LawMetalPathView"));
        QCOMPARE(kind46.firstAxis, kind45.firstAxis);
        QCOMPARE(kind46.secondAxis, kind45.secondAxis);
        QCOMPARE(kind46.scanAxisEncoded, kind45.scanAxisEncoded);
        QCOMPARE(kind46.cursorStyleFlag, kind45.cursorStyleFlag);
        QCOMPARE(kind46.bufferRule, kind45.bufferRule);
        QCOMPARE(kind46.extentGroup, kind45.extentGroup);
        QVERIFY(viewCsvName(46).isEmpty());
    }

    // Every "Extract From" entry creates a kind of that name, which the menu shows.
    void extractEntriesNameTheirKinds()
    {
        for (const ViewExtractEntry& entry : viewExtractEntries()) {
            QCOMPARE(viewKindName(entry.code), QString::fromLatin1(entry.menuText));
            QVERIFY(viewKindRow(entry.code)->className);
            QVERIFY(QString::fromLatin1(entry.layoutFile).startsWith(QLatin1String(":/default_view_layouts/")));
        }
    }

    // The actions a kind enables, then the zoom actions of the zooming kinds (the scan
    // image views, not the position image views), then those every view has.
    void viewActions_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("actions");
        const QStringList common{"cursor_delete", "cursor_link", "cursor_unlink", "annotation_delete"};
        const QStringList zoom{"view_zoomin", "view_zoomout"};
        const QStringList ascan{"cursor_cartesian", "cursor_gate", "view_exportToCSV", "view_saveReferenceAScan",
                                "view_saveEnvelopeToRefAScan"};
        const QStringList image{"annotation_rectbox", "cursor_cartesian", "cursor_freehand"};
        const QStringList exportImage{"view_exportToCSV", "annotation_rectbox", "cursor_cartesian", "cursor_freehand"};
        const QStringList cursors{"cursor_cartesian", "cursor_freehand"};
        QTest::newRow("A-scan") << 1 << QStringList(ascan + common);
        QTest::newRow("B-scan") << 2 << QStringList(image + zoom + common);
        // The views along the scan mark a frame; the others of their group do not.
        const QStringList frameImage = exportImage + QStringList{"cursor_frameextractor"};
        QTest::newRow("C-scan") << 7 << QStringList(frameImage + zoom + common);
        QTest::newRow("B-scan along the scan") << 8 << QStringList(frameImage + zoom + common);
        QTest::newRow("top view") << 14 << QStringList(exportImage + zoom + common);
        QTest::newRow("true geometry, no zoom")
            << 0
            << QStringList(QStringList{"cursor_freehand", "cursor_cartesian", "cursor_angular", "cursor_angularbox",
                                       "cursor_rectbox", "view_overlay", "view_nbSkips", "annotation_rectbox",
                                       "view_exportToCSV"}
                           + common);
        QTest::newRow("filled depth, no zoom") << 27 << QStringList(cursors + common);
        QTest::newRow("slice top, no zoom") << 28 << QStringList(image + common);
        QTest::newRow("frame view") << 17 << QStringList(QStringList{"cursor_cartesian"} + zoom + common);
        QTest::newRow("code without a class") << 30 << QStringList(ascan + common);
        QTest::newRow("any other") << 33 << common;
        QTest::newRow("outside the codes") << 99 << common;
    }
    void viewActions()
    {
        QFETCH(int, code);
        QFETCH(QStringList, actions);
        QCOMPARE(viewActionNames(code), actions);
        QCOMPARE(isZoomCapableViewType(code), actions.contains(QStringLiteral("view_zoomin")));
    }
};

QTEST_GUILESS_MAIN(TestViewEnums)
#include "tst_viewenums.moc"
