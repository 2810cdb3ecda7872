/*
 * Tests the wedge of a probe and the probe's placement on its part. The usual path is newConfig
 * for a part shape, addProbe for a probe with a wedge of some class, then writes to leaves and
 * comparisons of the leaves computed from them. Expected numbers come from formulas written out in
 * the tests, from named constants, or from the stored texts near the top. The reading tests hand
 * fromXml an element of some version and check the resulting values and that the caller's element
 * was not edited. Some tests need no document and hang a wedge or single leaves under a plain
 * Param.
 */
#include "model/config/partfeature.h"
#include "model/config/partnode.h"
#include "model/config/placementconstants.h"
#include "model/config/probelist.h"
#include "model/config/probeplacementnode.h"
#include "model/config/probetypes.h"
#include "model/config/wedgenode.h"
#include "model/document/tests/documentfixture.h"
#include "param/xmlcontext.h"

#include "base/logger.h"

#include <QDomDocument>
#include <QRegularExpression>
#include <QTextStream>

#include <cmath>
#include <limits>

using namespace documenttest;
using D = ProbeDefinitions;

namespace {

constexpr double pi = 3.14159265358979323846;

// The angle leaves hold degrees, while the standard trigonometric functions and the wedge's
// geometry record work in radians, so expected values pass through here.
double radians(double degrees)
{
    return degrees * pi / 180.0;
}

// Gives a new file's configuration the part shape a test asks for: 0 is flat, 1 is curved with a
// diameter of 100, 2 is curved with a bore of 80. The locker ends with the function, so the shape
// is in place before a probe is added and its wedge is fitted to the part.
ConfigNode* newConfig(int shape = 0)
{
    FileNode* file = addFile();
    ParamSysLocker locker(false);
    file->config()->validationMode()->setValue(ConfigStateEnum(0));
    file->config()->part()->shape()->setValue(PartEnum(shape));
    return file->config();
}

// A probe of a class with a wedge of a class, in their own transaction.
ProbeNode* addProbe(ConfigNode* config, const QString& name, const QString& type, const QString& wedge = QString())
{
    // The wedge is changed to another class only where the probe did not start with the wanted
    // one. The change replaces the wedge object, so a caller has to take probe->wedge() from the
    // returned probe and must not keep a pointer from before the change.
    ParamSysLocker locker(false);
    auto* probe = dynamic_cast<ProbeNode*>(config->probes()->addElement(name, type));
    if (!wedge.isEmpty() && probe->wedge()->typeTag() != wedge)
        probe->wedgeList()->changeElementType(probe->wedge(), wedge);
    return probe;
}

// The cast is not checked at run time, so the row has to be one whose leaf holds a double.
void setPartVelocity(ConfigNode* config, PartDefinitions::Row row, double value)
{
    static_cast<ValueLeaf<double>*>(config->part()->definition(row))->setValue(value);
}

// The tolerance is scaled by the larger of the two magnitudes, which suits ratios as small as a
// sine divided by a velocity. Two zeros compare as equal, since 0 <= 0, and a value that is no
// number fails the comparison.
bool relativelyEqual(double a, double b, double tolerance)
{
    return std::abs(a - b) <= tolerance * std::max(std::abs(a), std::abs(b));
}

// Builds the form in which a leaf is stored, an element with its value in an attribute. The value
// is passed as text, so a test can write exactly what a file would hold.
QDomElement leafElement(QDomDocument& document, QDomElement parent, const QString& name, const QString& value)
{
    QDomElement child = document.createElement(name);
    child.setAttribute(QStringLiteral("value"), value);
    parent.appendChild(child);
    return child;
}

// The element as text, children included: what a reader must leave as it was.
QString elementText(const QDomElement& element)
{
    QString text;
    QTextStream stream(&text);
    element.save(stream, 1);
    return text;
}

// The element with its attributes in name order (a document keeps them in no order),
// one line per element.
QString canonicalText(const QDomElement& element, int depth = 0)
{
    // Attributes are collected and sorted by name, then the child elements follow one level
    // deeper, in document order. Thus <width value="12"/> at depth 2 becomes two spaces and width
    // value="12". The order of elements still counts in a comparison; the order of attributes and
    // the indentation of the source do not.
    QStringList attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i) {
        const QDomAttr attribute = map.item(i).toAttr();
        attributes << attribute.name() + QStringLiteral("=\"") + attribute.value() + QLatin1Char('"');
    }
    attributes.sort();
    QString text = QString(depth, QLatin1Char(' ')) + element.tagName() + QLatin1Char(' ') + attributes.join(QLatin1Char(' '))
                   + QLatin1Char('\n');
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        text += canonicalText(child, depth + 1);
    return text;
}

// A missing child gives a null element, whose attribute is empty and reads as 0. A test that must
// tell a missing element from a stored value therefore has to expect something other than 0.
double valueIn(const QDomElement& element, const QString& name)
{
    return element.firstChildElement(name).attribute(QStringLiteral("value")).toDouble();
}

// A wedge whose class stores an older form: its upgrades still work on a copy.
class OlderFormWedge : public WedgeNode
{
public:
    using WedgeNode::WedgeNode;
    // Below the version 4 of the element that upgradeNeverEditsTheCallersElement reads, so the
    // element is newer than the class's own form.
    int formatVersion() const override { return 3; }
};

// A node whose children are active while it says so.
class SwitchedHolder : public Param
{
public:
    using Param::Param;
    // A question about a child is answered by the switch, while a null child asks about the holder
    // itself and goes to the base class. A leaf hung below it can thus be made active or inactive
    // with no wedge around it.
    bool isChildActive(const Param* child) const override { return child ? on : Param::isChildActive(child); }
    bool on = true;
};

// E has to be the enum type of the leaf in that row, because the cast is unchecked. The number is
// turned into E before it is written.
template <typename E>
void setProbeEnum(ProbeNode* probe, D::Row row, int value)
{
    static_cast<ValueLeaf<E>*>(probe->definition(row))->setValue(E(value));
}

// The stored forms of four wedges as the wedge wrote them before its children were
// built from definition rows.
// a probe-sized wedge of a linear array
const char storedProbeSized[] =
    " <wedges xmlLevel=\"Persistent\">\n"
    "  <wedge class=\"model::ProbeSizedWedge\" version=\"5\" type=\"model::ProbeSizedWedge\">\n"
    "   <identText1 value=\"Wedge\"/>\n"
    "   <identText2 value=\"W-1\"/>\n"
    "   <identText3 value=\"\"/>\n"
    "   <wedgeEnabled value=\"true\"/>\n"
    "   <velocity value=\"2330\"/>\n"
    "   <width value=\"12\"/>\n"
    "   <length value=\"21.100000739097595\"/>\n"
    "   <height value=\"0\"/>\n"
    "   <elementHeight value=\"20\"/>\n"
    "   <primaryOffsetInput value=\"0\"/>\n"
    "   <secondaryOffset value=\"0\"/>\n"
    "   <normalOffset value=\"1.25\"/>\n"
    "  </wedge>\n"
    " </wedges>\n";
// a rotated wedge on a curved part
const char storedRotatedCurved[] =
    " <wedges xmlLevel=\"Persistent\">\n"
    "  <wedge class=\"model::RotatedWedge\" version=\"5\" type=\"model::RotatedWedge\">\n"
    "   <identText1 value=\"Wedge\"/>\n"
    "   <identText2 value=\"W-1\"/>\n"
    "   <identText3 value=\"\"/>\n"
    "   <wedgeEnabled value=\"true\"/>\n"
    "   <velocity value=\"2330\"/>\n"
    "   <contactShape value=\"2\"/>\n"
    "   <wedgeAngle value=\"36.1\"/>\n"
    "   <contactDiameter value=\"100\"/>\n"
    "   <width value=\"20\"/>\n"
    "   <length value=\"30\"/>\n"
    "   <height value=\"20\"/>\n"
    "   <elementHeight value=\"10\"/>\n"
    "   <roofAngle value=\"-4.5\"/>\n"
    "   <primaryOffsetInput value=\"0\"/>\n"
    "   <secondaryOffset value=\"0\"/>\n"
    "   <normalOffset value=\"1.25\"/>\n"
    "  </wedge>\n"
    " </wedges>\n";
// a zero-angle wedge of a single element
const char storedZeroAngle[] =
    " <wedges xmlLevel=\"Persistent\">\n"
    "  <wedge class=\"model::ZeroAngleWedge\" version=\"5\" type=\"model::ZeroAngleWedge\">\n"
    "   <identText1 value=\"Wedge\"/>\n"
    "   <identText2 value=\"W-1\"/>\n"
    "   <identText3 value=\"\"/>\n"
    "   <wedgeEnabled value=\"false\"/>\n"
    "   <velocity value=\"2330\"/>\n"
    "   <waveMode value=\"1\"/>\n"
    "   <contactShape value=\"0\"/>\n"
    "   <refractedAngle value=\"40\"/>\n"
    "   <width value=\"6.349999904632568\"/>\n"
    "   <length value=\"10.49\"/>\n"
    "   <height value=\"8.66\"/>\n"
    "   <elementHeight value=\"3.17\"/>\n"
    "   <primaryOffsetInput value=\"5.011\"/>\n"
    "   <secondaryOffset value=\"0\"/>\n"
    "   <normalOffset value=\"1.25\"/>\n"
    "  </wedge>\n"
    " </wedges>\n";
// a rotated wedge of a single element
const char storedRotatedSingle[] =
    " <wedges xmlLevel=\"Persistent\">\n"
    "  <wedge class=\"model::RotatedWedge\" version=\"5\" type=\"model::RotatedWedge\">\n"
    "   <identText1 value=\"Wedge\"/>\n"
    "   <identText2 value=\"W-1\"/>\n"
    "   <identText3 value=\"\"/>\n"
    "   <wedgeEnabled value=\"false\"/>\n"
    "   <velocity value=\"2330\"/>\n"
    "   <waveMode value=\"1\"/>\n"
    "   <contactShape value=\"0\"/>\n"
    "   <wedgeAngle value=\"27.62500211464712\"/>\n"
    "   <refractedAngle value=\"40\"/>\n"
    "   <width value=\"6.349999904632568\"/>\n"
    "   <length value=\"10.49\"/>\n"
    "   <height value=\"8.66\"/>\n"
    "   <elementHeight value=\"3.17\"/>\n"
    "   <roofAngle value=\"0\"/>\n"
    "   <primaryOffsetInput value=\"5.011\"/>\n"
    "   <secondaryOffset value=\"0\"/>\n"
    "   <elevation value=\"3.1750000000000003\"/>\n"
    "   <normalOffset value=\"1.25\"/>\n"
    "  </wedge>\n"
    " </wedges>\n";

} // namespace

