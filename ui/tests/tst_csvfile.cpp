// The CSV row writer and the base of the CSV files: quoting as spreadsheets read it,
// labelled rows split at commas, the header block that names the window's file, what
// saving answers (write errors and cancelled exports), and the window's current file.

#include "model/document/tests/documentfixture.h"

#include "ui/csvfile.h"
#include "ui/currentfileid.h"

#include <QApplication>
#include <QBuffer>
#include <QProgressDialog>

using namespace documenttest;
using hmi::ui::CsvDocument;
using hmi::ui::CsvFile;
using hmi::ui::CsvFileException;

namespace {

// A long export of numbered rows; the user cancels once cancelAt rows are written.
class RowsExport : public CsvFile
{
public:
    // The default of -1 matches no row index, since rows count from 0, so an export built without
    // cancelAt runs to its end.
    RowsExport(QWidget* parent, int rows, int cancelAt = -1)
        : CsvFile(parent)
        , m_rows(rows)
        , m_cancelAt(cancelAt)
    {
    }

    // The title goes out before any numbered row, and it holds a comma so that the first line of
    // the output also shows quoting at work. The numbered rows come from writeNextRow(), which
    // writes a single row per call; this function only passes on how many there are.
    void write(QIODevice* device) override
    {
        beginDocument(device);
        document().writeSingleFieldRow(QStringLiteral("title, with a comma"));
        writeRows(m_rows);
    }
    // Writes the index and half of it, so row 1 becomes "1,0.5". A cancel is requested at the
    // start of the row but does not return early: that row is still written and counted. With
    // cancelAt 2, rows 0, 1 and 2 are written and rowIndex() ends at 3, which the save test relies
    // on.
    void writeNextRow() override
    {
        if (rowIndex() == m_cancelAt)
            progressDialog()->cancel();
        document().addField(QString::number(rowIndex()));
        document().addField(QString::number(rowIndex() * 0.5));
        document().endRow();
        rowWritten();
    }

private:
    int m_rows;
    int m_cancelAt;
};

// A device that takes nothing.
class RefusingDevice : public QIODevice
{
protected:
    qint64 readData(char*, qint64) override { return -1; }
    // A result of -1 is how a QIODevice reports an error. open() is inherited and not overridden,
    // so the device can be opened and the failure shows only once data is transferred.
    qint64 writeData(const char*, qint64) override { return -1; }
};

} // namespace

// The tests work at two levels. Those for CsvDocument write single rows into memory and compare
// the bytes, while those for CsvFile save to real paths, mostly from pathOf(), and read the result
// back from disk. Functions ending in _data supply the rows of the test with the same name, which
// Qt Test runs once per row.
class TestCsvFile : public Fixture
{
    Q_OBJECT

    // A window that shows the file of that id, with the exporter's parent inside it.
    struct Window
    {
        // Must stay declared before inside: members are initialised in declaration order, and the
        // initialiser of inside takes the address of this widget. It also owns the two nested
        // widgets and deletes them.
        QWidget window;
        // Sits two levels below the window, with a plain widget between them that has no file id,
        // so a lookup that tried only the direct parent would find nothing.
        QWidget* inside = new QWidget(new QWidget(&window));
        explicit Window(const QString& fileId) { window.setProperty(hmi::ui::currentFileIdProperty, fileId); }
    };

    // An unreadable file yields "(missing)" instead of an empty array, so a comparison can tell a
    // file that was not written from one that was written empty.
    QByteArray readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }

