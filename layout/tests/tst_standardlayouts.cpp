// The built-in layouts: the resource files are what the layout writer makes of the
// table now, the resource list names every one of them, each reads back as a one-sheet
// layout, and the standard set offers layouts for each kind of scan, for one and for two
// scans, the start command's sample (one sector scan) among them.

#include "layout/layoutlibrary.h"
#include "layout/standardlayouts.h"
#include "model/state/kindnames.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace hmi::layout;

namespace {

// The path is built by joining string literals, so VORLAN_SOURCE_DIR must be defined as a quoted
// string. The tests read the files in the source tree from disk.
const QString resources = QStringLiteral(VORLAN_SOURCE_DIR "/app/resources");

// A file that cannot be opened and an empty file both give an empty array, so a caller that
// compares two results must first check that one has content.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds the profile of a file with the given scan kinds. fileOf({0, 1}, 1) gives kind 1,
// scanCount 2, scanKinds starting 0, 1 and groupB false; groupB is set only for encoder mode 2.
LayoutProfile fileOf(const QList<int>& kinds, int encoderMode)
{
    LayoutProfile file;
    file.kind = kinds.size() == 1 ? 0 : 1;
    file.groupA = true;
    file.groupB = encoderMode == 2;
    file.scanCount = kinds.size();
    file.hasData = true;
    file.encoderMode = encoderMode;
    // The kinds go in by position without a bounds check, so the list must fit scanKinds; the
    // longest one used here has three.
    for (int i = 0; i < kinds.size(); ++i)
        file.scanKinds[std::size_t(i)] = kinds.at(i);
    return file;
}

} // namespace

// Lets QTest carry a LayoutProfile in a data column and QFETCH read it back. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(LayoutProfile)

class TestStandardLayouts : public QObject
{
    Q_OBJECT

private slots:
    // Qt seeds its hashes differently from run to run. A fixed seed makes output that follows hash
    // order repeatable, which the byte-for-byte comparison of written files relies on.
    void initTestCase() { qSetGlobalQHashSeed(0); }

