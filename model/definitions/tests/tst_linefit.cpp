// The least-squares line of sampled values: the fit by itself (exact lines, the points
// variant, the ranges that give no line, values that cannot be finite), then the owner
// under a scan, whose line, angle and span read the scan, its probe and its part.
#include "base/productcatalogue.h"
#include "model/config/partnode.h"
#include "model/config/probenode.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/config/wedgenode.h"
#include "model/definitions/linefit.h"
#include "model/definitions/partdefinitions.h"
#include "model/document/tests/documentfixture.h"

#include <cmath>

using namespace documenttest;

namespace {

// Entries whose values lie on a + b * (k * spacing): low and high both on the line, so
// the step does not matter.
LineFitInputs lineInputs(int entryCount, double a, double b, double spacing)
{
    LineFitInputs inputs;
    for (int k = 0; k < entryCount; ++k) {
        const double value = a + b * (k * spacing);
        inputs.entries << FitSample{1u, value, value};
    }
    inputs.indexSpacing = spacing;
    inputs.stepCount = 2;
    inputs.firstIndex = 0;
    inputs.indexCount = entryCount;
    return inputs;
}

bool isFinite(const FittedLine& line)
{
    return std::isfinite(line.intercept) && std::isfinite(line.slope);
}

bool isEmptyLine(const FittedLine& line)
{
    return line.intercept == 0.0 && line.slope == 0.0;
}

} // namespace

