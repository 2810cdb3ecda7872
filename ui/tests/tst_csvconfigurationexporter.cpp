// The configuration-details export on configurations made through the model: its
// sections (every scan or one), the numbering of probes and wedges, one cell per value
// (a text with commas included, only a list spreads), bytes that do not follow the
// locale, and a window without a file.

#include "csvrowsreader.h"

#include "model/config/inspectionnode.h"
#include "model/config/tests/scantestsupport.h"
#include "model/config/wedgenode.h"

#include "ui/csvconfigurationexporter.h"
#include "ui/currentfileid.h"

#include <QRegularExpression>

using namespace documenttest;
using csvtest::Rows;
using hmi::ui::CsvConfigurationExporter;

class TestCsvConfigurationExporter : public Fixture
{
    Q_OBJECT

    // A window that shows the file of that id, with the exporter's parent inside it.
    struct Window
    {
        QWidget window;
        QWidget* inside = new QWidget(&window);
        explicit Window(const QString& fileId) { window.setProperty(hmi::ui::currentFileIdProperty, fileId); }
    };

    // A file with two probes (the second with two wedges) and two scans.
    FileNode* fileWithProbesAndScans()
    {
        FileNode* file = addFile();
        ConfigNode* config = file->config();
        ParamSysLocker locker(false);
        while (config->scans()->childCount() > 0)
            config->scans()->removeElement(config->scans()->childAt(0));
        while (config->probes()->childCount() > 0)
            config->probes()->removeElement(config->probes()->childAt(0));
        scantest::addProbe(config, scantest::probeClassOfType(1));
        ProbeNode* second = scantest::addProbe(config, scantest::probeClassOfType(1));
        second->wedgeList()->appendElement(QString());
        scantest::addScan(config, 0);
        scantest::addScan(config, 0);
        ParamSys::commitPending();
        return file;
    }

    Rows exported(FileNode* file, int scanIndex, QByteArray* bytes = nullptr)
    {
        Window window(file->objectName());
        const QString path = pathOf(QStringLiteral("configuration.csv"));
        CsvConfigurationExporter exporter(window.inside, scanIndex);
        if (!exporter.save(path))
            return {};
        if (bytes) {
            QFile written(path);
            *bytes = written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
        }
        QString failure;
        const Rows rows = csvtest::spreadsheetRows(path, failure);
        if (!failure.isEmpty())
            qWarning("%s", qPrintable(failure));
        return rows;
    }

    static QStringList sectionTitles(const Rows& rows)
    {
        static const QRegularExpression section(
            QStringLiteral("^(Configuration Details|Inspection|Part|Probe \\d+( Wedge \\d+)?|Scan \\d+)$"));
        QStringList titles;
        for (const QStringList& row : rows)
            if (row.size() == 1 && section.match(row.first()).hasMatch())
                titles << row.first();
        return titles;
    }

private slots:
    void initTestCase()
    {
        Fixture::initTestCase();
        QCoreApplication::setApplicationName(QStringLiteral("Vorlan Standard"));
    }

    // Probes are numbered 1, 2, ...; each wedge under its probe's number; every scan or
    // only the one asked for, by its position from 1.
    void sections_data()
    {
        QTest::addColumn<int>("scanIndex");
        QTest::addColumn<QStringList>("scans");
        QTest::newRow("every scan") << -1 << QStringList{"Scan 1", "Scan 2"};
        QTest::newRow("first scan") << 0 << QStringList{"Scan 1"};
        QTest::newRow("second scan") << 1 << QStringList{"Scan 2"};
        QTest::newRow("no such scan") << 5 << QStringList();
    }
    void sections()
    {
        QFETCH(int, scanIndex);
        QFETCH(QStringList, scans);
        FileNode* file = fileWithProbesAndScans();
        const Rows rows = exported(file, scanIndex);
        QVERIFY(!rows.isEmpty());
        QCOMPARE(rows.first(), (QStringList{"#File", ""}));
        const QStringList expected = QStringList{"Configuration Details", "Inspection",     "Part",
                                                 "Probe 1",               "Probe 1 Wedge 1", "Probe 2",
                                                 "Probe 2 Wedge 1",       "Probe 2 Wedge 2"}
            + scans;
        QCOMPARE(sectionTitles(rows), expected);
    }

    // A value row is its name, its value in one cell (commas and all) and its unit when
    // it has one; rows below a title are indented by one empty cell per level.
    void valueRows()
    {
        FileNode* file = fileWithProbesAndScans();
        QString name;
        QString thickness;
        QString unit;
        {
            ParamSysLocker locker(false);
            hmi::param::TextLeaf* inspection = file->config()->inspection()->inspectionName();
            QVERIFY(inspection->setValue(QStringLiteral("Weld 7, north side")));
            name = inspection->label();
        }
        ParamSys::commitPending();
        const Rows rows = exported(file, -1);
        const auto found = std::find_if(rows.begin(), rows.end(), [&](const QStringList& row) {
            return row.contains(name);
        });
        QVERIFY2(found != rows.end(), qPrintable(name));
        QCOMPARE(found->mid(found->indexOf(name)), (QStringList{name, "Weld 7, north side"}));
        // Every row with a value in mm says so in its last cell, after one value cell.
        int withUnit = 0;
        for (const QStringList& row : rows) {
            if (row.isEmpty() || row.last() != QLatin1String("mm"))
                continue;
            ++withUnit;
            int first = 0;
            while (first < row.size() && row.at(first).isEmpty())
                ++first;
            QVERIFY2(row.size() - first == 3, qPrintable(row.join(QLatin1Char('|'))));
            bool number = false;
            row.at(first + 1).toDouble(&number);
            QVERIFY2(number, qPrintable(row.join(QLatin1Char('|'))));
        }
        QVERIFY(withUnit > 0);
    }

    // Numbers are written the same whatever the user's locale.
    void bytesDoNotFollowTheLocale()
    {
        FileNode* file = fileWithProbesAndScans();
        QByteArray plain;
        QByteArray german;
        QVERIFY(!exported(file, -1, &plain).isEmpty());
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const Rows rows = exported(file, -1, &german);
        QLocale::setDefault(before);
        QVERIFY(!rows.isEmpty());
        QCOMPARE(german, plain);
        QVERIFY(std::any_of(rows.begin(), rows.end(), [](const QStringList& row) {
            return row.size() > 1 && QRegularExpression(QStringLiteral("^-?\\d+\\.\\d+$")).match(row.at(row.size() - 2)).hasMatch();
        }));
    }

    // A window that shows no file gets an empty file.
    void noFileWritesAnEmptyFile()
    {
        Window window{QString()};
        const QString path = pathOf(QStringLiteral("none.csv"));
        CsvConfigurationExporter exporter(window.inside, -1);
        QVERIFY(exporter.save(path));
        QCOMPARE(QFileInfo(path).size(), qint64(0));
    }
};

QTEST_MAIN(TestCsvConfigurationExporter)
#include "tst_csvconfigurationexporter.moc"
