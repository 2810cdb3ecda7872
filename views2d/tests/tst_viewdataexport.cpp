// The exports of a view's data, read back through Python's csv module: one row per line
// starting with its number, one cell per sample, reserved sample codes and values that
// cannot be computed as the placeholder; the gate differences and positions with the
// settings of a real view over the sample recording's configuration; a cancelled export
// leaves no file; a window without a file an empty one.

#include "viewtestsupport.h"

#include "ui/currentfileid.h"
#include "ui/tests/csvrowsreader.h"
#include "views2d/viewdataexport.h"

#include "model/config/scanarrays.h"
#include "model/state/viewnode.h"
#include "param/displayunits.h"
#include "param/valueleaf.h"

#include <QProgressDialog>
#include <QTemporaryDir>

using namespace viewtest;
using csvtest::Rows;

namespace {

const QString na = QLatin1String(CsvViewDataExporter::placeholderText);

SampleBuffer lineOf(const QVector<qint16>& samples, quint32 attributeA = 0)
{
    SampleBuffer line = SampleBuffer::zeros(quint32(samples.size()), attributeA, 0);
    for (int i = 0; i < samples.size(); ++i)
        line.set(quint32(i), samples.at(i));
    return line;
}

// The rows after the title rows: those that begin with a row number.
Rows dataRows(const Rows& rows)
{
    Rows data;
    for (const QStringList& row : rows) {
        bool number = false;
        if (!row.isEmpty())
            row.first().toInt(&number);
        if (number)
            data << row;
    }
    return data;
}

// The user who cancels a progress dialog as soon as it shows.
class CancelWhenShown : public QObject
{
public:
    bool cancelled = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QProgressDialog*>(watched)) {
                dialog->cancel();
                cancelled = true;
            }
        return false;
    }
};

} // namespace

class TestViewDataExport : public QObject
{
    Q_OBJECT

    std::unique_ptr<hmi::model::ReplayUnit> m_unit;
    std::unique_ptr<QTemporaryDir> m_folder;

    QString path() const { return m_folder->filePath(QStringLiteral("view.csv")); }

    // The exporter's rows as a spreadsheet reads them; empty when it was not saved.
    Rows saved(hmi::ui::CsvFile& exporter)
    {
        if (!exporter.save(path()))
            return {};
        QString failure;
        const Rows rows = csvtest::spreadsheetRows(path(), failure);
        if (!failure.isEmpty())
            qWarning("%s", qPrintable(failure));
        return rows;
    }

    // A view of the recording's configuration, its widget its layout item's, the item
    // the window that shows the file.
    struct Shown
    {
        FileNode* file;
        TestView view;
        explicit Shown(FileNode* opened)
            : file(opened)
            , view(opened->objectName(), firstScanId(opened))
        {
            view.hostWidget.setView(&view);
            view.hostItem.setProperty(hmi::ui::currentFileIdProperty, opened->objectName());
        }
        ~Shown() { view.hostWidget.setView(nullptr); }
    };

