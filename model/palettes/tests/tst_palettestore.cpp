/*
 * Checks how loadPaletteDirectory fills the shared palette store from a folder of XML files. Small
 * palettes are written into temporary folders and loaded as built-in or user palettes, then the
 * store's keys, colours, flags and file paths are compared. Messages are read from stderr through
 * a CaptureStream, which has to exist before the load it observes. The store outlives a single
 * test, so it is emptied before each one.
 */
#include "model/palettes/palettefile.h"
#include "model/palettes/palettestore.h"

#include "base/logger.h"
#include "base/tests/capturestream.h"
#include "model/document/rootsection.h"

#include <QtTest>

using hmi::model::Palette;
using hmi::model::PaletteFile;
using hmi::model::paletteStore;

namespace {

// Fixtures share the white end stop, so the colour of the first stop tells which file a stored
// palette came from.
void savePaletteFixture(const QString& folder, const QString& fileName, const QString& name, const QColor& color)
{
    Palette palette;
    palette.reset();
    palette.name = name;
    palette.stops = {{0.0, color}, {1.0, Qt::white}};
    PaletteFile().save(palette, folder + "/" + fileName);
}

// Paths are compared as plain strings, so this joins with the platform's separator; on Windows the
// slash used for saving would not match.
QString storedPath(const QString& folder, const QString& fileName)
{
    return folder + QDir::separator() + fileName;
}

} // namespace

class TestPaletteStore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { hmi::setLogLevel(0); }
    void init() { paletteStore().clear(); }

    // b.xml is written first yet wins, so file names decide and not the order of writing: red from
    // a.xml goes in, then blue from b.xml replaces it without a message.
    void builtInFilesOfOneNameLeaveTheLastFile()
    {
        QTemporaryDir dir;
        savePaletteFixture(dir.path(), "b.xml", "P", Qt::blue);
        savePaletteFixture(dir.path(), "a.xml", "P", Qt::red);
        CaptureStream errors(stderr);
        hmi::model::loadPaletteDirectory(dir.path(), true);
        QVERIFY(errors.text().isEmpty());
        QCOMPARE(paletteStore().keys(), QStringList{"P"});
        const Palette stored = paletteStore().value("P");
        QCOMPARE(stored.stops.first().second, QColor(Qt::blue));
        QVERIFY(stored.builtIn);
        QCOMPARE(stored.filePath, storedPath(dir.path(), "b.xml"));
    }

    // The capital B matters: by code units B (66) sorts before a (97) and blue would stay, while
    // ignoring case a.xml comes first and red stays.
    void userFilesOfOneNameLeaveTheFirstIgnoringCase()
    {
        QTemporaryDir dir;
        savePaletteFixture(dir.path(), "B.xml", "Q", Qt::blue);
        savePaletteFixture(dir.path(), "a.xml", "Q", Qt::red);
        CaptureStream errors(stderr);
        hmi::model::loadPaletteDirectory(dir.path(), false);
        const QByteArray log = errors.text();
        const Palette stored = paletteStore().value("Q");
        QCOMPARE(stored.stops.first().second, QColor(Qt::red));
        QVERIFY(!stored.builtIn);
        QCOMPARE(stored.filePath, storedPath(dir.path(), "a.xml"));
        QCOMPARE(log.count('\n'), 1);
        QVERIFY2(log.contains(storedPath(dir.path(), "B.xml").toUtf8()), log.constData());
    }

    void aBuiltInPaletteWinsOverAUserFile()
    {
        QTemporaryDir builtIns;
        QTemporaryDir user;
        savePaletteFixture(builtIns.path(), "rainbow.xml", "Rainbow", Qt::blue);
        savePaletteFixture(user.path(), "mine.xml", "Rainbow", Qt::red);
        savePaletteFixture(user.path(), "other.xml", "Other", Qt::green);
        hmi::model::loadPaletteDirectory(builtIns.path(), true);
        // Capturing starts after the built-in load, so the log holds only what the user folder
        // causes.
        CaptureStream errors(stderr);
        hmi::model::loadPaletteDirectory(user.path(), false);
        const QByteArray log = errors.text();
        QVERIFY(paletteStore().value("Rainbow").builtIn);
        QCOMPARE(paletteStore().value("Rainbow").stops.first().second, QColor(Qt::blue));
        QVERIFY2(log.contains(storedPath(user.path(), "mine.xml").toUtf8()), log.constData());
        QCOMPARE(paletteStore().keys(), (QStringList{"Other", "Rainbow"}));
        // The default-palette preferences offer the store's names.
        QCOMPARE(hmi::model::paletteNames(), (QStringList{"Other", "Rainbow"}));
    }

    void anInvalidFileIsLoggedAndSkipped()
    {
        QTemporaryDir dir;
        savePaletteFixture(dir.path(), "a.xml", "A", Qt::blue);
        {
            // The inner block closes the file, so its text is written out before the folder is
            // loaded.
            QFile bad(dir.filePath("b.xml"));
            QVERIFY(bad.open(QIODevice::WriteOnly));
            bad.write("<ColorPalette name=\"B\"><Point pos=\"300\" color=\"red\"/></ColorPalette>");
        }
        savePaletteFixture(dir.path(), "c.xml", "C", Qt::blue);
        QVERIFY(QDir(dir.path()).mkdir("d.xml")); // a folder, not a file
        savePaletteFixture(dir.path(), ".hidden.xml", "Hidden", Qt::blue);
        savePaletteFixture(dir.path(), "e.txt", "Text", Qt::blue);
        CaptureStream errors(stderr);
        hmi::model::loadPaletteDirectory(dir.path(), false);
        const QByteArray log = errors.text();
        QCOMPARE(paletteStore().keys(), (QStringList{"A", "C"}));
        // The one line is for b.xml: the folder d.xml, the dot file and the .txt file are passed
        // over silently.
        QCOMPARE(log.count('\n'), 1);
        QVERIFY2(log.contains(storedPath(dir.path(), "b.xml").toUtf8()), log.constData());
    }

    void aMissingFolderAddsNothing()
    {
        QTemporaryDir dir;
        CaptureStream errors(stderr);
        hmi::model::loadPaletteDirectory(dir.filePath("none"), false);
        QVERIFY(errors.text().isEmpty());
        QVERIFY(paletteStore().isEmpty());
    }

    void namesAreOrderedByCodeUnits()
    {
        QTemporaryDir dir;
        savePaletteFixture(dir.path(), "1.xml", "a", Qt::blue);
        savePaletteFixture(dir.path(), "2.xml", "Z", Qt::blue);
        savePaletteFixture(dir.path(), "3.xml", "", Qt::blue);
        hmi::model::loadPaletteDirectory(dir.path(), false);
        // Z (90) precedes a (97) although a was loaded from the lower-numbered file, so neither
        // load order nor a case-blind sort would pass.
        QCOMPARE(paletteStore().keys(), (QStringList{"", "Z", "a"}));
    }
};

QTEST_GUILESS_MAIN(TestPaletteStore)
#include "tst_palettestore.moc"
