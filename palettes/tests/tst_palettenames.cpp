// The palette editor's naming rules: file names made from palette names, free copy names
// and free file paths.

#include "palettes/palettenames.h"

#include <QtTest>

using hmi::model::Palette;
using hmi::model::PaletteStore;
using namespace hmi::palettes;

// Checks the naming rules as tables of input and expected result, without opening the editor. A
// palette name passes through two separate rules: it is made unique among the stored names, and it
// is stripped down to a base for a file name. A third rule numbers that base until the path is
// free on disk. Each test function reads the rows of the function with the same name and the
// ending _data.
class TestPaletteNames : public QObject
{
    Q_OBJECT
private slots:
    void fileBase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("base");
        QTest::newRow("plain") << "Rainbow" << "Rainbow";
        QTest::newRow("spaces, colon, question mark") << "My pal: v2?" << "Mypalv2";
        QTest::newRow("punctuation") << "a~!@#$%&*[]{}/;:<>,|?=b" << "ab";
        QTest::newRow("quotes, backslash, tab") << "a\"b`c\\d\te" << "abcde";
        QTest::newRow("Latin-1 signs") << QString::fromUtf8("x¼³²¦¯¬¤¢£±½¾y") << "xy";
        QTest::newRow("kept signs") << "a^b(c)-d_e.f+g'h" << "a^b(c)-d_e.f+g'h";
        QTest::newRow("copy name") << "N (Copy 2)" << "N(Copy2)";
        // A file name of the ending alone, or one that starts with a dot, is hidden and
        // never loaded again.
        QTest::newRow("nothing left") << " ?:<>" << "palette";
        QTest::newRow("empty") << "" << "palette";
        QTest::newRow("leading dots") << "..hidden" << "hidden";
        // Stripping the space leaves "..", and dropping the leading dots leaves nothing, so the
        // fallback name steps in.
        QTest::newRow("dots only after stripping") << ". ." << "palette";
    }
    void fileBase()
    {
        QFETCH(QString, name);
        QFETCH(QString, base);
        QCOMPARE(paletteFileBase(name), base);
    }

    void uniqueName_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("unique");
        QTest::newRow("free") << QStringList{"M"} << "N" << "N";
        QTest::newRow("taken") << QStringList{"N"} << "N" << "N (Copy)";
        QTest::newRow("taken with its copy") << QStringList{"N", "N (Copy)"} << "N" << "N (Copy 2)";
        QTest::newRow("a gap in the series")
            << QStringList{"N", "N (Copy 2)"} << "N (Copy 2)" << "N (Copy)";
        QTest::newRow("a copy name leads back to its series")
            << QStringList{"N", "N (Copy)", "N (Copy 2)"} << "N (Copy 2)" << "N (Copy 3)";
        // N itself is free here, yet the result is "N (Copy)": a taken copy name leads to another
        // copy name, not to the bare one.
        QTest::newRow("suffix with spaces before the number")
            << QStringList{"N (Copy   7)"} << "N (Copy   7)" << "N (Copy)";
        QTest::newRow("lower-case word is no suffix") << QStringList{"N (copy)"} << "N (copy)" << "N (copy) (Copy)";
        QTest::newRow("suffix not at the end") << QStringList{"N (Copy) x"} << "N (Copy) x" << "N (Copy) x (Copy)";
        // A percent sign with a digit has to survive as plain text, also where the suffix is put
        // together with placeholders.
        QTest::newRow("name with a format sign") << QStringList{"P%1"} << "P%1" << "P%1 (Copy)";
    }
    void uniqueName()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, name);
        QFETCH(QString, unique);
        PaletteStore store;
        for (const QString& storedName : stored)
            store.insert(storedName, Palette());
        QCOMPARE(uniquePaletteName(name, store), unique);
    }

    void freeFilePath_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << QStringList{"other.xml"} << "N.xml";
        QTest::newRow("taken") << QStringList{"N.xml"} << "N2.xml";
        QTest::newRow("taken twice") << QStringList{"N.xml", "N2.xml"} << "N3.xml";
        QTest::newRow("a directory counts as taken") << QStringList{"N.xml/"} << "N2.xml";
    }
    void freeFilePath()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, expected);
        QTemporaryDir folder;
        for (const QString& entry : present) {
            // A closing slash in the test data asks for a directory; other entries become empty
            // files.
            if (entry.endsWith(QLatin1Char('/'))) {
                QVERIFY(QDir(folder.path()).mkdir(entry));
            } else {
                QFile file(folder.filePath(entry));
                QVERIFY(file.open(QIODevice::WriteOnly));
            }
        }
        // The full qualification is needed because this slot has the same name as the tested
        // function and would hide it.
        QCOMPARE(hmi::palettes::freeFilePath(folder.path(), QStringLiteral("N"), QStringLiteral(".xml")),
                 folder.path() + QDir::separator() + expected);
    }
};

QTEST_MAIN(TestPaletteNames)
#include "tst_palettenames.moc"