    // A plain window that shows the file, with no view in it.
    struct Window
    {
        QWidget window;
        QWidget* inside = new QWidget(&window);
        explicit Window(const QString& fileId) { window.setProperty(hmi::ui::currentFileIdProperty, fileId); }
    };

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(runFile("vlcfg")), "the SampleData fixture's configuration is missing");
        m_unit = setUpViewTests();
        QCoreApplication::setApplicationName(QStringLiteral("Vorlan Standard"));
    }
    void cleanupTestCase()
    {
        hmi::model::closeAllFiles();
        hmi::param::deinitParamSys();
    }
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
    }
    void cleanup()
    {
        hmi::model::closeAllFiles();
        QCoreApplication::processEvents();
        if (QTest::currentTestFailed())
            m_folder->setAutoRemove(false);
    }

    // In percent of full scale or raw; the reserved codes 32753 and above as the
    // placeholder; a line the view has not got gives its number alone.
    void amplitudeRows_data()
    {
        QTest::addColumn<bool>("amplitude");
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("amplitude") << true
                                   << QStringList{"0", "0", "0.00305185", "-0.00305185", "50.0015", "99.9542", na, na,
                                                  "-100.003"};
        QTest::newRow("raw") << false
                             << QStringList{"0", "0", "1", "-1", "16384", "32752", na, na, "-32768"};
    }
    void amplitudeRows()
    {
        QFETCH(bool, amplitude);
        QFETCH(QStringList, cells);
        FileNode* file = openFile(runFile("vlcfg"));
        Window window(file->objectName());
        ViewData data;
        data.items << lineOf({0, 1, -1, 16384, 32752, 32753, 32767, -32768}) << SampleBuffer() << lineOf({7});
        data.first = 4;
        data.last = 6;
        CsvAmplitudeExporter exporter(window.inside, data, amplitude);
        const Rows rows = saved(exporter);
        QVERIFY(!rows.isEmpty());
        QCOMPARE(rows.first().first(), QStringLiteral("#File"));
        QVERIFY(rows.contains(QStringList{"Lines", "4", "6"}));
        const Rows lines = dataRows(rows);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0), cells);
        QCOMPARE(lines.at(1), QStringList{"1"});
        QCOMPARE(lines.at(2), (QStringList{"2", amplitude ? "0.021363" : "7"}));
    }

    // |a − b| / the scan's sample divisor × the view's scale (+ its offset when asked),
    // per sample; the placeholder for a reserved sample, a missing gate position, and for
    // every sample when there is no divisor (no view to read it from).
    void gateDifferenceRows_data()
    {
        QTest::addColumn<bool>("inView");
        QTest::addColumn<bool>("withOffset");
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("offset") << true << true << QStringList{"0", "5", "2", na, na};
        QTest::newRow("no offset") << true << false << QStringList{"0", "3", "0", na, na};
        QTest::newRow("no view, no divisor") << false << true << QStringList{"0", na, na, na, na};
    }
    void gateDifferenceRows()
    {
        QFETCH(bool, inView);
        QFETCH(bool, withOffset);
        QFETCH(QStringList, cells);
        SampleBuffer line = lineOf({100, 5, 32760, 9});
        line.sideForWrite(SampleBuffer::ThirdSide) = {10, 3, 0, 8};
        line.sideForWrite(SampleBuffer::FourthSide) = {4, 3, 0};
        ViewData data;
        data.items << line;
        FileNode* file = openFile(runFile("vlcfg"));
        Shown shown(file);
        shown.view.setProperty(CsvGateDifferenceExporter::scaleProperty, 0.5);
        shown.view.setProperty(CsvGateDifferenceExporter::offsetProperty, 2.0);
        Window window(file->objectName());
        CsvGateDifferenceExporter exporter(inView ? static_cast<QWidget*>(&shown.view.hostWidget) : window.inside, data,
                                           withOffset);
        const Rows rows = saved(exporter);
        QCOMPARE(exporter.divisor(), inView ? 1 : 0);
        const Rows lines = dataRows(rows);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first(), cells);
    }

    // The time in units (thousandths stored), then per position the coordinate between
    // its beam's start and end by its fraction of the beam; the column header gives the
    // start of each column's beam. Positions outside the beams, reserved samples and a
    // view that gives no positions per beam give the placeholder.
    void positionRows_data()
    {
        QTest::addColumn<int>("positionsPerBeam");
        QTest::addColumn<bool>("inches");
        QTest::newRow("two positions a beam") << 2 << false;
        QTest::newRow("in inches") << 2 << true;
        QTest::newRow("one position a beam") << 1 << false;
        QTest::newRow("no positions per beam") << 0 << false;
    }
    void positionRows()
    {
        QFETCH(int, positionsPerBeam);
        QFETCH(bool, inches);
        FileNode* file = openFile(runFile("vlcfg"));
        Shown shown(file);
        QVector<hmi::model::BeamOutlineRecord> beams;
        {
            ParamSysLocker locker(false);
            hmi::model::ScanNode* scan = shown.view.viewNode()->scan();
            scan->beamTable().refresh();
            beams = scan->beamTable().first();
            auto* units = dynamic_cast<hmi::param::IntLeaf*>(hmi::param::unitSystemLeaf(file));
            QVERIFY(units);
            units->setValue(inches ? 1 : 0);
        }
        QVERIFY(beams.size() >= 3);
        const double factor = inches ? 1.0 / 25.4 : 1.0;
        const auto start = [&](int beam) { return beams.at(beam).values[hmi::model::BeamOutlineRecord::Boundary1X]; };
        const auto end = [&](int beam) { return beams.at(beam).values[hmi::model::BeamOutlineRecord::Boundary2X]; };
        const auto cell = [](double value) { return QString::number(value, 'g', 6); };
        const int outside = beams.size() * std::max(positionsPerBeam, 1);

        SampleBuffer line = lineOf({1, 1, 1, 32755, 1}, quint32(-1500));
        line.sideForWrite(SampleBuffer::FirstSide) = {0, 3, outside, 1, -1};
        ViewData data;
        data.items << line;
        data.positionsPerBeam = positionsPerBeam;
        CsvPositionExporter exporter(&shown.view.hostWidget, data);
        const Rows rows = saved(exporter);
        QCOMPARE(exporter.inchUnits(), inches);

        QStringList expected{"-1.5"};
        QStringList header{"Time / Beam start"};
        if (positionsPerBeam == 0) {
            expected << na << na << na << na << na;
            header << na << na << na << na << na;
        } else {
            const int p = positionsPerBeam;
            const double fraction3 = double(3 % p) / p;
            expected << cell(start(0) * factor)
                     << cell((start(3 / p) + fraction3 * (end(3 / p) - start(3 / p))) * factor) << na << na << na;
            header << cell(start(0) * factor) << cell(start(3 / p) * factor) << na << cell(start(1 / p) * factor)
                   << na;
        }
        QVERIFY2(rows.contains(header), qPrintable(rows.value(rows.size() - 3).join(QLatin1Char('|'))));
        QCOMPARE(rows.at(rows.indexOf(header) + 1), expected);
    }

    // Cancelling the progress dialog leaves no file.
    void cancelLeavesNoFile()
    {
        FileNode* file = openFile(runFile("vlcfg"));
        Window window(file->objectName());
        ViewData data;
        for (int i = 0; i < 50; ++i)
            data.items << lineOf({qint16(i)});
        CsvAmplitudeExporter exporter(window.inside, data, false);
        CancelWhenShown user;
        qApp->installEventFilter(&user);
        const bool saved = exporter.save(path());
        qApp->removeEventFilter(&user);
        QVERIFY(user.cancelled);
        QVERIFY(!saved);
        QVERIFY(!QFileInfo::exists(path()));
        QVERIFY(exporter.rowIndex() < 50);
    }

    // Every exporter writes nothing at all for a window that shows no file.
    void noFileWritesAnEmptyFile()
    {
        Window window{QString()};
        ViewData data;
        data.items << lineOf({1, 2});
        CsvAmplitudeExporter amplitudes(window.inside, data, true);
        CsvGateDifferenceExporter differences(window.inside, data, false);
        CsvPositionExporter positions(window.inside, data);
        for (hmi::ui::CsvFile* exporter : std::initializer_list<hmi::ui::CsvFile*>{&amplitudes, &differences, &positions}) {
            QVERIFY(exporter->save(path()));
            QCOMPARE(QFileInfo(path()).size(), qint64(0));
        }
    }
};

QTEST_MAIN(TestViewDataExport)
#include "tst_viewdataexport.moc"
