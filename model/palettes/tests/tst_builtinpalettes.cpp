// The built-in palette files compiled in as ":/palettes" are exactly what the program's
// writer makes of the table's rows, and the start-up folder loads into those palettes.

#include "model/palettes/palettefile.h"
#include "model/palettes/palettestore.h"
#include "model/palettes/resources/builtinpalettetable.h"

#include <QtTest>

using hmi::model::Palette;
using hmi::model::PaletteFile;
using hmi::model::paletteStore;
namespace builtinpalettes = hmi::model::builtinpalettes;

namespace {
const QString builtInFolder = QStringLiteral(":/palettes");

// A file that cannot be opened gives an empty array, the same as an empty file, so callers must
// rule that out themselves.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// Checks the table from both ends: saving a row must give the compiled-in bytes, and loading the
// compiled-in folder must give the rows.
class TestBuiltInPalettes : public QObject
{
    Q_OBJECT
private slots:
    // The writer keeps attributes in a hash; the tool that wrote the files fixed the seed too.
    void initTestCase() { qSetGlobalQHashSeed(0); }

    void filesAreWrittenFromTheTable_data()
    {
        // The row's index is passed instead of the row, since a test column needs a type known to
        // the meta-type system.
        QTest::addColumn<int>("row");
        const auto rows = builtinpalettes::rows();
        for (int row = 0; row < rows.size(); ++row)
            QTest::newRow(rows.at(row).fileName) << row;
    }
    void filesAreWrittenFromTheTable()
    {
        QFETCH(int, row);
        const builtinpalettes::Row entry = builtinpalettes::rows().at(row);
        QTemporaryDir folder;
        const QString written = folder.filePath(QString::fromUtf8(entry.fileName));
        PaletteFile().save(entry.palette(), written);
        const QByteArray compiledIn = fileBytes(builtInFolder + QLatin1Char('/') + QString::fromUtf8(entry.fileName));
        // Without this check a missing resource and a failed save would compare equal, both being
        // empty.
        QVERIFY(!compiledIn.isEmpty());
        QCOMPARE(fileBytes(written), compiledIn);
    }

    void folderLoadsTheTable()
    {
        // The store lives as long as the process, and the key comparison at the end must see this
        // folder's palettes alone.
        paletteStore().clear();
        hmi::model::loadPaletteDirectory(builtInFolder, true);
        QStringList names;
        for (const auto& row : builtinpalettes::rows()) {
            names << QString::fromUtf8(row.name);
            QVERIFY2(paletteStore().contains(names.last()), row.name);
            const Palette stored = paletteStore().value(names.last());
            const Palette expected = row.palette();
            QVERIFY(stored.builtIn);
            // Joined with QDir::separator() because loadPaletteDirectory does so; a plain slash
            // would differ where the separator is a backslash.
            QCOMPARE(stored.filePath, builtInFolder + QDir::separator() + QString::fromUtf8(row.fileName));
            QCOMPARE(stored.stops.size(), expected.stops.size());
            for (int index = 0; index < stored.stops.size(); ++index) {
                // The table's positions survive the six stored digits (0.4 is written as -20 and
                // read as 0.4), so the tolerance only has to cover floating-point rounding.
                QVERIFY(qAbs(stored.stops.at(index).first - expected.stops.at(index).first) < 1e-9);
                QCOMPARE(stored.stops.at(index).second, expected.stops.at(index).second);
            }
            QCOMPARE(stored.noDataColor, expected.noDataColor);
            QCOMPARE(stored.noIftColor, expected.noIftColor);
            QCOMPARE(stored.filteredColor, expected.filteredColor);
        }
        // Sorting by plain comparison gives the map's key order, so equality also proves that no
        // other palette was loaded.
        names.sort();
        QCOMPARE(paletteStore().keys(), names);
        // The default palettes of the preferences.
        QVERIFY(names.contains(QStringLiteral("Rainbow")));
        QVERIFY(names.contains(QStringLiteral("Depth")));
    }
};

// Creates an application object in the main thread, which is the thread paletteStore() asserts.
QTEST_MAIN(TestBuiltInPalettes)
#include "tst_builtinpalettes.moc"
