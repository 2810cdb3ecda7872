// The layout library on folders the test writes: which files are found (the folder and
// one level of subfolders), what is left out with a log line (unreadable files,
// sessions), duplicates kept, the fit table of profiles against layouts, the name
// order by code units, and the profile of an open file with its six scan slots.

#include "model/document/tests/documentfixture.h"

#include "base/logger.h"
#include "base/tests/capturestream.h"
#include "layout/layoutlibrary.h"
#include "model/config/encodersetupnode.h"
#include "model/config/scanentry.h"
#include "model/config/scankinds.h"
#include "model/config/scanlistnode.h"

#include <QFile>

using namespace documenttest;
using namespace hmi::layout;

namespace {

// One pane of a layout: its item kind, content id and scan index.
struct Pane
{
    QString kind;
    int content;
    // Slot numbers start at 0. Some rows pass -1 or 6 on purpose, one outside either end of the
    // six slots, to check that such panes leave no mark.
    int scan;
};

// The item kind whose content ids mark a layout's profile; panes of other kinds are skipped, which
// the row with LayoutItemSummary checks.
const QString view = QStringLiteral("HViewFrame");

// A one-sheet layout of panes side by side; its entry counts the distinct scans.
HLayoutDoc layoutOf(const QString& name, const QList<Pane>& panes, int scanCount)
{
    HLayoutDoc doc;
    doc.name = name;
    // Zero scans also count as single: only two or more make the layout a multi-scan one.
    doc.kind = scanCount > 1 ? HLayoutDoc::MultiScanLayout : HLayoutDoc::SingleScanLayout;
    LayoutSheet sheet;
    sheet.root.orientation = 2;
    for (const Pane& pane : panes) {
        LayoutSplitChild child;
        child.size = 10;
        // The record takes the id of the split child's node, which ties the item to its place in
        // the tree. Both are then added in the same order.
        LayoutItemRecord record(child.node.id);
        record.itemKind = pane.kind;
        record.contentId = pane.content;
        record.scanIndex = pane.scan;
        sheet.items.push_back(record);
        sheet.root.children.push_back(child);
    }
    doc.windows = {{sheet}};
    LayoutEntry entry;
    // The count is taken as the caller gives it and is not derived from the panes, so a layout
    // with one pane can still claim six or seven scans.
    entry.scanCount = scanCount;
    doc.files = {entry};
    return doc;
}

// Layouts written by the program's writer: empty panes over two scans, which fit a file
// of two scans of kind 2.
void writeLayout(const QString& path, const QString& name, int scanCount = 2)
{
    // Writing a file does not create its folders, so those of nested paths such as sub/deeper are
    // made first. A failure here leaves only this helper, and the calling test runs on.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QList<Pane> panes;
    // A count of 0 still gets one pane, so the sheet is not empty. The default of 2 gives panes on
    // scans 0 and 1, with content id -1.
    for (int i = 0; i < std::max(scanCount, 1); ++i)
        panes << Pane{QStringLiteral("LayoutItemDefault"), -1, i};
    HLayoutDoc doc = layoutOf(name, panes, scanCount);
    doc.saveFile(path);
}

// Keeps the order of the list, so comparing the names checks the sorting too.
QStringList namesOf(const QList<HLayoutDoc>& docs)
{
    QStringList names;
    for (const HLayoutDoc& doc : docs)
        names << doc.name;
    return names;
}

QStringList entryNames(const LayoutLibrary& library)
{
    QStringList names;
    for (const LayoutLibraryEntry& entry : library.entries())
        names << entry.document.name;
    return names;
}

// Builds by hand the profile an open file would give, following the rules that profileOfAnOpenFile
// checks on real files: groupA is always set, groupB only in encoder mode 2. Data is assumed
// present here, unlike in a new file.
LayoutProfile fileOf(const QList<int>& kinds, int encoderMode = 0, bool hasData = true, bool zero = false)
{
    LayoutProfile file;
    file.kind = kinds.size() == 1 ? 0 : 1;
    file.groupA = true;
    file.groupB = encoderMode == 2;
    file.scanCount = kinds.size();
    file.hasData = hasData;
    file.encoderMode = encoderMode;
    file.scanValueZero = zero;
    // Kinds past the sixth are dropped while scanCount still counts them: seven kinds give a count
    // of 7 and six filled slots.
    for (int i = 0; i < kinds.size() && i < LayoutProfile::scanSlotCount; ++i)
        file.scanKinds[std::size_t(i)] = kinds.at(i);
    return file;
}

// Pairs a layout with the profile the library derives from it, so that fits can be tried without
// writing a file.
LayoutLibraryEntry entryOf(const HLayoutDoc& doc)
{
    return {LayoutLibrary::layoutProfile(doc), doc};
}

// Counts line ends, so a last line without one would not be counted.
int lineCount(const QByteArray& text)
{
    return text.count('\n');
}

} // namespace

