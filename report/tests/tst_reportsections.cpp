// The report's sections on configurations built with the model's own classes: rows laid
// out in blocks, nothing drawn without rows, tables of several items stacked, the layout
// block without scans, the closing table of the failing checks.

#include "report/reportdesignations.h"
#include "report/reportgenerator.h"
#include "report/reporttable.h"

#include "model/config/configchecks.h"
#include "model/config/encoderaxisnode.h"
#include "model/config/encodersetupnode.h"
#include "model/config/inspectionnode.h"
#include "model/config/partfeature.h"
#include "model/config/partnode.h"
#include "model/config/probenode.h"
#include "model/config/quadfeatures.h"
#include "model/config/scanvaluegroup.h"
#include "model/config/tests/scantestsupport.h"
#include "report/tests/reporttestsupport.h"
#include "model/config/wedgenode.h"
#include "model/document/rootsection.h"
#include "param/paramsys.h"
#include "param/valueleaf.h"

#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using hmi::param::Param;
using hmi::param::ParamSysLocker;
using hmi::report::AxisMember;
using hmi::report::EncoderMember;
using hmi::report::InspectionMember;
using hmi::report::ItemMember;
using hmi::report::PartMember;
using hmi::report::ProbeMember;
using hmi::report::ReportGenerator;
using hmi::report::ReportTable;
using hmi::report::ScanMember;
using hmi::report::WedgeMember;
using hmi::report::memberOf;
namespace flags = hmi::report::reportflags;

using namespace reporttest;