class TestWedgeNode : public Fixture
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Set before the fixture starts, so that its start-up runs under the same log level as the
        // tests.
        setLogLevel(LogCritical);
        Fixture::initTestCase();
    }

    // Element names in files: the children of a wedge and of a placement, in order.
    void storedNames()
    {
        // The comparison covers names and order, so adding, renaming or moving a child fails here.
        // The 32 names of the wedge include computed children such as criticalAngleL and
        // curvatureLift, which do not appear in the stored texts above.
        ConfigNode* config = newConfig();
        ProbeNode* probe = config->probes()->probe(0);
        ParamSysLocker locker(true);
        QStringList names;
        for (const Param* child : probe->wedge()->children())
            names << child->objectName();
        QCOMPARE(names, QStringList({"ownerLink", "wedgeMode", "identText1", "identText2", "identText3",
                                     "wedgeEnabled", "velocity", "waveMode", "criticalAngleL", "criticalAngleS",
                                     "contactShape", "wedgeAngle", "refractedAngle", "contactDiameter",
                                     "contactRadius", "width", "length", "curvatureLift", "height", "elementHeight",
                                     "roofAngle", "primaryOffsetInput", "primaryOffset", "secondaryOffset",
                                     "elevation", "elevationOnCurve", "normalOffset", "referencePoint",
                                     "referenceFrame", "referencePointRef", "probePlacement", "probeOrigin"}));
        names.clear();
        for (const Param* child : probe->beam()->children())
            names << child->objectName();
        QCOMPARE(names, QStringList({"referenceProbe", "relativeMode", "separation", "scanOffset", "indexOffset",
                                     "positionX", "positionY", "positionZ", "angleAboutX", "skew", "angleAboutY",
                                     "skewInFirstSet", "translation", "rotation"}));
        QCOMPARE(probe->beam()->objectName(), QStringLiteral("beam"));
        QCOMPARE(WedgeNode::wedgeModeTypeName(1), RotatedWedge::staticClassName());
    }

    // What a wedge writes into a configuration file, for each kind of wedge and probe: the
    // same as before its children were built from definition rows, for the same values,
    // and the same again after that form is read back.
    void storedForm_data()
    {
        // Two flags choose the halves of the test. With sameHistory the wedge is set to the stored
        // values by hand and what it writes is compared; with readBack the stored text is read
        // into the wedge and what it then writes is compared. A row may use one half or both.
        QTest::addColumn<int>("partShape");
        QTest::addColumn<QString>("probeClass");
        QTest::addColumn<QString>("wedgeClass");
        QTest::addColumn<bool>("sameHistory");
        QTest::addColumn<bool>("readBack");
        QTest::addColumn<QString>("stored");
        QTest::newRow("probe-sized wedge") << 0 << LinearArrayProbe::staticClassName()
                                           << ProbeSizedWedge::staticClassName() << true << true
                                           << QString::fromLatin1(storedProbeSized);
        QTest::newRow("rotated wedge on a curved part") << 1 << LinearArrayProbe::staticClassName()
                                                        << RotatedWedge::staticClassName() << true << true
                                                        << QString::fromLatin1(storedRotatedCurved);
        // Read back, its forced angles refit the length: only the written form is compared.
        QTest::newRow("zero-angle wedge") << 0 << SingleElementProbe::staticClassName()
                                          << ZeroAngleWedge::staticClassName() << true << false
                                          << QString::fromLatin1(storedZeroAngle);
        // The wedge this one replaced no longer hands over its refracted angle, so the
        // refits on the way differ: only the read-back is compared.
        QTest::newRow("single element, rotated wedge") << 0 << SingleElementProbe::staticClassName()
                                                       << RotatedWedge::staticClassName() << false << true
                                                       << QString::fromLatin1(storedRotatedSingle);
    }
    void storedForm()
    {
        QFETCH(int, partShape);
        QFETCH(QString, probeClass);
        QFETCH(QString, wedgeClass);
        QFETCH(bool, sameHistory);
        QFETCH(bool, readBack);
        QFETCH(QString, stored);
        ConfigNode* config = newConfig(partShape);
        ProbeNode* probe = addProbe(config, "p", probeClass, wedgeClass);
        // The refracted angle is never offered, so never written: the wedge angle is what
        // a file keeps of the two.
        QString expected = stored;
        // Removes whole lines, with their indentation and line end. The first two texts have no
        // such line and stay as they are; the two of a single element lose one line each.
        expected.remove(QRegularExpression(QStringLiteral("   <refractedAngle [^\\n]*\\n")));
        QDomDocument parsed;
        QVERIFY(parsed.setContent(expected));
        const QStringList expectedText = canonicalText(parsed.documentElement()).split(QLatin1Char('\n'));
        // A function rather than a value, because the list has to be written afresh both after the
        // values are set and after the stored form is read. Splitting into lines lets a failed
        // comparison point at the first element that differs.
        const auto written = [probe] {
            return canonicalText(XmlContext(probe->wedgeList(), XmlContext::Persistent).document().documentElement())
                .split(QLatin1Char('\n'));
        };

        if (sameHistory) {
            ParamSysLocker locker(false);
            WedgeNode* wedge = probe->wedge();
            wedge->identText2.setValue(QStringLiteral("W-1"));
            // Single-element probes get their angle through the refracted one, and the wave mode
            // is written first because it picks the part velocity used for the conversion. Other
            // probes with a rotated wedge get the wedge angle itself. A probe-sized wedge on an
            // array takes neither branch and keeps the angles it has.
            if (wedge->probeFlag()) {
                wedge->waveMode.setValue(1);
                wedge->refractedAngle.setValue(40.0);
            } else if (wedge->wedgeModeCode() == 1) {
                wedge->wedgeAngle.setValue(36.1);
                wedge->roofAngle.setValue(-4.5);
            }
            wedge->normalOffset.setValue(1.25);
        }
        if (sameHistory)
            QCOMPARE(written(), expectedText);

        if (!readBack)
            return;
        // The read uses the text with its refractedAngle line, while the comparison uses the text
        // without it. For the rotated wedge of a single element the two angles agree: sin 40 *
        // 2330 / 3230 is about 0.4637, the sine of the stored 27.625 degrees.
        QDomDocument old;
        QVERIFY(old.setContent(stored));
        {
            ParamSysLocker locker(false);
            // The document's root is the list of wedges, so the wedge itself is its first child
            // element.
            probe->wedge()->fromXml(old.documentElement().firstChildElement());
        }
        QCOMPARE(written(), expectedText);
    }

    // A single-element probe's wedge read back: the wedge angle as stored, the refracted
    // angle that follows from it, whatever order the velocities are told in.
    void storedAnglesReadBack()
    {
        ConfigNode* config = newConfig();
        ProbeNode* probe = addProbe(config, "p", SingleElementProbe::staticClassName(), RotatedWedge::staticClassName());
        {
            ParamSysLocker locker(false);
            WedgeNode* wedge = probe->wedge();
            wedge->waveMode.setValue(1);
            // Velocity and wave mode are both in place before the refracted angle is written, so
            // the wedge angle is worked out from 2700 and the shear velocity 3230.
            wedge->velocity.setValue(2700.0);
            wedge->refractedAngle.setValue(40.0);
        }
        XmlContext context(probe->wedgeList(), XmlContext::Persistent);
        const QDomElement stored = context.document().documentElement().firstChildElement();
        const double storedAngle = valueIn(stored, QStringLiteral("wedgeAngle"));
        // Shows that the new velocity went into the stored angle: with 2700 it is asin(sin 40 *
        // 2700 / 3230), about 32.5 degrees, while the usual 2330 would give about 27.6. A missing
        // element would read as 0 and fail as well.
        QVERIFY(storedAngle > 30.0);

        // The second probe starts with the default velocity, so its angles agree with the first
        // one's only if the velocity and the wedge angle are both taken from the element.
        ProbeNode* other = addProbe(config, "q", SingleElementProbe::staticClassName(), RotatedWedge::staticClassName());
        {
            ParamSysLocker locker(false);
            other->wedge()->fromXml(stored);
        }
        ParamSysLocker locker(true);
        const WedgeNode* wedge = other->wedge();
        QCOMPARE(wedge->velocity.value(), 2700.0);
        QCOMPARE(wedge->wedgeAngle.value(), storedAngle);
        // The refracted angle is not in the stored form and has to be worked out again from the
        // wedge angle and the velocities. The way through sine and arcsine costs some rounding,
        // hence a tolerance here and an exact comparison for the wedge angle.
        QVERIFY(std::abs(wedge->refractedAngle.value() - 40.0) < 1e-9);
    }

    // sin(wedge angle) / vw = sin(refracted angle) / vp, whichever of the two is written.
    // A refracted angle of 45 is the one a wedge starts with: writing it keeps its value,
    // and a later velocity change still moves the wedge angle only.
    void snell_data()
    {
        QTest::addColumn<int>("waveMode");
        QTest::addColumn<double>("angle");
        QTest::addColumn<bool>("refractedWritten");
        // Six angles in two wave modes, written from either side, make 24 rows. Wedge angles are
        // taken at a quarter because a large one has no refracted angle: at 18.75 degrees in mode
        // 0 the ratio is 0.321 * 5920 / 2330, about 0.82, while at 75 degrees it would be about
        // 2.45.
        for (const double angle : {1.0, 12.5, 30.0, 45.0, 60.0, 75.0})
            for (const int mode : {0, 1}) {
                QTest::addRow("refracted %g, mode %d", angle, mode) << mode << angle << true;
                QTest::addRow("wedge %g, mode %d", angle / 4.0, mode) << mode << angle / 4.0 << false;
            }
    }
    void snell()
    {
        QFETCH(int, waveMode);
        QFETCH(double, angle);
        QFETCH(bool, refractedWritten);
        ConfigNode* config = newConfig();
        ProbeNode* probe = addProbe(config, "ut", SingleElementProbe::staticClassName(), RotatedWedge::staticClassName());
        ParamSysLocker locker(false);
        WedgeNode* wedge = probe->wedge();
        wedge->waveMode.setValue(waveMode);
        // Writing a refracted angle of 45 may store nothing and return false, because the wedge
        // already has it, so that result is not checked. A written wedge angle has to be taken, so
        // its result is.
        if (refractedWritten)
            wedge->refractedAngle.setValue(angle);
        else
            QVERIFY(wedge->wedgeAngle.setValue(angle));
        // Works out both sides of Snell's law from the leaves' present values. The wave mode is
        // captured by reference, so the part velocity, 3230 in mode 1 and 5920 in mode 0, follows
        // the local variable when the test changes it further down.
        const auto holds = [&] {
            const double vp = waveMode == 1 ? 3230.0 : 5920.0;
            const double lhs = std::sin(radians(wedge->wedgeAngle.value())) / wedge->velocity.value();
            const double rhs = std::sin(radians(wedge->refractedAngle.value())) / vp;
            return relativelyEqual(lhs, rhs, 1e-12);
        };
        QVERIFY(holds());
        QCOMPARE(refractedWritten ? wedge->refractedAngle.value() : wedge->wedgeAngle.value(), angle);
        // A velocity or wave-mode change moves the wedge angle only.
        const double refracted = wedge->refractedAngle.value();
        // Both angles are remembered before the change, because the law alone would also hold if
        // the refracted angle had moved in place of the wedge angle.
        const double before = wedge->wedgeAngle.value();
        // A faster wedge needs a larger wedge angle for the same refracted angle. For 30 degrees
        // in mode 0 the step from 2330 to 2700 takes it from asin(0.5 * 2330 / 5920), about 11.4
        // degrees, to about 13.2.
        wedge->velocity.setValue(2700.0);
        QCOMPARE(wedge->refractedAngle.value(), refracted);
        QVERIFY(wedge->wedgeAngle.value() > before);
        QVERIFY(holds());
        if (waveMode == 1) {
            wedge->waveMode.setValue(0);
            // Keeps the local copy in step with the leaf, since the check of the law picks its
            // part velocity from it.
            waveMode = 0;
            QCOMPARE(wedge->refractedAngle.value(), refracted);
            QVERIFY(holds());
        }
    }

    void snellEdges()
    {
        ConfigNode* config = newConfig();
        ProbeNode* probe = addProbe(config, "ut", SingleElementProbe::staticClassName(), RotatedWedge::staticClassName());
        ParamSysLocker locker(false);
        WedgeNode* wedge = probe->wedge();
        wedge->waveMode.setValue(1);
        wedge->refractedAngle.setValue(45.0);
        // The sine is 0.7071 * 2330 / 3230, about 0.5101, whose arcsine is 30.6692 degrees. The
        // tolerance is half a unit of the last digit given.
        QVERIFY(std::abs(wedge->wedgeAngle.value() - 30.6692) < 5e-5);
        // Written again: nothing to store, nobody told.
        const quint64 serial = wedge->refractedAngle.serial();
        QVERIFY(!wedge->refractedAngle.setValue(45.0));
        QCOMPARE(wedge->refractedAngle.serial(), serial);
        wedge->refractedAngle.setValue(0.0);
        QCOMPARE(wedge->wedgeAngle.value(), 0.0);
        // A negative refracted angle gives a wedge angle of 0, not the negative angle the law
        // would yield, which is about -14.3 degrees in shear.
        wedge->refractedAngle.setValue(-20.0);
        QCOMPARE(wedge->wedgeAngle.value(), 0.0);
        // Beyond the critical ratio: the fixed angle.
        wedge->velocity.setValue(4000.0);
        // With 4000 in the wedge the sine would be 0.9397 * 4000 / 3230, about 1.16, and no angle
        // has a sine above 1.
        wedge->refractedAngle.setValue(70.0);
        QCOMPARE(wedge->wedgeAngle.value(), placement::beyondCritical);
    }

    // A zero velocity makes Snell's ratio 0/0: the angle it would set keeps its value.
    void zeroVelocitiesStoreNoNaN_data()
    {
        QTest::addColumn<bool>("partVelocity");
        QTest::newRow("part velocity 0, refracted angle written") << true;
        QTest::newRow("wedge velocity 0, wedge angle written") << false;
    }
    void zeroVelocitiesStoreNoNaN()
    {
        QFETCH(bool, partVelocity);
        ConfigNode* config = newConfig();
        ProbeNode* probe = addProbe(config, "ut", SingleElementProbe::staticClassName(), RotatedWedge::staticClassName());
        ParamSysLocker locker(false);
        WedgeNode* wedge = probe->wedge();
        wedge->refractedAngle.setValue(30.0);
        if (partVelocity) {
            setPartVelocity(config, PartDefinitions::LongitudinalVelocity, 0.0);
            // Taken after the velocity was set to 0, because that change may itself move the
            // angle. The comparison below then concerns the write of the refracted angle alone.
            const double kept = wedge->wedgeAngle.value();
            wedge->refractedAngle.setValue(0.0);
            QCOMPARE(wedge->wedgeAngle.value(), kept);
        } else {
            wedge->velocity.setValue(0.0);
            const double kept = wedge->refractedAngle.value();
            // The mirror case: the sine of 0 is divided by a wedge velocity of 0, and this time
            // the refracted angle has to stay.
            wedge->wedgeAngle.setValue(0.0);
            QCOMPARE(wedge->refractedAngle.value(), kept);
        }
        // Checked apart from the comparisons above, which show only that the kept value did not
        // change and not that it was a finite number after the velocity went to 0.
        QVERIFY(std::isfinite(wedge->wedgeAngle.value()));
        QVERIFY(std::isfinite(wedge->refractedAngle.value()));
    }

    void criticalAngles_data()
    {
        QTest::addColumn<double>("velocity");
        QTest::addColumn<double>("longitudinal");
        QTest::addColumn<double>("shear");
        // Both ratios are below 1 here: asin(2330 / 5920) is about 23.2 degrees for the
        // longitudinal wave and asin(2330 / 3230) about 46.2 for the shear wave.
        QTest::newRow("slower wedge") << 2330.0 << std::asin(2330.0 / 5920.0) * 180.0 / pi
                                      << std::asin(2330.0 / 3230.0) * 180.0 / pi;
        // Faster than the shear wave and slower than the longitudinal one: 4000 / 3230 is above 1
        // and gives the fixed angle, while 4000 / 5920 still has an arcsine, about 42.5 degrees.
        QTest::newRow("between") << 4000.0 << std::asin(4000.0 / 5920.0) * 180.0 / pi << placement::beyondCritical;
        // A ratio of exactly 1 already counts as beyond the critical one, so the limit itself
        // belongs to the fixed angle.
        QTest::newRow("equal to shear") << 3230.0 << std::asin(3230.0 / 5920.0) * 180.0 / pi
                                        << placement::beyondCritical;
        QTest::newRow("faster wedge") << 7000.0 << placement::beyondCritical << placement::beyondCritical;
    }
    void criticalAngles()
    {
        QFETCH(double, velocity);
        QFETCH(double, longitudinal);
        QFETCH(double, shear);
        ConfigNode* config = newConfig();
        ProbeNode* probe = config->probes()->probe(0);
        ParamSysLocker locker(false);
        probe->wedge()->velocity.setValue(velocity);
        QCOMPARE(probe->wedge()->criticalAngleL.value(), longitudinal);
        QCOMPARE(probe->wedge()->criticalAngleS.value(), shear);
    }

    // The contact face a new wedge gets, and the shapes an active face takes without coupling.
    void contactShapes_data()
    {
        QTest::addColumn<int>("partShape");
        QTest::addColumn<int>("contact");
        // The contact follows from the part's shape when the wedge is made: shape 0 gives contact
        // 0, shape 1 gives contact 2 and shape 2 gives contact 4. The latter two are faces curved
        // along the wedge's length.
        QTest::newRow("flat") << 0 << 0;
        QTest::newRow("curved outside") << 1 << 2;
        QTest::newRow("curved inside") << 2 << 4;
    }
    void contactShapes()
    {
        QFETCH(int, partShape);
        QFETCH(int, contact);
        ConfigNode* config = newConfig(partShape);
        ProbeNode* probe = addProbe(config, "pa", LinearArrayProbe::staticClassName(), RotatedWedge::staticClassName());
        ParamSysLocker locker(true);
        const WedgeNode* wedge = probe->wedge();
        QCOMPARE(wedge->contactShape.value(), contact);
        // On an array probe only the shape that fits the part is accepted, and the other four are
        // refused. A single-element probe is freer, as other tests here put contact 3 on a flat
        // part.
        for (int shape = 0; shape <= 4; ++shape)
            QCOMPARE(wedge->contactShape.accepts(shape), shape == contact);
        // Outer faces fit the part's diameter, inner ones its bore.
        const double diameter = partShape == 0 ? 0.0 : (partShape == 1 ? 100.0 : 80.0);
        // The diameter is that of the part's surface the face touches, and the radius is computed
        // from it: 100 gives 50, 80 gives 40, and a flat face has 0 for both.
        QCOMPARE(wedge->contactDiameter.value(), diameter);
        QCOMPARE(wedge->contactRadius.value(), 0.5 * diameter);
        QVERIFY(!wedge->contactShape.accepts(5));
    }

    void waveModeNeedsKindOne()
    {
        ConfigNode* config = newConfig();
        // With no wedge class given the probe keeps the wedge it starts with, which is not a
        // rotated one and so takes wave mode 0 but not 1.
        ProbeNode* sized = addProbe(config, "a", SingleElementProbe::staticClassName());
        ProbeNode* rotated = addProbe(config, "b", SingleElementProbe::staticClassName(), RotatedWedge::staticClassName());
        ParamSysLocker locker(true);
        QVERIFY(!sized->wedge()->waveMode.accepts(1));
        QVERIFY(sized->wedge()->waveMode.accepts(0));
        QVERIFY(rotated->wedge()->waveMode.accepts(1));
        QCOMPARE(rotated->wedge()->waveMode.defaultValue(), 1);
        QVERIFY(!rotated->wedge()->waveMode.accepts(2));
    }

    // Over the shapes the selector offers and those a file may give beyond them.
    void contactPredicates()
    {
        const QList<int> oneOrThree{1, 3};
        const QList<int> twoOrFour{2, 4};
        // Numbers outside 0 to 4 are included because a file may hold them. The negative ones and
        // the two extremes would catch a shortcut such as a test of the lowest bit, which would
        // take -1 and 5 for 1 or 3 and the smallest integer for 2 or 4.
        const int shapes[] = {std::numeric_limits<int>::min(), -1, 0, 1, 2, 3, 4, 5, std::numeric_limits<int>::max()};
        for (int shape : shapes) {
            QCOMPARE(WedgeNode::isValue1or3(shape), oneOrThree.contains(shape));
            QCOMPARE(WedgeNode::isValue2or4(shape), twoOrFour.contains(shape));
            QCOMPARE(WedgeNode::isValue3or4(shape), shape == 3 || shape == 4);
            QCOMPARE(WedgeNode::isValue1or2(shape), shape == 1 || shape == 2);
        }
    }

    // The base class has no kind: its selector stays dirty, and it needs a parent.
    void baseWedge()
    {
        ParamSysLocker locker(false);
        Param holder(nullptr, QStringLiteral("holder"));
        // A plain Param is enough as a parent here; the constructor refuses a null one, as the
        // last part of the test shows.
        WedgeNode wedge(&holder, QStringLiteral("w"));
        // Kind 3 stands for no kind. The selector is read first and is still dirty afterwards, so
        // the read does not settle it, and isModeOne answers false without failing.
        QCOMPARE(int(wedge.wedgeMode.value()), 3);
        QVERIFY(wedge.wedgeMode.isDirty());
        QVERIFY(!wedge.isModeOne());
        // Kind 3 has no class name, so asking for one throws an exception with code 5, while a
        // missing parent throws one with code 3. QFAIL in each block ends the test if the call
        // returns normally.
        try {
            WedgeNode::wedgeModeTypeName(3);
            QFAIL("no exception");
        } catch (const Exception& e) {
            QCOMPARE(e.code(), 5);
        }
        try {
            WedgeNode orphan(nullptr, QStringLiteral("orphan"));
            QFAIL("no exception");
        } catch (const Exception& e) {
            QCOMPARE(e.code(), 3);
        }
    }

    void curvatureLift_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("lift");
        QTest::newRow("flat") << 0 << 8.0 << 10.0 << 0.0;
        // The lift is r - sqrt(r^2 - (w / 2)^2): for a width of 8 and a radius of 10 that is 10 -
        // sqrt(84), about 0.835. An outer face takes it as negative and an inner face as positive.
        QTest::newRow("outer, across") << 1 << 8.0 << 10.0 << -(10.0 - std::sqrt(84.0));
        QTest::newRow("inner, across") << 3 << 8.0 << 10.0 << 10.0 - std::sqrt(84.0);
        // Half of the width, 15, is larger than the radius 10, so the root has no real value. The
        // lift then stops at the whole radius, with the same sign as before.
        QTest::newRow("half chord beyond the radius") << 1 << 30.0 << 10.0 << -10.0;
        QTest::newRow("inner, beyond") << 3 << 30.0 << 10.0 << 10.0;
    }
    void curvatureLift()
    {
        QFETCH(int, shape);
        QFETCH(double, width);
        QFETCH(double, radius);
        QFETCH(double, lift);
        ConfigNode* config = newConfig(1);
        ProbeNode* probe = addProbe(config, "ut", SingleElementProbe::staticClassName(), RotatedWedge::staticClassName());
        ParamSysLocker locker(true);
        WedgeNode* wedge = probe->wedge();
        wedge->contactShape.setValue(shape);
        // The radius cannot be set directly in this test's terms: it is computed as half of the
        // diameter, so twice the wanted radius is written.
        wedge->contactDiameter.setValue(2.0 * radius);
        wedge->width.setValue(width);
        // QCOMPARE compares doubles by a relative tolerance, which fails near an expected 0.
        // Adding 1 to both sides turns it into an absolute tolerance, so the flat row can use the
        // same line as the others.
        QCOMPARE(wedge->curvatureLift.value() + 1.0, lift + 1.0);
        QCOMPARE(wedge->referencePoint.value().z + 1.0, lift + 1.0);
    }

    // The elevation and the primary offset input are one quantity seen two ways.
    void elevationRoundTrip_data()
    {
        QTest::addColumn<double>("angle");
        QTest::addColumn<double>("s");
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("elevation");
        QTest::newRow("zero angle") << 0.0 << 5.0 << 40.0 << 12.0;
        QTest::newRow("small angle") << 5.0 << 8.0 << 40.0 << 12.0;
        QTest::newRow("steep") << 38.0 << 12.0 << 60.0 << 25.0;
        QTest::newRow("negative lift") << 20.0 << -2.0 << 25.0 << 3.0;
        QTest::newRow("elevation beyond the length") << 45.0 << 10.0 << 20.0 << 30.0;
    }
    void elevationRoundTrip()
    {
        QFETCH(double, angle);
        QFETCH(double, s);
        QFETCH(double, length);
        QFETCH(double, elevation);
        // Both conversion functions take the angle in radians, while the rows give degrees.
        const double a = radians(angle);
        // Starts from an elevation, turns it into an offset and back, then goes once more from the
        // offset to an elevation and back. An error in one of the two functions that the other
        // does not cancel shows up in either direction.
        const double p = offsetFromElevation(a, s, length, elevation);
        QVERIFY(std::abs(elevationFromOffset(a, s, length, p) - elevation) < 1e-9);
        QVERIFY(std::abs(offsetFromElevation(a, s, length, elevationFromOffset(a, s, length, p)) - p) < 1e-9);
    }

    void refitExample_data()
    {
        QTest::addColumn<QString>("probeType");
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("offset");
        // On a probe with the flag, writing the elevation refits the wedge: at a wedge angle of 0
        // an elevation of 30 gives a length of 60 and an offset of 30.
        QTest::newRow("probe flag set") << SingleElementProbe::staticClassName() << 60.0 << 30.0;
        // Here -1 stands for unchanged: without the flag the elevation is stored and the length
        // and the offset keep their old values.
        QTest::newRow("probe flag clear") << LinearArrayProbe::staticClassName() << -1.0 << -1.0;
    }
    void refitExample()
    {
        QFETCH(QString, probeType);
        QFETCH(double, length);
        QFETCH(double, offset);
        ConfigNode* config = newConfig();
        ProbeNode* probe = addProbe(config, "p", probeType, ZeroAngleWedge::staticClassName());
        ParamSysLocker locker(false);
        WedgeNode* wedge = probe->wedge();
        // The expected length and offset hold for a wedge angle of 0, so this is checked before
        // the elevation is written.
        QCOMPARE(wedge->wedgeAngle.value(), 0.0);
        const double oldLength = wedge->length.value();
        const double oldOffset = wedge->primaryOffsetInput.value();
        QVERIFY(wedge->elevation.setValue(30.0));
        QCOMPARE(wedge->elevation.value(), 30.0);
        QCOMPARE(wedge->length.value(), length < 0 ? oldLength : length);
        QCOMPARE(wedge->primaryOffsetInput.value(), offset < 0 ? oldOffset : offset);
    }

    // At a wedge angle equal to the face angle the fit has no finite length or height:
    // only the elevation is stored.
    void refitStoresNoInfiniteValue()
    {
        ConfigNode* config = newConfig();
        ProbeNode* probe = addProbe(config, "ut", SingleElementProbe::staticClassName(), RotatedWedge::staticClassName());
        ParamSysLocker locker(false);
        WedgeNode* wedge = probe->wedge();
        wedge->waveMode.setValue(0);
        wedge->velocity.setValue(7000.0);
        // A way to reach the face angle exactly: in mode 0 the sine would be 0.985 * 7000 / 5920,
        // about 1.16, so the wedge takes the fixed angle for ratios beyond the critical one. The
        // next check confirms that this equals the face angle of the fit.
        wedge->refractedAngle.setValue(80.0);
        QCOMPARE(wedge->wedgeAngle.value(), WedgeConstants::refitFaceAngle);
        // Remembered before the elevation is written. The same four leaves in the same order are
        // read again afterwards, so the loop can compare them by index.
        const double values[] = {wedge->length.value(), wedge->height.value(), wedge->elementHeight.value(),
                                 wedge->primaryOffsetInput.value()};
        wedge->elevation.setValue(2.0);
        QCOMPARE(wedge->elevation.value(), 2.0);
        const double after[] = {wedge->length.value(), wedge->height.value(), wedge->elementHeight.value(),
                                wedge->primaryOffsetInput.value()};
        // Finite and unchanged are two separate demands: the first catches a division by zero that
        // was stored, the second a fit that was carried out in part.
        for (int i = 0; i < 4; ++i) {
            QVERIFY(std::isfinite(after[i]));
            QCOMPARE(after[i], values[i]);
        }
    }

    // Beyond the contact radius the elevation lies on no arc: the recompute fails.
    void elevationOnCurve_data()
    {
        QTest::addColumn<double>("elevation");
        QTest::addColumn<bool>("computed");
        // The result is an arc length on a contact radius of 50: an elevation of 20 gives 50 *
        // asin(0.4), about 20.58. At 50 the arcsine still exists and gives a quarter of the
        // circle, about 78.54.
        QTest::newRow("within the radius") << 20.0 << true;
        QTest::newRow("at the radius") << 50.0 << true;
        // asin(60 / 50) does not exist. The leaf then shows the plain elevation of 60 and stays
        // dirty, which marks that its recompute did not succeed.
        QTest::newRow("beyond the radius") << 60.0 << false;
    }
    void elevationOnCurve()
    {
        QFETCH(double, elevation);
        QFETCH(bool, computed);
        ConfigNode* config = newConfig(1);
        ProbeNode* probe = addProbe(config, "ut", SingleElementProbe::staticClassName(), RotatedWedge::staticClassName());
        ParamSysLocker locker(false);
        WedgeNode* wedge = probe->wedge();
        QCOMPARE(wedge->contactShape.value(), 2);
        wedge->elevation.setValue(elevation);
        // Read before the dirty mark is looked at, because reading the value is what makes the
        // leaf recompute.
        const double value = wedge->elevationOnCurve.value();
        QVERIFY(std::isfinite(value));
        QCOMPARE(value, computed ? 50.0 * std::asin(elevation / 50.0) : elevation);
        QCOMPARE(wedge->elevationOnCurve.isDirty(), !computed);
    }

    // With no roof angle the probe's origin is the placement in closed form.
    void probeOrigin()
    {
        ConfigNode* config = newConfig();
        ProbeNode* probe = addProbe(config, "pa", LinearArrayProbe::staticClassName(), RotatedWedge::staticClassName());
        ParamSysLocker locker(false);
        WedgeNode* wedge = probe->wedge();
        wedge->wedgeAngle.setValue(36.0);
        wedge->elementHeight.setValue(12.0);
        wedge->primaryOffsetInput.setValue(40.0);
        wedge->secondaryOffset.setValue(3.0);
        wedge->normalOffset.setValue(2.0);
        // The probe's own extents are read from its computed leaves, so the expected origin does
        // not depend on the size a new array probe happens to have.
        const double pA = probe->childAs<DerivedLeaf<double>>(D::ProbeWidth)->value();
        const double pB = probe->childAs<DerivedLeaf<double>>(D::ProbeLength)->value();
        // Half of the probe's length is added because the offset runs to the probe's edge and the
        // origin lies at its middle. The same holds across the wedge, where half the probe's width
        // joins the secondary offset of 3.
        const double x = wedge->primaryOffset.value() + 0.5 * pB;
        // The primary offset is the input less a margin and stops at 0. A value above 0 shows that
        // the input of 40 was large enough for the case to be a real one.
        QVERIFY(wedge->primaryOffset.value() > 0.0);
        const double y = 0.5 * pA + 3.0;
        const double a = radians(36.0);
        const Point3 origin = wedge->probeOrigin.value();
        // The point (x, y, -2) is turned about the y axis by the wedge angle: the normal offset of
        // 2 adds 2 * sin 36 to x and takes 2 * cos 36 from z, and z is then raised by the element
        // height of 12. The tolerance leaves room for the single-precision numbers of Qt's vectors
        // and matrices.
        QVERIFY(std::abs(origin.x - (x * std::cos(a) + 2.0 * std::sin(a))) < 1e-4);
        QVERIFY(std::abs(origin.y - y) < 1e-4);
        QVERIFY(std::abs(origin.z - (12.0 + x * std::sin(a) - 2.0 * std::cos(a))) < 1e-4);
        // The reference frame takes the reference point to the origin.
        const Point3 reference = wedge->referencePoint.value();
        const QVector3D mapped = wedge->referenceFrame
                                     .mapLocal(QVector3D(float(reference.x), float(reference.y), float(reference.z)));
        QVERIFY(mapped.length() < 1e-5f);
        WedgeGeometry geometry;
        QVERIFY(wedge->readGeometry(geometry));
        QCOMPARE(geometry.primaryOffset, wedge->primaryOffset.value());
        // A rotated wedge's record carries its element height and its two angles.
        QCOMPARE(geometry.heightCopy, 12.0);
        // The record holds radians although the leaf holds degrees.
        QCOMPARE(geometry.wedgeAngle, radians(36.0));
        QCOMPARE(geometry.roofAngle, 0.0);
        // The record is filled at the time of the call, so after the roof angle changes it has to
        // be read again to show the 7 degrees.
        wedge->roofAngle.setValue(7.0);
        QVERIFY(wedge->readGeometry(geometry));
        QCOMPARE(geometry.roofAngle, radians(7.0));
    }

    // The other kinds' records keep the wedge's height twice and no angles.
    void descriptorOfAZeroAngleWedge()
    {
        ConfigNode* config = newConfig();
        ProbeNode* probe = addProbe(config, "pa", LinearArrayProbe::staticClassName(), ZeroAngleWedge::staticClassName());
        ParamSysLocker locker(false);
        WedgeNode* wedge = probe->wedge();
        // The height is what this record repeats; for the rotated wedge in the test before, the
        // same field carried the element height.
        wedge->height.setValue(15.0);
        WedgeGeometry geometry;
        QVERIFY(wedge->readGeometry(geometry));
        QCOMPARE(geometry.heightCopy, 15.0);
        QCOMPARE(geometry.wedgeAngle, 0.0);
        QCOMPARE(geometry.roofAngle, 0.0);
    }

    // Where each kind places the probe's reference, for an array probe and a conventional
    // one, on a flat face and on faces curved across and along the wedge: the expected
    // points are worked out here with plain trigonometry. A curved face centres the point
    // across its curvature on a zero-angle wedge (kind 2) and always lifts it onto the
    // face's middle.
    void referencePoints_data()
    {
        QTest::addColumn<QString>("probeType");
        QTest::addColumn<QString>("wedgeType");
        QTest::addColumn<int>("shape");
        const QString array = LinearArrayProbe::staticClassName();
        const QString single = SingleElementProbe::staticClassName();
        const QString zero = ZeroAngleWedge::staticClassName();
        const QString sized = ProbeSizedWedge::staticClassName();
        const QString rotated = RotatedWedge::staticClassName();
        // The rows pair the three wedge kinds with a probe that couples the wedge's angles and one
        // that does not. Shape 3 curves the face across the wedge and shape 4 along it, so that
        // both directions of centring are covered.
        QTest::newRow("zero angle, array") << array << zero << 0;
        QTest::newRow("zero angle, conventional") << single << zero << 0;
        QTest::newRow("zero angle, conventional, curved across") << single << zero << 3;
        QTest::newRow("zero angle, array, curved along") << array << zero << 4;
        QTest::newRow("probe sized, array") << array << sized << 0;
        QTest::newRow("probe sized, conventional") << single << sized << 0;
        QTest::newRow("rotated, array") << array << rotated << 0;
        QTest::newRow("rotated, conventional") << single << rotated << 0;
        QTest::newRow("rotated, conventional, curved across") << single << rotated << 3;
    }
    void referencePoints()
    {
        QFETCH(QString, probeType);
        QFETCH(QString, wedgeType);
        QFETCH(int, shape);
        // An array probe's face must fit the part: a part curved the face's way.
        ConfigNode* config = newConfig(shape == 4 ? 2 : 0);
        ProbeNode* probe = addProbe(config, "p", probeType, wedgeType);
        ParamSysLocker locker(false);
        WedgeNode* wedge = probe->wedge();
        QCOMPARE(wedge->typeTag(), wedgeType);
        wedge->wedgeEnabled.setValue(true);
        // The shape comes before the diameter and the extents, and it is checked once more after
        // these writes, because the expected point below depends on the wedge still having it.
        wedge->contactShape.setValue(shape);
        wedge->contactDiameter.setValue(200.0);
        wedge->length.setValue(60.0);
        wedge->width.setValue(30.0);
        wedge->wedgeAngle.setValue(30.0);
        wedge->roofAngle.setValue(10.0);
        wedge->elementHeight.setValue(12.0);
        wedge->primaryOffsetInput.setValue(5.0);
        wedge->secondaryOffset.setValue(3.0);
        wedge->normalOffset.setValue(2.0);
        // Guards the rows with a curved face: if the wedge had refused the shape, the test would
        // compare the points of a flat one.
        QCOMPARE(wedge->contactShape.value(), shape);

        const double pA = probe->childAs<DerivedLeaf<double>>(D::ProbeWidth)->value();
        const double pB = probe->childAs<DerivedLeaf<double>>(D::ProbeLength)->value();
        // Extents and offsets are read back rather than taken from the numbers written, because
        // the wedge may hold something else. The primary offset, for one, is the input of 5 less
        // the aperture margin.
        const double length = wedge->length.value();
        const double width = wedge->width.value();
        const double x = 0.5 * pB + wedge->primaryOffset.value();
        const double y = 0.5 * pA + wedge->secondaryOffset.value();
        const bool conventional = probeType == SingleElementProbe::staticClassName();
        QVERIFY(probe->isConventional() == conventional);
        Point3 expected;
        if (wedgeType != RotatedWedge::staticClassName()) {
            // Without a rotated wedge a conventional probe is placed by its own middle, while an
            // array takes the centre of the wedge's face, which for 60 by 30 would be (30, 15).
            expected = conventional ? Point3{x, y, 0.0} : Point3{0.5 * length, 0.5 * width, 0.0};
        } else if (!conventional) {
            // A rotated wedge on an array has its reference at the middle of the far edge, so x is
            // the whole length and y half the width.
            expected = Point3{length, 0.5 * width, 0.0};
        } else {
            // Turned by the roof angle about x, then tilted back by the wedge angle about
            // y, raised by the element height; the tilted beam then runs down to the face.
            const double a = radians(wedge->wedgeAngle.value());
            const double b = radians(wedge->roofAngle.value());
            // The normal offset counts downward in the probe's own axes, so it enters the two
            // rotations as a negative z.
            const double z = -wedge->normalOffset.value();
            const double y1 = y * std::cos(b) - z * std::sin(b);
            const double z1 = y * std::sin(b) + z * std::cos(b);
            const double x2 = x * std::cos(a) - z1 * std::sin(a);
            const double z2 = x * std::sin(a) + z1 * std::cos(a) + wedge->elementHeight.value();
            // From a height z2 the beam, tilted by the wedge angle, meets the plane of the face
            // tan(a) * z2 further on. At 30 degrees a height of 20 adds about 11.5 to x.
            expected = Point3{x2 + std::tan(a) * z2, y1, 0.0};
        }
        // Centring replaces the coordinate across the curvature only: for shape 3 y becomes half
        // the width, for shape 4 x becomes half the length, and the other coordinate stays as
        // worked out above. On other wedges of an uncoupled probe neither is replaced.
        const bool coupled = probe->couplesWedgeAngles() || wedgeType == ZeroAngleWedge::staticClassName();
        if (coupled && (shape == 1 || shape == 3))
            expected.y = 0.5 * width;
        else if (coupled && (shape == 2 || shape == 4))
            expected.x = 0.5 * length;
        // Half of the diameter of 200 is a radius of 100, so shape 3 with a width of 30 gives 100
        // - sqrt(100^2 - 15^2), about 1.13. On a flat face the lift is 0.
        expected.z = curvatureLiftOf(shape, width, length, wedge->contactRadius.value(), false);
        // A curved row with no lift would pass without testing the height, so it is refused here.
        QVERIFY(shape == 0 || expected.z != 0.0);
        const Point3 point = wedge->referencePoint.value();
        QVERIFY2(std::abs(point.x - expected.x) < 1e-4 && std::abs(point.y - expected.y) < 1e-4
                     && std::abs(point.z - expected.z) < 1e-4,
                 qPrintable(QStringLiteral("(%1, %2, %3) for (%4, %5, %6)")
                                .arg(point.x).arg(point.y).arg(point.z)
                                .arg(expected.x).arg(expected.y).arg(expected.z)));
        // The point follows the probe's offsets and the wedge's extents.
        wedge->secondaryOffset.setValue(wedge->secondaryOffset.value() + 1.0);
        // Two more in width moves the middle of the face by 1, and one more in the secondary
        // offset moves the probe's own middle by about as much. Whichever of them the row's point
        // depends on, y shifts by more than the 0.5 asked for below.
        wedge->width.setValue(width + 2.0);
        QVERIFY(std::abs(wedge->referencePoint.value().y - expected.y) > 0.5);
    }

    // A part shape change turns a first wedge without a kind into a rotated wedge fitted
    // to the part; a wedge of a kind stays as it is.
    void shapeChangeGivesAKindlessWedgeAKind_data()
    {
        QTest::addColumn<bool>("kindless");
        QTest::addColumn<int>("shape");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("contact");
        // The part's shape decides the new contact: an outer curve gives 2, an inner one 4. In the
        // last row the wedge already has a kind, so neither its class nor its flat contact
        // changes.
        QTest::newRow("kindless, curved outside") << true << 1 << RotatedWedge::staticClassName() << 2;
        QTest::newRow("kindless, curved inside") << true << 2 << RotatedWedge::staticClassName() << 4;
        QTest::newRow("probe sized stays") << false << 1 << ProbeSizedWedge::staticClassName() << 0;
    }
    void shapeChangeGivesAKindlessWedgeAKind()
    {
        QFETCH(bool, kindless);
        QFETCH(int, shape);
        QFETCH(QString, type);
        QFETCH(int, contact);
        ConfigNode* config = newConfig(0);
        ProbeNode* probe = addProbe(config, "pa", LinearArrayProbe::staticClassName());
        WedgeList* list = probe->wedgeList();
        {
            ParamSysLocker locker(false);
            if (kindless) {
                // The wedge the probe started with is removed first, so that the plain WedgeNode
                // becomes the first one. It joins the list through its parent argument, and the
                // check on its selector confirms that it has no valid kind.
                list->removeElement(list->first());
                new WedgeNode(list, QLatin1String(WedgeList::firstWedgeName));
                QVERIFY(!list->first()->wedgeMode.isValid());
            }
        }
        {
            // A second transaction, so that the wedge without a kind is in place before the shape
            // changes.
            ParamSysLocker locker(false);
            config->part()->shape()->setValue(PartEnum(shape));
        }
        ParamSysLocker locker(true);
        // The wedge is exchanged and not added to: the list still has one element, and it has to
        // be fetched again through first().
        QCOMPARE(list->elementCount(), 1);
        QCOMPARE(list->first()->typeTag(), type);
        QCOMPARE(list->first()->contactShape.value(), contact);
    }

    // The wedge's children stand where its definition table places them, each of its row's
    // class; the two critical angles are one class.
    void definitionPlaces()
    {
        ConfigNode* config = newConfig();
        ProbeNode* probe = config->probes()->probe(0);
        ParamSysLocker locker(true);
        const QList<Param*>& children = probe->wedge()->children();
        // Together with the loop this pins the layout: the loop checks the children that the table
        // places, the count catches one that was added outside it.
        QCOMPARE(children.size(), 32);
        const DefinitionTable& table = WedgeDefinitions::table;
        for (int i = 0; i < table.placementCount; ++i) {
            const DefinitionPlacement& placement = table.placements[i];
            // Places in the table count from 1 and the list of children from 0, so place 1 is the
            // child at index 0.
            const Param* child = children.at(placement.place - 1);
            QCOMPARE(child->objectName(), QString::fromLatin1(placement.nodeName));
            QCOMPARE(child->className(), QString::fromLatin1(table.row(placement.row).className));
        }
        QCOMPARE(probe->wedge()->criticalAngleS.className(), probe->wedge()->criticalAngleL.className());
    }

    // The wedge angle's own limit follows its activity alone; the lift and the refracted
    // angle are never offered, whatever is asked.
    void computedDefinitionMembers()
    {
        ParamSysLocker locker(false);
        SwitchedHolder holder(nullptr, QStringLiteral("holder"));
        // The two leaves hang directly under the switchable holder, away from a wedge whose other
        // rules could take part. They are declared after the holder and are therefore destroyed
        // before it.
        wedge::WedgeAngleDefinition angle(&holder, QStringLiteral("angle"));
        wedge::RefractedAngleDefinition refracted(&holder, QStringLiteral("refracted"));
        QCOMPARE(angle.maximum(), 1.0);
        holder.on = false;
        // The limit is read anew after the switch: 1 while the leaf is active, 0 once its parent
        // says it is not.
        QCOMPARE(angle.maximum(), 0.0);
        holder.on = true;
        QVERIFY(!refracted.isChildActive(nullptr));
        QVERIFY(!refracted.isChildActive(&holder));

        ConfigNode* config = newConfig();
        ProbeNode* probe = addProbe(config, "ut", SingleElementProbe::staticClassName(), RotatedWedge::staticClassName());
        WedgeNode* wedge = probe->wedge();
        // A null argument asks whether the leaf itself is active. On the wedge of a configuration
        // the wedge angle is, while the lift and the refracted angle answer no in whatever way
        // they are asked.
        QVERIFY(wedge->wedgeAngle.isChildActive(nullptr));
        QVERIFY(!wedge->curvatureLift.isChildActive(nullptr));
        QVERIFY(!wedge->curvatureLift.isChildActive(wedge));
        QVERIFY(!wedge->refractedAngle.isActive());
        QVERIFY(!wedge->refractedAngle.isEditable());
    }

    // The activity rules of the computed children: each switched by what it names.
    void activityRules()
    {
        ConfigNode* config = newConfig();
        ProbeNode* array = addProbe(config, "pa", LinearArrayProbe::staticClassName(), RotatedWedge::staticClassName());
        ProbeNode* single = addProbe(config, "ut", SingleElementProbe::staticClassName(), ZeroAngleWedge::staticClassName());
        ParamSysLocker locker(false);
        // The array probe leaves its wedge's angles free and the single-element probe couples
        // them; the names stand for that difference, on which several rules below depend.
        WedgeNode* free = array->wedge();
        WedgeNode* coupled = single->wedge();
        // Critical angles while the probe leaves the angles free.
        QVERIFY(free->criticalAngleL.isChildActive(nullptr));
        QVERIFY(!coupled->criticalAngleS.isChildActive(nullptr));
        // The curved elevation while the wedge is set by hand.
        QVERIFY(free->elevationOnCurve.isChildActive(nullptr));
        // The curved elevation was seen active on a wedge set by hand, so here the enable flag of
        // the other wedge is cleared to show the opposite.
        coupled->wedgeEnabled.setValue(false);
        QVERIFY(!coupled->elevationOnCurve.isChildActive(nullptr));
        // A follower wedge's placement while the probe is in mode 1 on a flat contact.
        QVERIFY(coupled->probePlacement.isChildActive(nullptr));
        // The placement leaf was active just before, so the probe's mode is the one thing that
        // changes between the two checks.
        setProbeEnum<ProbeSettingEnum>(single, D::ConventionalMode, 1);
        QVERIFY(!coupled->probePlacement.isChildActive(nullptr));
        // The primary offset of a wedge without angle.
        QVERIFY(free->primaryOffset.isChildActive(nullptr));
        QVERIFY(!coupled->primaryOffset.isChildActive(nullptr));
        // The reference point, its frame and the probe's origin while the probe is unlocked.
        for (const Param* child : {static_cast<const Param*>(&free->referencePoint),
                                   static_cast<const Param*>(&free->referenceFrame),
                                   static_cast<const Param*>(&free->probeOrigin)})
            QVERIFY(child->isChildActive(nullptr));
        // The lock is a protected leaf, and the protection is lifted first so that the write below
        // is taken. Its result is checked, because with the lock still off the three checks after
        // it would have no meaning.
        array->definition(D::Locked)->unprotectForTransaction();
        QVERIFY(static_cast<ValueLeaf<bool>*>(array->definition(D::Locked))->setValue(true));
        for (const Param* child : {static_cast<const Param*>(&free->referencePoint),
                                   static_cast<const Param*>(&free->referenceFrame),
                                   static_cast<const Param*>(&free->probeOrigin)})
            QVERIFY(!child->isChildActive(nullptr));
        QVERIFY(free->contactRadius.isChildActive(nullptr));
        // Disabling the leaf itself also ends its activity, with no change to the wedge or the
        // probe.
        free->contactRadius.setEnabled(false);
        QVERIFY(!free->contactRadius.isChildActive(nullptr));
        // The primary offset's input is typed on probes without the flag (the others type
        // the elevation).
        QVERIFY(!coupled->primaryOffsetInput.isEditable());
        // The enable flag was cleared earlier in this test. Setting it again shows that the input
        // stays closed on this probe in both states.
        coupled->wedgeEnabled.setValue(true);
        QVERIFY(!coupled->primaryOffsetInput.isEditable());
    }

    // A rotated wedge's roof angle is its rotation angle.
    void kindOneLabel()
    {
        ConfigNode* config = newConfig();
        ProbeNode* rotated = addProbe(config, "pa", LinearArrayProbe::staticClassName(), RotatedWedge::staticClassName());
        ProbeNode* upright = addProbe(config, "pb", LinearArrayProbe::staticClassName(), ZeroAngleWedge::staticClassName());
        ParamSysLocker locker(true);
        // The label is worked out from the wedge's kind: the same leaf has one text on a rotated
        // wedge and another on a zero-angle one.
        QCOMPARE(rotated->wedge()->roofAngle.label(), QStringLiteral("Rotation angle"));
        QCOMPARE(upright->wedge()->roofAngle.label(), QStringLiteral("Roof angle"));
        QCOMPARE(upright->wedge()->roofAngle.shortLabel(), QStringLiteral("Roof angle"));
    }

    // An upright wedge of a probe with the flag is at least as long as the probe; a wedge
    // that fails its contact test refuses its length.
    void lengthLimits()
    {
        ConfigNode* config = newConfig(1);
        ProbeNode* single = addProbe(config, "ut", SingleElementProbe::staticClassName(), RotatedWedge::staticClassName());
        ProbeNode* array = addProbe(config, "pa", LinearArrayProbe::staticClassName(), RotatedWedge::staticClassName());
        ParamSysLocker locker(false);
        WedgeNode* upright = single->wedge();
        // A refracted angle of 0 brings the wedge angle to 0 as well, which is what makes the
        // wedge upright and puts the probe's length in force as the least length.
        upright->refractedAngle.setValue(0.0);
        QCOMPARE(upright->wedgeAngle.value(), 0.0);
        QCOMPARE(upright->length.minimum(), upright->probeLength());
        upright->refractedAngle.setValue(30.0);
        // Once the wedge is tilted the lower limit falls back to 0. For the array probe, which
        // lacks the flag, it is 0 from the start.
        QCOMPARE(upright->length.minimum(), 0.0);
        QCOMPARE(array->wedge()->length.minimum(), 0.0);

        WedgeNode* curved = array->wedge();
        QCOMPARE(curved->contactShape.value(), 2);
        QString message(QLatin1String(""));
        // In these tests checkRange answers 2 for a value that is accepted and 0 for one that is
        // refused.
        QCOMPARE(curved->length.checkRange(message), 2);
        // One more than the diameter makes half the length 50.5, just beyond the contact radius of
        // 50, so the face cannot follow the part over its whole length.
        curved->length.setValue(2.0 * curved->contactRadius.value() + 1.0);
        QVERIFY(!curved->contactTest());
        QCOMPARE(curved->length.checkRange(message), 0);
        QVERIFY(!message.isEmpty());
        // A null string asks for the verdict alone: it has to come back null, while the string
        // passed above is filled with a reason.
        QString none;
        QCOMPARE(curved->length.checkRange(none), 0);
        QVERIFY(none.isNull());
    }

    // The leaves other nodes share: the enable flag's test, a count-gated leaf, the sum of
    // the siblings' values.
    void sharedLeaves()
    {
        ConfigNode* config = newConfig();
        ProbeNode* array = addProbe(config, "pa", LinearArrayProbe::staticClassName());
        ProbeNode* single = addProbe(config, "ut", SingleElementProbe::staticClassName());
        ParamSysLocker locker(false);
        // The flag's own test lets an array probe have its wedge switched off, but fails on a
        // single-element probe until the flag is set again.
        array->wedge()->wedgeEnabled.setValue(false);
        QVERIFY(array->wedge()->wedgeEnabled.test());
        single->wedge()->wedgeEnabled.setValue(false);
        QVERIFY(!single->wedge()->wedgeEnabled.test());
        single->wedge()->wedgeEnabled.setValue(true);
        QVERIFY(single->wedge()->wedgeEnabled.test());

        Param holder(nullptr, QStringLiteral("holder"));
        // These leaves live under plain Params on the stack, which shows that they need neither a
        // wedge nor a configuration.
        ParameterLeaf<IntegerLeaf> count(&holder, QStringLiteral("count"), 0);
        CountGatedLeaf<ParameterLeaf<RealLeaf>> gated(&holder, QStringLiteral("gated"), 0.0);
        QVERIFY(gated.isChildActive(nullptr));
        // Without a gate the leaf is active. Once it is tied to the count it follows it: inactive
        // at 0, active at 2, and isCountTwo answers true for 2 but not for 3.
        gated.gateOn(&count);
        QVERIFY(!gated.isChildActive(nullptr));
        count.setValue(2);
        QVERIFY(gated.isChildActive(nullptr));
        QVERIFY(gated.isCountTwo());
        count.setValue(3);
        QVERIFY(!gated.isCountTwo());

        Param group(nullptr, QStringLiteral("group"));
        ParameterLeaf<RealLeaf> first(&group, QStringLiteral("first"), 1.5);
        Param middle(&group, QStringLiteral("middle"));
        // The sum hangs one level below the group, so the siblings it adds up are those of its
        // parent middle. The function passed in reads the value of one source.
        SiblingSumLeaf sum(&middle, QStringLiteral("sum"), &ownDoubleValue);
        ParameterLeaf<RealLeaf> last(&group, QStringLiteral("last"), 2.0);
        sum.addSource(&first);
        sum.addSource(&last);
        QCOMPARE(sum.value(), 3.5);
        // Shows that the sum is not a copy made when the sources were added: 1.5 + 2.0 gives 3.5,
        // and after this write 1.5 - 0.5 gives 1.
        last.setValue(-0.5);
        QCOMPARE(sum.value(), 1.0);
        // Its parent has no parent of its own, so there is no group to look for siblings in, and
        // reading the value throws.
        SiblingSumLeaf orphan(&holder, QStringLiteral("orphan"), &ownDoubleValue);
        QVERIFY_EXCEPTION_THROWN(orphan.value(), Exception);
    }

    // The aperture margin: n = 1 uses the element's size, and it never goes below 0.
    void apertureMargin()
    {
        ConfigNode* config = newConfig();
        ProbeNode* probe = config->probes()->probe(0);
        ParamSysLocker locker(false);
        WedgeNode* wedge = probe->wedge();
        // With a single element the margin is half of that element's size plus the edge margin,
        // and no spacing between elements enters it.
        probe->childAs<IntLeaf>(D::ElementCountPrimary)->setValue(1);
        const double w = probe->doubleValue(D::ElementSizePrimary);
        const double o = probe->doubleValue(D::EdgeMarginPrimary);
        wedge->primaryOffsetInput.setValue(10.0);
        QCOMPARE(wedge->primaryOffset.value(), 10.0 - (0.5 * w + o));
        // An input of 0.1 is smaller than the margin, so the difference would be negative and the
        // offset stops at 0. This rests on the margin of a new probe being larger than 0.1.
        wedge->primaryOffsetInput.setValue(0.1);
        QCOMPARE(wedge->primaryOffset.value(), 0.0);
    }

    // The contact test of a face curved along the wedge's length.
    void contactTest_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("elementHeight");
        QTest::addColumn<double>("wedgeAngle");
        QTest::addColumn<bool>("passes");
        // The part gives the contact a radius of 50. Half of a length of 30 is 15 and lies within
        // it, and an element 10 above the face is clear of the curve.
        QTest::newRow("element above the face") << 30.0 << 10.0 << 0.0 << true;
        QTest::newRow("element on the face, beam along it") << 30.0 << 0.0 << 0.0 << false;
        // Leaving the face where it starts, the beam never meets it again.
        QTest::newRow("element on the face, beam away from it") << 30.0 << 0.0 << 40.0 << true;
        // Half of 120 is 60, beyond the radius of 50, so the test fails whatever the element
        // height is.
        QTest::newRow("half the length beyond the radius") << 120.0 << 10.0 << 0.0 << false;
    }
    void contactTest()
    {
        QFETCH(double, length);
        QFETCH(double, elementHeight);
        QFETCH(double, wedgeAngle);
        QFETCH(bool, passes);
        ConfigNode* config = newConfig(1);
        ProbeNode* probe = addProbe(config, "pa", LinearArrayProbe::staticClassName(), RotatedWedge::staticClassName());
        ParamSysLocker locker(true);
        WedgeNode* wedge = probe->wedge();
        wedge->length.setValue(length);
        wedge->elementHeight.setValue(elementHeight);
        wedge->wedgeAngle.setValue(wedgeAngle);
        // The wedge angle is read back because the wedge may limit it; with another angle the row
        // would describe a different beam.
        QCOMPARE(wedge->wedgeAngle.value(), wedgeAngle);
        QCOMPARE(wedge->contactTest(), passes);
        QString message(QLatin1String(""));
        // The wedge's overall check has to agree with the contact test on these rows, and the
        // message has text exactly when the check fails.
        QCOMPARE(wedge->validate(message), passes);
        QCOMPARE(message.isEmpty(), passes);
        // Only a face curved along the length is tested.
        wedge->contactShape.setValue(4);
        // Contact 4 does not fit this part, so the wedge may still be invalid for other reasons.
        // What may not appear is the complaint about the curved face, hence the test on the
        // message and not on the result alone.
        QVERIFY(wedge->validate(message) || !message.contains(QLatin1String("curved face")));
    }

    // Older stored forms, brought to the current one on a copy.
    void upgrades_data()
    {
        QTest::addColumn<int>("version");
        // Version 5 is the form the wedge writes today. It runs through the same checks as the
        // older ones, so that a current element is known to be read without being converted a
        // second time.
        QTest::newRow("version 5") << 5;
        QTest::newRow("version 4") << 4;
        QTest::newRow("version 3") << 3;
        QTest::newRow("version 2") << 2;
        QTest::newRow("version 1") << 1;
    }
    void upgrades()
    {
        QFETCH(int, version);
        // A face curved to the part, so that its diameter is active and read.
        ConfigNode* config = newConfig(1);
        ProbeNode* probe = addProbe(config, "pa", LinearArrayProbe::staticClassName(), RotatedWedge::staticClassName());
        QDomDocument document;
        QDomElement element = document.createElement(QStringLiteral("wedge"));
        element.setAttribute(QStringLiteral("version"), version);
        leafElement(document, element, "velocity", "2500");
        leafElement(document, element, "width", "21");
        leafElement(document, element, "elementHeight", "9");
        // Version 1 kept the refracted angle and the offset after the margin. Later versions keep
        // the offset as it is typed, which is read as it stands.
        if (version == 1) {
            leafElement(document, element, "refractedAngle", "40");
            leafElement(document, element, "primaryOffset", "7");
        } else {
            leafElement(document, element, "primaryOffsetInput", "11");
        }
        // The same contact appears in three ways. Up to version 2 the element named as a diameter
        // holds the radius, version 4 stores a radius under its own name, and versions 3 and 5
        // store the diameter. A radius of 3 and a diameter of 6 both have to end as 6.
        if (version <= 2)
            leafElement(document, element, "contactDiameter", "3");
        else if (version == 4)
            leafElement(document, element, "contactRadius", "3");
        else
            leafElement(document, element, "contactDiameter", "6");
        if (version == 3)
            leafElement(document, element, "wedgeEnabled", "false");
        const QString before = elementText(element);
        ParamSysLocker locker(false);
        WedgeNode* wedge = probe->wedge();
        wedge->fromXml(element);
        // Compares the caller's element as text before and after, which would show a renamed
        // child, a changed value or a new version number.
        QCOMPARE(elementText(element), before);
        QCOMPARE(wedge->velocity.value(), 2500.0);
        QCOMPARE(wedge->contactDiameter.value(), 6.0);
        // Version 3 is the one row whose element has this flag, set to false. In the others the
        // element is absent and the wedge is enabled after the read.
        QCOMPARE(wedge->wedgeEnabled.value(), version != 3);
        if (version == 1) {
            // Step A inverts the aperture margin: the stored offset comes back. The wave
            // mode is the default of a wedge of kind 1: shear.
            QCOMPARE(wedge->primaryOffset.value(), 7.0);
            // The wedge angle is worked out with the velocity of 2500 from the element and the
            // shear velocity of the part: sin 40 * 2500 / 3230 is about 0.4975, which gives about
            // 29.8 degrees.
            const double expected = std::asin(std::sin(radians(40.0)) * 2500.0 / 3230.0) * 180.0 / pi;
            QVERIFY(std::abs(wedge->wedgeAngle.value() - expected) < 1e-9);
        } else {
            QCOMPARE(wedge->primaryOffsetInput.value(), 11.0);
        }
    }

    // A version-1 refracted angle that the wedge's velocities cannot give (5000 m/s in the
    // wedge, 80 degrees in a part of 3230 m/s) leaves no text that is no number in what
    // the wedge reads or writes: the wedge keeps the stored angle and its wedge angle, and
    // stays invalid until its wedge angle is set.
    void versionOneUnreachableRefractedAngle()
    {
        ConfigNode* config = newConfig(1);
        ProbeNode* probe = addProbe(config, "pa", LinearArrayProbe::staticClassName(), RotatedWedge::staticClassName());
        QDomDocument document;
        QDomElement element = document.createElement(QStringLiteral("wedge"));
        element.setAttribute(QStringLiteral("version"), 1);
        // The sine would be 0.985 * 5000 / 3230, about 1.52, so no wedge angle can produce the
        // stored refracted angle.
        leafElement(document, element, "velocity", "5000");
        leafElement(document, element, "elementHeight", "9");
        leafElement(document, element, "refractedAngle", "80");
        leafElement(document, element, "primaryOffset", "7");
        const QString before = elementText(element);
        ParamSysLocker locker(false);
        WedgeNode* wedge = probe->wedge();
        // Remembered before the read, because a refracted angle that cannot be converted has to
        // leave the wedge angle as it was.
        const double angleBefore = wedge->wedgeAngle.value();
        wedge->fromXml(element);
        QCOMPARE(elementText(element), before);
        QCOMPARE(wedge->velocity.value(), 5000.0);
        QCOMPARE(wedge->refractedAngle.value(), 80.0);
        QCOMPARE(wedge->wedgeAngle.value(), angleBefore);
        // The wedge is written out while it still holds the unreachable angle, which is when a
        // failed arcsine would reach the file as text.
        const QString written = QString::fromUtf8(XmlContext(wedge, XmlContext::Persistent).text());
        QVERIFY2(!written.contains(QStringLiteral("nan"), Qt::CaseInsensitive), qPrintable(written));
        QVERIFY(wedge->holdsUnreachableStoredAngle());
        QString message = QStringLiteral("");
        QVERIFY(!wedge->validate(message));
        // The message has to name the stored angle, so that a user can tell which value was not
        // taken over.
        QVERIFY2(message.contains(QStringLiteral("80")), qPrintable(message));
        QVERIFY(!wedge->isValid());
        // A wedge angle set by hand replaces the stored one, and the mark that kept the wedge
        // invalid goes away with it.
        wedge->wedgeAngle.setValue(30.0);
        QVERIFY(!wedge->holdsUnreachableStoredAngle());
        // The changes are dropped while the locker is still held, so none of them is left pending
        // when the test ends.
        ParamSys::discardPending();
    }

    // Where the element order matters: version 1's new elements stand where the old ones stood.
    void versionOneElementOrder()
    {
        ConfigNode* config = newConfig();
        ProbeNode* probe = config->probes()->probe(0);
        QDomDocument document;
        QDomElement element = document.createElement(QStringLiteral("wedge"));
        element.setAttribute(QStringLiteral("version"), 1);
        // The two elements that version 1 stored differently stand between others that keep their
        // names, so a replacement put at the end of the copy would change the order.
        for (const char* name : {"velocity", "elementHeight", "refractedAngle", "primaryOffset", "width"})
            leafElement(document, element, name, "1");
        // An upgrade seen from outside: a wedge reads the copy, so read it back written.
        ParamSysLocker locker(false);
        probe->wedge()->fromXml(element);
        // The first child of the caller's element is still the one put there, so the reordering
        // was not done on this element.
        QCOMPARE(element.firstChildElement().tagName(), QStringLiteral("velocity"));
        const QDomElement written = XmlContext(probe->wedge(), XmlContext::Persistent).document().documentElement();
        // Whatever version was read, the wedge writes its current one.
        QCOMPARE(written.attribute(QStringLiteral("version")), QStringLiteral("5"));
        // The refracted angle may be missing from the written form. If it is there, it has to
        // carry a value, so an empty element left by the upgrade would fail.
        QVERIFY(written.firstChildElement(QStringLiteral("refractedAngle")).isNull()
                || written.firstChildElement(QStringLiteral("refractedAngle")).hasAttribute(QStringLiteral("value")));
    }

    // A class whose own form is older than an element still leaves the caller's element alone.
    void upgradeNeverEditsTheCallersElement()
    {
        ParamSysLocker locker(false);
        Param holder(nullptr, QStringLiteral("holder"));
        OlderFormWedge wedge(&holder, QStringLiteral("w"));
        // The diameter is read only while it is active, and that takes a curved face; on a flat
        // one the 6 expected below would not arrive.
        wedge.contactShape.setValue(2);
        QDomDocument document;
        QDomElement element = document.createElement(QStringLiteral("wedge"));
        // Newer than the class's own version 3, yet its radius of 3 still has to become a diameter
        // of 6.
        element.setAttribute(QStringLiteral("version"), 4);
        leafElement(document, element, "contactRadius", "3");
        const QString before = elementText(element);
        wedge.fromXml(element);
        QCOMPARE(elementText(element), before);
        QCOMPARE(wedge.contactDiameter.value(), 6.0);
    }

    // --- placement ---------------------------------------------------------------------------------

    void flatPlacement()
    {
        ConfigNode* config = newConfig();
        ProbeNode* probe = config->probes()->probe(0);
        ParamSysLocker locker(false);
        ProbePlacementNode* beam = probe->beam();
        // The starting state of a new probe's placement, on which other tests here rely: no
        // offset, no skew, relative mode 0 and no reference probe.
        QCOMPARE(beam->scanOffset.value(), 0.0);
        QCOMPARE(beam->skew.value(), 0.0);
        QCOMPARE(beam->relativeMode.value(), 0);
        QVERIFY(!beam->hasReferenceProbe());
        // The offsets cover zero, both signs and a large value. A skew of 270 takes the turn 90 -
        // skew past a quarter circle into the negative.
        for (const auto& [s, u, skew] : {std::tuple{0.0, 0.0, 0.0}, std::tuple{12.5, -4.0, 30.0},
                                         std::tuple{-300.0, 75.0, 270.0}}) {
            beam->scanOffset.setValue(s);
            beam->indexOffset.setValue(u);
            beam->skew.setValue(skew);
            QCOMPARE(beam->positionX.value(), s);
            QCOMPARE(beam->positionY.value(), u);
            QCOMPARE(beam->positionZ.value(), 0.0);
            QCOMPARE(beam->angleAboutX.value(), 0.0);
            QCOMPARE(beam->angleAboutY.value(), 0.0);
            QMatrix4x4 expected;
            // The probe's x axis stands at 90 - skew degrees in the part's plane: at a skew of 30
            // that is 60 degrees, and the axis points along (0.5, 0.866, 0).
            expected.rotate(float(90.0 - skew), 0.0f, 0.0f, 1.0f);
            QVERIFY(qFuzzyCompare(beam->rotation.mapLocal(QVector3D(1, 0, 0)), expected.map(QVector3D(1, 0, 0))));
            // The two matrices share the work: the translation carries the origin to the offsets,
            // and the rotation holds the direction alone.
            QCOMPARE(beam->translation.mapLocal(QVector3D()), QVector3D(float(s), float(u), 0.0f));
        }
    }

    // On a curved part the offset is an arc length: the probe follows the circle once
    // around in both directions, and its local z axis the inward normal.
    void curvedPlacement_data()
    {
        QTest::addColumn<double>("turns");
        // The numbers count half circles, so 1 is the far side of the part and 1.5 three quarters
        // of the way round. The signs are paired so that the path is checked in both directions.
        for (const double turns : {0.0, 0.2, -0.2, 0.5, -0.5, 0.7, -0.7, 1.0, -1.0, 1.2, -1.2, 1.5, -1.5})
            QTest::addRow("%g pi", turns) << turns;
    }
    void curvedPlacement()
    {
        QFETCH(double, turns);
        ConfigNode* config = newConfig(1);
        ProbeNode* probe = addProbe(config, "pa", LinearArrayProbe::staticClassName(), ZeroAngleWedge::staticClassName());
        ParamSysLocker locker(false);
        QCOMPARE(probe->wedge()->contactShape.value(), 2);
        // A wedge of mode 1 would add its own turn about y, which wedgeLengthCorrection tests;
        // here the plain circle is wanted.
        QVERIFY(!probe->wedge()->isModeOne());
        // On side 1 the scan offset runs around the part and the index offset along it, so y stays
        // at the index offset while x and z follow the circle.
        config->part()->currentItem()->side.setValue(1);
        ProbePlacementNode* beam = probe->beam();
        // Across the part's axis, as such a contact requires: the frame turns by 90 - 90.
        beam->skew.setValue(90.0);
        const double r = 50.0;
        // The arc length for the angle turns * pi at a radius of 50. Half a pi gives 78.54, where
        // the probe stands at x = 50 and z = 50 with its normal along (-1, 0, 0).
        const double s = turns * pi * r;
        beam->scanOffset.setValue(s);
        beam->indexOffset.setValue(4.0);
        QVERIFY(std::abs(beam->positionX.value() - r * std::sin(s / r)) < 1e-9 * r);
        QCOMPARE(beam->positionY.value(), 4.0);
        QVERIFY(std::abs(beam->positionZ.value() - r * (1.0 - std::cos(s / r))) < 1e-9 * r);
        // The image of the origin is subtracted, so that what remains is a direction even if the
        // matrix were to move points as well.
        const QVector3D normal = beam->rotation.mapLocal(QVector3D(0, 0, 1)) - beam->rotation.mapLocal(QVector3D());
        QVERIFY(std::abs(normal.x() + std::sin(s / r)) < 1e-5);
        QVERIFY(std::abs(normal.y()) < 1e-5);
        QVERIFY(std::abs(normal.z() - std::cos(s / r)) < 1e-5);
    }

    // The contact's wall and the part's shape move the height.
    void curvedHeights_data()
    {
        QTest::addColumn<int>("partShape");
        QTest::addColumn<int>("contact");
        QTest::addColumn<double>("radius");
        QTest::addColumn<bool>("inverted");
        QTest::addColumn<double>("added");
        // The added 10 is the difference between the outer radius of 50 and the inner one of 40.
        // At an angle of 54 degrees the height is 40 * (1 - 0.588) + 10, about 26.5.
        QTest::newRow("inner contact on shape 1") << 1 << 3 << 40.0 << false << 10.0;
        // On shape 2 the height runs the other way, so the arc's height is subtracted: 10 - 50 *
        // (1 - 0.588) is about -10.6.
        QTest::newRow("outer contact on shape 2") << 2 << 2 << 50.0 << true << 10.0;
        // Contact and part curve alike here, so no wall is added and the height is the negative
        // arc height, about -16.5.
        QTest::newRow("inner contact on shape 2") << 2 << 4 << 40.0 << true << 0.0;
    }
    void curvedHeights()
    {
        QFETCH(int, partShape);
        QFETCH(int, contact);
        QFETCH(double, radius);
        QFETCH(bool, inverted);
        QFETCH(double, added);
        ConfigNode* config = newConfig(partShape);
        ProbeNode* probe = addProbe(config, "ut", SingleElementProbe::staticClassName(), ZeroAngleWedge::staticClassName());
        ParamSysLocker locker(false);
        probe->wedge()->contactShape.setValue(contact);
        ProbePlacementNode* beam = probe->beam();
        // Three tenths of a half circle, 54 degrees, measured on the contact's own radius and not
        // on the part's.
        const double s = 0.3 * pi * radius;
        beam->scanOffset.setValue(s);
        const double z = radius * (1.0 - std::cos(s / radius));
        const double expected = inverted ? (contact == 4 ? -z : added - z) : z + added;
        QVERIFY(std::abs(beam->positionX.value() - radius * std::sin(s / radius)) < 1e-9 * radius);
        QVERIFY(std::abs(beam->positionZ.value() - expected) < 1e-7 * radius);
    }

    // A wedge of mode 1 turns the probe by half the angle its length spans on the part.
    void wedgeLengthCorrection_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("skew");
        QTest::addColumn<double>("correction");
        // The wedge's length is a chord of the part's circle with a diameter of 100: asin(30 /
        // 100) is about 17.46 degrees. Turning the skew to the other side reverses the sign.
        QTest::newRow("skew 90") << 30.0 << 90.0 << std::asin(30.0 / 100.0) * 180.0 / pi;
        QTest::newRow("skew -90") << 30.0 << -90.0 << -std::asin(30.0 / 100.0) * 180.0 / pi;
        // The limit of the arcsine: a chord as long as the diameter gives 90 degrees. In the next
        // row 120 / 100 has no arcsine, and the correction falls to 0 instead of spoiling the
        // angle.
        QTest::newRow("as long as the diameter") << 100.0 << 90.0 << 90.0;
        QTest::newRow("longer than the diameter") << 120.0 << 90.0 << 0.0;
    }
    void wedgeLengthCorrection()
    {
        QFETCH(double, length);
        QFETCH(double, skew);
        QFETCH(double, correction);
        ConfigNode* config = newConfig(1);
        ProbeNode* probe = addProbe(config, "pa", LinearArrayProbe::staticClassName(), RotatedWedge::staticClassName());
        ParamSysLocker locker(false);
        QVERIFY(probe->wedge()->isModeOne());
        probe->wedge()->length.setValue(length);
        ProbePlacementNode* beam = probe->beam();
        beam->skew.setValue(skew);
        beam->scanOffset.setValue(10.0);
        // A scan offset of 10 on a radius of 50 is an angle of 0.2, which tilts the probe by about
        // -11.46 degrees. With the first row's correction the sum is about 6.0.
        const double tilt = -(10.0 / 50.0) * 180.0 / pi;
        QVERIFY(std::abs(beam->angleAboutY.value() - (tilt + correction)) < 1e-9);
    }

    // The offsets, the separation and the skew name their probe; the index offset runs
    // half the circumference either way where it goes around the part, the separation at
    // most across it.
    void placementTextsAndLimits()
    {
        ConfigNode* config = newConfig(1);
        ProbeNode* probe = addProbe(config, "pa", LinearArrayProbe::staticClassName(), ZeroAngleWedge::staticClassName());
        ParamSysLocker locker(false);
        ProbePlacementNode* beam = probe->beam();
        // The labels use this number as it is, while the information texts name the probe by its
        // position in the list, which is one higher.
        const int number = probe->probeNumber()->value();
        QVERIFY(number > 0);
        QCOMPARE(beam->skew.label(), QStringLiteral("Skew of probe %1").arg(number));
        QCOMPARE(beam->scanOffset.shortLabel(), QStringLiteral("Scan offset of probe %1").arg(number));
        QVERIFY(beam->indexOffset.infoText().contains(QStringLiteral("probe %1 of the list").arg(number + 1)));
        QVERIFY(beam->separation.infoText().contains(QStringLiteral("probe %1 of the list").arg(number + 1)));

        const double r = 50.0;
        // On side 0 the index offset is the one that goes around the part, so it is bounded by
        // half the circumference, about 157.08 either way. The separation is a chord and cannot
        // exceed the diameter of 100.
        config->part()->currentItem()->side.setValue(0);
        QCOMPARE(beam->indexOffset.minimum(), -pi * r);
        QCOMPARE(beam->indexOffset.maximum(), pi * r);
        QCOMPARE(beam->separation.maximum(), 2.0 * r);
        QString message(QLatin1String(""));
        // One beyond the limit is refused on side 0. The same stored value is accepted once side 1
        // lets the index offset run along the part, where the general limit applies.
        beam->indexOffset.setValue(pi * r + 1.0);
        QCOMPARE(beam->indexOffset.checkRange(message), 0);
        config->part()->currentItem()->side.setValue(1);
        QCOMPARE(beam->indexOffset.maximum(), placement::Fb);
        QCOMPARE(beam->indexOffset.checkRange(message), 2);
        // No scan uses the probe: its scan offset is free.
        QCOMPARE(beam->scanOffset.minimum(), placement::Fa);
        QCOMPARE(beam->scanOffset.maximum(), placement::Fb);
    }

    // The scans that use the probe bound its offset on a curved part, not on a flat one.
    void scanBounds()
    {
        ConfigNode* config = newConfig();
        ProbeNode* probe = config->probes()->probe(0);
        ParamSysLocker locker(false);
        ProbePlacementNode* beam = probe->beam();
        // On a flat part both bounds are the general limits of the placement, and no circumference
        // takes part.
        QCOMPARE(beam->scanLowerBound(), placement::Fa);
        QCOMPARE(beam->scanUpperBound(), placement::Fb);
        config->part()->shape()->setValue(PartEnum(1));
        // The same placement is asked again after the part has become curved: its radius of 50
        // gives 50 * pi, about 157.08, on either side of zero.
        QCOMPARE(beam->scanLowerBound(), -pi * 50.0);
        QCOMPARE(beam->scanUpperBound(), pi * 50.0);
        QCOMPARE(beam->radiusBound(), pi * 50.0);
        QCOMPARE(beam->curvatureConstant(), 180.0);
    }

    void skewSets()
    {
        ConfigNode* config = newConfig(1);
        ProbeNode* probe = addProbe(config, "pa", LinearArrayProbe::staticClassName(), RotatedWedge::staticClassName());
        ParamSysLocker locker(false);
        ProbePlacementNode* beam = probe->beam();
        // The values cover both sets with both signs, and 45 as one that belongs to neither. Exact
        // comparison is good enough here because these numbers have no rounding.
        for (const double skew : {90.0, -270.0, 270.0, -90.0, 0.0, 180.0, -180.0, 45.0}) {
            beam->skew.setValue(skew);
            const bool first = std::abs(skew) == 90.0 || std::abs(skew) == 270.0;
            QCOMPARE(beam->isSkewInFirstSet(), first);
            QCOMPARE(beam->skewInFirstSet.value(), first);
            QCOMPARE(beam->isSkewInSecondSet(), skew == 0.0 || std::abs(skew) == 180.0);
            // Orientation 1 with a face curved along the length: only the first set fits.
            QString message(QLatin1String(""));
            // Accepted and refused skews follow the first set: 90 and 270 of either sign give 2,
            // while 0, 180 and 45 give 0.
            QCOMPARE(beam->skew.checkRange(message), first ? 2 : 0);
        }
        // The rule belongs to the curved part: on a flat one the same skew of 45 is accepted.
        config->part()->shape()->setValue(PartEnum(0));
        beam->skew.setValue(45.0);
        QString message(QLatin1String(""));
        QCOMPARE(beam->skew.checkRange(message), 2);
    }

    // A probe placed relative to another one.
    void relativePlacement_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("scan");
        QTest::addColumn<double>("index");
        QTest::addColumn<double>("skew");
        // The reference stands at (15, -5) with a skew of 90. Mode 0 adds the separation of 25 to
        // the scan offset and turns the probe by another 180 degrees, so that it ends at (40, -5)
        // with 270.
        QTest::newRow("mode 0") << 0 << 15.0 + 25.0 << -5.0 << 270.0;
        // Mode 1 adds the separation to the index offset and keeps the reference's skew, which
        // gives (15, 20) with 90.
        QTest::newRow("mode 1") << 1 << 15.0 << -5.0 + 25.0 << 90.0;
        // A mode that is neither 0 nor 1 yields a point and a skew of zero.
        QTest::newRow("other mode") << 2 << 0.0 << 0.0 << 0.0;
    }
    void relativePlacement()
    {
        QFETCH(int, mode);
        QFETCH(double, scan);
        QFETCH(double, index);
        QFETCH(double, skew);
        ConfigNode* config = newConfig();
        ProbeNode* first = config->probes()->probe(0);
        ProbeNode* second = addProbe(config, "second", LinearArrayProbe::staticClassName());
        ParamSysLocker locker(false);
        first->beam()->scanOffset.setValue(15.0);
        first->beam()->indexOffset.setValue(-5.0);
        first->beam()->skew.setValue(90.0);
        ProbePlacementNode* beam = second->beam();
        beam->relativeMode.setValue(mode);
        // The reference is given by name. Mode and reference are both set before the separation is
        // written, since that write works out the new place from them.
        beam->referenceProbe.setChildName(first->objectName());
        QVERIFY(beam->hasReferenceProbe());
        // This only computes the point, which is why it can be compared in a mode that would place
        // nothing sensible; writing the separation further down is what moves the probe.
        const Point2 point = beam->relativePoint(25.0);
        QCOMPARE(point.x, mode == 2 ? 0.0 : scan);
        QCOMPARE(point.y, mode == 2 ? 0.0 : index);
        QCOMPARE(beam->relativeSkew(), skew);
        if (mode == 2)
            return;
        QVERIFY(beam->separation.setValue(25.0));
        QCOMPARE(beam->scanOffset.value(), scan);
        QCOMPARE(beam->indexOffset.value(), index);
        QCOMPARE(beam->skew.value(), skew);
        QCOMPARE(beam->separation.value(), 25.0);
    }

    // A separation longer than the circle's diameter spans no arc: refused, nothing moves.
    void separationBeyondTheDiameter()
    {
        ConfigNode* config = newConfig(1);
        ProbeNode* first = addProbe(config, "first", LinearArrayProbe::staticClassName(), ZeroAngleWedge::staticClassName());
        ProbeNode* second = addProbe(config, "second", LinearArrayProbe::staticClassName(), ZeroAngleWedge::staticClassName());
        ParamSysLocker locker(false);
        first->beam()->skew.setValue(90.0);
        first->beam()->scanOffset.setValue(5.0);
        ProbePlacementNode* beam = second->beam();
        // The relative mode is left at its starting value of 0, so the separation acts along the
        // scan offset.
        beam->referenceProbe.setChildName(first->objectName());
        QVERIFY(beam->separation.setValue(40.0));
        // The separation is a chord and the scan offset an arc: a chord of 40 on a diameter of 100
        // spans 100 * asin(0.4), about 41.15, which is added to the reference's 5.
        QCOMPARE(beam->scanOffset.value(), 5.0 + 100.0 * std::asin(40.0 / 100.0));
        const double scan = beam->scanOffset.value();
        const double index = beam->indexOffset.value();
        // 120 / 100 has no arcsine. The write returns false, and the separation is checked along
        // with both offsets, because a half-finished change would leave them out of step.
        QVERIFY(!beam->separation.setValue(120.0));
        QCOMPARE(beam->separation.value(), 40.0);
        QCOMPARE(beam->scanOffset.value(), scan);
        QCOMPARE(beam->indexOffset.value(), index);
    }

    void placementVersionOne()
    {
        ConfigNode* config = newConfig();
        ProbeNode* probe = config->probes()->probe(0);
        QDomDocument document;
        QDomElement element = document.createElement(QStringLiteral("beam"));
        element.setAttribute(QStringLiteral("version"), 1);
        // Version 1 stored the position itself. On this flat part x becomes the scan offset and y
        // the index offset, while z and the angle about x are computed today, so the stored 99 and
        // 7 have to give way to 0.
        leafElement(document, element, "positionX", "12.5");
        leafElement(document, element, "positionY", "-3");
        leafElement(document, element, "positionZ", "99");
        leafElement(document, element, "angleAboutX", "7");
        const QString before = elementText(element);
        ParamSysLocker locker(false);
        probe->beam()->fromXml(element);
        QCOMPARE(elementText(element), before);
        QCOMPARE(probe->beam()->scanOffset.value(), 12.5);
        QCOMPARE(probe->beam()->indexOffset.value(), -3.0);
        QCOMPARE(probe->beam()->positionZ.value(), 0.0);
        QCOMPARE(probe->beam()->angleAboutX.value(), 0.0);
        // The caller's element still has its old name and value, so the conversion took place on a
        // copy.
        QCOMPARE(valueIn(element, "positionX"), 12.5);
    }
};

// Builds a main function with no graphical application. The include after it brings in the
// meta-object code, which has to be compiled here because the test class is declared in a source
// file and not in a header.
QTEST_GUILESS_MAIN(TestWedgeNode)
#include "tst_wedgenode.moc"