// QtTest stores table values in QVariant, so addColumn and QFETCH need these types declared. The
// macro has to stand outside any namespace and before its first use.
Q_DECLARE_METATYPE(LayoutProfile)
Q_DECLARE_METATYPE(HLayoutDoc)

class TestLayoutLibrary : public Fixture
{
    Q_OBJECT

private slots:
    void findsTheFolderAndOneLevelDown()
    {
        const QString root = pathOf(QStringLiteral("layouts"));
        writeLayout(root + QStringLiteral("/top.xml"), QStringLiteral("top"));
        writeLayout(root + QStringLiteral("/sub/one.xml"), QStringLiteral("one down"));
        writeLayout(root + QStringLiteral("/sub/deeper/two.xml"), QStringLiteral("two down"));
        // The content is a valid layout, so only the file's extension can keep it out.
        writeLayout(root + QStringLiteral("/sub/ignored.txt"), QStringLiteral("not a layout name"));
        LayoutLibrary library(root);
        // The order matters as well: the folder's own files come before those of its subfolders.
        QCOMPARE(entryNames(library), (QStringList{QStringLiteral("top"), QStringLiteral("one down")}));
        // The folder's own level is joined as a dot, and the path is kept that way; a cleaned path
        // would fail this comparison.
        QCOMPARE(library.entries().first().document.path, root + QStringLiteral("/./top.xml"));
    }

