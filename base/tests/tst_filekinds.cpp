/*
 * Checks the table of file kinds, the icons chosen by extension and the numbering of saved files.
 * The kinds supply the extension lists that the icon test walks through, so a new extension
 * changes the counts in both tests. The numbering test works on real files in a temporary
 * directory.
 */
#include "base/filekinds.h"

#include <QtTest>

using namespace hmi;

class TestFileKinds : public QObject
{
    Q_OBJECT
private slots:
    void extensions()
    {
        const QStringList kinds = fileKindNames();
        QCOMPARE(kinds.size(), 12);
        const QStringList all = fileKindExtensions(kinds[0]);
        QCOMPARE(all.size(), 10);
        // An unknown kind falls back to the full list of the first kind, not to an empty one.
        QCOMPARE(fileKindExtensions(QStringLiteral("no such kind")), all);
        // Numbered names take the first extension of the third kind.
        QCOMPARE(fileKindExtensions(kinds[2]).value(0), QStringLiteral("vlcfg"));

        int single = 0;
        int none = 0;
        for (const QString& kind : kinds) {
            const QStringList extensions = fileKindExtensions(kind);
            for (const QString& extension : extensions)
                QVERIFY2(all.contains(extension), qPrintable(extension));
            single += extensions.size() == 1;
            none += extensions.isEmpty();
        }
        // Six kinds with one extension and four with none leave two of the twelve with several:
        // the first with ten and ExportFile with five.
        QCOMPARE(single, 6);
        QCOMPARE(none, 4);
    }

    void icons()
    {
        const qint64 data = fileTypeIcon(QStringLiteral("scan.vldata")).cacheKey();
        const qint64 fallback = fileTypeIcon(QStringLiteral("readme.txt")).cacheKey();
        // The dot in the directory name must not be taken for the start of the extension.
        QCOMPARE(fileTypeIcon(QStringLiteral("/some/dir.x/SCAN.VlData")).cacheKey(), data);
        QVERIFY(data != fallback);
        QCOMPARE(fileTypeIcon(QStringLiteral("noextension")).cacheKey(), fallback);

        // The five exported kinds share one icon; the program's own files have one each.
        const QStringList exported = fileKindExtensions(QStringLiteral("ExportFile"));
        QCOMPARE(exported.size(), 5);
        const qint64 exportIcon = fileTypeIcon(QStringLiteral("a.") + exported[0]).cacheKey();
        QSet<qint64> own{data, fallback, exportIcon};
        for (const QString& extension : fileKindExtensions(QStringLiteral("AnyFile"))) {
            const qint64 icon = fileTypeIcon(QStringLiteral("a.") + extension.toUpper()).cacheKey();
            if (exported.contains(extension))
                QCOMPARE(icon, exportIcon);
            else if (icon != data)
                QVERIFY2(!own.contains(icon), qPrintable(extension));
            own.insert(icon);
        }
        // Three icons are in the set at the start; the ten extensions less five exported ones and
        // vldata add four, giving seven.
        QCOMPARE(own.size(), 7);
    }

    void fileNumbers_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("next");
        QTest::newRow("empty directory") << QStringList{} << 1;
        QTest::newRow("last by name") << QStringList{"scan_0007.vlcfg", "scan_0001.vlcfg"} << 8;
        // Only scan_0002.vlcfg counts: the others differ in extension, name, number of digits or
        // ending, so the next number is 3.
        QTest::newRow("other names and extensions ignored")
            << QStringList{"scan_0002.vlcfg", "scan_0009.vldata", "weld_0010.vlcfg", "scan_12.vlcfg", "scan_0003.vlcfg.bak"}
            << 3;
        QTest::newRow("letter case of the name ignored")
            << QStringList{"scan_0004.vlcfg", "SCAN_0005.vlcfg"} << 6;
    }
    void fileNumbers()
    {
        QFETCH(QStringList, files);
        QFETCH(int, next);
        QTemporaryDir dir;
        for (const QString& name : files) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QCOMPARE(nextFileNumber(dir.path(), QStringLiteral("scan"), QStringLiteral("vlcfg")), next);
    }
};

// Pixmaps need a GUI application object, which the guiless main would not create.
QTEST_MAIN(TestFileKinds)
#include "tst_filekinds.moc"