private slots:
    void initTestCase()
    {
        // Qt Test calls the slot of this class in place of the base's, so the fixture's own setup
        // has to be called by hand.
        Fixture::initTestCase();
        // The header block prints this name in its "#Application" row, and headerBlock_data()
        // expects exactly this text.
        QCoreApplication::setApplicationName(QStringLiteral("Vorlan Standard"));
    }

    // A comma, a quote or a line break causes a field to be wrapped in quotes, and quotes inside
    // it are doubled: say "hi" becomes "say ""hi""". Other text, such as a percent sign or a
    // number with an exponent, passes unchanged.
    void quoting_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << QStringLiteral("50%") << QStringLiteral("50%");
        QTest::newRow("number") << QStringLiteral("-1.5e-07") << QStringLiteral("-1.5e-07");
        QTest::newRow("separator") << QStringLiteral("a,b") << QStringLiteral("\"a,b\"");
        QTest::newRow("quotes doubled") << QStringLiteral("say \"hi\"") << QStringLiteral("\"say \"\"hi\"\"\"");
        QTest::newRow("line feeds kept") << QStringLiteral("a\nb\n") << QStringLiteral("\"a\nb\n\"");
        QTest::newRow("carriage return") << QStringLiteral("a\r\nb") << QStringLiteral("\"a\r\nb\"");
        QTest::newRow("backslash is plain") << QStringLiteral("a\\b") << QStringLiteral("a\\b");
        // The comma forces the quotes here, not the backslashes. The last backslash stands right
        // before the closing quote and is still not doubled, because it is no escape character in
        // this format.
        QTest::newRow("backslash and comma") << QStringLiteral("\\a,b\\") << QStringLiteral("\"\\a,b\\\"");
        // An empty field is written as nothing at all, not as a pair of quotes.
        QTest::newRow("empty") << QString() << QString();
    }
    void quoting()
    {
        QFETCH(QString, field);
        QTEST(CsvDocument::quoted(field), "written");
    }

    void rows_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("written");
        // The value is split at its commas, so "1,2,3" becomes three fields after the label and
        // needs no quotes. As one field it would have come out as "1,2,3" inside quotes.
        QTest::newRow("labelled") << QStringLiteral("labelled") << QByteArray("Name,1,2,3\n");
        // An empty value still counts as one empty field, which is why the comma after the label
        // remains.
        QTest::newRow("labelled, empty value") << QStringLiteral("empty value") << QByteArray("Name,\n");
        QTest::newRow("with trailer") << QStringLiteral("trailer") << QByteArray("Name,1,2,mm\n");
        // A single field is not split, unlike a labelled value, so its comma has to be protected
        // by quotes.
        QTest::newRow("single field") << QStringLiteral("single") << QByteArray("\"x,y\"\n");
        // Ending a row that has no fields still writes the line end, which is how an empty line is
        // made.
        QTest::newRow("no fields") << QStringLiteral("none") << QByteArray("\n");
        QTest::newRow("UTF-8") << QStringLiteral("utf8") << QByteArray("\xc2\xb5s\n");
    }
    void rows()
    {
        QFETCH(QString, kind);
        QBuffer buffer;
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        CsvDocument document;
        document.setDevice(&buffer);
        if (kind == QLatin1String("labelled"))
            document.writeLabelledRow(QStringLiteral("Name"), QStringLiteral("1,2,3"));
        else if (kind == QLatin1String("empty value"))
            document.writeLabelledRow(QStringLiteral("Name"), QString());
        else if (kind == QLatin1String("trailer"))
            document.writeLabelledRowWithTrailer(QStringLiteral("Name"), QStringLiteral("1,2"), QStringLiteral("mm"));
        else if (kind == QLatin1String("single"))
            document.writeSingleFieldRow(QStringLiteral("x,y"));
        else if (kind == QLatin1String("utf8"))
            document.writeSingleFieldRow(QString::fromUtf8("\xc2\xb5s"));
        else
            document.endRow();
        // The bytes are compared while the buffer is open and without a flush, so a row has to
        // reach the device by the time it ends.
        QTEST(buffer.data(), "written");
        QVERIFY(document.row().isEmpty());
        QVERIFY(!document.writeFailed());
    }

    // The row keeps its fields until it ends; without a device it is dropped.
    void rowWithoutDevice()
    {
        CsvDocument document;
        document.addField(QStringLiteral("a"));
        document.addField(QStringLiteral("b,c"));
        // row() shows the fields in their quoted form, not as they were passed in. The parentheses
        // around the list keep the preprocessor from taking its comma for another macro argument.
        QCOMPARE(document.row(), (QStringList{"a", "\"b,c\""}));
        document.endRow();
        QVERIFY(document.row().isEmpty());
    }

    // Handlers that know only Exception must be able to catch a CSV error with its message and
    // code intact. Catching by reference keeps the dynamic type, so the cast back to
    // CsvFileException can succeed; a catch by value would slice it off.
    void exceptionIsTheCommonOne()
    {
        try {
            throw CsvFileException(QStringLiteral("cannot read"), FileError);
        } catch (const Exception& e) {
            QCOMPARE(e.message(), QStringLiteral("cannot read"));
            QCOMPARE(e.code(), int(FileError));
            QVERIFY(dynamic_cast<const CsvFileException*>(&e));
        }
    }

    void currentFileOfTheNearestWindow()
    {
        QWidget outer;
        outer.setProperty(hmi::ui::currentFileIdProperty, QStringLiteral("outer"));
        auto* window = new QWidget(&outer);
        window->setProperty(hmi::ui::currentFileIdProperty, QStringLiteral("inner"));
        // The unnamed widget in between carries no id, so the search has to climb past it to reach
        // "inner" and must then stop before "outer".
        auto* child = new QWidget(new QWidget(window));
        QCOMPARE(hmi::ui::currentFileIdOf(child), QStringLiteral("inner"));
        // The widget's own property does not count: it is no window around itself.
        QCOMPARE(hmi::ui::currentFileIdOf(window), QStringLiteral("outer"));
        // The outermost widget has an id itself but no parent to look in, so the answer is empty,
        // the same as for a null widget.
        QCOMPARE(hmi::ui::currentFileIdOf(&outer), QString());
        QCOMPARE(hmi::ui::currentFileIdOf(nullptr), QString());
    }

    // The header block names the window's file; a window without an open file gets none.
    void headerBlock_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("written");
        const QByteArray application = "#Application,Vorlan Standard\n#Application version,3.19.4\n";
        // Without a file to name, the plain base class writes just one empty line. The same line
        // follows the header block in the cases that have one.
        QTest::newRow("no window") << QStringLiteral("no window") << QByteArray("\n");
        QTest::newRow("window without file") << QStringLiteral("no file") << QByteArray("\n");
        QTest::newRow("file closed") << QStringLiteral("closed") << QByteArray("\n");
        QTest::newRow("configuration")
            << QStringLiteral("configuration")
            << "#File,a.vlcfg\n" + application + "#Acquisition,\n#File version,10\n#CSV format version,1\n\n";
        // The host text has a comma: it fills two fields.
        QTest::newRow("data") << QStringLiteral("data")
                              << "#File,b.vldata\n" + application
                                     + "#Acquisition,probe host,bay 2\n#File version,10.1\n#CSV format version,1\n\n";
        // A file that was never saved still gets the full block, only with an empty name after
        // "#File".
        QTest::newRow("never saved") << QStringLiteral("new")
                                     << "#File,\n" + application
                                            + "#Acquisition,\n#File version,1\n#CSV format version,1\n\n";
    }
    void headerBlock()
    {
        QFETCH(QString, kind);
        // Reaches the export in no case: for "no window" the window carries this id but the export
        // gets no parent, for "no file" an empty id is used instead, and the other kinds overwrite
        // it.
        QString fileId = QStringLiteral("nothing");
        if (kind == QLatin1String("configuration") || kind == QLatin1String("data")) {
            const QString path =
                pathOf(kind == QLatin1String("data") ? QStringLiteral("b.vldata") : QStringLiteral("a.vlcfg"));
            FileNode* written = addFile();
            if (kind == QLatin1String("data"))
                writeDataFile(written, path);
            else
                written->saveAs(path, false);
            // A second node loads what the first one saved, so the name and file version in the
            // block are those of a file read from disk.
            FileNode* file = addFile();
            file->load(path, false);
            ParamSysLocker locker;
            // The host is set in both cases, to an empty text for the configuration, so the
            // "#Acquisition" row does not depend on what loading left there.
            file->acquisitionHostText()->setValue(kind == QLatin1String("data") ? QStringLiteral("probe host,bay 2")
                                                                               : QString());
            fileId = file->objectName();
        } else if (kind == QLatin1String("new")) {
            fileId = addFile()->objectName();
        } else if (kind == QLatin1String("closed")) {
            // The id is taken before the files are closed, so the window keeps an id that no
            // longer belongs to an open file.
            fileId = addFile()->objectName();
            closeAllFiles();
        }
        Window window(kind == QLatin1String("no file") ? QString() : fileId);
        const QString target = pathOf(QStringLiteral("out.csv"));
        {
            CsvFile file(kind == QLatin1String("no window") ? nullptr : window.inside);
            QVERIFY(file.save(target));
            const bool found = kind != QLatin1String("no window") && kind != QLatin1String("no file")
                && kind != QLatin1String("closed");
            // A window id alone is not enough: for the closed file the window still has one, yet
            // fileId() must be empty.
            QCOMPARE(file.fileId(), found ? fileId : QString());
        }
        QTEST(readAll(target), "written");
    }

    void longExportWritesEveryRow()
    {
        Window window{QString()};
        const QString target = pathOf(QStringLiteral("rows.csv"));
        RowsExport rows(window.inside, 3);
        QVERIFY(rows.save(target));
        // The window's id is empty, so no header block precedes the title. Row 2 gives 2 * 0.5 =
        // 1, written without decimals, and an empty line ends the file.
        QCOMPARE(readAll(target), QByteArray("\"title, with a comma\"\n0,0\n1,0.5\n2,1\n\n"));
        QCOMPARE(rows.rowIndex(), 3);
        QVERIFY(!rows.progressDialog());
        // findChild() searches the whole tree below the window, so a progress dialog left behind
        // under any widget in it would be found, even if the export had already dropped its
        // pointer.
        QVERIFY(!window.window.findChild<QProgressDialog*>());
    }

    // Saving answers true only when the whole file was written: not after a write error,
    // not after a cancel (which leaves no file, or an earlier file of the name as it was).
    void saveAnswersWhetherTheFileWasWritten_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("cancelAt");
        // Content the target holds before saving; an empty array means that no file is created
        // beforehand.
        QTest::addColumn<QByteArray>("earlier");
        QTest::addColumn<bool>("saved");
        QTest::newRow("written") << QStringLiteral("out.csv") << -1 << QByteArray() << true;
        QTest::newRow("written over a file") << QStringLiteral("out.csv") << -1 << QByteArray("old\n") << true;
        QTest::newRow("folder missing") << QStringLiteral("missing/out.csv") << -1 << QByteArray() << false;
        // On Linux this device can be opened but reports a full disk on writing, so the failure
        // comes later than with the missing folder.
        QTest::newRow("disk full") << QStringLiteral("/dev/full") << -1 << QByteArray() << false;
        QTest::newRow("cancelled") << QStringLiteral("out.csv") << 2 << QByteArray() << false;
        QTest::newRow("cancelled at the first row") << QStringLiteral("out.csv") << 0 << QByteArray() << false;
        QTest::newRow("cancelled over a file") << QStringLiteral("out.csv") << 2 << QByteArray("old\n") << false;
        QTest::newRow("cancelled at the first row over a file")
            << QStringLiteral("out.csv") << 0 << QByteArray("old\n") << false;
    }
    void saveAnswersWhetherTheFileWasWritten()
    {
        QFETCH(QString, target);
        QFETCH(int, cancelAt);
        QFETCH(QByteArray, earlier);
        QFETCH(bool, saved);
        if (target == QLatin1String("/dev/full") && !QFileInfo::exists(target))
            QSKIP("this system has no device that is always full");
        // An absolute target such as /dev/full is used as it stands; the others are placed through
        // pathOf().
        const QString path = target.startsWith(QLatin1Char('/')) ? target : pathOf(target);
        if (!earlier.isEmpty()) {
            // The block closes this file before the export starts, so the earlier content is on
            // disk by then.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(earlier), qint64(earlier.size()));
        }
        Window window{QString()};
        RowsExport rows(window.inside, 5, cancelAt);
        QCOMPARE(rows.save(path), saved);
        // The row that asked for the cancel is finished and no further one starts: cancelAt 2 ends
        // at 3 and cancelAt 0 at 1, out of 5 rows.
        if (cancelAt >= 0)
            QCOMPARE(rows.rowIndex(), cancelAt + 1);
        // The device is left out because it exists whether or not saving succeeds, while its row
        // has no earlier content.
        if (!saved && target != QLatin1String("/dev/full")) {
            QCOMPARE(QFileInfo::exists(path), !earlier.isEmpty());
            if (!earlier.isEmpty()) {
                QFile file(path);
                QVERIFY(file.open(QIODevice::ReadOnly));
                QCOMPARE(file.readAll(), earlier);
            }
        }
        if (saved) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.readAll().startsWith("\"title, with a comma\"\n0,0\n"));
        }
        // No scratch file is left beside the target, and a device stays a device.
        const QFileInfo info(path);
        // The pattern, such as "out.csv*", also matches a scratch file named after the target with
        // a suffix. QDir::System is needed for /dev/full, since device files are not listed
        // without it. For the missing folder both lists are empty.
        QCOMPARE(QDir(info.absolutePath()).entryList({info.fileName() + QLatin1String("*")}, QDir::Files | QDir::Hidden | QDir::System),
                 info.exists() ? QStringList{info.fileName()} : QStringList());
        // Had saving replaced the device by a finished file of the same name, this would now be a
        // regular file.
        if (target == QLatin1String("/dev/full"))
            QVERIFY(!info.isFile());
        QVERIFY(!rows.progressDialog());
    }

    void deviceThatRefusesWrites()
    {
        RefusingDevice device;
        RowsExport rows(nullptr, 2);
        // The device is handed over unopened and must be closed again afterwards, even though
        // writing to it failed.
        QVERIFY(!rows.saveTo(&device));
        QVERIFY(!device.isOpen());
        // The base reads nothing.
        QBuffer buffer;
        QVERIFY(!CsvFile(nullptr).loadFrom(&buffer));
    }
};

QTEST_MAIN(TestCsvFile)
#include "tst_csvfile.moc"
