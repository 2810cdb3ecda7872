// The "Extract From" entries of a 2D view's context menu by the view type, the scan kind,
// the file's encoder mode and thickness scans, and the cursor under the pointer.

#include "app/viewextractionmenu.h"
#include "model/state/viewenums.h"

#include <QtTest>

using hmi::app::ExtractionMenu;
using hmi::app::ExtractionMenuFacts;

namespace {

// The facts of one row: "type/kind", then "merged", "thickness", "cursor:<kind>",
// "annotation".
ExtractionMenuFacts factsOf(int type, int scanKind, const QStringList& flags)
{
    // A flag that is not named leaves its field at the default, so a row without "cursor:" stands
    // for a pointer over no cursor. An unknown word is ignored.
    ExtractionMenuFacts facts;
    facts.viewType = type;
    facts.scanKind = scanKind;
    for (const QString& flag : flags) {
        if (flag == QLatin1String("merged"))
            facts.mergedAllowed = true;
        else if (flag == QLatin1String("thickness"))
            facts.thicknessAllowed = true;
        else if (flag == QLatin1String("annotation"))
            facts.annotation = true;
        else if (flag.startsWith(QLatin1String("cursor:"))) {
            facts.hasCursor = true;
            // The prefix "cursor:" has seven characters, so "cursor:10" leaves "10" and gives kind
            // 10.
            facts.cursorKind = flag.mid(7).toInt();
        }
    }
    return facts;
}

// The entries as "text:kind".
QStringList entriesOf(const ExtractionMenu& menu)
{
    QStringList entries;
    // The order of the menu is kept, so the comparison also checks the order of the entries. The
    // text comes from the table entry but the kind from the menu entry, as the same "A-Scan"
    // appears with kinds 3, 10 and 11.
    for (const hmi::app::ExtractionMenuEntry& entry : menu.entries)
        entries << QStringLiteral("%1:%2").arg(QLatin1String(entry.entry->menuText)).arg(entry.cursorKind);
    return entries;
}

} // namespace

class TestViewExtractionMenu : public QObject
{
    Q_OBJECT
private slots:
    void entries_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("scanKind");
        QTest::addColumn<QStringList>("flags");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("entries");
        // The title tells whether an entry would make a cursor or use the one under the pointer.
        // Where nothing is offered, both the title and the list are expected empty.
        const QString added = QStringLiteral("Extract From -- new cursor");
        const QString current = QStringLiteral("Extract From -- current cursor");
        // Serves as the empty flag list and as the empty list of expected entries.
        const QStringList none;

        // Rule A: B-scan-like views of scans of kinds 2 and 3.
        QTest::newRow("B-scan, kind 2") << 2 << 2 << none << added << QStringList{"A-Scan:10"};
        QTest::newRow("depth band, kind 3") << 31 << 3 << none << added << QStringList{"A-Scan:10"};
        // The view type fits rule A but the scan kind does not, and neither of the other rules
        // takes type 2.
        QTest::newRow("B-scan, kind 1: no later rule") << 2 << 1 << none << QString() << none;
        QTest::newRow("B-scan, frame extractor") << 8 << 2 << QStringList{"cursor:10"} << current
                                                 << QStringList{"A-Scan:10"};
        // With no cursor the entry gets kind 10; a cursor of kind 11 must not be turned into that
        // default.
        QTest::newRow("B-scan, kind-11 cursor keeps its kind") << 2 << 3 << QStringList{"cursor:11"} << current
                                                               << QStringList{"A-Scan:11"};
        // View and scan fit, so it is the cursor's kind 1 that empties the menu, title included.
        QTest::newRow("B-scan, cartesian cursor") << 2 << 2 << QStringList{"cursor:1"} << QString() << none;

        // Rule B: true geometry, its second form and the focal-law frame, any scan kind.
        QTest::newRow("type 9, encoder mode not 2")
            << 9 << 0 << none << added << QStringList{"A-Scan:3", "B-Scan:3", "Top View:6", "End View:6"};
        // The merged entry goes between "Top View" and "End View", not at the end.
        QTest::newRow("type 0, merged allowed")
            << 0 << 3 << QStringList{"merged"} << added
            << QStringList{"A-Scan:3", "B-Scan:3", "Top View:6", "Merged Top View:6", "End View:6"};
        // A cursor under the pointer narrows the list to the entries of its own kind: kind 3
        // leaves the first two, and kind 6 in the next row leaves the top and end views.
        QTest::newRow("type 17, angular cursor") << 17 << 0 << QStringList{"cursor:3"} << current
                                                 << QStringList{"A-Scan:3", "B-Scan:3"};
        QTest::newRow("type 0, box cursor, merged")
            << 0 << 0 << QStringList{"cursor:6", "merged"} << current
            << QStringList{"Top View:6", "Merged Top View:6", "End View:6"};
        // The cursor has kind 6 as in the row above, yet the annotation flag alone takes all
        // entries away.
        QTest::newRow("type 9, annotation box") << 9 << 0 << QStringList{"cursor:6", "annotation"} << QString()
                                                << none;
        // Rule B makes entries of kinds 3 and 6, so a cursor of kind 5 matches none of them.
        QTest::newRow("type 0, gate cursor") << 0 << 0 << QStringList{"cursor:5"} << QString() << none;