    void resourcesAreTheWritersOutput()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        writeStandardLayouts(folder.path());
        QStringList written;
        for (const StandardLayout& layout : standardLayouts()) {
            written << layout.resourcePath;
            const QByteArray committed = contentOf(resources + QLatin1Char('/') + layout.resourcePath);
            // Without this check, a layout missing from both folders would compare as equal, empty
            // against empty.
            QVERIFY2(!committed.isEmpty(), qPrintable(layout.resourcePath));
            // Run tools/layouts' writer on app/resources after changing the table.
            QVERIFY2(contentOf(folder.filePath(layout.resourcePath)) == committed, qPrintable(layout.resourcePath));
        }
        QDomDocument list;
        QVERIFY(list.setContent(contentOf(resources + QStringLiteral("/layouts.qrc"))));
        QStringList listed;
        // The elements are found at any depth, and their text must equal the table's resourcePath
        // exactly, relative to the resources folder.
        const QDomNodeList files = list.elementsByTagName(QStringLiteral("file"));
        for (int i = 0; i < files.size(); ++i)
            listed << files.at(i).toElement().text();
        // Order in the list does not matter, but duplicates survive the sort, so a file listed
        // twice fails the comparison.
        written.sort();
        listed.sort();
        QCOMPARE(listed, written);
    }

    void viewTypesByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("code");
        QTest::newRow("stored form") << hmi::model::viewTypeNames().name(7) << 7;
        // Changes case and puts a blank and a hyphen after the second character: a name "abcd"
        // would be looked up as "AB -CD".
        QTest::newRow("any case, blanks and hyphens") << hmi::model::viewTypeNames().name(14).toUpper().insert(2, QStringLiteral(" -"))
                                                      << 14;
        QTest::newRow("unknown") << QStringLiteral("nosuchview") << -1;
        QTest::newRow("empty") << QString() << -1;
    }
    void viewTypesByName()
    {
        QFETCH(QString, name);
        QFETCH(int, code);
        QCOMPARE(hmi::model::viewTypeNames().code(name), code);
    }
    void everyNamedViewTypeReadsBack()
    {
        // Every code of the catalogue has a stored form that reads back; codes outside it have none.
        for (int i = -1; i <= 47; ++i) {
            const QString stored = hmi::model::viewTypeNames().name(i);
            // The loop runs one code past each end: -1 and 47 must give a null name, counted as
            // -1. Two codes sharing one name would also fail, since the name can read back as only
            // one of them.
            QCOMPARE(stored.isNull() ? -1 : hmi::model::viewTypeNames().code(stored), i >= 0 && i <= 46 ? i : -1);
        }
    }

    void eachReadsBackAsOneSheet()
    {
        for (const StandardLayout& layout : standardLayouts()) {
            HLayoutDoc read;
            read.loadFile(resources + QLatin1Char('/') + layout.resourcePath);
            QVERIFY2(read.isSingleSheet(), qPrintable(layout.resourcePath));
            QCOMPARE(read.kind, layout.document.kind);
            QCOMPARE(read.name, layout.document.name);
            // Both profiles come from the same function, so a difference in scan count or kinds
            // stems from the documents, the table's against the one loaded from disk.
            const LayoutProfile made = LayoutLibrary::layoutProfile(layout.document);
            const LayoutProfile loaded = LayoutLibrary::layoutProfile(read);
            QCOMPARE(loaded.scanCount, made.scanCount);
            QVERIFY2(loaded.scanKinds == made.scanKinds, qPrintable(layout.resourcePath));
        }
    }

    void standardSetFitsEachScanKind_data()
    {
        QTest::addColumn<LayoutProfile>("file");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("the sample: one sector scan") << fileOf({0}, 1)
            << QStringList{"Sector Scan and A-Scan", "Sector Scan, A-Scan and Top View"};
        // This row differs from the one above in encoder mode as well as in scan kind, so groupB
        // is set here too.
        QTest::newRow("one linear phased-array scan") << fileOf({1}, 2)
            << QStringList{"A-Scan, B-Scan and C-Scan", "C-Scan and A-Scan", "Sector Scan and A-Scan",
                           "Sector Scan, A-Scan and Top View"};
        QTest::newRow("one single-beam scan") << fileOf({2}, 1) << QStringList{"B-Scan and A-Scan"};
        QTest::newRow("one TOFD scan") << fileOf({3}, 1) << QStringList{"TOFD and A-Scan"};
        QTest::newRow("two phased-array scans") << fileOf({0, 1}, 1) << QStringList{"Two Sector Scans"};
        QTest::newRow("two single-beam scans") << fileOf({2, 2}, 1) << QStringList{"Two B-Scans"};
        QTest::newRow("two TOFD scans") << fileOf({3, 3}, 1) << QStringList{"Two TOFD Views"};
        // The TOFD scan comes first in the file although the layout's name puts it last.
        QTest::newRow("TOFD and phased array") << fileOf({3, 0}, 1) << QStringList{"Sector Scan and TOFD"};
        QTest::newRow("three scans") << fileOf({0, 2, 3}, 1) << QStringList{};
    }
    void standardSetFitsEachScanKind()
    {
        QFETCH(LayoutProfile, file);
        QFETCH(QStringList, names);
        LayoutLibrary library(resources + QStringLiteral("/layouts"));
        // The rows above name ten different layouts between them, so a new layout needs this count
        // raised and a row that expects it.
        QCOMPARE(library.entries().size(), 10);
        library.filter(file);
        QStringList matched;
        for (const HLayoutDoc& doc : library.matches())
            matched << doc.name;
        // The comparison includes order, so the names in each row must stand in the order in which
        // matches() gives them.
        QCOMPARE(matched, names);
    }
};

QTEST_GUILESS_MAIN(TestStandardLayouts)
#include "tst_standardlayouts.moc"