    void emptyOrMissingFoldersGiveNothing_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("empty path") << QString();
        QTest::newRow("missing folder") << QStringLiteral("/no/such/folder/anywhere");
    }
    void emptyOrMissingFoldersGiveNothing()
    {
        QFETCH(QString, folder);
        hmi::setLogLevel(hmi::LogError);
        // The capture has to start before the library is built, because the constructor already
        // reads the folder. Neither an empty path nor a missing folder counts as an error worth
        // logging.
        CaptureStream errors(stderr);
        LayoutLibrary library(folder);
        QVERIFY(library.entries().isEmpty());
        QCOMPARE(errors.text(), QByteArray());
    }

    void leavesOutWhatItCannotOffer()
    {
        const QString root = pathOf(QStringLiteral("layouts"));
        writeLayout(root + QStringLiteral("/a.xml"), QStringLiteral("a"));
        QFile broken(root + QStringLiteral("/b.xml"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // Both elements stay open, so the XML is not well formed and loading fails. Closing the
        // file flushes the text to disk before the library reads it.
        broken.write("<layout><window>");
        broken.close();
        HLayoutDoc session = layoutOf(QStringLiteral("session"), {{QStringLiteral("LayoutItemDefault"), -1, 0}}, 1);
        // This file loads without trouble; it is left out because of its kind, and so takes
        // another path to the log than the broken one.
        session.kind = HLayoutDoc::SessionLayout;
        session.files.first().filePath = QStringLiteral("/data/plate.vldata");
        session.saveFile(root + QStringLiteral("/c.xml"));
        writeLayout(root + QStringLiteral("/d.xml"), QStringLiteral("d"));

        hmi::setLogLevel(hmi::LogError);
        CaptureStream errors(stderr);
        LayoutLibrary library(root);
        const QByteArray logged = errors.text();
        // The valid d.xml comes after both rejected files by name, so a rejected file must not end
        // the search.
        QCOMPARE(entryNames(library), (QStringList{QStringLiteral("a"), QStringLiteral("d")}));
        QCOMPARE(lineCount(logged), 2);
        // The file as listed, without its folder, then the reason.
        QVERIFY2(logged.contains("The layout b.xml cannot be loaded: "), logged.constData());
        // The log holds bytes, so the path is encoded as file names are. The session is reported
        // with its full path, including the dot of the folder's own level.
        QVERIFY2(logged.contains(QFile::encodeName(root + QStringLiteral("/./c.xml"))), logged.constData());
    }

    void keepsDuplicatesSideBySide()
    {
        const QString root = pathOf(QStringLiteral("layouts"));
        writeLayout(root + QStringLiteral("/x.xml"), QStringLiteral("same"));
        writeLayout(root + QStringLiteral("/m.xml"), QStringLiteral("other"));
        writeLayout(root + QStringLiteral("/sub/x.xml"), QStringLiteral("same"));
        LayoutLibrary library(root);
        // The written layouts have two scans whose slots stay at 2, so this profile fits them all
        // and the result shows only the order and the duplicates.
        library.filter(fileOf({2, 2}));
        QCOMPARE(namesOf(library.matches()),
                 (QStringList{QStringLiteral("other"), QStringLiteral("same"), QStringLiteral("same")}));
    }

    void sortsByCodeUnits()
    {
        const QString root = pathOf(QStringLiteral("layouts"));
        const QStringList names{QStringLiteral("alpha"), QStringLiteral("Beta"), QStringLiteral("beta"),
                                QStringLiteral("Zulu"), QStringLiteral("\u00c4rger"), QStringLiteral("10 views"),
                                QStringLiteral("9 views")};
        // The files are numbered in list order, so the order on disk differs from the expected one
        // and the sorting has to come from filter.
        for (int i = 0; i < names.size(); ++i)
            writeLayout(root + QStringLiteral("/%1.xml").arg(i), names.at(i));
        LayoutLibrary library(root);
        library.filter(fileOf({2, 2}));
        // Plain code unit order: digits (0x31, 0x39) come before capitals (0x42, 0x5A), then small
        // letters (0x61, 0x62), then 0xC4. "10 views" precedes "9 views" because 1 is compared
        // with 9, not ten with nine.
        QCOMPARE(namesOf(library.matches()),
                 (QStringList{QStringLiteral("10 views"), QStringLiteral("9 views"), QStringLiteral("Beta"),
                              QStringLiteral("Zulu"), QStringLiteral("alpha"), QStringLiteral("beta"),
                              QStringLiteral("\u00c4rger")}));
    }

    void sessionProfileMatchesNothing()
    {
        const QString root = pathOf(QStringLiteral("layouts"));
        writeLayout(root + QStringLiteral("/a.xml"), QStringLiteral("a"));
        LayoutLibrary library(root);
        library.filter(fileOf({2, 2}));
        // Shows that the layout does match an ordinary profile. The empty result below is then due
        // to the session kind alone, and the earlier match must have been cleared.
        QCOMPARE(library.matches().size(), 1);
        LayoutProfile session = fileOf({2, 2});
        session.kind = HLayoutDoc::SessionLayout;
        hmi::setLogLevel(hmi::LogError);
        CaptureStream errors(stderr);
        library.filter(session);
        QVERIFY(library.matches().isEmpty());
        QCOMPARE(lineCount(errors.text()), 1);
    }

    void layoutProfiles_data()
    {
        QTest::addColumn<HLayoutDoc>("doc");
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<bool>("groupA");
        QTest::addColumn<bool>("groupB");
        // The length of the kinds column is also the expected scan count. A slot within the count
        // starts at 2, and codes 1 and 14 leave it there.
        QTest::newRow("unmarked scans are 2")
            << layoutOf(QString(), {{view, 1, 0}, {view, 14, 1}}, 2) << QList<int>{2, 2} << false << false;
        QTest::newRow("marks by view type")
            << layoutOf(QString(), {{view, 0, 0}, {view, 7, 1}, {view, 31, 2}}, 3) << QList<int>{0, 1, 3} << false
            << false;
        // Both views are on scan 0: code 0 marks the slot 0, then code 31 overwrites it with 3.
        QTest::newRow("later item wins")
            << layoutOf(QString(), {{view, 0, 0}, {view, 31, 0}}, 1) << QList<int>{3} << false << false;
        QTest::newRow("groups") << layoutOf(QString(), {{view, 2, 0}, {view, 26, 0}}, 1) << QList<int>{2} << true
                                << true;
        // These codes set neither a slot nor a group, so what they demand of a file has to be
        // checked separately by fits, as the rows for 36 and 40 in the fit table show.
        QTest::newRow("codes above 31 do nothing")
            << layoutOf(QString(), {{view, 36, 0}, {view, 40, 0}}, 1) << QList<int>{2} << false << false;
        QTest::newRow("other item kinds ignored")
            << layoutOf(QString(), {{QStringLiteral("LayoutItemSummary"), 0, 0}}, 1) << QList<int>{2} << false
            << false;
        // Indexes 6 and -1 are ignored, while 5 is the last valid slot and takes the mark 0.
        QTest::newRow("scan index beyond the slots")
            << layoutOf(QString(), {{view, 0, 6}, {view, 0, -1}, {view, 0, 5}}, 6)
            << QList<int>{2, 2, 2, 2, 2, 0} << false << false;
    }
    void layoutProfiles()
    {
        QFETCH(HLayoutDoc, doc);
        QFETCH(QList<int>, kinds);
        QFETCH(bool, groupA);
        QFETCH(bool, groupB);
        const LayoutProfile profile = LayoutLibrary::layoutProfile(doc);
        QCOMPARE(profile.scanCount, kinds.size());
        QList<int> marked;
        // Slots past the scan count must be 0. That is also the mark left by code 0, so a slot
        // means something only after scanCount has been consulted.
        for (int i = 0; i < LayoutProfile::scanSlotCount; ++i) {
            if (i < kinds.size())
                marked << profile.scanKinds[std::size_t(i)];
            else
                QCOMPARE(profile.scanKinds[std::size_t(i)], 0);
        }
        QCOMPARE(marked, kinds);
        QCOMPARE(profile.groupA, groupA);
        QCOMPARE(profile.groupB, groupB);
    }

    void fitTable_data()
    {
        QTest::addColumn<LayoutProfile>("file");
        QTest::addColumn<HLayoutDoc>("layout");
        QTest::addColumn<bool>("fits");
        // Short forms for the rows below: one view on scan 0, or one view on each of scans 0 and
        // 1, with the layout's scan count to match.
        const auto one = [](int code) { return layoutOf(QString(), {{view, code, 0}}, 1); };
        const auto two = [](int first, int second) {
            return layoutOf(QString(), {{view, first, 0}, {view, second, 1}}, 2);
        };
        // The scan counts must be equal; a layout for fewer scans is refused just as one for more
        // is. Code 1 leaves its slot at 2 and so suits scans of kind 2.
        QTest::newRow("one scan, one-scan layout") << fileOf({2}) << one(1) << true;
        QTest::newRow("one scan, two-scan layout") << fileOf({2}) << two(1, 1) << false;
        QTest::newRow("two scans, one-scan layout") << fileOf({2, 2}) << one(1) << false;
        QTest::newRow("two scans, two-scan layout") << fileOf({2, 2}) << two(1, 1) << true;
        QTest::newRow("three scans, two-scan layout") << fileOf({2, 2, 2}) << two(1, 1) << false;
        QTest::newRow("no scans, one-scan layout") << fileOf({}) << one(1) << false;
        QTest::newRow("no scans, no-scan layout") << fileOf({}) << layoutOf(QString(), {{view, 1, 0}}, 0) << true;
        // From here on the marks decide. Code 17 marks its slot 1, and a scan of kind 0 accepts 0
        // or 1 but not 2 or 3.
        QTest::newRow("kind 0 takes a slot marked 1") << fileOf({0}) << one(17) << true;
        QTest::newRow("kind 0 takes a slot marked 0") << fileOf({0}) << one(0) << true;
        QTest::newRow("kind 0 refuses a slot left at 2") << fileOf({0}) << one(1) << false;
        QTest::newRow("kind 0 refuses a slot marked 3") << fileOf({0}) << one(31) << false;
        QTest::newRow("kind 1 takes a slot marked 0") << fileOf({1}) << one(0) << true;
        QTest::newRow("kind 3 refuses 2") << fileOf({3}) << one(1) << false;
        QTest::newRow("kind 3 takes 3") << fileOf({3}) << one(31) << true;
        // The slots are marked 0 and 3 while the scans are 3 and 1. Compared position by position
        // both would fail; matched freely, kind 3 takes the second slot and kind 1 the first.
        QTest::newRow("kinds in any order") << fileOf({3, 1}) << two(0, 31) << true;
        for (int code : {7, 19, 25, 36, 40}) {
            // Encoder mode 2 rules out the encoder as the reason for refusal. With 36 and 40 the
            // slot also keeps the 0 set by the first view, which kind 0 accepts, so the code
            // itself is what is refused.
            QTest::addRow("kind 0 never takes code %d", code)
                << fileOf({0}, 2) << layoutOf(QString(), {{view, 0, 0}, {view, code, 0}}, 1) << false;
        }
        QTest::newRow("code 7 on kind 1") << fileOf({1}) << one(7) << true;
        QTest::newRow("code 36 unencoded") << fileOf({2}, 1) << one(36) << false;
        QTest::newRow("code 36 encoded") << fileOf({2}, 2) << one(36) << true;
        QTest::newRow("code 40 encoded") << fileOf({2}, 2) << one(40) << true;
        // These codes need two things at once, encoder mode 2 and data in the file, so each is
        // taken away in turn.
        for (int code : {37, 38, 41, 42}) {
            QTest::addRow("code %d encoded with data", code) << fileOf({2}, 2) << one(code) << true;
            QTest::addRow("code %d encoded without data", code) << fileOf({2}, 2, false) << one(code) << false;
            QTest::addRow("code %d unencoded", code) << fileOf({2}, 1) << one(code) << false;
        }
        // Encoder mode 2 is also what makes fileOf set groupB, so the two rows differ in both
        // values. Mode 1 is not enough.
        for (int code : {8, 22, 26}) {
            QTest::addRow("code %d unencoded", code) << fileOf({2}, 1) << one(code) << false;
            QTest::addRow("code %d encoded", code) << fileOf({2}, 2) << one(code) << true;
        }
        // fileOf always sets groupA, so it has to be cleared by hand to see a layout refused for
        // it.
        LayoutProfile noFirstGroup = fileOf({2});
        noFirstGroup.groupA = false;
        QTest::newRow("code 18 without the first group") << noFirstGroup << one(18) << false;
        QTest::newRow("code 18 with the first group") << fileOf({2}) << one(18) << true;
        for (int code : {4, 5, 6}) {
            QTest::addRow("code %d without a zero scan value", code) << fileOf({2}) << one(code) << false;
            // The last argument sets scanValueZero; the encoder mode and the data flag keep their
            // defaults, so that flag alone turns the refusal into a fit.
            QTest::addRow("code %d with a zero scan value", code) << fileOf({2}, 0, true, true) << one(code) << true;
        }
        // The counts agree at 7 and the stored kinds suit the slots, yet the file is refused
        // because a profile has only six slots.
        QTest::newRow("seven scans fit nothing")
            << fileOf({2, 2, 2, 2, 2, 2, 2})
            << layoutOf(QString(), {{view, 1, 0}}, 7) << false;
        // The upper limit itself still fits. The one pane covers scan 0, and the other five slots
        // stay at 2, which the scans of kind 2 accept.
        QTest::newRow("six scans")
            << fileOf({2, 2, 2, 2, 2, 2}) << layoutOf(QString(), {{view, 1, 0}}, 6) << true;
    }
    void fitTable()
    {
        QFETCH(LayoutProfile, file);
        QFETCH(HLayoutDoc, layout);
        QFETCH(bool, fits);
        QCOMPARE(LayoutLibrary::fits(entryOf(layout), file), fits);
    }

    void profileOfAnOpenFile_data()
    {
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<int>("encoderMode");
        QTest::newRow("one scan") << QList<int>{1} << 0;
        QTest::newRow("two scans, encoded") << QList<int>{3, 2} << 2;
        QTest::newRow("no scans") << QList<int>{} << 1;
        // The seventh scan, of kind 3, has no slot: it shows in scanCount only.
        QTest::newRow("seven scans") << QList<int>{2, 2, 3, 2, 2, 2, 3} << 2;
    }
    void profileOfAnOpenFile()
    {
        QFETCH(QList<int>, kinds);
        QFETCH(int, encoderMode);
        FileNode* file = addFile();
        {
            ParamSysLocker locker;
            // A new file already has a scan, so the list is emptied before the wanted kinds are
            // added. The children are asked for again on each pass because every removal changes
            // them.
            while (file->config()->scans()->elementCount() > 0)
                file->config()->scans()->removeElement(file->config()->scans()->children().first());
            for (int kind : kinds)
                file->config()->scans()->appendElement(scanClassNameForKind(ScanKind(kind)));
            file->config()->encoderSetup()->mode()->setValue(EncoderModeEnum(encoderMode));
        }
        // The edits are made in the block above so that its locker is gone before the profile is
        // read. The file is looked up by its object name.
        const LayoutProfile profile = LayoutLibrary::fileProfile(file->objectName());
        QCOMPARE(profile.scanCount, kinds.size());
        QCOMPARE(profile.kind, kinds.size() == 1 ? 0 : 1);
        QCOMPARE(profile.encoderMode, encoderMode);
        QVERIFY(profile.groupA);
        QCOMPARE(profile.groupB, encoderMode == 2);
        QCOMPARE(profile.hasData, false);
        // Stops at six slots, so with seven scans the last kind is not compared.
        for (int i = 0; i < kinds.size() && i < LayoutProfile::scanSlotCount; ++i)
            QCOMPARE(profile.scanKinds[std::size_t(i)], kinds.at(i));
    }

    void unknownFileThrows()
    {
        // A name that belongs to no open file is reported by an exception, not by an empty profile
        // that could be mistaken for a file without scans.
        QVERIFY_EXCEPTION_THROWN(LayoutLibrary::fileProfile(QStringLiteral("nofile")), hmi::param::ParamNotFoundException);
    }
};

// These tests show no widgets, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestLayoutLibrary)
#include "tst_layoutlibrary.moc"