        // Rule C: A-scans of scans of kinds 1 and 2.
        QTest::newRow("A-scan, kind 1, no thickness scan") << 1 << 1 << none << added << QStringList{"C-Scan:5"};
        QTest::newRow("A-scan, kind 1, no thickness scan, merged")
            << 1 << 1 << QStringList{"merged"} << added << QStringList{"C-Scan:5", "Merged C-Scan:5"};
        // With both flags set the thickness entry comes before the merged one.
        QTest::newRow("type 30, kind 2, thickness and merged")
            << 30 << 2 << QStringList{"thickness", "merged"} << added
            << QStringList{"C-Scan:5", "Thickness B-Scan:5", "Merged C-Scan:5"};
        // All entries of rule C have kind 5, so a gate cursor changes the title but drops no
        // entry.
        QTest::newRow("A-scan, gate cursor, thickness") << 1 << 2 << QStringList{"cursor:5", "thickness"} << current
                                                        << QStringList{"C-Scan:5", "Thickness B-Scan:5"};
        QTest::newRow("A-scan, cartesian cursor") << 1 << 1 << QStringList{"cursor:1"} << QString() << none;
        // Scan kind 0 is enough for rule B but not for rule C.
        QTest::newRow("A-scan, kind 0") << 1 << 0 << none << QString() << none;

        QTest::newRow("C-scan: no rule") << 7 << 1 << none << QString() << none;
        // A type code outside the known range has to give the same empty menu as a view without a
        // rule.
        QTest::newRow("beyond the codes") << 99 << 0 << none << QString() << none;
    }
    void entries()
    {
        QFETCH(int, type);
        QFETCH(int, scanKind);
        QFETCH(QStringList, flags);
        QFETCH(QString, title);
        QFETCH(QStringList, entries);
        const ExtractionMenu menu = hmi::app::extractionMenuFor(factsOf(type, scanKind, flags));
        QCOMPARE(menu.title, title);
        QCOMPARE(entriesOf(menu), entries);
    }

    // Each entry names the default layout of the view it extracts and the icon it shows.
    void entriesCarryLayoutsAndIcons_data()
    {
        // Rows are found by code, since icons are shared: "C-Scan" shows the icon of "Top View",
        // and "Merged C-Scan" that of "Merged Top View".
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("layoutFile");
        QTest::addColumn<QString>("icon");
        // The rows cover the eight texts that the menus above can show. Qt Test stores a plain
        // literal as a QString, which fits the two text columns.
        QTest::newRow("A-Scan") << 1 << ":/default_view_layouts/1AH.xml" << ":/icons/menus/scans/A_scan.png";
        QTest::newRow("B-Scan") << 2 << ":/default_view_layouts/1BV.xml" << ":/icons/menus/scans/B_scan.png";
        QTest::newRow("Top View") << 14 << ":/default_view_layouts/1TOPH.xml" << ":/icons/menus/scans/top.png";
        QTest::newRow("Merged Top View") << 37 << ":/default_view_layouts/1MERGEDTOPH.xml"
                                         << ":/icons/menus/scans/mergedtop.png";
        QTest::newRow("End View") << 16 << ":/default_view_layouts/1ENDH.xml" << ":/icons/menus/scans/end.png";
        QTest::newRow("C-Scan") << 7 << ":/default_view_layouts/1CSCANH.xml" << ":/icons/menus/scans/top.png";
        QTest::newRow("Thickness B-Scan") << 4 << ":/default_view_layouts/1THICKNESSB.xml"
                                          << ":/icons/menus/scans/D_scan.png";
        QTest::newRow("Merged C-Scan") << 36 << ":/default_view_layouts/1MERGEDCSCANH.xml"
                                       << ":/icons/menus/scans/mergedtop.png";
    }
    void entriesCarryLayoutsAndIcons()
    {
        QFETCH(int, code);
        QFETCH(QString, layoutFile);
        QFETCH(QString, icon);
        // Counts the matches because the comparisons sit inside the loop: a code missing from the
        // table would otherwise pass without one check. A code listed twice gives 2 and fails as
        // well.
        int found = 0;
        for (const hmi::model::ViewExtractEntry& entry : hmi::model::viewExtractEntries()) {
            if (entry.code != code)
                continue;
            ++found;
            QCOMPARE(QLatin1String(entry.layoutFile), layoutFile);
            QCOMPARE(QLatin1String(entry.iconPath), icon);
        }
        QCOMPARE(found, 1);
    }
};

// The menu is checked as plain data and icons as path strings, so the test runs without a GUI
// application.
QTEST_GUILESS_MAIN(TestViewExtractionMenu)
#include "tst_viewextractionmenu.moc"