class TestLineFit : public Fixture
{
    Q_OBJECT

private slots:
    // Values exactly on a line give back its coefficients, over the whole list or over
    // a range inside it, also far from index 0 (where the sums of the raw positions
    // leave too few digits for the slope).
    void samplesOnALine_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<double>("spacing");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::newRow("rising") << 2.0 << 0.5 << 1.0 << 0 << 6;
        QTest::newRow("falling, fine spacing") << -3.0 << -4.0 << 0.25 << 0 << 5;
        QTest::newRow("flat") << 7.0 << 0.0 << 0.6 << 0 << 3;
        QTest::newRow("range inside the list") << 1.0 << 2.0 << 0.5 << 2 << 4;
        QTest::newRow("far from index 0") << -7.5 << 0.0011 << 1.0 << 100000 << 16;
        QTest::newRow("far from index 0, fine spacing") << 3.0 << -0.02 << 0.6 << 100000 << 64;
    }
    void samplesOnALine()
    {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(double, spacing);
        QFETCH(int, first);
        QFETCH(int, count);
        LineFitInputs inputs = lineInputs(first + count + 2, a, b, spacing);
        inputs.firstIndex = first;
        inputs.indexCount = count;
        const FittedLine line = fitLine(inputs);
        QVERIFY(std::abs(line.intercept - a) < 1e-9);
        QVERIFY(std::abs(line.slope - b) < 1e-9);
    }

    // The interpolated value lies at the step's share between low and high.
    void interpolation()
    {
        QCOMPARE(interpolatedValue({1u, 2.0, 6.0}, 4u), 3.0);
        QCOMPARE(interpolatedValue({4u, 2.0, 6.0}, 4u), 6.0);
        QCOMPARE(interpolatedValue({0u, -1.0, 1.0}, 7u), -1.0);
        // Taken as unsigned numbers: a large step is no negative share.
        QVERIFY(interpolatedValue({0xffffffffu, 0.0, 1.0}, 0xffffffffu) == 1.0);
    }

    // Unit directions with no offset and the origin at 0: the points are the directions
    // scaled by the values. Points on y = 1 + 2x give that line; an offset origin shifts it.
    void pointsAlongDirections()
    {
        LineFitInputs inputs;
        inputs.usePoints = true;
        inputs.stepCount = 1;
        const double xs[] = {0.5, 1.0, 2.0, 3.0};
        for (double x : xs) {
            const Vector2 point(x, 1.0 + 2.0 * x);
            inputs.entries << FitSample{0u, point.norm(), point.norm() + 5.0};
            inputs.directions << point.normalized();
        }
        inputs.indexCount = 4;
        FittedLine line = fitLine(inputs);
        QVERIFY(std::abs(line.intercept - 1.0) < 1e-9);
        QVERIFY(std::abs(line.slope - 2.0) < 1e-9);
        inputs.originX = 1.0;
        inputs.originY = 1.0;
        line = fitLine(inputs);
        // y + 1 = 1 + 2 (x + 1): y = 2 + 2x.
        QVERIFY(std::abs(line.intercept - 2.0) < 1e-9);
        QVERIFY(std::abs(line.slope - 2.0) < 1e-9);
    }

    // Every way to give no line: too few entries, too few indexes, and ranges the entries
    // or the directions do not cover (which were read unchecked), or sizes that disagree
    // (which stopped the process in the solver's checks).
    void rangesWithoutALine_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("directions");
        QTest::addColumn<bool>("usePoints");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("uncovered");
        QTest::newRow("no entries") << 0 << 0 << false << 0 << 5 << true;
        QTest::newRow("one entry") << 1 << 1 << false << 0 << 5 << true;
        QTest::newRow("no index") << 6 << 6 << false << 0 << 0 << false;
        QTest::newRow("one index") << 6 << 6 << false << 0 << 1 << false;
        QTest::newRow("two indexes") << 6 << 6 << false << 0 << 2 << false;
        QTest::newRow("negative count") << 6 << 6 << false << 0 << -3 << true;
        QTest::newRow("range beyond the entries") << 4 << 8 << false << 0 << 6 << true;
        QTest::newRow("range starting beyond the entries") << 4 << 8 << false << 5 << 3 << true;
        QTest::newRow("negative first index") << 6 << 6 << false << -1 << 3 << true;
        QTest::newRow("range beyond the directions") << 8 << 4 << true << 0 << 6 << true;
        QTest::newRow("no directions") << 8 << 0 << true << 0 << 3 << true;
        QTest::newRow("range at the largest index") << 6 << 6 << false << 0x7ffffffe << 3 << true;
    }
    void rangesWithoutALine()
    {
        QFETCH(int, entries);
        QFETCH(int, directions);
        QFETCH(bool, usePoints);
        QFETCH(int, first);
        QFETCH(int, count);
        QFETCH(bool, uncovered);
        LineFitInputs inputs = lineInputs(entries, 1.0, 1.0, 1.0);
        for (int k = 0; k < directions; ++k)
            inputs.directions << Vector2(1.0, 0.0);
        inputs.usePoints = usePoints;
        inputs.firstIndex = first;
        inputs.indexCount = count;
        QVERIFY(isEmptyLine(fitLine(inputs)));
        // The fits themselves refuse a range they do not cover, whatever its length.
        if (uncovered)
            QVERIFY(isEmptyLine(usePoints ? fitPoints(inputs) : fitSamples(inputs)));
    }

    void solverSizes()
    {
        QVERIFY(isEmptyLine(solveLine({1.0, 2.0, 3.0}, {1.0, 2.0})));
        QVERIFY(isEmptyLine(solveLine({1.0}, {1.0})));
        const FittedLine line = solveLine({0.0, 1.0}, {1.0, 3.0});
        QVERIFY(std::abs(line.intercept - 1.0) < 1e-12 && std::abs(line.slope - 2.0) < 1e-12);
    }

    // A step count of 0, a direction of length 0 or an index spacing of 0 (every value
    // at one position, which fixes no slope) leaves nothing finite.
    void valuesThatCannotBeFinite()
    {
        QVERIFY(!isFinite(fitLine(lineInputs(5, 1.0, 1.0, 0.0))));
        QVERIFY(!isFinite(solveLine({0.1, 0.1, 0.1}, {1.0, 2.0, 4.0})));
        LineFitInputs samples = lineInputs(5, 1.0, 1.0, 1.0);
        samples.stepCount = 0;
        QVERIFY(!isFinite(fitLine(samples)));
        LineFitInputs points = lineInputs(5, 1.0, 1.0, 1.0);
        points.usePoints = true;
        for (int k = 0; k < 5; ++k)
            points.directions << Vector2(1.0, double(k));
        QVERIFY(isFinite(fitLine(points)));
        points.directions[2] = Vector2(0.0, 0.0);
        QVERIFY(!isFinite(fitLine(points)));
    }

    // --- the owner under a scan ------------------------------------------------------------------

    // The owner reads the scan's first index, count and step count and the probe's
    // spacing: entries on a line over the scan's range give that line, entries beyond
    // the range do not count, and the angle follows the slope.
    void ownerFitsTheScansRange()
    {
        Owned owned = ownerUnderScan();
        ParamSysLocker locker(false);
        const double spacing = owned.spacing;
        setRange(owned.scan, 1, 4, 4);
        // Index 0 and 5 lie off the line: outside the range [1, 4].
        addEntries(owned.owner, {100.0, 3.0 + 0.5 * spacing, 3.0 + 1.0 * spacing, 3.0 + 1.5 * spacing,
                                 3.0 + 2.0 * spacing, -50.0});
        owned.owner->lineFit.refresh();
        QVERIFY(std::abs(owned.owner->lineFit.intercept() - 3.0) < 1e-9);
        QVERIFY(std::abs(owned.owner->lineFit.slope() - 0.5) < 1e-9);
        QVERIFY(owned.owner->lineFit.isValid());
        const double degrees = std::asin(0.5) * 180.0 / M_PI;
        QVERIFY(std::abs(owned.owner->fitAngle.value() - degrees) < 1e-9);
        QVERIFY(owned.owner->fitAngle.isValid());
        owned.owner->usePoints.setValue(true);
        // Points need directions: none given, no line.
        owned.owner->lineFit.refresh();
        QVERIFY(isEmptyLine({owned.owner->lineFit.intercept(), owned.owner->lineFit.slope()}));
        QCOMPARE(owned.owner->fitAngle.value(), 0.0);
        // The line is due again after a change of an entry.
        owned.owner->usePoints.setValue(false);
        static_cast<FitEntry*>(owned.owner->entries.children().at(4))->lowValue.setValue(3.0 + 2.0 * spacing + 1.0);
        owned.owner->lineFit.refresh();
        QVERIFY(std::abs(owned.owner->lineFit.slope() - 0.5) > 1e-3);
        ParamSys::discardPending();
    }

    // The line, and the angle over it, are due again when the probe's pitch changes: the
    // indexes' positions move with it.
    void lineFollowsTheProbesPitch()
    {
        Owned owned = ownerUnderScan();
        ParamSysLocker locker(false);
        const double spacing = owned.spacing;
        QVERIFY(spacing > 0.0);
        setRange(owned.scan, 0, 3, 2);
        addEntries(owned.owner, {3.0, 3.0 + 0.5 * spacing, 3.0 + 1.0 * spacing, 3.0 + 1.5 * spacing});
        owned.owner->lineFit.refresh();
        QVERIFY(std::abs(owned.owner->lineFit.slope() - 0.5) < 1e-9);
        auto* pitch = static_cast<DoubleLeaf*>(owned.owner->probe()->definition(ProbeDefinitions::PitchPrimary));
        QVERIFY(pitch->setValue(2.0 * spacing));
        owned.owner->lineFit.refresh();
        QVERIFY(std::abs(owned.owner->lineFit.slope() - 0.25) < 1e-9);
        QVERIFY(std::abs(owned.owner->fitAngle.value() - std::asin(0.25) * 180.0 / M_PI) < 1e-9);
        ParamSys::discardPending();
    }

    // The group's node classes are known by their names; the node's type path runs
    // through its two levels. The group's computed value is named in its own context.
    void groupNodeClasses()
    {
        ParamSysLocker locker(false);
        Param holder(nullptr, QStringLiteral("holder"));
        const linefit::GroupItem4 item(&holder, QStringLiteral("item"));
        const linefit::GroupNode node(&holder, QStringLiteral("node"));
        QCOMPARE(item.className(), QStringLiteral("LineFitOwner::GroupItem4"));
        QCOMPARE(node.className(), QStringLiteral("LineFitOwner::GroupNode"));
        const QString path = node.typeName();
        const int base = path.indexOf(QStringLiteral("LineFitOwner::GroupNodeBase"));
        const int level = path.indexOf(QStringLiteral("LineFitOwner::GroupNodeLevel"));
        const int own = path.lastIndexOf(QStringLiteral("LineFitOwner::GroupNode"));
        QVERIFY(path.startsWith(Param::staticTypeName()));
        QVERIFY(base > 0 && base < level && level < own);
        QCOMPARE(node.typeName(), linefit::GroupNode::staticTypeName());
        const linefit::GroupValue8 value(&holder, QStringLiteral("value"));
        QCOMPARE(value.typeName(),
                 KeptDerivedLeaf<double>::staticTypeName() + QStringLiteral("[LineFitOwner::GroupValue8]"));
        QCOMPARE(value.label(), QStringLiteral("Fit group value"));
        ParamSys::discardPending();
    }

    // An entry list that fails its own check gives the empty line.
    void invalidEntriesGiveNoLine()
    {
        Owned owned = ownerUnderScan();
        ParamSysLocker locker(false);
        setRange(owned.scan, 0, 3, 2);
        addEntries(owned.owner, {1.0, 2.0, 3.0, 4.0});
        owned.owner->lineFit.refresh();
        QVERIFY(!isEmptyLine({owned.owner->lineFit.intercept(), owned.owner->lineFit.slope()}));
        new Param(&owned.owner->entries, QStringLiteral("stranger"));
        QVERIFY(!owned.owner->entries.isValid());
        owned.owner->lineFit.refresh();
        QVERIFY(isEmptyLine({owned.owner->lineFit.intercept(), owned.owner->lineFit.slope()}));
        ParamSys::discardPending();
    }

    // What cannot be finite is stored as it comes out, and the node holding it is
    // invalid, with a message: a step count of 0 (line and angle), a direction of length
    // 0, the arcsine of a slope beyond 1 (the angle only; the arctangent of the points'
    // fit stays finite), a span over a speed of 0.
    void valuesThatCannotBeFiniteAreInvalid_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<bool>("lineValid");
        QTest::addColumn<bool>("angleValid");
        QTest::addColumn<bool>("spanValid");
        QTest::newRow("step count 0") << "stepCount" << false << false << false;
        QTest::newRow("zero direction") << "direction" << false << false << false;
        QTest::newRow("arcsine of slope 2") << "steepLine" << true << false << true;
        QTest::newRow("arctangent of slope 2") << "steepPoints" << true << true << true;
        QTest::newRow("span over speed 0") << "speed" << true << true << false;
    }
    void valuesThatCannotBeFiniteAreInvalid()
    {
        QFETCH(QString, cause);
        QFETCH(bool, lineValid);
        QFETCH(bool, angleValid);
        QFETCH(bool, spanValid);
        Owned owned = ownerUnderScan();
        ParamSysLocker locker(false);
        LineFitOwner* owner = owned.owner;
        const double spacing = owned.spacing;
        setRange(owned.scan, 0, 3, cause == QLatin1String("stepCount") ? 0 : 2);
        const double slope = cause.startsWith(QLatin1String("steep")) ? 2.0 : 0.25;
        QVector<double> values;
        QVector<Vector2> directions;
        for (int k = 0; k < 4; ++k) {
            // Points on y = 1 + slope * x, reached along their directions.
            const Vector2 point(1.0 + k, 1.0 + slope * (1.0 + k));
            values << (cause == QLatin1String("steepPoints") || cause == QLatin1String("direction")
                           ? point.norm()
                           : 1.0 + slope * (k * spacing));
            directions << point.normalized();
        }
        if (cause == QLatin1String("direction")) {
            directions[1] = Vector2(0.0, 0.0);
            owner->usePoints.setValue(true);
        }
        if (cause == QLatin1String("steepPoints"))
            owner->usePoints.setValue(true);
        if (cause == QLatin1String("speed")) {
            PartNode* part = owned.config->part();
            for (PartDefinitions::Row row : {PartDefinitions::LongitudinalVelocity, PartDefinitions::ShearVelocity})
                static_cast<DoubleLeaf*>(part->definition(row))->setValue(0.0);
        }
        owner->setDirections(directions);
        addEntries(owner, values);
        owner->lineFit.refresh();
        const double angle = owner->fitAngle.value();
        const double span = owner->fitSpan.value();
        QCOMPARE(isFinite({owner->lineFit.intercept(), owner->lineFit.slope()}), lineValid);
        QCOMPARE(std::isfinite(angle), angleValid);
        QCOMPARE(std::isfinite(span), spanValid);
        const struct
        {
            const Param* node;
            bool valid;
        } expected[] = {{&owner->lineFit, lineValid}, {&owner->fitAngle, angleValid}, {&owner->fitSpan, spanValid}};
        for (const auto& node : expected) {
            QString message = QStringLiteral("");
            QCOMPARE(node.node->validate(message), node.valid);
            QCOMPARE(message.isEmpty(), node.valid);
            QCOMPARE(node.node->isValid(), node.valid);
        }
        if (cause == QLatin1String("steepPoints"))
            QVERIFY(std::abs(angle - std::atan(2.0) * 180.0 / M_PI) < 1e-9);
        ParamSys::discardPending();
    }

    // The line evaluated where the probe sits; the span is symmetric in the intercept
    // and the wedge's height.
    void valuesReadFromTheProbe()
    {
        Owned owned = ownerUnderScan();
        ParamSysLocker locker(false);
        LineFitOwner* owner = owned.owner;
        setRange(owned.scan, 0, 3, 2);
        // A flat line: the value is the intercept wherever it is evaluated.
        addEntries(owner, {4.0, 4.0, 4.0, 4.0});
        QVERIFY(std::abs(owner->fitLineValue.value() - 4.0) < 1e-9);
        QVERIFY(owner->fitLineValue.isValid());
        ProbeNode* probe = owner->probe();
        WedgeNode* wedge = probe->wedge();
        const double speed = owned.scan->childAs<DerivedLeaf<double>>(14)->value();
        QVERIFY(speed > 0.0);
        wedge->height.setValue(1.0);
        QVERIFY(std::abs(owner->fitSpan.value() - 2.0 * 3.0 / speed) < 1e-9);
        wedge->height.setValue(7.0);
        QVERIFY(std::abs(owner->fitSpan.value() - 2.0 * 3.0 / speed) < 1e-9);
        ParamSys::discardPending();
    }

    // The group's constant members.
    void groupConstants()
    {
        Owned owned = ownerUnderScan();
        ParamSysLocker locker(false);
        LineFitOwner* owner = owned.owner;
        QCOMPARE(owner->targetProduct.value(), hmi::ProductCatalogue::defaultProductId());
        QCOMPARE(owner->targetProduct.defaultValue(), hmi::ProductCatalogue::defaultProductId());
        QCOMPARE(TargetProductParam::availableProducts(), hmi::productCatalogue().listProductFiles());
        QVERIFY(owner->targetProduct.accepts(QString()));
        QCOMPARE(owner->targetProduct.attribute(), 1);
        QCOMPARE(owner->groupFlag.attribute(), 0);
        QVERIFY(FitOwnerFlag::ownerTypeName().startsWith(Param::staticTypeName()));
        QVERIFY(FitOwnerFlag::ownerTypeName().contains(LineFitOwner::staticClassName()));
        QCOMPARE(int(owner->quantity.flags()), 6);
        QCOMPARE(owner->quantity.minimum(), 0.0);
        QCOMPARE(owner->quantity.shortLabel(), owner->quantity.infoText());
        QCOMPARE(owner->lineFit.className(), QStringLiteral("model::LineFitParam"));
        QVERIFY(owner->lineFit.typeName().contains(DerivedParam::staticClassName()));
        for (int i = 0; i < LineFitDefinitions::table.placementCount; ++i) {
            const DefinitionPlacement& placement = LineFitDefinitions::table.placements[i];
            Param* child = owner->children().at(placement.place - 1);
            QCOMPARE(child->objectName(), QString::fromLatin1(placement.nodeName));
            QCOMPARE(child->className(),
                     QString::fromLatin1(LineFitDefinitions::table.row(placement.row).className));
        }
        ParamSys::discardPending();
    }

