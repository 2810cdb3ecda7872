// The configuration tables of the report on configurations built with the model's own
// classes: every designation finds its member, in declaration order; each table holds
// the rows its conditions ask for; the sections lay their rows out in blocks and draw
// nothing without rows; the closing table lists the failing checks.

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

// Compares the tables a ReportGenerator builds with the model nodes they are built from. A typical
// test builds a model tree with one file, sets the few values that decide which rows appear, asks
// for one table by the object name of its scan or probe, and compares the row names with a list
// assembled from designations through memberOf. The first two tests check those designations
// themselves, so the table tests rest on them. The model start in initTestCase is shared; the
// tree, the file and the generators are made anew inside each test.
class TestReportConfigTables : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;

private slots:
    // Qt Test runs this once before the first test, and a failed check here keeps the tests from
    // running at all, which is why the model is started and the root section installed here and
    // not in each test.
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        // The destructor of QTemporaryDir deletes the directory unless this is switched off; the
        // directory therefore outlives the run, and the message after this line tells where to
        // find it.
        m_folder.setAutoRemove(false);
        qInfo("report output in %s", qPrintable(m_folder.path()));
        documenttest::startModel();
        hmi::model::installRootSection();
    }

    // Every designation finds a member on a scan of each kind and a probe of each type:
    // the kind's own designations on the kind's class, none of them on the others.
    void designationsResolve()
    {
        // Declared before the locker, so destroyed after it: the locker's destructor runs while
        // the tree still exists. The other tests keep the same order of declarations.
        ModelTree tree;
        hmi::model::FileNode* file = fileOfEveryKind();
        ParamSysLocker locker;
        hmi::model::ConfigNode* config = file->config();
        // Failures are gathered as texts and judged once at the end, so one run names every
        // designation that fails. A QVERIFY inside the lambda would only return from the lambda,
        // not from the test.
        QStringList failures;
        // The lookup is handed over as a function so that it runs inside the try block. A
        // designation passes in two ways: expected and found, or unexpected and answered with
        // ParamNotFoundException. A null result is a failure in both cases, so a lookup that
        // quietly returns nothing never counts as a correct refusal.
        const auto tryMember = [&failures](const QString& what, bool expected, const std::function<Param*()>& resolve) {
            try {
                Param* node = resolve();
                if (!node)
                    failures << what + QStringLiteral(": null");
                else if (!expected)
                    failures << what + QStringLiteral(": found where it does not belong");
            } catch (const hmi::param::ParamNotFoundException&) {
                if (expected)
                    failures << what + QStringLiteral(": not found");
            }
        };

        QList<int> kinds;
        for (Param* element : config->scans()->children()) {
            const hmi::model::ScanNode* scan = hmi::model::scanOf(element);
            QVERIFY(scan);
            const int kind = scan->scanKindCode();
            kinds.append(kind);
            for (int m = 0; m < int(ScanMember::Count); ++m) {
                // The first letter of a designation's name decides on which kinds it must resolve;
                // names with any other letter must resolve on all of them. X1 on kind 1 gives 1 <=
                // 1, so it must be found; X1 on kind 2 must throw; B2 keeps the initial true on
                // every kind.
                const auto member = ScanMember(m);
                const QString name = hmi::report::scanMemberName(member);
                bool expected = true;
                if (name.startsWith(QLatin1Char('X')))
                    expected = kind <= 1;
                else if (name.startsWith(QLatin1Char('A')))
                    expected = kind == 0;
                else if (name.startsWith(QLatin1Char('C')))
                    expected = kind == 1;
                else if (name.startsWith(QLatin1Char('T')))
                    expected = kind == 3;
                // The lambda captures scan and member by reference, which holds because tryMember
                // calls it before returning and does not keep it.
                tryMember(QStringLiteral("%1 on kind %2").arg(name).arg(kind), expected,
                          [&] { return memberOf(*scan, member); });
            }
        }
        // Sorting makes the check independent of the order of the scans in the file. It demands
        // exactly one scan of each kind: a second scan of kind 0 would give five entries and fail.
        std::sort(kinds.begin(), kinds.end());
        QCOMPARE(kinds, (QList<int>{0, 1, 2, 3}));

        QList<int> types;
        for (Param* element : config->probes()->children()) {
            auto* probe = dynamic_cast<hmi::model::ProbeNode*>(element);
            QVERIFY(probe);
            types.append(probe->typeCode());
            // The loop starts at zero and ends with the named enumerator, so it relies on
            // consecutive values and on PY being the last. An enumerator added after PY would not
            // be visited until this bound is moved; the loops over the other member enums work
            // alike, except ScanMember, which has Count.
            for (int m = 0; m <= int(ProbeMember::PY); ++m)
                tryMember(QStringLiteral("probe member %1 of type %2").arg(m).arg(probe->typeCode()), true,
                          [&] { return memberOf(*probe, ProbeMember(m)); });
            for (int m = 0; m <= int(WedgeMember::E17); ++m)
                tryMember(QStringLiteral("wedge member %1 of type %2").arg(m).arg(probe->wedge()->wedgeModeCode()), true,
                          [&] { return memberOf(*probe->wedge(), WedgeMember(m)); });
        }
        // Unlike the scan kinds, a type may occur more than once. std::unique drops only
        // neighbouring duplicates, so the sort has to come first: 2, 1, 4, 3, 1 becomes 1, 1, 2,
        // 3, 4 and then 1, 2, 3, 4.
        std::sort(types.begin(), types.end());
        types.erase(std::unique(types.begin(), types.end()), types.end());
        QCOMPARE(types, (QList<int>{1, 2, 3, 4}));

        const hmi::model::EncoderSetupNode& encoder = *config->encoderSetup();
        for (int m = 0; m <= int(EncoderMember::EG3); ++m)
            tryMember(QStringLiteral("encoder member %1").arg(m), true, [&] { return memberOf(encoder, EncoderMember(m)); });
        for (int axis = 0; axis < 2; ++axis)
            for (int m = 0; m <= int(AxisMember::AX9); ++m)
                tryMember(QStringLiteral("axis %1 member %2").arg(axis).arg(m), true,
                          [&] { return memberOf(*encoder.axis(axis), AxisMember(m)); });
        for (int m = 0; m <= int(InspectionMember::H15); ++m)
            tryMember(QStringLiteral("inspection member %1").arg(m), true,
                      [&] { return memberOf(*config->inspection(), InspectionMember(m)); });
        for (int m = 0; m <= int(PartMember::P17); ++m)
            tryMember(QStringLiteral("part member %1").arg(m), true, [&] { return memberOf(*config->part(), PartMember(m)); });

        // The part items of the six kinds that have a layout: their members and the values
        // of their four groups.
        for (int kind = 1; kind <= 6; ++kind) {
            // The kind is set first and the current item fetched afterwards, in every pass,
            // because the class name read from the item decides how many values its groups have:
            // five when it contains QuadFeatureB, otherwise three.
            QVERIFY(config->part()->currentItem()->kind.setValue(hmi::param::PartFeatureKind(kind)));
            const hmi::model::PartFeature& item = *config->part()->currentItem();
            const int values = item.className().contains(QLatin1String("QuadFeatureB")) ? 5 : 3;
            for (int m = 0; m <= int(ItemMember::J4); ++m)
                tryMember(QStringLiteral("item member %1 of kind %2").arg(m).arg(kind), true,
                          [&] { return memberOf(item, ItemMember(m)); });
            for (int group = 1; group <= 4; ++group)
                for (int value = 1; value <= values; ++value)
                    tryMember(QStringLiteral("group %1 value %2 of kind %3").arg(group).arg(value).arg(kind), true,
                              [&] { return hmi::report::itemGroupValue(item, group, value); });
            // The upper bound is tested with the first number past it, value 4 for a three-value
            // class and value 6 for a five-value one. The lookup has to throw there; returning
            // null would be reported too.
            tryMember(QStringLiteral("a value past the group of kind %1").arg(kind), false,
                      [&] { return hmi::report::itemGroupValue(item, 1, values + 1); });
        }
        // The collected texts become the message of a single failed check, separated by
        // semicolons.
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral("; "))));
    }

    // The designations of a class stand in the order in which the class declares them.
    void designationsFollowDeclarationOrder()
    {
        ModelTree tree;
        hmi::model::FileNode* file = fileOfEveryKind();
        ParamSysLocker locker;
        hmi::model::ConfigNode* config = file->config();
        // Turns an inclusive range of designations into pairs of the enumerator's number, as text,
        // and the node it resolves to. decltype(first) carries the enum type, so one lambda serves
        // all the member enums; skipped takes out designations that are declared elsewhere than
        // their number suggests.
        const auto members = [](auto& node, auto first, auto last, std::initializer_list<decltype(first)> skipped = {}) {
            QList<std::pair<QString, Param*>> list;
            for (int m = int(first); m <= int(last); ++m)
                if (std::find(skipped.begin(), skipped.end(), decltype(first)(m)) == skipped.end())
                    list.append({QString::number(m), memberOf(node, decltype(first)(m))});
            return list;
        };
        const hmi::model::PartNode& part = *config->part();
        // placesOutOfOrder answers with a text, and the empty one means that nothing is out of
        // place. A failed comparison therefore prints the offending places.
        QCOMPARE(placesOutOfOrder(&part, members(part, PartMember::P1, PartMember::P17)), QString());
        const hmi::model::InspectionNode& inspection = *config->inspection();
        QCOMPARE(placesOutOfOrder(&inspection, members(inspection, InspectionMember::H1, InspectionMember::H15)),
                 QString());
        const hmi::model::EncoderSetupNode& encoder = *config->encoderSetup();
        QCOMPARE(placesOutOfOrder(&encoder, members(encoder, EncoderMember::EA, EncoderMember::EG3)), QString());
        QCOMPARE(placesOutOfOrder(encoder.axis(0), members(*encoder.axis(0), AxisMember::AX1, AxisMember::AX9)),
                 QString());
        for (Param* element : config->probes()->children()) {
            const auto& probe = *dynamic_cast<hmi::model::ProbeNode*>(element);
            QCOMPARE(placesOutOfOrder(&probe, members(probe, ProbeMember::PT, ProbeMember::PY)), QString());
            const hmi::model::WedgeNode& wedge = *probe.wedge();
            QCOMPARE(placesOutOfOrder(&wedge, members(wedge, WedgeMember::E1, WedgeMember::E17)), QString());
        }
        for (int kind = 0; kind <= 3; ++kind) {
            // The nodes are looked up through the scan but their order is checked against
            // scan.entry(), the element that stands in the configuration's list of scans.
            const hmi::model::ScanNode& scan = *scanOfKind(config, kind);
            // The base part up to N1 and N4; N2 and N3 are declared after N4 by this model.
            QCOMPARE(placesOutOfOrder(scan.entry(), members(scan, ScanMember::B1, ScanMember::W8,
                                                            {ScanMember::N2, ScanMember::N2a, ScanMember::N2b,
                                                             ScanMember::N3, ScanMember::N3a})),
                     QString());
            // memberOf throws for a designation the scan's kind lacks, so the X, T and A ranges
            // are asked for only on the kinds that have them. Kinds 0 and 1 share the X range.
            if (kind <= 1)
                QCOMPARE(placesOutOfOrder(scan.entry(), members(scan, ScanMember::X1, ScanMember::X5)), QString());
            if (kind == 3)
                QCOMPARE(placesOutOfOrder(scan.entry(), members(scan, ScanMember::T1, ScanMember::T11)), QString());
            if (kind == 0)
                QCOMPARE(placesOutOfOrder(scan.entry(), members(scan, ScanMember::A1, ScanMember::A3)), QString());
        }
    }

    // The encoder settings and the encoder summary by the summary flag and the encoder mode.
    void encoderTables_data()
    {
        // Qt Test calls this function first and then runs encoderTables once for each row added
        // here. QFETCH finds a column by its name and expects the same type, so a column and its
        // fetch have to be changed together.
        QTest::addColumn<bool>("summary");
        QTest::addColumn<int>("mode");
        // Three modes with the flag off and on make six rows. The mode matters for the details
        // too, since the expected rows there must stay the same whatever the mode.
        for (int mode = 0; mode <= 2; ++mode) {
            QTest::addRow("details, mode %d", mode) << false << mode;
            QTest::addRow("summary, mode %d", mode) << true << mode;
        }
    }
    void encoderTables()
    {
        QFETCH(bool, summary);
        QFETCH(int, mode);
        ModelTree tree;
        hmi::model::FileNode* file = documenttest::addFile();
        ParamSysLocker locker;
        hmi::model::EncoderSetupNode& encoder = *file->config()->encoderSetup();
        encoder.mode()->setValue(hmi::param::EncoderModeEnum(mode));
        // Reads the mode back, so that a value that was not taken over shows up here and not as a
        // puzzling difference in the rows.
        QCOMPARE(int(encoder.mode()->value()), mode);
        ReportGenerator generator(file->objectName(), QString());
        // The flags are the only part of the content that varies; the first two arguments stay
        // empty in all the table tests that call setContent.
        generator.setContent({}, nullptr, summaryFlags(summary));

        const auto axis = [&encoder](int number, AxisMember member) { return memberOf(*encoder.axis(number), member); };
        // The list is written in the order of the table's rows, which is not the order of the
        // enumerators: AX3 comes before AX1 and AX5 before AX4. Without the flag only AX6 of axis
        // 0 and AX6 of axis 1 remain. With it, mode 0 gives 2 + 9 + 9 = 20 nodes before
        // activeNames is applied.
        QList<Param*> expected;
        if (summary) {
            expected << memberOf(encoder, EncoderMember::EM) << memberOf(encoder, EncoderMember::EA);
            for (AxisMember member : {AxisMember::AX3, AxisMember::AX1, AxisMember::AX2, AxisMember::AX5,
                                      AxisMember::AX4, AxisMember::AX7, AxisMember::AX9})
                expected << axis(0, member);
        }
        expected << axis(0, AxisMember::AX6);
        if (summary) {
            expected << axis(0, AxisMember::AX8);
            for (AxisMember member : {AxisMember::AX3, AxisMember::AX1, AxisMember::AX2, AxisMember::AX5,
                                      AxisMember::AX4, AxisMember::AX7, AxisMember::AX9})
                expected << axis(1, member);
        }
        expected << axis(1, AxisMember::AX6);
        if (summary) {
            expected << axis(1, AxisMember::AX8);
            // These two rows come from the inspection node and not from the encoder, with H15
            // ahead of H14. They bring the summary list from 20 to 22 nodes in modes 1 and 2.
            if (mode == 1 || mode == 2)
                expected << memberOf(*file->config()->inspection(), InspectionMember::H15)
                         << memberOf(*file->config()->inspection(), InspectionMember::H14);
        }
        const ReportTable table = generator.buildEncoderTable();
        QCOMPARE(firstNames(table), activeNames(expected));
        // An encoder row holds exactly one param and has no label of its own, in contrast to the
        // scan summary, where a row can pair two params under a label.
        for (const hmi::report::ReportRow& row : table) {
            QCOMPARE(row.params.size(), 1);
            QVERIFY(row.label.isEmpty());
        }

        // This second table depends on the mode alone, so the list does not look at the summary
        // flag. Mode 0 leaves EM by itself, mode 1 gives EM, EA and AX2 of axis 0, and mode 2 adds
        // AX2 of axis 1 as the fourth.
        QList<Param*> summaryRows{memberOf(encoder, EncoderMember::EM)};
        if (mode == 1 || mode == 2)
            summaryRows << memberOf(encoder, EncoderMember::EA) << axis(0, AxisMember::AX2);
        if (mode == 2)
            summaryRows << axis(1, AxisMember::AX2);
        QCOMPARE(firstNames(generator.buildEncoderSummaryTable()), activeNames(summaryRows));
    }

    // The inspection table: its summary rows, the steps as the scope's scan kinds ask, the
    // six texts and the named child of the group, which a configuration may lack (one
    // warning, no row).
    void inspectionTable_data()
    {
        QTest::addColumn<bool>("summary");
        // A value of -1 stands for no second scan, because 0 is itself a valid kind; the test adds
        // a scan only from 0 upwards.
        QTest::addColumn<int>("secondKind");
        QTest::newRow("details") << false << -1;
        QTest::newRow("summary, kind 0 only") << true << -1;
        QTest::newRow("summary, kinds 0 and 2") << true << 2;
    }
    void inspectionTable()
    {
        QFETCH(bool, summary);
        QFETCH(int, secondKind);
        ModelTree tree;
        hmi::model::FileNode* file = documenttest::addFile();
        if (secondKind >= 0)
            scantest::addScan(file->config(), secondKind);
        ParamSysLocker locker;
        const hmi::model::InspectionNode& inspection = *file->config()->inspection();
        ReportGenerator generator(file->objectName(), QString());
        generator.setContent({}, nullptr, summaryFlags(summary));
        // The scope has to be prepared before the questions about scan kinds are asked, and before
        // the table is built, since the H9 and H10 rows depend on the answers.
        QVERIFY(generator.prepareScope());
        // Confirms that the data row has the effect its name promises: kinds 2 and 3 are in the
        // scope only when a second scan was added.
        QCOMPARE(generator.hasKind2or3Scan(), secondKind >= 0);
        QList<Param*> expected;
        // H9 and H10 are decided separately, so a scope with kinds 0 and 2 shows both. H13 stands
        // before H11 and H12 in the table, which is why these three are not written as a run.
        if (summary) {
            expected << memberOf(inspection, InspectionMember::H7) << memberOf(inspection, InspectionMember::H8);
            if (generator.hasKind0or1Scan())
                expected << memberOf(inspection, InspectionMember::H9);
            if (generator.hasKind2or3Scan())
                expected << memberOf(inspection, InspectionMember::H10);
            expected << memberOf(inspection, InspectionMember::H13) << memberOf(inspection, InspectionMember::H11)
                     << memberOf(inspection, InspectionMember::H12);
        }
        // H1 to H6 appear with and without the summary flag, in the order of their numbers and
        // after the summary rows.
        for (int m = int(InspectionMember::H1); m <= int(InspectionMember::H6); ++m)
            expected << memberOf(inspection, InspectionMember(m));
        // The expectation follows the model: when the group has the named child, its row must come
        // last; when tryChild finds none, a warning must come instead. The message has to be
        // announced before the table is built, and Qt Test fails the test if an announced message
        // never arrives.
        Param* group = memberOf(inspection, InspectionMember::HG);
        Param* named = group->tryChild(QLatin1String(hmi::report::inspectionGroupChildName));
        if (named)
            expected << named;
        else
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Report table: .*default")));
        QCOMPARE(firstNames(generator.buildInspectionTable()), activeNames(expected));
    }

    // The probe table of each probe type, with and without the summary flag.
    void probeTable_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("summary");
        QTest::addColumn<QList<int>>("rows");
        using D = ProbeMember;
        // The lists hold the enumerators as integers in the order of the rows, so that QList<int>
        // can serve as the column type; the test casts them back to ProbeMember.
        const QList<int> head{int(D::PT), int(D::D2), int(D::D4), int(D::D5), int(D::D3), int(D::D8), int(D::D6), int(D::D7)};
        const QList<int> details{int(D::D4), int(D::D5), int(D::D3), int(D::D8), int(D::D9)};
        const QList<int> layoutA{int(D::D1), int(D::D10), int(D::D11)};
        // layoutB differs from layoutC only by D13 between D10 and D11. With the flag the expected
        // lists have 8 + 6 + 1 = 15 entries for type 1, 8 + 7 + 1 = 16 for type 2 and 8 + 3 + 1 =
        // 12 for types 3 and 4, with D9 closing each of them.
        const QList<int> layoutB{int(D::D15), int(D::D14), int(D::D12), int(D::D10), int(D::D13), int(D::D11), int(D::D16)};
        const QList<int> layoutC{int(D::D15), int(D::D14), int(D::D12), int(D::D10), int(D::D11), int(D::D16)};
        QTest::newRow("linear, summary") << 1 << true << head + layoutC + QList<int>{int(D::D9)};
        QTest::newRow("dual row, summary") << 2 << true << head + layoutB + QList<int>{int(D::D9)};
        QTest::newRow("single element, summary") << 3 << true << head + layoutA + QList<int>{int(D::D9)};
        QTest::newRow("equal-sided, summary") << 4 << true << head + layoutA + QList<int>{int(D::D9)};
        // Without the flag the type makes no difference: the same five designations are expected
        // for all four, and PT is not among them.
        for (int type = 1; type <= 4; ++type)
            QTest::addRow("type %d, details", type) << type << false << details;
    }
    void probeTable()
    {
        QFETCH(int, type);
        QFETCH(bool, summary);
        QFETCH(QList<int>, rows);
        ModelTree tree;
        hmi::model::FileNode* file = documenttest::addFile();
        hmi::model::ProbeNode* probe = scantest::addProbe(file->config(), scantest::probeClassOfType(type));
        ParamSysLocker locker;
        // The class was chosen by type, and this makes sure the created probe really reports that
        // type before its rows are judged.
        QCOMPARE(probe->typeCode(), type);
        ReportGenerator generator(file->objectName(), QString());
        generator.setContent({}, nullptr, summaryFlags(summary));
        QString title;
        // The generator is given names only, the file's in its constructor and the probe's here,
        // and looks the nodes up itself. The title comes back through the second argument.
        const ReportTable table = generator.buildProbeTable(probe->objectName(), title);
        QVERIFY(title.contains(probe->label()));
        QList<Param*> expected;
        for (int member : rows)
            expected << memberOf(*probe, ProbeMember(member));
        QCOMPARE(firstNames(table), activeNames(expected));
    }

    // The wedge table by the wedge's type: type 0 shows its type alone; a type outside the
    // known ones (the base class answers 3) shows its type, logs once and goes on.
    void wedgeTable_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("summary");
        QTest::addColumn<QList<int>>("rows");
        using E = WedgeMember;
        // E4 is kept out of the four lists because it closes the table in either form, after the
        // summary rows when there are any. The rotated type thus has 7 + 1 = 8 entries in the
        // details and 7 + 10 + 1 = 18 in the summary, the zero angle type 5 + 1 = 6 and 5 + 7 + 1
        // = 13.
        const QList<int> rotated{int(E::WT), int(E::E1), int(E::E2), int(E::E3), int(E::E6), int(E::E13), int(E::E7)};
        const QList<int> rotatedSummary{int(E::E9),  int(E::E12), int(E::E10), int(E::E11), int(E::E5),
                                        int(E::E8),  int(E::E14), int(E::E15), int(E::E16), int(E::E17)};
        const QList<int> flat{int(E::WT), int(E::E1), int(E::E2), int(E::E3), int(E::E6)};
        const QList<int> flatSummary{int(E::E9), int(E::E12), int(E::E10), int(E::E11), int(E::E15), int(E::E16), int(E::E17)};
        // Types 0 and 3 are run with the summary flag on, which shows that the flag adds nothing
        // to a wedge whose type has no layout.
        QTest::newRow("type 0") << 0 << true << QList<int>{int(E::WT)};
        QTest::newRow("rotated, details") << 1 << false << rotated + QList<int>{int(E::E4)};
        QTest::newRow("rotated, summary") << 1 << true << rotated + rotatedSummary + QList<int>{int(E::E4)};
        QTest::newRow("zero angle, details") << 2 << false << flat + QList<int>{int(E::E4)};
        QTest::newRow("zero angle, summary") << 2 << true << flat + flatSummary + QList<int>{int(E::E4)};
        QTest::newRow("base class") << 3 << true << QList<int>{int(E::WT)};
    }
    void wedgeTable()
    {
        QFETCH(int, type);
        QFETCH(bool, summary);
        QFETCH(QList<int>, rows);
        ModelTree tree;
        hmi::model::FileNode* file = documenttest::addFile();
        ParamSysLocker locker;
        // value(0) gives null for an empty list and the cast passes null on, so a file without
        // probes ends at the check below.
        auto* probe = dynamic_cast<hmi::model::ProbeNode*>(file->config()->probes()->children().value(0));
        QVERIFY(probe);
        hmi::model::WedgeList* list = probe->wedgeList();
        if (type == 3) {
            // A stored wedge of the base class: the list's element replaced by one.
            list->removeElement(list->childAt(0));
            // The new wedge is created as a child of the list and takes the name of the first
            // wedge, so that it stands in for the element just removed. The comparison of
            // wedgeModeCode further down proves that probe->wedge() finds it.
            new hmi::model::WedgeNode(list, QLatin1String(hmi::model::WedgeList::firstWedgeName));
            // Announced before the table is built, as the message must be awaited when it is
            // logged. The number in the pattern ties it to this very type, and the test fails if
            // the warning does not come.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Report table: wedge type 3 ")));
        } else {
            probe->wedge()->wedgeMode.setValue(hmi::param::WedgeKind(type));
        }
        // Holds for both ways of getting there, the replaced element and the mode set on the
        // existing wedge.
        QCOMPARE(probe->wedge()->wedgeModeCode(), type);
        ReportGenerator generator(file->objectName(), QString());
        generator.setContent({}, nullptr, summaryFlags(summary));
        QString title;
        const ReportTable table = generator.buildWedgeTable(probe->objectName(), title);
        QVERIFY(!title.isEmpty());
        QList<Param*> expected;
        for (int member : rows)
            expected << memberOf(*probe->wedge(), WedgeMember(member));
        QCOMPARE(firstNames(table), activeNames(expected));
    }

    // The probe details: three rows per probe, five while its reference resolves, then
    // the encoder's three; a report without probes holds those three alone.
    void probeDetailsTable_data()
    {
        QTest::addColumn<bool>("withProbes");
        QTest::newRow("probes of the scope") << true;
        QTest::newRow("no probes") << false;
    }
    void probeDetailsTable()
    {
        QFETCH(bool, withProbes);
        ModelTree tree;
        hmi::model::FileNode* file = documenttest::addFile();
        ParamSysLocker locker;
        ReportGenerator generator(file->objectName(), QString());
        // prepareScope is what fills probeNames. The case without probes simply leaves it out, so
        // the loop below does not run and only the encoder's rows are expected.
        if (withProbes)
            QVERIFY(generator.prepareScope());
        QList<Param*> expected;
        // Walks the generator's own list of names, so the expected rows follow the order in which
        // the generator takes the probes.
        for (const QString& name : generator.probeNames()) {
            auto* probe = dynamic_cast<hmi::model::ProbeNode*>(file->config()->probes()->child(name));
            expected << memberOf(*probe, ProbeMember::U3) << memberOf(*probe, ProbeMember::U4)
                     << memberOf(*probe, ProbeMember::U5);
            auto* reference = dynamic_cast<hmi::param::ParamRef*>(memberOf(*probe, ProbeMember::U1));
            QVERIFY(reference);
            // A reference counts as resolving only if its value is not empty and target() returns
            // a node. The exception for a missing target means the same as an empty value here:
            // the U1 and U2 rows stay away and the test goes on.
            bool resolves = false;
            try {
                resolves = !reference->value().isEmpty() && reference->target();
            } catch (const hmi::param::ParamNotFoundException&) {
            }
            // With one probe whose reference resolves the list has 3 + 2 + 3 = 8 entries,
            // otherwise 3 + 3 = 6. U1 and U2 stand behind U3 to U5 in spite of their lower
            // numbers.
            if (resolves)
                expected << reference << memberOf(*probe, ProbeMember::U2);
        }
        const hmi::model::EncoderSetupNode& encoder = *file->config()->encoderSetup();
        expected << memberOf(encoder, EncoderMember::EG1) << memberOf(encoder, EncoderMember::EG2)
                 << memberOf(encoder, EncoderMember::EG3);
        // Makes sure the two data rows differ as intended; an empty scope in the first one would
        // otherwise let the probe rows go untested.
        QCOMPARE(generator.probeNames().isEmpty(), !withProbes);
        QCOMPARE(firstNames(generator.buildProbeDetailsTable()), activeNames(expected));
    }

    // The part table: its own rows, the item's type, and with the summary flag the layout
    // of the item's class: named rows, then the groups 1, 3, 2, 4 as the layout shows
    // them, a five-value group fifth value first. An item not of the class its type names
    // ends the table after the type row.
    void partTable_data()
    {
        QTest::addColumn<bool>("summary");
        QTest::addColumn<QString>("itemClass");
        // namedRows and groups describe the layout expected after the type row: the number of
        // single rows, then the groups in the order shown. The total is namedRows plus values per
        // group times groups, for example 4 + 5 * 2 = 14 for five values in two groups.
        QTest::addColumn<int>("namedRows");
        QTest::addColumn<QList<int>>("groups");
        // The item here has a class with a full layout, yet none is expected: without the summary
        // flag the table ends with the type row.
        QTest::newRow("details") << false << QStringLiteral("model::QuadFeatureA") << 0 << QList<int>{};
        QTest::newRow("no item layout") << true << QStringLiteral("model::PartFeature") << 0 << QList<int>{};
        QTest::newRow("three values, one group") << true << QStringLiteral("model::QuadFeatureAOneSidedSymmetric") << 3
                                                 << QList<int>{1};
        QTest::newRow("three values, two groups") << true << QStringLiteral("model::QuadFeatureASymmetric") << 4
                                                  << QList<int>{1, 3};
        QTest::newRow("three values, four groups") << true << QStringLiteral("model::QuadFeatureA") << 5
                                                   << QList<int>{1, 3, 2, 4};
        QTest::newRow("five values, one group") << true << QStringLiteral("model::QuadFeatureBOneSidedSymmetric") << 3
                                                << QList<int>{1};
        QTest::newRow("five values, two groups") << true << QStringLiteral("model::QuadFeatureBSymmetric") << 4
                                                 << QList<int>{1, 3};
        QTest::newRow("five values, four groups") << true << QStringLiteral("model::QuadFeatureBFree") << 5
                                                  << QList<int>{1, 3, 2, 4};
        QTest::newRow("class not of its type") << true << QStringLiteral("model::QuadFeatureAOneSided") << 0
                                               << QList<int>{};
    }
    void partTable()
    {
        QFETCH(bool, summary);
        QFETCH(QString, itemClass);
        QFETCH(int, namedRows);
        QFETCH(QList<int>, groups);
        ModelTree tree;
        hmi::model::FileNode* file = documenttest::addFile();
        ParamSysLocker locker;
        hmi::model::PartNode& part = *file->config()->part();
        hmi::model::PartFeatureList* features = part.features();
        // The name is copied before the element is removed, because it is needed again for the
        // replacement. Only the class of the item changes, not its name.
        const QString name = features->childAt(0)->objectName();
        features->removeElement(features->childAt(0));
        QVERIFY(features->addElement(name, itemClass));
        hmi::model::PartFeature& item = *part.currentItem();
        // Confirms that currentItem() now leads to the replacement. Without this check the layout
        // below could be judged against another item.
        QCOMPARE(item.className(), itemClass);
        ReportGenerator generator(file->objectName(), QString());
        generator.setContent({}, nullptr, summaryFlags(summary));
        const ReportTable table = generator.buildPartTable();

        // The rows of the part itself come to 15 entries, or 17 with the summary flag, which puts
        // P6 and P14 between P5 and P15. P10 stands before P9 in the table.
        QList<Param*> expected;
        using P = PartMember;
        for (P member : {P::P1, P::P2, P::P3, P::P4, P::P5})
            expected << memberOf(part, member);
        if (summary)
            expected << memberOf(part, P::P6) << memberOf(part, P::P14);
        for (P member : {P::P15, P::P16, P::P17, P::P7, P::P8, P::P10, P::P9, P::P11, P::P12})
            expected << memberOf(part, member);
        expected << &item.kind;
        // The table is split at the length of this list and not at a fixed 15 or 17, so nodes left
        // out by activeNames do not shift the layout part. If the table is too short, mid()
        // returns fewer names and the comparison fails.
        const QStringList ownRows = activeNames(expected);
        const QStringList names = firstNames(table);
        QCOMPARE(names.mid(0, ownRows.size()), ownRows);
        const QStringList layout = names.mid(ownRows.size());
        const bool fiveValues = itemClass.contains(QLatin1String("QuadFeatureB"));
        const int perGroup = fiveValues ? 5 : 3;
        // Besides checking the number of rows, this protects the indexing below: a wrong count
        // ends the test before at() is used with positions past the end.
        QCOMPARE(layout.size(), namedRows + perGroup * groups.size());
        // The three-row layout has its own selection, leaving out J3 and J1. The longer list
        // serves both other sizes: four rows take its first four entries, so J1 appears only when
        // there are five. With no named rows the loop does not run and the list is not used.
        const QList<ItemMember> named = namedRows == 3
                                            ? QList<ItemMember>{ItemMember::I0, ItemMember::J4, ItemMember::J2}
                                            : QList<ItemMember>{ItemMember::I0, ItemMember::J4, ItemMember::J3,
                                                                ItemMember::J2, ItemMember::J1};
        for (int row = 0; row < namedRows; ++row)
            QCOMPARE(table.at(ownRows.size() + row).params.first(), memberOf(item, named.at(row)));
        // A group of five shows its values as 5, 1, 4, 2, 3, a group of three in plain order.
        const QList<int> order = fiveValues ? QList<int>{5, 1, 4, 2, 3} : QList<int>{1, 2, 3};
        // The index is not reset between groups. For five values in groups 1 and 3 with four named
        // rows, group 1 takes the positions 4 to 8 after the part's own rows and group 3 the
        // positions 9 to 13, the first of which holds value 5.
        int row = ownRows.size() + namedRows;
        for (int group : groups) {
            for (int value : order) {
                Param* node = hmi::report::itemGroupValue(item, group, value);
                // Compares the nodes themselves and not their names, so two values that share a
                // name in different groups cannot be mistaken for one another.
                QCOMPARE(table.at(row).params.first(), node);
                // The label names the value, and through it its quadrant.
                QVERIFY(table.at(row).label.contains(node->longLabel()));
                ++row;
            }
        }
    }

    // The scan table's rows by the scan's kind, the summary flag and the settings that
    // show or hide rows: designations that must stand, and designations that must not.
    void scanTable_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("summary");
        // In the summary rows for kinds 0 and 1 the mode selects a family of designations: mode 0
        // expects N2a and N2b, mode 1 N3a, and mode 2 with the value group on N4f and N4v. Each of
        // these rows lists members of the other families as absent.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("groupOn");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("kind 0, details") << 0 << false << 0 << false
                                         << QStringList{"A1", "A2", "A3", "X1", "X2", "Q1", "Q2"}
                                         << QStringList{"B2", "B3", "B15", "R1", "R2", "Q3", "N2a", "X5"};
        QTest::newRow("kind 0, summary, mode 0")
            << 0 << true << 0 << false << QStringList{"B2", "B15", "R1", "R2", "Q3", "Q4", "B3", "N2a", "N2b", "X5"}
            << QStringList{"N3a", "N4f", "N4v"};
        QTest::newRow("kind 1, summary, mode 1") << 1 << true << 1 << false
                                                 << QStringList{"C1", "B15", "C2", "X2", "R1", "N3a", "X5"}
                                                 << QStringList{"A1", "X1", "N2a", "N4f", "T1"};
        QTest::newRow("kind 1, summary, mode 2, value group on") << 1 << true << 2 << true
                                                                 << QStringList{"N4f", "N4v"}
                                                                 << QStringList{"N2a", "N3a"};
        QTest::newRow("kind 2, details") << 2 << false << 0 << false << QStringList{"B15", "B1", "R1", "B19"}
                                         << QStringList{"B2", "B3", "X1", "T1", "N2a", "B21"};
        QTest::newRow("kind 3, summary, mode 5") << 3 << true << 5 << false
                                                 << QStringList{"T1", "T2", "T11", "B1", "R1", "B3"}
                                                 << QStringList{"X5", "N2a", "N3a", "N4f", "A1", "B22"};
    }
    void scanTable()
    {
        QFETCH(int, kind);
        QFETCH(bool, summary);
        QFETCH(int, mode);
        QFETCH(bool, groupOn);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        ModelTree tree;
        hmi::model::FileNode* file = documenttest::addFile();
        // A scan of the wanted kind already in the file is used as it is; one is added only when
        // the lookup returns null.
        hmi::model::ScanNode* scan = scanOfKind(file->config(), kind);
        if (!scan)
            scan = scantest::addScan(file->config(), kind);
        ParamSysLocker locker;
        scan->scanMode().setValue(mode);
        // N4f is the switch of the value group. The cast gives null if the designation led to a
        // node of another type, which the check below turns into a failure before the value is
        // set.
        auto* group = dynamic_cast<hmi::param::BoolValueLeaf*>(memberOf(*scan, ScanMember::N4f));
        QVERIFY(group);
        group->setValue(groupOn);
        ReportGenerator generator(file->objectName(), QString());
        generator.setContent({}, nullptr, summaryFlags(summary));
        QString title;
        const ReportTable table = generator.buildScanTable(scan->entry()->objectName(), title);
        QVERIFY(title.contains(scan->entry()->label()));
        // Gathers the params of all rows into one flat list, so a designation is also found when
        // it is the second param of a row.
        QList<Param*> shown;
        for (const hmi::report::ReportRow& row : table)
            shown += row.params.toList();
        // Searches the designations by name and resolves the match on this scan. A name that
        // belongs to another kind makes memberOf throw, which the loop over the absent names has
        // to catch.
        const auto byName = [scan](const QString& name) -> Param* {
            for (int m = 0; m < int(ScanMember::Count); ++m)
                if (hmi::report::scanMemberName(ScanMember(m)) == name)
                    return memberOf(*scan, ScanMember(m));
            return nullptr;
        };
        // Follows a probe reference to the PX text of the probe it designates. An empty reference
        // gives null and is not followed, so the caller can pass over a row that has nothing to
        // show.
        const auto probeTextOf = [](Param* reference) -> Param* {
            auto* ref = dynamic_cast<hmi::model::ProbeRef*>(reference);
            return ref && !ref->value().isEmpty() ? memberOf(*ref->typedTarget(), ProbeMember::PX) : nullptr;
        };
        for (const QString& name : present) {
            Param* node = name.startsWith(QLatin1Char('R')) ? probeTextOf(byName(name)) : byName(name);
            // Only nodes that are active under the current settings have to stand in the table;
            // the others are passed over, so a listed name does not promise a row in every
            // configuration.
            if (!node || !node->isSelfActive())
                continue;
            if (name.startsWith(QLatin1Char('R'))) {
                // A reference row: the reference's caption over the designated probe's text.
                const QString caption = byName(name)->longLabel();
                // A reference row is recognised by its label, since what it shows is the text of
                // the probe and not the reference node.
                QVERIFY2(std::any_of(table.begin(), table.end(),
                                     [&](const hmi::report::ReportRow& row) { return row.label == caption; }),
                         qPrintable(name));
            } else {
                QVERIFY2(shown.contains(node), qPrintable(name));
            }
        }
        for (const QString& name : absent) {
            // These names are looked for by caption, as in the loop above. No exception needs
            // catching here, because designations with this letter resolve on all four kinds,
            // which designationsResolve checks.
            if (name.startsWith(QLatin1Char('R'))) {
                const QString caption = byName(name)->longLabel();
                QVERIFY2(std::none_of(table.begin(), table.end(),
                                      [&](const hmi::report::ReportRow& row) { return row.label == caption; }),
                         qPrintable(name));
                continue;
            }
            Param* node = nullptr;
            try {
                node = byName(name);
            } catch (const hmi::param::ParamNotFoundException&) {
                continue; // not a member of this kind at all
            }
            // Compares nodes, so a row counts as wrongly present only if it holds this very
            // member.
            QVERIFY2(!shown.contains(node), qPrintable(name));
        }
    }

    // Kinds 2 and 3 show the same kind rows with and without the summary flag: the flag
    // adds B2 before them and the tail after them.
    void scanKindRowsOfKinds2And3_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("kind 2") << 2;
        QTest::newRow("kind 3") << 3;
    }
    void scanKindRowsOfKinds2And3()
    {
        QFETCH(int, kind);
        ModelTree tree;
        hmi::model::FileNode* file = documenttest::addFile();
        hmi::model::ScanNode* scan = scantest::addScan(file->config(), kind);
        ParamSysLocker locker;
        // Two generators read the same scan of the same file. The first is given no content and so
        // shows the details; the flag of the second is the only difference between the two tables.
        ReportGenerator details(file->objectName(), QString());
        ReportGenerator summary(file->objectName(), QString());
        summary.setContent({}, nullptr, flags::summary);
        QString title;
        const QStringList without = firstNames(details.buildScanTable(scan->entry()->objectName(), title));
        const QStringList with = firstNames(summary.buildScanTable(scan->entry()->objectName(), title));
        // Position in the summary table at which the common rows begin: 1 when B2 is active and
        // leads the table, otherwise 0.
        int start = 0;
        if (memberOf(*scan, ScanMember::B2)->isSelfActive()) {
            QCOMPARE(with.first(), memberOf(*scan, ScanMember::B2)->objectName());
            start = 1;
        }
        // The details have to reappear as one unbroken run. With B2 active and n detail rows, the
        // positions 1 to n must equal them, and whatever follows is the tail.
        QCOMPARE(with.mid(start, without.size()), without);
        const QStringList tail = with.mid(start + without.size());
        QVERIFY(!tail.isEmpty());
        const QStringList tailMembers = activeNames({memberOf(*scan, ScanMember::B3), memberOf(*scan, ScanMember::N1a),
                                                     memberOf(*scan, ScanMember::N2a), memberOf(*scan, ScanMember::N2b),
                                                     memberOf(*scan, ScanMember::N3a), memberOf(*scan, ScanMember::N4f)});
        // The tail has to contain something and nothing foreign. Which of the six appear, and in
        // what order, is left open, since that depends on the mode.
        for (const QString& name : tail)
            QVERIFY2(tailMembers.contains(name), qPrintable(name));
    }

    // The scan summary: the pair of B10 and B18, the group's children, B9, the pair B8 and
    // B7, the kind's pairs, then B25 and B3.
    void scanSummaryTable_data()
    {
        QTest::addColumn<int>("kind");
        // Number of rows the kind contributes directly before the two closing rows; the test
        // counts back from the end with it.
        QTest::addColumn<int>("kindRows");
        QTest::newRow("kind 0") << 0 << 3;
        QTest::newRow("kind 1") << 1 << 4;
        QTest::newRow("kind 2") << 2 << 1;
        QTest::newRow("kind 3") << 3 << 2;
    }
    void scanSummaryTable()
    {
        QFETCH(int, kind);
        QFETCH(int, kindRows);
        ModelTree tree;
        hmi::model::FileNode* file = documenttest::addFile();
        hmi::model::ScanNode* scan = scanOfKind(file->config(), kind);
        if (!scan)
            scan = scantest::addScan(file->config(), kind);
        ParamSysLocker locker;
        ReportGenerator generator(file->objectName(), QString());
        QString title;
        const ReportTable table = generator.buildScanSummaryTable(scan->entry()->objectName(), title);
        QVERIFY(title.contains(scan->entry()->label()));
        QVERIFY(table.size() >= 2);
        // Works for an inactive B10 as well: activeNames is applied to both nodes and the first
        // remaining name is compared, so B18 may lead the pair.
        QCOMPARE(firstNames(table).first(),
                 activeNames({memberOf(*scan, ScanMember::B10), memberOf(*scan, ScanMember::B18)}).first());
        QVERIFY(!table.first().label.isEmpty());
        // The closing rows under their own captions.
        const QStringList names = firstNames(table);
        QCOMPARE(names.mid(names.size() - 2),
                 activeNames({memberOf(*scan, ScanMember::B25), memberOf(*scan, ScanMember::B3)}));
        // The kind's rows just before them; kind 3's first one, T2, under its own caption.
        int labelled = 0;
        // Visits the kindRows rows before the last two. For kind 3 these are the positions size -
        // 4 and size - 3, of which the one with T2 has an empty label, so one labelled row is
        // expected; for kind 0 all three have to be labelled.
        for (int row = table.size() - 2 - kindRows; row < table.size() - 2; ++row)
            labelled += table.at(row).label.isEmpty() ? 0 : 1;
        QCOMPARE(labelled, kind == 3 ? kindRows - 1 : kindRows);
        // Position of the row that holds exactly B15 and B17, in this order. If there is none,
        // std::find_if returns end() and the result equals the size of the table.
        const int angles = int(std::find_if(table.begin(), table.end(),
                                            [&](const hmi::report::ReportRow& row) {
                                                return row.params
                                                       == QVector<Param*>{memberOf(*scan, ScanMember::B15),
                                                                          memberOf(*scan, ScanMember::B17)};
                                            })
                               - table.begin());
        // Rejects both a missing pair, whose position would be the table's size, and one among the
        // closing rows. After it the access to table.at(angles) is within range.
        QVERIFY(angles < table.size() - 2);
        QVERIFY(!table.at(angles).label.isEmpty());
        if (kind == 3)
            QCOMPARE(table.at(angles - 1).params.first(), memberOf(*scan, ScanMember::T2));
    }

    // The scan extra table exists for kind 2 with its value group on; a second probe
    // reference that designates nothing costs its row only.
    void scanExtraTable_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("groupOn");
        QTest::addColumn<bool>("brokenReference");
        QTest::addColumn<bool>("empty");
        // Only kind 2 with the group on yields rows. The group is on for the other three kinds as
        // well, which shows that the switch alone is not enough.
        QTest::newRow("kind 2, group off") << 2 << false << false << true;
        QTest::newRow("kind 2, group on") << 2 << true << false << false;
        QTest::newRow("kind 2, broken second probe") << 2 << true << true << false;
        QTest::newRow("kind 0") << 0 << true << false << true;
        QTest::newRow("kind 1") << 1 << true << false << true;
        QTest::newRow("kind 3") << 3 << true << false << true;
    }
    void scanExtraTable()
    {
        QFETCH(int, kind);
        QFETCH(bool, groupOn);
        QFETCH(bool, brokenReference);
        QFETCH(bool, empty);
        ModelTree tree;
        hmi::model::FileNode* file = documenttest::addFile();
        // A single-element probe for the scans of kinds 2 and 3 to use.
        scantest::addProbe(file->config(), scantest::probeClassOfType(3));
        hmi::model::ScanNode* scan = scanOfKind(file->config(), kind);
        if (!scan)
            scan = scantest::addScan(file->config(), kind);
        ParamSysLocker locker;
        auto* group = dynamic_cast<hmi::param::BoolValueLeaf*>(memberOf(*scan, ScanMember::N4f));
        group->setValue(groupOn);
        // Points the second reference at a name no probe has, which makes its lookup fail below
        // without removing a probe.
        if (brokenReference)
            scan->secondProbeRef().setValue(QStringLiteral("no such probe"));
        ReportGenerator generator(file->objectName(), QString());
        const ReportTable table = generator.buildScanExtraTable(scan->entry()->objectName());
        // The empty cases end right after this comparison, as there are no rows left to compare.
        QCOMPARE(table.isEmpty(), empty);
        if (empty)
            return;
        QList<Param*> expected{memberOf(*scan, ScanMember::N4f), memberOf(*scan, ScanMember::W8)};
        // Stays null when the lookup throws. The comparison after the try block ties this to the
        // data row, so a reference that is broken or intact against the plan fails the test and
        // does not quietly change the expected rows.
        hmi::model::ProbeNode* second = nullptr;
        try {
            second = scan->secondProbeRef().typedTarget();
        } catch (const hmi::param::ParamNotFoundException&) {
        }
        QCOMPARE(second == nullptr, brokenReference);
        if (second)
            expected << memberOf(*second, ProbeMember::PY);
        using S = ScanMember;
        // The W rows have an order of their own, beginning with W5 and ending with W3. In total 12
        // entries are expected, or 11 when the second probe is missing; P13 next to the end is
        // taken from the part and not from the scan.
        for (S member : {S::W5, S::W1, S::W2, S::W6, S::W7, S::W4, S::W3})
            expected << memberOf(*scan, member);
        expected << memberOf(*file->config()->part(), PartMember::P13) << memberOf(*scan, S::N4v);
        QCOMPARE(firstNames(table), activeNames(expected));
    }
};

// Supplies main() and runs the private slots above. The moc output is included after it because a
// class with Q_OBJECT that is defined in a source file needs its generated code in the same
// translation unit.
QTEST_MAIN(TestReportConfigTables)
#include "tst_reportconfigtables.moc"