class TestReportSections : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        m_folder.setAutoRemove(false);
        qInfo("report output in %s", qPrintable(m_folder.path()));
        documenttest::startModel();
        hmi::model::installRootSection();
    }

    // A section's blocks: two for up to five rows, else three, each of ceil(rows / blocks)
    // rows; the encoder section's three blocks also for four rows; no rows, no title bar.
    void sectionLayout_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("blocks");
        QTest::addColumn<int>("rowsPerBlock");
        QTest::newRow("five rows") << 5 << 0 << 3;
        QTest::newRow("six rows") << 6 << 0 << 2;
        QTest::newRow("seven rows") << 7 << 0 << 3;
        QTest::newRow("encoder, four rows") << 4 << 3 << 2;
        QTest::newRow("no rows") << 0 << 0 << 0;
    }
    void sectionLayout()
    {
        QFETCH(int, rows);
        QFETCH(int, blocks);
        QFETCH(int, rowsPerBlock);
        ParamSysLocker locker;
        std::vector<std::unique_ptr<hmi::param::TextLeaf>> leaves;
        ReportTable table;
        for (int row = 1; row <= rows; ++row) {
            leaves.push_back(std::make_unique<hmi::param::TextLeaf>(nullptr, QStringLiteral("t%1").arg(row)));
            leaves.back()->setValue(QStringLiteral("cell%1").arg(row));
            table.addRow(QStringLiteral("label%1").arg(row), leaves.back().get());
        }
        const QString pdf = m_folder.filePath(QStringLiteral("section-%1-%2.pdf").arg(rows).arg(blocks));
        ReportGenerator generator(QStringLiteral("nofile"), QString());
        QVERIFY(generator.beginOutput(pdf));
        generator.drawPageHeader();
        const int start = generator.y();
        int y = start;
        int height = -1;
        generator.drawSectionTable(QStringLiteral("Section title"), table, 600, height, 0, y, blocks);
        const int pitch = generator.painter()->fontMetrics().height() + 5;
        if (rows == 0) {
            QCOMPARE(height, 0);
            QCOMPARE(y, start);
            QCOMPARE(generator.y(), start);
        } else {
            QCOMPARE(height, rowsPerBlock * pitch);
            QCOMPARE(y, start + pitch);
            QCOMPARE(generator.y(), start + pitch + rowsPerBlock * pitch);
        }
        QVERIFY(generator.endOutput());
        const QString text = pageText(pdf);
        QCOMPARE(text.contains(QStringLiteral("Section title")), rows > 0);
        for (int row = 1; row <= rows; ++row)
            QVERIFY(text.contains(QStringLiteral("cell%1").arg(row)));
    }

    // Sections of a file: a scan without extra rows leaves no title bar and no gap; a
    // picture map without a scan's picture draws no picture for it; the encoder section
    // stays empty unless the encoder mode is 1 or 2.
    void sectionsOfAFile()
    {
        ModelTree tree;
        hmi::model::FileNode* file = documenttest::addFile();
        ParamSysLocker locker;
        ReportGenerator generator(file->objectName(), QString());
        generator.setContent({}, nullptr, flags::summary);
        QVERIFY(generator.prepareScope());
        QVERIFY(!generator.scanNames().isEmpty());
        const QString pdf = m_folder.filePath(QStringLiteral("sections.pdf"));
        QVERIFY(generator.beginOutput(pdf));
        generator.drawPageHeader();
        const int start = generator.y();
        int height = -1;
        QVERIFY(generator.drawScanExtraSections(generator.pageWidth(), height, 0, start + 5));
        QCOMPARE(generator.y(), start);
        QCOMPARE(height, 0);
        const QHash<QString, QPixmap> pictures{{QStringLiteral("not a scan of the file"), QPixmap(40, 20)}};
        QVERIFY(generator.drawScanSections(generator.pageWidth(), height, 0, start + 5, &pictures));
        const int afterScans = generator.y();
        QVERIFY(afterScans > start);
        QVERIFY(!generator.encoderMode1or2() || generator.pageNumber() >= 1);
        if (!generator.encoderMode1or2()) {
            QVERIFY(generator.drawEncoderSection(generator.pageWidth(), height, 0, afterScans + 5));
            QCOMPARE(generator.y(), afterScans);
        }
        QVERIFY(generator.endOutput());
        const QString text = pageText(pdf);
        QVERIFY(!text.contains(QStringLiteral("Scan details")));
        QVERIFY(text.contains(QStringLiteral("Scan ")));
        QProcess images;
        images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
        images.waitForFinished(30000);
        QCOMPARE(QString::fromUtf8(images.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).size() - 2, 0);
    }

    // Tables of several items stack: each probe's section 5 pixels below the blocks of
    // the one before; the scan summaries of three scans without gaps.
    void stackedTables_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("two probe sections") << QStringLiteral("probes");
        QTest::newRow("three scan summaries") << QStringLiteral("scans");
    }
    void stackedTables()
    {
        QFETCH(QString, kind);
        ModelTree tree;
        hmi::model::FileNode* file = documenttest::addFile();
        hmi::model::ConfigNode* config = file->config();
        const bool probes = kind == QLatin1String("probes");
        if (probes) {
            // A second scan on a second probe.
            hmi::model::ProbeNode* second = scantest::addProbe(config, scantest::probeClassOfType(1));
            hmi::model::ScanNode* scan = scantest::addScan(config, 0);
            ParamSysLocker locker;
            scan->probeRef().setValue(second->objectName());
        } else {
            scantest::addScan(config, 0);
            scantest::addScan(config, 1);
        }
        ParamSysLocker locker;
        ReportGenerator generator(file->objectName(), QString());
        generator.setContent({}, nullptr, flags::summary);
        QVERIFY(generator.prepareScope());
        const QStringList names = probes ? generator.probeNames() : generator.scanNames();
        QCOMPARE(names.size(), probes ? 2 : 3);
        const QString pdf = m_folder.filePath(QStringLiteral("stacked-%1.pdf").arg(kind));
        QVERIFY(generator.beginOutput(pdf));
        generator.drawPageHeader();
        const int start = generator.y();
        const int pitch = generator.painter()->fontMetrics().height() + 5;
        int height = 0;
        int expected = start;
        int pages = 1;
        if (probes) {
            QVERIFY(generator.drawProbeSections(600, height, 0, start));
            for (const QString& name : names) {
                QString title;
                const int rows = generator.buildProbeTable(name, title).size();
                const int blocks = rows > 5 ? 3 : 2;
                expected += pitch + (rows + blocks - 1) / blocks * pitch + 5;
            }
            expected -= 5;
        } else {
            QVERIFY(generator.drawScanSummaries(300, height, 0, start));
            // A table that does not fit under the one before starts the next page, and the
            // next table follows it there.
            for (const QString& name : names) {
                QString title;
                const int tableHeight = (generator.buildScanSummaryTable(name, title).size() + 1) * pitch;
                if (generator.pageHeight() - hmi::report::reportlayout::bottomMargin - expected < tableHeight
                    && expected > hmi::report::reportlayout::headerHeight) {
                    ++pages;
                    expected = hmi::report::reportlayout::headerHeight;
                }
                expected += tableHeight;
            }
        }
        QCOMPARE(generator.pageNumber(), pages);
        QCOMPARE(generator.y(), expected);
        QVERIFY(generator.endOutput());
    }

    // The layout block of a report without scans is drawn whole, without its scan line.
    void layoutBlockWithoutScans_data()
    {
        QTest::addColumn<bool>("withScans");
        QTest::newRow("scans") << true;
        QTest::newRow("no scans") << false;
    }
    void layoutBlockWithoutScans()
    {
        QFETCH(bool, withScans);
        ModelTree tree;
        hmi::model::FileNode* file = documenttest::addFile();
        ParamSysLocker locker;
        hmi::model::ScanListNode* scans = file->config()->scans();
        if (!withScans)
            while (scans->childCount() > 0)
                scans->removeElement(scans->childAt(0));
        ReportGenerator generator(file->objectName(), QString());
        QVERIFY(generator.prepareScope());
        QCOMPARE(generator.scanNames().isEmpty(), !withScans);
        const QString pdf = m_folder.filePath(QStringLiteral("layout-%1.pdf").arg(withScans));
        QVERIFY(generator.beginOutput(pdf));
        QPixmap picture(640, 480);
        picture.fill(Qt::darkGray);
        QVERIFY(generator.drawLayoutBlock(&picture, 0, 0));
        QVERIFY(generator.endOutput());
        const QString text = pageText(pdf);
        QVERIFY(text.contains(QStringLiteral("Layout")));
        QVERIFY(text.contains(QStringLiteral("Ultrasound")));
        QCOMPARE(text.contains(QLatin1Char('(')), withScans);
    }

    // The closing table: the file's failing checks, then each scan's under the scan's
    // title, then each probe's under its number; nothing without a failing check; a probe
    // that has gone ends the list with the rows gathered before it.
    void closingSection_data()
    {
        QTest::addColumn<bool>("failing");
        QTest::addColumn<bool>("probeGone");
        QTest::newRow("no failing check") << false << false;
        QTest::newRow("failing checks") << true << false;
        QTest::newRow("a probe has gone") << true << true;
    }
    void closingSection()
    {
        QFETCH(bool, failing);
        QFETCH(bool, probeGone);
        ModelTree tree;
        hmi::model::FileNode* file = documenttest::addFile();
        ParamSysLocker locker;
        hmi::model::ConfigNode* config = file->config();
        hmi::model::ScanNode* scan = scanOfKind(config, 0);
        QVERIFY(scan);
        ReportGenerator generator(file->objectName(), QString());
        QVERIFY(generator.prepareScope());
        QVERIFY(!generator.probeNames().isEmpty());
        if (failing) {
            // The inspection longer than the encoder axis, the scan's averaging off its
            // default in a file without data, the probe's rotated wedge narrower than it.
            config->encoderSetup()->scanAxis()->length()->setValue(1.0);
            scan->childAs<hmi::param::IntLeaf>(15)->setValue(4);
            auto* probe = dynamic_cast<hmi::model::ProbeNode*>(config->probes()->child(generator.probeNames().first()));
            probe->wedge()->wedgeMode.setValue(hmi::param::WedgeKind(1));
            probe->wedge()->width.setValue(0.1);
        }
        if (probeGone) {
            // The scans move to another probe; the report's first probe leaves the file.
            Param* gone = config->probes()->child(generator.probeNames().first());
            auto* spare = scantest::addProbe(config, scantest::probeClassOfType(dynamic_cast<hmi::model::ProbeNode*>(gone)->typeCode()));
            for (Param* element : config->scans()->children()) {
                hmi::model::ScanNode* each = hmi::model::scanOf(element);
                each->probeRef().setValue(spare->objectName());
                if (each->secondProbeRef().value() == gone->objectName())
                    each->secondProbeRef().setValue(spare->objectName());
            }
            config->probes()->removeElement(gone);
        }
        const hmi::report::ReportColumns columns = generator.closingColumns();
        if (!failing) {
            for (Param* check : file->checks()->failingChecks())
                QVERIFY2(!dynamic_cast<hmi::model::ConfigCheck*>(check)
                             || dynamic_cast<hmi::model::ConfigCheck*>(check)->fileMessages().isEmpty(),
                         qPrintable(check->objectName()));
            if (columns.isEmpty())
                return;
        }
        QCOMPARE(columns.size(), 2);
        const QStringList labels = columns.at(0).mid(1);
        const QStringList messages = columns.at(1).mid(1);
        QVERIFY(!labels.isEmpty());
        QCOMPARE(labels.size(), messages.size());
        // The file's own messages first (no label), then the scan's, then the probe's.
        const int fileRows = int(std::count(labels.begin(), labels.end(), QString()));
        QCOMPARE(labels.mid(0, fileRows), QStringList(QVector<QString>(fileRows).toList()));
        const QString scanLabel = QStringLiteral("Scan ") + scan->entry()->label();
        QVERIFY(labels.contains(scanLabel));
        QCOMPARE(labels.indexOf(scanLabel), fileRows);
        const bool probeRow = labels.contains(QStringLiteral("Probe1"));
        QCOMPARE(probeRow, !probeGone);
        if (probeRow)
            QVERIFY(labels.indexOf(QStringLiteral("Probe1")) > labels.lastIndexOf(scanLabel));
        for (const QString& message : messages) {
            QVERIFY(!message.isEmpty());
            QVERIFY(!message.contains(QLatin1Char(';')));
        }
    }
};

QTEST_MAIN(TestReportSections)
#include "tst_reportsections.moc"