private:
    struct Owned
    {
        ConfigNode* config;
        ScanNode* scan;
        LineFitOwner* owner;
        double spacing;
    };

    // An owner under the file's first scan entry, as the fit expects it.
    static Owned ownerUnderScan()
    {
        ConfigNode* config = addFile()->config();
        ParamSysLocker locker(false);
        Param* entry = config->scans()->children().first();
        ScanNode* scan = scanOf(entry);
        auto* owner = new LineFitOwner(entry, QStringLiteral("lineFitOwner"));
        ProbeNode* probe = owner->probe();
        const double spacing = static_cast<DoubleLeaf*>(probe->definition(ProbeDefinitions::PitchPrimary))->value();
        return {config, scan, owner, spacing};
    }

    static void setRange(ScanNode* scan, int first, int last, int stepCount)
    {
        scan->childAs<IntLeaf>(53)->setValue(last);
        scan->childAs<IntLeaf>(52)->setValue(first);
        scan->childAs<IntLeaf>(4)->setValue(stepCount);
        QCOMPARE(scan->childAs<ValueLeaf<qint32>>(56)->value(), last - first + 1);
    }

    // One entry per value, low and high both at it.
    static void addEntries(LineFitOwner* owner, const QVector<double>& values)
    {
        for (double value : values) {
            auto* entry = static_cast<FitEntry*>(owner->entries.appendElement(QString()));
            entry->step.setValue(1u);
            entry->lowValue.setValue(value);
            entry->highValue.setValue(value);
        }
    }
};

QTEST_GUILESS_MAIN(TestLineFit)
#include "tst_linefit.moc"
