/*
 * Builds small parameter trees, writes them as XML through XmlContext and checks both the text and
 * what a second tree holds after restoring it. The same tree is written along three paths, as a
 * DOM document, straight to bytes and element by element with one XmlElementWriter, and the
 * results are held against each other and against fixed texts. A slot ending in _data fills the
 * rows that the slot of the same name then fetches and runs once per row. Tests that build or
 * change nodes hold a ParamSysLocker while they do so. Nodes are locals or members declared after
 * their parent, so they are destroyed before it.
 */
#include "param/listparam.h"
#include "param/param_p.h"
#include "param/paramsys.h"
#include "param/valueleaf.h"
#include "param/xmlcontext.h"
#include "param/xmlcontext_p.h"
#include "param/tests/xmltokens.h"

#include "base/versioncheck.h"

#include <QtTest>

#include <limits>
#include <memory>
#include <vector>

using namespace hmi::param;

namespace {
// Stands one version above an element that records none, which is read as version 1. The tests use
// it to see when a version is written, and which stored versions are refused.
class VersionTwo : public Param
{
public:
    using Param::Param;
    int version() const override { return 2; }
};

// Writes an attribute more than the generic element, into its document.
class Tagged : public Param
{
public:
    using Param::Param;
    // Tells the byte writers that the generic attributes are not the whole element. The node then
    // has to be written by way of toXml() and a document.
    bool hasOwnXml() const override { return true; }
    QDomElement toXml(XmlContext& context) const override
    {
        // The base builds the element with its children first, and the extra attribute goes on
        // top. If the base gives a null element, setAttribute() does nothing, so a node that is
        // left out stays left out.
        QDomElement element = Param::toXml(context);
        element.setAttribute(QStringLiteral("tag"), QStringLiteral("own"));
        return element;
    }
};

// Not active itself, yet it leaves its children's activity to its own parent: a switched
// value whose input is written all the same.
class OffItself : public Param
{
public:
    using Param::Param;
    // A null child stands for the question about the node itself, which is answered with no. For a
    // real child the base class decides, so a value below can still be active and get written.
    bool isChildActive(const Param* child) const override { return child ? Param::isChildActive(child) : false; }
};

// Not active, nor is any of its children.
class OffBelow : public Param
{
public:
    using Param::Param;
    // The argument is ignored: the node itself, asked about with null, and each of its children
    // get the same answer. A value further down therefore has no active path to the root.
    bool isChildActive(const Param* /*child*/) const override { return false; }
};

// A tree with a bit of everything: a text key, flags, a disabled node, a list, values.
struct Sample
{
    // Members are built in this order and destroyed in the reverse one. Each node takes the
    // address of a parent declared above it, so moving a child before its parent would hand it a
    // node that does not exist yet.
    Param root{nullptr, QStringLiteral("config")};
    Param probe{&root, QStringLiteral("probe")};
    IntLeaf elements{&probe, QStringLiteral("elements"), 16};
    Param empty{&root, QStringLiteral("empty")};
    ListParam scans{&root, QStringLiteral("scans")};
    // Gives each special node one trait that a particular level must write or drop. With the
    // element appended to the list the tree has six nodes: config, probe, elements, empty, scans
    // and that element.
    Sample()
    {
        // Locks by itself because some tests build a Sample before they take their own lock.
        // Others build one while already holding it, so the lock has to allow being taken again by
        // the same thread.
        ParamSysLocker locker;
        probe.setTextKey(QStringLiteral("elementCount"));
        probe.setFlags(Param::ModeOne | Param::WithData);
        // The node has no value and no children, so being disabled is the one thing that can bring
        // it into a document below the state copy level.
        empty.setEnabled(false);
        scans.appendElement();
    }
};

// Counts the elements carrying the attribute, in the given element and everything below it. A null
// element counts 0, so a caller need not check first.
int countAttribute(const QDomElement& element, const char* name)
{
    int count = element.hasAttribute(QLatin1String(name)) ? 1 : 0;
    // Steps over element children only, so text nodes and comments between them do not matter.
    for (QDomElement c = element.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        count += countAttribute(c, name);
    return count;
}
} // namespace

// Qt Test runs the private slots as tests and finds them through the meta-object, which is why the
// class needs Q_OBJECT and why a new test has to be a private slot. Each test builds its own
// trees, so none relies on another having run before it.
class TestXmlContext : public QObject
{
    Q_OBJECT
private slots:
    // Makes one row per level by counting from the first to the last, which works only while the
    // levels are consecutive integers. The expectations are written as conditions on that number,
    // so a level inserted in between would shift them.
    void levelsAreRecorded_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("hasLevelAttribute");
        QTest::addColumn<int>("typeAttributes");
        QTest::addColumn<bool>("persistent");
        QTest::addColumn<bool>("observers");
        for (int level = XmlContext::ExternalFile; level <= XmlContext::Diagnostic; ++level) {
            // The level's name is passed as an argument and not as the format, so a percent sign
            // in it could do no harm. The type attribute is expected once at level 2, on the
            // list's element alone, and six times at level 4, once for each node of the sample.
            // Other levels write none.
            QTest::addRow("%s", qPrintable(XmlContext::levelName(level)))
                << level << (level != XmlContext::Plain) << (level == 2 ? 1 : level == 4 ? 6 : 0) << (level == 2)
                << (level >= 3);
        }
    }
    // Writes the sample at one level and checks what the root records, then counts attributes over
    // the whole document, so an attribute on a wrong or additional node shows up as well.
    void levelsAreRecorded()
    {
        QFETCH(int, level);
        QFETCH(bool, hasLevelAttribute);
        QFETCH(int, typeAttributes);
        QFETCH(bool, persistent);
        QFETCH(bool, observers);
        Sample sample;
        ParamSysLocker locker;
        const XmlContext context(&sample.root, level);
        const QDomElement root = context.document().documentElement();
        QCOMPARE(root.tagName(), QStringLiteral("config"));
        QCOMPARE(root.hasAttribute(QLatin1String(xml::levelAttribute)), hasLevelAttribute);
        QCOMPARE(XmlContext::levelOf(root), level);
        QCOMPARE(countAttribute(root, xml::typeAttribute), typeAttributes);
        // Compares "exactly one" with the flag. At level 2 only the probe has a text key and only
        // one node is disabled, so the count must be 1. At other levels any other count passes, be
        // it zero or several.
        QCOMPARE(countAttribute(root, xml::textKeyAttribute) == 1, persistent);
        QCOMPARE(countAttribute(root, xml::enabledAttribute) == 1, persistent);
        QCOMPARE(countAttribute(root, xml::observersAttribute) > 0, observers);
        // A plain node in its default state is left out below level 3.
        QCOMPARE(!root.firstChildElement(QStringLiteral("empty")).isNull(), level >= 2);
        // The list's element carries no value, yet it has to appear at each level, or the number
        // of elements would be lost on reading.
        QVERIFY(!root.firstChildElement(QStringLiteral("scans")).firstChildElement().isNull());
        // The stamp is the newest serial of the tree at the time of writing. Nothing may change
        // the tree between building the context and this line, or the two would differ.
        QCOMPARE(context.stamp(), sample.root.latestSerial(true, true));
    }

    // The level a text records, as every node read from it sees it.
    void levelOfText_data()
    {
        // Rows pair a recorded text with the level that must come out. A missing or empty text
        // means Plain, while a text that names no level falls back to ExternalFile.
        QTest::addColumn<QByteArray>("recorded");
        QTest::addColumn<int>("level");
        QTest::newRow("none") << QByteArray() << int(XmlContext::Plain);
        // Differs from the row before in not being null: the test writes xmlLevel="" here and no
        // attribute at all there. Both must give the same level.
        QTest::newRow("empty") << QByteArray("") << int(XmlContext::Plain);
        QTest::newRow("persistent") << QByteArray("Persistent") << int(XmlContext::Persistent);
        QTest::newRow("diagnostic") << QByteArray("Diagnostic") << int(XmlContext::Diagnostic);
        // The name is accepted with its C++ scope in front as well.
        QTest::newRow("with scope") << QByteArray("hmi::param::XmlContext::StateCopy") << int(XmlContext::StateCopy);
        // Names are matched by case, so this counts as unknown and does not become Persistent.
        QTest::newRow("other case") << QByteArray("persistent") << int(XmlContext::ExternalFile);
        QTest::newRow("unknown") << QByteArray("Everything") << int(XmlContext::ExternalFile);
        // The three bytes are the UTF-8 form of the euro sign, which has no place in Latin-1. The
        // name must fail to match and must not be confused with a similar one.
        QTest::newRow("not Latin-1") << QByteArray("Persist\xe2\x82\xacnt") << int(XmlContext::ExternalFile);
    }
    void levelOfText()
    {
        QFETCH(QByteArray, recorded);
        QFETCH(int, level);
        // Only a null array leaves the attribute out. Testing isEmpty() here would make the rows
        // "none" and "empty" the same document.
        const QByteArray attribute = recorded.isNull() ? QByteArray() : " xmlLevel=\"" + recorded + "\"";
        XmlContext context;
        context.setContent("<node" + attribute + "><child/></node>");
        const QDomElement root = context.document().documentElement();
        QCOMPARE(XmlContext::levelOf(root), level);
        // The child has no attribute of its own, so its level must come from the element above it.
        QCOMPARE(XmlContext::levelOf(root.firstChildElement()), level);
        QCOMPARE(context.level(), level);
    }

    // Takes the persistent attributes through the text of a document, not through a file, since a
    // loaded file does not keep this level.
    void persistentAttributesRoundTrip()
    {
        Sample written;
        ParamSysLocker locker;
        const XmlContext persistent(&written.root, XmlContext::Persistent);
        XmlContext parsed;
        parsed.setContent(persistent.text());
        QCOMPARE(parsed.level(), int(XmlContext::Persistent));

        Sample read;
        // A fresh Sample already has the settings that are expected, so each is first changed to
        // something else. Without this the comparisons below would hold even if restore() did
        // nothing.
        read.probe.setTextKey(QString());
        read.probe.setFlags(Param::NoFlags);
        read.empty.setEnabled(true);
        read.elements.setValue(3);
        parsed.restore(&read.root);
        QCOMPARE(read.probe.textKey(), QStringLiteral("elementCount"));
        QCOMPARE(read.probe.flags(), Param::ModeOne | Param::WithData);
        QVERIFY(!read.empty.isEnabled());
        QCOMPARE(read.elements.value(), 16);
        // The list had one element before and the document holds one. Restoring has to reuse or
        // replace it; adding another would give 2.
        QCOMPARE(read.scans.elementCount(), 1);
    }

    // A stored element's persistent attributes are read whatever else it carries, however
    // many attributes that is; the ones it lacks take their defaults (without a text key
    // or a label of its own, the node's label is the one its name gives).
    void persistentAttributesAmongOthers_data()
    {
        // Each row gives the raw attributes of one element and the four properties that must
        // result. A null QString as text key means that the node ends up without one, which the
        // test tells apart from an empty key.
        QTest::addColumn<QByteArray>("attributes");
        QTest::addColumn<QString>("textKey");
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("label");
        const int bothFlags = int(Param::ModeOne | Param::WithData);
        QTest::newRow("none") << QByteArray() << QString() << 0 << true << "probe";
        QTest::newRow("text key alone") << QByteArray(R"(textKey="k")") << "k" << 0 << true << "probe";
        QTest::newRow("all four")
            << QByteArray(R"(textKey="k" flags="ModeOne|WithData" enabled="false" label="L")") << "k" << bothFlags
            << false << "L";
        // Foreign attributes stand before and between the four known ones, so a reader that relies
        // on positions, or stops at the first unknown name, would miss some.
        QTest::newRow("all four among others")
            << QByteArray(R"(a="1" textKey="k" b="2" flags="ModeOne|WithData" c="3" enabled="false" label="L")")
            << "k" << bothFlags << false << "L";
        // There are more attributes than the four known names and not one of them matches, so each
        // property has to fall back to its default.
        QTest::newRow("others alone") << QByteArray(R"(a="1" b="2" c="3" d="4" e="5")") << QString() << 0 << true
                                      << "probe";
        QTest::newRow("one among many others")
            << QByteArray(R"(a="1" b="2" c="3" d="4" label="L")") << QString() << 0 << true << "L";
    }
    // Reads one element into a node whose four properties have been set beforehand, so that both a
    // stored attribute and a missing one must have an effect.
    void persistentAttributesAmongOthers()
    {
        QFETCH(QByteArray, attributes);
        QFETCH(QString, textKey);
        QFETCH(int, flags);
        QFETCH(bool, enabled);
        QFETCH(QString, label);
        ParamSysLocker locker;
        Param root(nullptr, QStringLiteral("config"));
        Param probe(&root, QStringLiteral("probe"));
        // These four settings differ from the defaults. If an absent attribute were merely
        // skipped, the old value would stay and show up in the comparison: "old" instead of a null
        // key, for example.
        probe.setTextKey(QStringLiteral("old"));
        probe.setFlags(Param::WithData);
        probe.setEnabled(false);
        probe.setEncodedText(QStringLiteral("own"));
        XmlContext context;
        // The level on the root is what makes the persistent attributes count. The row's text is
        // spliced into the tag as it stands, so "none" gives an element without attributes.
        context.setContent(R"(<config xmlLevel="Persistent"><probe )" + attributes + "/></config>");
        context.restore(&root);
        QCOMPARE(probe.textKey(), textKey);
        // QString treats null and empty as equal, so the comparison above would not notice an
        // empty key in place of none. This one does.
        QCOMPARE(probe.textKey().isNull(), textKey.isNull());
        QCOMPARE(int(probe.flags()), flags);
        QCOMPARE(probe.isEnabled(), enabled);
        QCOMPARE(probe.untranslatedLabel(), label);
    }

    // A double's stored text reads as the nearest double, the writer's plain form and the
    // other forms alike: the smallest normal and subnormal numbers, overflow, a sign.
    void storedDoubleTexts_data()
    {
        // Pairs a stored text with the double it must give. The texts include forms that a writer
        // aiming at the shortest text would not produce, such as a plus sign or leading zeros,
        // since a file may hold them too.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("quarter") << QByteArray("0.25") << 0.25;
        QTest::newRow("negative fraction") << QByteArray("-0.1") << -0.1;
        QTest::newRow("plus sign") << QByteArray("+1.5") << 1.5;
        // The sum of the doubles 0.1 and 0.2 is not the double nearest to 0.3, and it takes all 17
        // digits to tell the two apart.
        QTest::newRow("shortest exact") << QByteArray("0.30000000000000004") << 0.1 + 0.2;
        QTest::newRow("exponent") << QByteArray("1e-07") << 1e-07;
        QTest::newRow("leading and trailing zeros") << QByteArray("000123.5000") << 123.5;
        // There are more digits than a double can hold, and more than fit a 64-bit integer, so the
        // number cannot simply be gathered in one and then converted.
        QTest::newRow("thirty digits") << QByteArray("123456789012345678901234567890") << 1.2345678901234568e+29;
        QTest::newRow("largest") << QByteArray("1.7976931348623157e308") << std::numeric_limits<double>::max();
        QTest::newRow("smallest normal") << QByteArray("2.2250738585072014e-308")
                                         << std::numeric_limits<double>::min();
        QTest::newRow("subnormal") << QByteArray("4.9406564584124654e-324")
                                   << std::numeric_limits<double>::denorm_min();
        QTest::newRow("zero") << QByteArray("0") << 0.0;
        // A number too large for a double ends at the largest finite one, not at infinity.
        QTest::newRow("overflow") << QByteArray("1e999") << std::numeric_limits<double>::max();
    }
    void storedDoubleTexts()
    {
        QFETCH(QByteArray, text);
        QFETCH(double, expected);
        ParamSysLocker locker;
        Param root(nullptr, QStringLiteral("config"));
        // Starts at 7, which no row expects, so a text that is not read at all cannot pass for one
        // read correctly.
        DoubleLeaf leaf(&root, QStringLiteral("x"), 7.0);
        XmlContext context;
        context.setContent(R"(<config><x value=")" + text + R"("/></config>)");
        context.restore(&root);
        QCOMPARE(leaf.value(), expected);
        // What the restore left pending is dropped here, while the leaf and its root still exist
        // and the lock is held.
        ParamSys::discardPending();
    }

    // Saves a document of the persistent level and loads it from the file. The loaded context
    // reports the external file level whatever the text records, and restores with the rules of
    // that level.
    void plainLevelIgnoresPersistentAttributes()
    {
        Sample written;
        ParamSysLocker locker;
        XmlContext persistent(&written.root, XmlContext::Persistent);
        // The directory is removed together with this object, so it has to outlive the loading
        // below.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("config.xml"));
        persistent.saveFile(file);

        const XmlContext loaded(file);
        QCOMPARE(loaded.level(), int(XmlContext::ExternalFile));
        Sample read;
        // Clears the key the Sample sets itself, so that a key found afterwards could only have
        // come from the file.
        read.probe.setTextKey(QString());
        loaded.restore(&read.root);
        QVERIFY(read.probe.textKey().isNull()); // persistent attributes of files are not read
        QCOMPARE(read.elements.value(), 16);    // values are
    }

    // Gives the node one child without an element and the document one element without a child.
    // The first keeps its value, the second is passed over, and b between them still gets its 20.
    void missingAndExtraChildren()
    {
        ParamSysLocker locker;
        Param node(nullptr, QStringLiteral("node"));
        IntLeaf a(&node, QStringLiteral("a"), 1);
        IntLeaf b(&node, QStringLiteral("b"), 2);
        XmlContext context;
        context.setContent("<node><b value=\"20\"/><unknown value=\"5\"/></node>");
        context.restore(&node);
        QCOMPARE(a.value(), 1);
        QCOMPARE(b.value(), 20);
    }

    // Each child reads the first element of its name, wherever it stands; elements of
    // no child are passed over, and a child without an element keeps its value. Small
    // and wide nodes alike.
    void childElementsAreFoundByName_data()
    {
        QTest::addColumn<int>("children");
        QTest::addColumn<QString>("elements"); // tag=value, space separated
        // Runs the same orders on a node of 3 children and one of 40, so that a lookup that works
        // differently for many children must give the same results.
        for (int children : {3, 40}) {
            QStringList inOrder, reversed, duplicated, everyOther, amongStrangers;
            for (int i = 0; i < children; ++i) {
                // The one argument fills both places, so the text for i = 2 is "c2=2": the child's
                // number is also its value, and a mix-up between children shows at once.
                inOrder << QStringLiteral("c%1=%1").arg(i);
                reversed.prepend(QStringLiteral("c%1=%1").arg(i));
                // Puts a second element right behind the first, as in "c2=2 c2=1002". The later
                // one must be ignored, so 2 is expected.
                duplicated << QStringLiteral("c%1=%1").arg(i) << QStringLiteral("c%1=%2").arg(i).arg(1000 + i);
                if (i % 2 == 0)
                    everyOther << QStringLiteral("c%1=%1").arg(i);
                // An element that belongs to no child stands before each known one, so a reader
                // that goes through children and elements in step has to skip ahead each time.
                amongStrangers << QStringLiteral("x%1=7").arg(i) << QStringLiteral("c%1=%1").arg(i);
            }
            QStringList laterDuplicates = inOrder;
            // Counts down because each entry goes to the front. For 3 children the result is
            // "c0=2000 c1=2001 c2=2002 c0=0 c1=1 c2=2", and the values from 2000 on come first and
            // must win.
            for (int i = children - 1; i >= 0; --i)
                laterDuplicates.prepend(QStringLiteral("c%1=%2").arg(i).arg(2000 + i));
            QTest::addRow("%d in order", children) << children << inOrder.join(QLatin1Char(' '));
            QTest::addRow("%d reversed", children) << children << reversed.join(QLatin1Char(' '));
            QTest::addRow("%d each twice", children) << children << duplicated.join(QLatin1Char(' '));
            QTest::addRow("%d duplicates first", children) << children << laterDuplicates.join(QLatin1Char(' '));
            QTest::addRow("%d every other", children) << children << everyOther.join(QLatin1Char(' '));
            QTest::addRow("%d among strangers", children) << children << amongStrangers.join(QLatin1Char(' '));
            // The empty text gives a node element without children, so each leaf has to keep its
            // initial value.
            QTest::addRow("%d none", children) << children << QString();
        }
    }

    // Turns the pairs of a row into a document, restores it and works out for itself what each
    // leaf must hold.
    void childElementsAreFoundByName()
    {
        QFETCH(int, children);
        QFETCH(QString, elements);
        ParamSysLocker locker;
        Param node(nullptr, QStringLiteral("node"));
        // The leaves are declared after their parent and so go before it. Holding them by pointer
        // keeps their addresses fixed while the vector grows. Each starts at -1, a value that no
        // row stores.
        std::vector<std::unique_ptr<IntLeaf>> leaves;
        for (int i = 0; i < children; ++i)
            leaves.emplace_back(new IntLeaf(&node, QStringLiteral("c%1").arg(i), -1));
        QByteArray text = "<node>";
        QHash<QString, int> expected; // the first element of each name
        for (const QString& pair : elements.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList parts = pair.split(QLatin1Char('='));
            text += "<" + parts.at(0).toLatin1() + " value=\"" + parts.at(1).toLatin1() + "\"/>";
            // QHash::insert() replaces an existing entry, so without this check the last element
            // of a name would be expected instead of the first.
            if (!expected.contains(parts.at(0)))
                expected.insert(parts.at(0), parts.at(1).toInt());
        }
        text += "</node>";
        XmlContext context;
        context.setContent(text);
        context.restore(&node);
        // A leaf is looked up by its object name, which is also its tag. The fallback of -1 covers
        // leaves without an element; names of strangers are in the hash too but are never asked
        // for.
        for (const auto& leaf : leaves)
            QCOMPARE(leaf->value(), expected.value(leaf->objectName(), -1));
        ParamSys::deliverNotifications();
    }

    // Children of one name all read the first element of that name, however the elements
    // stand: in the children's order, repeated, or with children before them left out.
    void repeatedChildNamesReadTheFirstElement_data()
    {
        // Here both sides vary: the row lists the children as well, because a name may occur among
        // them more than once.
        QTest::addColumn<QString>("children"); // names, space separated
        QTest::addColumn<QString>("elements"); // tag=value, space separated
        for (int count : {3, 40}) {
            QStringList names, inOrder, eachTwice, leftOutFirst;
            for (int i = 0; i < count; ++i) {
                names << QStringLiteral("c%1").arg(i);
                inOrder << QStringLiteral("c%1=%1").arg(i);
                eachTwice << QStringLiteral("c%1=%1").arg(i) << QStringLiteral("c%1=%2").arg(i).arg(1000 + i);
                // Leaves out c0, so the first child finds nothing and keeps its value. The
                // children after it must still find theirs.
                if (i > 0)
                    leftOutFirst << QStringLiteral("c%1=%1").arg(i);
            }
            // The same name twice in a row, and once more at the end.
            QStringList repeated = names;
            // For a count of 3 the children become c0 c1 c1 c2 c1: one repetition directly behind
            // the original, and one after other names have come between.
            repeated.insert(2, QStringLiteral("c1"));
            repeated << QStringLiteral("c1");
            const QString children = repeated.join(QLatin1Char(' '));
            QTest::addRow("%d, elements in order", count) << children << inOrder.join(QLatin1Char(' '));
            QTest::addRow("%d, elements twice", count) << children << eachTwice.join(QLatin1Char(' '));
            QTest::addRow("%d, first child left out", count) << children << leftOutFirst.join(QLatin1Char(' '));
            // As the children stand, each repeated name with an element of its own.
            QStringList asTheChildren;
            // For a count of 3 this gives c0=2000 c1=2001 c1=2002 c2=2003 c1=2004. The three
            // children named c1 must all read 2001, although an element stands ready for each of
            // them.
            for (int i = 0; i < repeated.size(); ++i)
                asTheChildren << QStringLiteral("%1=%2").arg(repeated.at(i)).arg(2000 + i);
            QTest::addRow("%d, one element per child", count) << children << asTheChildren.join(QLatin1Char(' '));
        }
    }

    // Builds a node whose children share names and compares each with the first element of its
    // name. Leaves of the same name look up the same entry of the hash, so they are all held to
    // one value.
    void repeatedChildNamesReadTheFirstElement()
    {
        QFETCH(QString, children);
        QFETCH(QString, elements);
        ParamSysLocker locker;
        Param node(nullptr, QStringLiteral("node"));
        std::vector<std::unique_ptr<IntLeaf>> leaves;
        for (const QString& name : children.split(QLatin1Char(' ')))
            leaves.emplace_back(new IntLeaf(&node, name, -1));
        QByteArray text = "<node>";
        QHash<QString, int> expected; // the first element of each name
        for (const QString& pair : elements.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList parts = pair.split(QLatin1Char('='));
            text += "<" + parts.at(0).toLatin1() + " value=\"" + parts.at(1).toLatin1() + "\"/>";
            if (!expected.contains(parts.at(0)))
                expected.insert(parts.at(0), parts.at(1).toInt());
        }
        text += "</node>";
        XmlContext context;
        context.setContent(text);
        context.restore(&node);
        for (const auto& leaf : leaves)
            QCOMPARE(leaf->value(), expected.value(leaf->objectName(), -1));
        ParamSys::deliverNotifications();
    }

    // Covers the version of an element in both directions: when it is written, and what happens
    // when the stored one is older, newer, unreadable or absent.
    void versionsAreChecked()
    {
        ParamSysLocker locker;
        Param node(nullptr, QStringLiteral("node"));
        VersionTwo child(&node, QStringLiteral("child"));
        // Only a version to say: left out of plain documents, written in state copies.
        QVERIFY(XmlContext(&node, XmlContext::Plain).document().documentElement().firstChildElement().isNull());
        const XmlContext written(&node, XmlContext::StateCopy);
        QCOMPARE(written.document().documentElement().firstChildElement().attribute(QLatin1String(xml::versionAttribute)),
                 QStringLiteral("2"));

        XmlContext older;
        // The element has an attribute but no version, so it counts as version 1 against the
        // node's 2.
        older.setContent("<node><child flags=\"\"/></node>");
        older.restore(&node); // version 1 is older: accepted outside a rejecting scope
        {
            // The stricter rule holds as long as this object lives. The braces end it before the
            // checks below, which need the ordinary behaviour.
            hmi::VersionCheckScope rejecting(true);
            QVERIFY_EXCEPTION_THROWN(older.restore(&node), hmi::VersionException);
        }
        XmlContext newer;
        // Version 3 is above the node's 2, and this is refused without a rejecting scope, unlike
        // an older one.
        newer.setContent("<node><child version=\"3\"/></node>");
        try {
            newer.restore(&node);
            QFAIL("no exception");
        } catch (const hmi::VersionException& e) {
            QCOMPARE(e.code(), 4);
        }
        XmlContext unreadable;
        // A version that is present but not a number reads as 1 in both functions, so it is
        // treated as old and is not an error.
        unreadable.setContent("<node><child version=\"two\"/></node>");
        QCOMPARE(Param::readXmlVersion(unreadable.document().documentElement().firstChildElement()), 1);
        QCOMPARE(Param::readStoredXmlVersion(unreadable.document().documentElement().firstChildElement()), 1);
        XmlContext absent;
        // Shows where the two functions part. For a missing attribute readXmlVersion() gives 1 and
        // readStoredXmlVersion() gives 0, so only the latter tells "not stored" from "stored as
        // 1". An attribute that is present but empty gives 1.
        absent.setContent("<node><child/><other version=\"\"/><third version=\"7\"/></node>");
        const QDomElement top = absent.document().documentElement();
        QCOMPARE(Param::readXmlVersion(top.firstChildElement(QStringLiteral("child"))), 1);
        QCOMPARE(Param::readStoredXmlVersion(top.firstChildElement(QStringLiteral("child"))), 0);
        QCOMPARE(Param::readStoredXmlVersion(top.firstChildElement(QStringLiteral("other"))), 1);
        QCOMPARE(Param::readStoredXmlVersion(top.firstChildElement(QStringLiteral("third"))), 7);
    }

    // Texts that XML cannot carry as they are: written, parsed and read back equal, through
    // the text of a document and through a file.
    void awkwardTextsReadBackEqual_data()
    {
        // The rows hold characters that XML 1.0 forbids even as character references, or that a
        // parser changes on reading, so the writer needs an escape of its own for them.
        QTest::addColumn<QString>("text");
        const QChar escapeMark(0xE000);
        QTest::newRow("U+0001") << QStringLiteral("a\x01z");
        QTest::newRow("escape sequence") << QStringLiteral("\x1b[1m");
        QTest::newRow("NUL") << (QStringLiteral("a") + QChar(0) + QStringLiteral("z"));
        // Half of a surrogate pair has no valid UTF-8 form and would be lost in encoding if it
        // were not escaped.
        QTest::newRow("lone high surrogate") << (QString(QChar(0xDBFF)) + QStringLiteral("z"));
        QTest::newRow("lone low surrogate") << (QStringLiteral("a") + QChar(0xDC00));
        QTest::newRow("non-characters") << (QString(QChar(0xFFFE)) + QChar(0xFFFF));
        // The control character forces the text to be escaped. The marks that are already in it
        // must then come back as themselves, and the first must not be taken, together with the
        // digits after it, for an escape.
        QTest::newRow("escape mark beside a control") << (escapeMark + QStringLiteral("0041") + QChar(0x1F) + escapeMark);
        // Without a control character nothing is escaped, and the mark stays as it is.
        QTest::newRow("escape mark alone") << (escapeMark + QStringLiteral("0041"));
        // The control character at the end makes the text go through the escaping, which must keep
        // the two halves of the valid pair together.
        QTest::newRow("surrogate pair") << QString::fromUtf8("\xF0\x9F\x98\x80\x01");
        // XML parsers turn a bare carriage return, or one before a line feed, into a line feed,
        // and normalize white space in attributes. These characters must survive both, beside
        // markup and in a text that is escaped because of its last character.
        QTest::newRow("line ends, tab, markup") << QStringLiteral("a\r\nb\tc\r<&>\"' ]]>\x02");
    }
    void awkwardTextsReadBackEqual()
    {
        QFETCH(QString, text);
        ParamSysLocker locker;
        Param written(nullptr, QStringLiteral("node"));
        TextLeaf name(&written, QStringLiteral("name"), text);
        // The text stands first and last with another between, so escaping one entry must not run
        // into the next or disturb the way the entries are kept apart.
        TextListLeaf lines(&written, QStringLiteral("lines"), QStringList{text, QStringLiteral("b"), text});

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("texts.xml"));
        const XmlContext context(&written, XmlContext::Plain);
        context.saveFile(file);
        XmlContext parsed;
        parsed.setContent(context.text());
        // The same checks run on the document parsed from text and on the one loaded from the
        // file, so a difference in encoding between the two ways would show.
        for (const XmlContext& read : {parsed, XmlContext(file)}) {
            Param node(nullptr, QStringLiteral("node"));
            // Starts with a text that no row uses, so an attribute that was not read cannot go
            // unnoticed.
            TextLeaf readName(&node, QStringLiteral("name"), QStringLiteral("other"));
            TextListLeaf readLines(&node, QStringLiteral("lines"), QStringList());
            read.restore(&node);
            QCOMPARE(readName.value(), text);
            QCOMPARE(readLines.value(), lines.value());
        }
    }

    // Texts that need no escapes: the document's text is, byte for byte, what the DOM's
    // own writer makes of it, at every indentation, whether the text is one the document
    // writes itself or one it leaves to the DOM's writer.
    void textsWithoutEscapesAreWrittenAsTheDomWrites_data()
    {
        QTest::addColumn<QString>("text");
        // The number is used as two bits, 1 for text beside elements and 2 for text inside one,
        // which is why 3 means both.
        QTest::addColumn<int>("textNodes"); // 0: none; 1: beside elements; 2: alone in an element; 3: both
        QTest::newRow("plain") << QStringLiteral("Probe 1 (left)") << 0;
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("markup") << QStringLiteral("a<b & c \"d\" 'e'") << 0;
        QTest::newRow("closing bracket") << QStringLiteral("x > y ]]> z") << 0;
        QTest::newRow("tab and line ends") << QStringLiteral("a\tb\r\nc") << 0;
        QTest::newRow("delete") << QStringLiteral("a\x7f") << 0;
        QTest::newRow("latin and greek") << QString::fromUtf8("\xC2\xB5s, 45\xC2\xB0, \xC3\xA9, \xCE\xB1") << 0;
        QTest::newRow("C1 control") << (QStringLiteral("a") + QChar(0x85)) << 0;
        QTest::newRow("surrogate pair") << QString::fromUtf8("\xF0\x9F\x98\x80") << 0;
        QTest::newRow("escape mark alone") << (QChar(0xE000) + QStringLiteral("0041")) << 0;
        QTest::newRow("last of the plane") << QString(QChar(0xFFFD)) << 0;
        QTest::newRow("text beside elements") << QStringLiteral("1101") << 1;
        QTest::newRow("text alone") << QStringLiteral("1101") << 2;
        QTest::newRow("texts beside and alone") << QStringLiteral("1101") << 3;
        QTest::newRow("markup in texts") << QStringLiteral("a<b & c \"d\" 'e'") << 3;
        QTest::newRow("closing bracket in texts") << QStringLiteral("x ]]> z") << 3;
        QTest::newRow("line ends in texts") << QStringLiteral("a\r\nb") << 3;
        QTest::newRow("empty texts") << QString() << 3;
    }
    // Puts the row's text into a value, a list and a text key, and on request into text nodes,
    // then compares the context's own bytes with those of the DOM.
    void textsWithoutEscapesAreWrittenAsTheDomWrites()
    {
        QFETCH(QString, text);
        QFETCH(int, textNodes);
        ParamSysLocker locker;
        Sample sample;
        TextLeaf name(&sample.probe, QStringLiteral("name"), text);
        TextListLeaf lines(&sample.root, QStringLiteral("lines"), QStringList{text, QStringLiteral("b")});
        sample.probe.setTextKey(text);
        for (int level : {int(XmlContext::Plain), int(XmlContext::Persistent)}) {
            const XmlContext context(&sample.root, level);
            // Copies of a QDomDocument share their nodes, so the text nodes added below become
            // part of the document that the context writes.
            QDomDocument document = context.document();
            QDomElement probe = document.documentElement().firstChildElement(QStringLiteral("probe"));
            // The text nodes are placed around and inside an element below the probe, so there has
            // to be one.
            QVERIFY(!probe.firstChildElement().isNull());
            // One text goes before the first child and one behind the last. Text next to elements
            // changes where line breaks and indentation may go, which is what these rows compare.
            if (textNodes & 1) {
                probe.insertBefore(document.createTextNode(text), probe.firstChild());
                probe.appendChild(document.createTextNode(text));
            }
            if (textNodes & 2)
                probe.firstChildElement().appendChild(document.createTextNode(text));
            // An indentation of -1 means no added white space at all, while 0 still ends lines but
            // puts no spaces in front.
            for (int indent : {-1, 0, 1, 2, 4})
                QCOMPARE(context.bytes(indent), context.document().toByteArray(indent));
        }
    }

    // The text written straight from the nodes is the document's text but for the order of
    // each element's attributes: the same elements, attributes, values and layout, the same
    // children left out; one of an element alone says what its element holds.
    void nodesAreWrittenAsTheirDocumentWrites_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("Probe 1 (left)");
        QTest::newRow("empty") << QString();
        QTest::newRow("markup") << QStringLiteral("a<b & c \"d\" 'e' > f");
        QTest::newRow("latin and greek") << QString::fromUtf8("\xC2\xB5s, 45\xC2\xB0, \xCE\xB1");
        // Each repetition is 6 characters, or 9 bytes of UTF-8. Written with its markup replaced
        // it takes 21 bytes, so 1500 of them make 31500 bytes from 9000 characters. Room reckoned
        // from the number of characters alone would be too small.
        QTest::newRow("long, markup and UTF-8 throughout") << QString::fromUtf8("a<\xC2\xB5&\xE2\x82\xAC\"").repeated(1500);
        // Only an escaped document holds these: the document writes it.
        QTest::newRow("control character") << QStringLiteral("a\x01z");
        QTest::newRow("lone surrogate") << (QStringLiteral("a") + QChar(0xDC00));
    }
    // Compares writing without a document with writing through one, first for the whole tree, then
    // for single nodes, and last for many nodes from one writer.
    void nodesAreWrittenAsTheirDocumentWrites()
    {
        QFETCH(QString, text);
        ParamSysLocker locker;
        Sample sample;
        TextLeaf name(&sample.probe, QStringLiteral("name"), text);
        sample.probe.setTextKey(text);
        // Has a version and nothing else, while the next node has a value below it as well. The
        // pair covers a version that is dropped and one that is kept.
        VersionTwo bare(&sample.root, QStringLiteral("bare"));
        VersionTwo versioned(&sample.root, QStringLiteral("versioned"));
        IntLeaf count(&versioned, QStringLiteral("count"), 3);
        Param emptyElement(sample.scans.children().first(), QStringLiteral("nothing"));
        // Writes its own element, so it and its child take the way through the document even when
        // the tree around them is written directly.
        Tagged tagged(&sample.probe, QStringLiteral("tagged"));
        IntLeaf inner(&tagged, QStringLiteral("inner"), 2);
        for (int level : {int(XmlContext::ExternalFile), int(XmlContext::Plain), int(XmlContext::Persistent)}) {
            for (int indent : {-1, 0, 2}) {
                const QByteArray expected = XmlContext(&sample.root, level).bytes(indent);
                const QByteArray written = XmlContext::documentBytes(&sample.root, level, indent);
                // The tokens are compared because the order of attributes may differ between the
                // two. A different order does not change the length, so the sizes must still
                // agree, which also catches white space that differs.
                QCOMPARE(test::xmlTokens(written), test::xmlTokens(expected));
                QCOMPARE(written.size(), expected.size());
            }
            for (const Param* node : std::initializer_list<const Param*>{&sample.root, &sample.probe, &name, &bare,
                                                                          &versioned, &sample.scans, &emptyElement, &tagged}) {
                XmlContext context;
                // Sets up the level without a tree, so that toXml() can be called for one node and
                // its element be made the root.
                context.reset(nullptr, level);
                const QDomElement element = node->toXml(context);
                // A node that is left out gives a null element. Nothing is appended then and the
                // document stays empty, which elementBytes() must match.
                context.document().appendChild(element);
                XmlContext::ElementShape shape;
                const QByteArray written = XmlContext::elementBytes(node, level, &shape);
                QCOMPARE(test::xmlTokens(written), test::xmlTokens(context.text()));
                // The shape reports what the DOM element would say about itself, so a caller of
                // elementBytes() can learn it without building one. It must be right even if
                // nothing was written.
                QCOMPARE(shape.isNull, element.isNull());
                QCOMPARE(shape.hasChildNodes, element.hasChildNodes());
                QCOMPARE(shape.attributes, element.attributes().count());
            }
            // One writer for many elements, as the journal writes them: each element as
            // elementBytes gives it (the document type line aside), whatever came before
            // it, a long element or one that took the document's way.
            // A text longer than the room the writer keeps for the elements after it.
            Sample other;
            TextLeaf longText(&other.probe, QStringLiteral("long"), QString(70000, QLatin1Char('x')));
            // The order matters: short elements follow long ones, the self-written one follows the
            // long text, and some nodes come twice. Bytes or shape left over from the element
            // before would show in the next.
            const std::vector<const Param*> inTurn{&sample.root, &bare,    &sample.probe, &emptyElement, &name,
                                                   &longText,    &tagged,  &versioned,    &sample.scans, &sample.root,
                                                   &inner,       &longText, &bare};
            XmlElementWriter writer(level);
            for (const Param* node : inTurn) {
                XmlContext::ElementShape expectedShape;
                QByteArray expected = XmlContext::elementBytes(node, level, &expectedShape);
                const XmlContext::ElementShape shape = writer.write(node);
                // Takes a copy of the bytes at once, since the same writer is used again for the
                // next node.
                QByteArray written(writer.data(), writer.size());
                // Either side may start with the document type line, so it is cut from whichever
                // has it, and the rest must agree byte for byte.
                for (QByteArray* bytes : {&expected, &written})
                    if (bytes->startsWith("<!DOCTYPE parameters>\n"))
                        bytes->remove(0, bytes->indexOf('\n') + 1);
                QCOMPARE(written, expected);
                QCOMPARE(shape.isNull, expectedShape.isNull);
                QCOMPARE(shape.hasChildNodes, expectedShape.hasChildNodes);
                QCOMPARE(shape.attributes, expectedShape.attributes);
            }
        }
        // What is written reads back: the texts and the persistent attributes.
        Sample read;
        TextLeaf readName(&read.probe, QStringLiteral("name"), QStringLiteral("other"));
        XmlContext parsed;
        // Uses the persistent level because the text key is checked below, and a plain document
        // would not carry it.
        parsed.setContent(XmlContext::documentBytes(&sample.root, XmlContext::Persistent, 2));
        parsed.restore(&read.root);
        QCOMPARE(readName.value(), text);
        QCOMPARE(read.probe.textKey(), text);
    }

    // The elements a plain parent leaves out are found only by writing their subtrees:
    // below a node that is not active, or one whose other children carry nothing, a mark,
    // a list, an element a class writes itself, a version above a value or a value that
    // stays active all keep their ancestors' elements, in place and in order, while a
    // version alone, an empty node or a value that is off keep nothing. The newest serial
    // the writing notes counts the subtrees that wrote nothing.
    void subtreesThatCarryKeepTheirAncestors_data()
    {
        // Each row names what is put below the holder, whether the node above turns its children
        // off, and the lines expected between head and tail. An empty text means that the whole
        // branch is gone.
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("offBelow");
        QTest::addColumn<QByteArray>("inside");
        // Wraps an element in the three ancestors that have to be kept for its sake. They nest two
        // spaces a level, so the element passed in must start with eight.
        const auto kept = [](const QByteArray& element) {
            return QByteArray("  <off>\n"
                              "    <group>\n"
                              "      <holder>\n")
                   + element
                   + "      </holder>\n"
                     "    </group>\n"
                     "  </off>\n";
        };
        QTest::newRow("value of a node active below one that is off itself")
            << QStringLiteral("value") << false << kept("        <count value=\"3\"/>\n");
        QTest::newRow("value of a node off below one that turns its children off")
            << QStringLiteral("value") << true << QByteArray();
        QTest::newRow("text key") << QStringLiteral("text key") << true
                                  << kept("        <marked textKey=\"key\"/>\n");
        QTest::newRow("flags") << QStringLiteral("flags") << true
                               << kept("        <marked flags=\"ModeOne\"/>\n");
        QTest::newRow("disabled") << QStringLiteral("disabled") << true
                                  << kept("        <marked enabled=\"false\"/>\n");
        // The list and its element are expected although the branch is off: being a list is
        // enough, whatever the activity of its children.
        QTest::newRow("list") << QStringLiteral("list") << true
                              << kept("        <items>\n"
                                      "          <item type=\"Param\"/>\n"
                                      "        </items>\n");
        QTest::newRow("own element") << QStringLiteral("own element") << true
                                     << kept("        <tagged tag=\"own\"/>\n");
        // The value below keeps the element, and the version is written along with it. In the next
        // row the same value is off, and the version on its own cannot keep anything.
        QTest::newRow("version above an active value")
            << QStringLiteral("version above a value") << false
            << kept("        <versioned version=\"2\">\n"
                    "          <count value=\"3\"/>\n"
                    "        </versioned>\n");
        QTest::newRow("version above a value that is off")
            << QStringLiteral("version above a value") << true << QByteArray();
        QTest::newRow("version alone") << QStringLiteral("version alone") << false << QByteArray();
        QTest::newRow("nothing") << QStringLiteral("nothing") << false << QByteArray();
    }
    // Builds config with head, the branch under test, a silent branch and tail, and compares the
    // direct writing, the document's writing and the single element. Head and tail show that a
    // dropped branch leaves its neighbours in place.
    void subtreesThatCarryKeepTheirAncestors()
    {
        QFETCH(QString, content);
        QFETCH(bool, offBelow);
        QFETCH(QByteArray, inside);
        ParamSysLocker locker;
        Param root(nullptr, QStringLiteral("config"));
        IntLeaf head(&root, QStringLiteral("head"), 1);
        std::unique_ptr<Param> off;
        if (offBelow)
            off = std::make_unique<OffBelow>(&root, QStringLiteral("off"));
        else
            off = std::make_unique<OffItself>(&root, QStringLiteral("off"));
        Param group(off.get(), QStringLiteral("group"));
        // A sibling whose subtree carries nothing comes first: it leaves no trace.
        Param before(&group, QStringLiteral("before"));
        Param beforeInner(&before, QStringLiteral("inner"));
        Param holder(&group, QStringLiteral("holder"));
        std::vector<std::unique_ptr<Param>> nodes;
        // Children go before their parents.
        const auto release = qScopeGuard([&nodes] {
            // The version case puts a parent first and its child behind it. Clearing from the back
            // removes the child first, whereas a vector's own destructor promises no order. The
            // guard is declared after the vector and so runs while that still exists.
            while (!nodes.empty())
                nodes.pop_back();
        });
        if (content == QLatin1String("value")) {
            nodes.push_back(std::make_unique<IntLeaf>(&holder, QStringLiteral("count"), 3));
        } else if (content == QLatin1String("text key") || content == QLatin1String("flags")
                   || content == QLatin1String("disabled")) {
            nodes.push_back(std::make_unique<Param>(&holder, QStringLiteral("marked")));
            if (content == QLatin1String("text key"))
                nodes.back()->setTextKey(QStringLiteral("key"));
            else if (content == QLatin1String("flags"))
                nodes.back()->setFlags(Param::ModeOne);
            else
                nodes.back()->setEnabled(false);
        } else if (content == QLatin1String("list")) {
            auto list = std::make_unique<ListParam>(&holder, QStringLiteral("items"));
            // The tag comes from the object name, so the element is renamed to match the text the
            // row expects.
            list->appendElement()->setObjectName(QStringLiteral("item"));
            nodes.push_back(std::move(list));
        } else if (content == QLatin1String("own element")) {
            nodes.push_back(std::make_unique<Tagged>(&holder, QStringLiteral("tagged")));
        } else if (content == QLatin1String("version above a value")) {
            nodes.push_back(std::make_unique<VersionTwo>(&holder, QStringLiteral("versioned")));
            // The argument is evaluated before push_back() runs, so back() is still the versioned
            // node and becomes the parent of the value.
            nodes.push_back(std::make_unique<IntLeaf>(nodes.back().get(), QStringLiteral("count"), 3));
        } else if (content == QLatin1String("version alone")) {
            nodes.push_back(std::make_unique<VersionTwo>(&holder, QStringLiteral("bare")));
        } else {
            // Stands for the row "nothing": a plain node in its default state. A misspelt content
            // would end up here as well.
            nodes.push_back(std::make_unique<Param>(&holder, QStringLiteral("empty")));
        }
        Param after(&group, QStringLiteral("after"));
        // A branch that never writes anything holds the newest serial.
        OffBelow quiet(&root, QStringLiteral("quiet"));
        Param quietGroup(&quiet, QStringLiteral("group"));
        IntLeaf changed(&quietGroup, QStringLiteral("changed"), 0);
        IntLeaf tail(&root, QStringLiteral("tail"), 5);
        // Changed last, after all the nodes have been built, so this leaf has the newest serial of
        // the tree although its branch never appears in the text.
        changed.setValue(7);
        QCOMPARE(root.latestSerial(true, true), changed.serial());

        const QByteArray expected = QByteArray("<!DOCTYPE parameters>\n"
                                               "<config xmlLevel=\"Persistent\">\n"
                                               "  <head value=\"1\"/>\n")
                                    + inside
                                    + "  <tail value=\"5\"/>\n"
                                      "</config>\n";
        const QByteArray written = XmlContext::documentBytes(&root, XmlContext::Persistent, 2);
        // Reads the serial noted by the writing just done, so it must come after documentBytes().
        // Subtrees that were written and then dropped have to be counted, or this change would be
        // missed.
        QCOMPARE(subtreeLatestSerial(&root), changed.serial());
        QCOMPARE(written, expected);
        QCOMPARE(XmlContext(&root, XmlContext::Persistent).bytes(2), expected);
        // One element alone, as the journal writes it, holds what its part of the text does.
        XmlElementWriter writer(XmlContext::Persistent);
        writer.write(off.get());
        // Asked for on its own, the node still gives an empty element, whereas inside the document
        // it would be left out.
        QByteArray element = inside.isEmpty() ? QByteArray("<off/>") : inside;
        // Strips the line ends and the indentation, because the writer puts everything on one
        // line. Attributes are set off by single spaces and survive the removal of pairs.
        element.replace("\n", "").replace("  ", "");
        QCOMPARE(QByteArray(writer.data(), writer.size()), element);
    }

    // The text a save writes, byte for byte: stored files and journals hold it, so its
    // layout, the order of attributes, the value texts and the UTF-8 of names and values
    // stay as they are. Elements that carry nothing are left out, a class that writes its
    // own element goes through its document, and a name or text beyond ASCII is UTF-8.
    void writtenTextIsPinned_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("indent");
        QTest::addColumn<QByteArray>("expected");
        // Fixes the order of the attributes and the text of each kind of value: the exponent with
        // at least two digits, no fraction for a whole number, and markup replaced by entities.
        // The bare and nothing nodes of the test do not appear.
        const QByteArray persistent = "<!DOCTYPE parameters>\n"
                                      "<config xmlLevel=\"Persistent\">\n"
                                      "  <probe textKey=\"elementCount\" flags=\"ModeOne|WithData\">\n"
                                      "    <elements value=\"16\"/>\n"
                                      "    <name value=\"a&lt;b &amp; &quot;c&quot; \xC2\xB5s \xE2\x82\xAC\"/>\n"
                                      "    <tagged tag=\"own\">\n"
                                      "      <inner value=\"2\"/>\n"
                                      "    </tagged>\n"
                                      "  </probe>\n"
                                      "  <empty enabled=\"false\"/>\n"
                                      "  <scans>\n"
                                      "    <scan type=\"Param\"/>\n"
                                      "  </scans>\n"
                                      "  <values version=\"2\">\n"
                                      "    <small value=\"1e-07\"/>\n"
                                      "    <large value=\"5e+06\"/>\n"
                                      "    <fraction value=\"-0.1\"/>\n"
                                      "    <whole value=\"123456789\"/>\n"
                                      "    <negative value=\"-2147483648\"/>\n"
                                      "    <unsigned value=\"4294967295\"/>\n"
                                      "    <switch value=\"true\"/>\n"
                                      "    <empty value=\"\"/>\n"
                                      "    <gr\xC3\xB6\xC3\x9F" "e value=\"1.5\"/>\n"
                                      "  </values>\n"
                                      "</config>\n";
        QTest::newRow("persistent, indented") << int(XmlContext::Persistent) << 2 << persistent;
        QByteArray oneLine = persistent;
        // Derives the text without indentation from the one above. That removes the line end after
        // the document type too, which the writer keeps even at -1, so the next statement puts it
        // back.
        oneLine.replace("\n", "").replace("  ", "");
        oneLine.replace("<!DOCTYPE parameters>", "<!DOCTYPE parameters>\n");
        QTest::newRow("persistent, one line") << int(XmlContext::Persistent) << -1 << oneLine;
        // The plain level leaves out the persistent attributes, and the elements that held
        // only those.
        QTest::newRow("plain, no indent") << int(XmlContext::Plain) << 0
                                          << QByteArray("<!DOCTYPE parameters>\n"
                                                        "<config>\n"
                                                        "<probe>\n"
                                                        "<elements value=\"16\"/>\n"
                                                        "<name value=\"a&lt;b &amp; &quot;c&quot; \xC2\xB5s \xE2\x82\xAC\"/>\n"
                                                        "<tagged tag=\"own\">\n"
                                                        "<inner value=\"2\"/>\n"
                                                        "</tagged>\n"
                                                        "</probe>\n"
                                                        "<scans>\n"
                                                        "<scan/>\n"
                                                        "</scans>\n"
                                                        "<values version=\"2\">\n"
                                                        "<small value=\"1e-07\"/>\n"
                                                        "<large value=\"5e+06\"/>\n"
                                                        "<fraction value=\"-0.1\"/>\n"
                                                        "<whole value=\"123456789\"/>\n"
                                                        "<negative value=\"-2147483648\"/>\n"
                                                        "<unsigned value=\"4294967295\"/>\n"
                                                        "<switch value=\"true\"/>\n"
                                                        "<empty value=\"\"/>\n"
                                                        "<gr\xC3\xB6\xC3\x9F" "e value=\"1.5\"/>\n"
                                                        "</values>\n"
                                                        "</config>\n");
    }
    // Builds the tree behind the fixed texts, compares the bytes, then restores them into a second
    // tree and writes that one again.
    void writtenTextIsPinned()
    {
        QFETCH(int, level);
        QFETCH(int, indent);
        QFETCH(QByteArray, expected);
        ParamSysLocker locker;
        Sample sample;
        TextLeaf name(&sample.probe, QStringLiteral("name"), QString::fromUtf8("a<b & \"c\" \xC2\xB5s \xE2\x82\xAC"));
        Tagged tagged(&sample.probe, QStringLiteral("tagged"));
        // A child below the self-written element, which must be indented like any other although
        // its parent takes a different way.
        IntLeaf inner(&tagged, QStringLiteral("inner"), 2);
        VersionTwo values(&sample.root, QStringLiteral("values"));
        DoubleLeaf small(&values, QStringLiteral("small"), 1e-7);
        DoubleLeaf large(&values, QStringLiteral("large"), 5e6);
        DoubleLeaf fraction(&values, QStringLiteral("fraction"), -0.1);
        DoubleLeaf whole(&values, QStringLiteral("whole"), 123456789.0);
        // The smallest 32-bit integer has no positive counterpart, so a writer that negates first
        // and then prints the digits would fail on it. The next leaf has the largest unsigned
        // value, which does not fit a signed one.
        IntLeaf negative(&values, QStringLiteral("negative"), std::numeric_limits<qint32>::min());
        UIntLeaf largest(&values, QStringLiteral("unsigned"), std::numeric_limits<quint32>::max());
        BoolValueLeaf on(&values, QStringLiteral("switch"), true);
        TextLeaf emptyText(&values, QStringLiteral("empty"), QString());
        // The literal is split before the last letter because e is a hexadecimal digit and would
        // otherwise be taken into the escape. The name becomes a tag, so this also covers UTF-8 in
        // element names.
        DoubleLeaf nonAscii(&values, QString::fromUtf8("gr\xC3\xB6\xC3\x9F" "e"), 1.5);
        VersionTwo bare(&sample.root, QStringLiteral("bare"));
        Param nothing(&sample.root, QStringLiteral("nothing"));
        // The tag of a list's element is its object name, so it is set to the one in the expected
        // text.
        sample.scans.children().first()->setObjectName(QStringLiteral("scan"));
        const QByteArray written = XmlContext::documentBytes(&sample.root, level, indent);
        QCOMPARE(written, expected);
        // Read back into a tree of the same shape, it writes the same bytes again.
        Sample read;
        TextLeaf readName(&read.probe, QStringLiteral("name"));
        Tagged readTagged(&read.probe, QStringLiteral("tagged"));
        IntLeaf readInner(&readTagged, QStringLiteral("inner"));
        VersionTwo readValues(&read.root, QStringLiteral("values"));
        DoubleLeaf readSmall(&readValues, QStringLiteral("small"));
        DoubleLeaf readLarge(&readValues, QStringLiteral("large"));
        DoubleLeaf readFraction(&readValues, QStringLiteral("fraction"));
        DoubleLeaf readWhole(&readValues, QStringLiteral("whole"));
        IntLeaf readNegative(&readValues, QStringLiteral("negative"));
        UIntLeaf readLargest(&readValues, QStringLiteral("unsigned"));
        BoolValueLeaf readOn(&readValues, QStringLiteral("switch"));
        // Starts with a text, so that reading the stored empty one makes a difference.
        TextLeaf readEmptyText(&readValues, QStringLiteral("empty"), QStringLiteral("x"));
        DoubleLeaf readNonAscii(&readValues, QString::fromUtf8("gr\xC3\xB6\xC3\x9F" "e"));
        VersionTwo readBare(&read.root, QStringLiteral("bare"));
        // Empties the list that a Sample fills, so the element counted below must have been made
        // by the restore.
        read.scans.clearElements();
        XmlContext parsed;
        parsed.setContent(written);
        parsed.restore(&read.root);
        // A generic list names the elements it makes itself.
        QCOMPARE(read.scans.elementCount(), 1);
        read.scans.children().first()->setObjectName(QStringLiteral("scan"));
        QCOMPARE(XmlContext::documentBytes(&read.root, level, indent), expected);
    }

    // A value leaf's attribute holds the text toString() gives, for every value type a
    // file holds, whichever way the element is written: the numbers' texts are made as
    // bytes for the writer, and must be Qt's texts to the byte.
    void valueAttributesAreTheLeavesTexts_data()
    {
        // The type held in the variant selects the leaf class in the test, so the kind of each
        // number matters: 0u and 0.0 lead to different leaves.
        QTest::addColumn<QVariant>("value");
        const double infinity = std::numeric_limits<double>::infinity();
        QTest::newRow("zero") << QVariant(0.0);
        QTest::newRow("negative zero") << QVariant(-0.0);
        QTest::newRow("tenth") << QVariant(0.1);
        QTest::newRow("with fraction") << QVariant(123456789.123);
        QTest::newRow("1e5") << QVariant(1e5);
        QTest::newRow("1e6") << QVariant(1e6);
        QTest::newRow("1e-300") << QVariant(1e-300);
        QTest::newRow("1e300") << QVariant(1e300);
        QTest::newRow("subnormal") << QVariant(std::numeric_limits<double>::denorm_min());
        QTest::newRow("largest double") << QVariant(std::numeric_limits<double>::max());
        QTest::newRow("infinity") << QVariant(-infinity);
        QTest::newRow("not a number") << QVariant(std::numeric_limits<double>::quiet_NaN());
        QTest::newRow("int minimum") << QVariant(std::numeric_limits<qint32>::min());
        QTest::newRow("int maximum") << QVariant(std::numeric_limits<qint32>::max());
        QTest::newRow("unsigned maximum") << QVariant(std::numeric_limits<quint32>::max());
        QTest::newRow("unsigned zero") << QVariant(0u);
        QTest::newRow("true") << QVariant(true);
        QTest::newRow("false") << QVariant(false);
        QTest::newRow("text with markup") << QVariant(QString::fromUtf8("a<b & \"c\" \xC2\xB5s"));
    }
    // Takes toString() as the reference and compares three ways with it: the attribute list of the
    // leaf, the directly written document and the DOM document. Comparing texts also works for a
    // value that is not a number, which would not equal itself.
    void valueAttributesAreTheLeavesTexts()
    {
        QFETCH(QVariant, value);
        ParamSysLocker locker;
        Param root(nullptr, QStringLiteral("config"));
        std::unique_ptr<Leaf> leaf;
        const QString name = QStringLiteral("x");
        switch (int(value.userType())) {
        case QMetaType::Double:
            leaf = std::make_unique<DoubleLeaf>(&root, name, value.toDouble());
            break;
        case QMetaType::Int:
            leaf = std::make_unique<IntLeaf>(&root, name, value.toInt());
            break;
        case QMetaType::UInt:
            leaf = std::make_unique<UIntLeaf>(&root, name, value.toUInt());
            break;
        case QMetaType::Bool:
            leaf = std::make_unique<BoolValueLeaf>(&root, name, value.toBool());
            break;
        default:
            leaf = std::make_unique<TextLeaf>(&root, name, value.toString());
        }
        const QString expected = leaf->toString();
        XmlContext context(nullptr, XmlContext::Persistent);
        XmlAttributes attributes;
        leaf->addXmlAttributes(attributes, context);
        // A leaf in its default state gives its value and nothing else, even at a level that
        // writes the persistent attributes.
        QCOMPARE(attributes.size(), 1);
        QCOMPARE(attributes.value(0), expected);
        for (int level : {int(XmlContext::Plain), int(XmlContext::Persistent)}) {
            XmlContext parsed;
            // The bytes are parsed again, which undoes the replaced markup, so the attribute can
            // be compared with the plain text.
            parsed.setContent(XmlContext::documentBytes(&root, level, -1));
            QCOMPARE(parsed.document().documentElement().firstChildElement().attribute(QStringLiteral("value")), expected);
            XmlContext document(&root, level);
            QCOMPARE(document.document().documentElement().firstChildElement().attribute(QStringLiteral("value")),
                     expected);
        }
        // The leaf goes first, so that anything its removal leaves pending is dropped by the next
        // statement too.
        leaf.reset();
        ParamSys::discardPending();
    }

    // Checks that text that cannot be parsed, a broken file, a missing file and a null file name
    // all end in an exception, and that the message says where the trouble is.
    void malformedXmlIsAFileError()
    {
        XmlContext context;
        try {
            // The closing tag does not match the open element. There is no file here, so the
            // message can only name the line.
            context.setContent("<a><b></a>");
            QFAIL("no exception");
        } catch (const hmi::Exception& e) {
            QCOMPARE(e.code(), 4);
            QVERIFY(e.message().contains(QLatin1String("line 1")));
        }
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("bad.xml"));
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write("<config>\n<unclosed>\n</config>");
        // Closing flushes the bytes to disk. Without it the loader might find an empty file and
        // fail for another reason.
        f.close();
        try {
            XmlContext loaded(file);
            QFAIL("no exception");
        } catch (const hmi::Exception& e) {
            QCOMPARE(e.code(), 4);
            QVERIFY(e.message().contains(file));
        }
        QVERIFY_EXCEPTION_THROWN(XmlContext(dir.filePath(QStringLiteral("missing.xml"))), hmi::Exception);
        // Without a prompt, a null file name is refused.
        QVERIFY_EXCEPTION_THROWN(XmlContext prompted{QString()}, hmi::Exception);
    }

    // Restores a state copy directly, without going through text, and expects the outside
    // observers of the source to observe the restored leaf as well.
    void stateCopiesReattachObservers()
    {
        ParamSysLocker locker;
        Param parent(nullptr, QStringLiteral("parent"));
        IntLeaf source(&parent, QStringLiteral("source"), 7);
        Param inside(&parent, QStringLiteral("inside"));
        Param a(nullptr, QStringLiteral("a"));
        Param b(nullptr, QStringLiteral("b"));
        // Two observers stand outside the copied tree and the third is a node within it. Only the
        // outer two belong in the copy's list.
        a.addDependency(&source);
        b.addDependency(&source);
        inside.addDependency(&source);
        const XmlContext copy(&parent, XmlContext::StateCopy);
        const QString observers = copy.document()
                                      .documentElement()
                                      .firstChildElement(QStringLiteral("source"))
                                      .attribute(QLatin1String(xml::observersAttribute));
        QCOMPARE(observers.split(QLatin1Char(',')).size(), 2); // the observer inside the scope is left out
        // The leaf has a third observer that is skipped, and skipping it must not leave a
        // separator at the end.
        QVERIFY(!observers.endsWith(QLatin1Char(',')));

        Param target(nullptr, QStringLiteral("parent"));
        IntLeaf copied(&target, QStringLiteral("source"));
        copy.restore(&target);
        QCOMPARE(copied.value(), 7);
        QVERIFY(a.dependencies().contains(&copied));
        QVERIFY(b.dependencies().contains(&copied));
        // Delivers what the restore has queued while all the nodes taking part still exist.
        ParamSys::deliverNotifications();
    }

    // Observers are recorded as identities of live nodes, which mean something only to the process
    // that wrote them. Neither a text made by hand nor a file may connect nodes through them.
    void identitiesFromOutsideAreNeverResolved()
    {
        ParamSysLocker locker;
        Param victim(nullptr, QStringLiteral("victim"));
        Param node(nullptr, QStringLiteral("node"));
        const QString identity = QString::number(victim.identity(), 16);
        // Carries the identity of a node that really exists, in hexadecimal, so the number alone
        // could be resolved. It must be dropped because the text does not come from a state copy
        // made here.
        const QByteArray forged = QStringLiteral("<node xmlLevel=\"StateCopy\" observers=\"%1\" serial=\"5\"/>")
                                      .arg(identity)
                                      .toUtf8();
        XmlContext dropped;
        dropped.setContent(forged);
        dropped.restore(&node);
        QVERIFY(node.observers().isEmpty());
        QVERIFY(victim.dependencies().isEmpty());

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("copy.xml"));
        Param other(nullptr, QStringLiteral("other"));
        // Gives the node an observer outside its tree, so the saved copy has an identity to
        // record.
        other.addDependency(&node);
        XmlContext(&node, XmlContext::StateCopy).saveFile(file); // carries this process's mark
        const XmlContext fromFile(file);
        Param reader(nullptr, QStringLiteral("node"));
        fromFile.restore(&reader);
        QVERIFY(reader.observers().isEmpty()); // a file is never trusted with identities
    }

    // Covers the small lookups and the reuse of one context for another tree.
    void helpers()
    {
        ParamSysLocker locker;
        Sample sample;
        XmlContext context(&sample.root, XmlContext::Persistent);
        QCOMPARE(context.rootTagName(), QStringLiteral("config"));
        // An element is found by its tag together with an attribute it must have. The next check
        // uses the same tag with an attribute that it lacks and gets a null element.
        QCOMPARE(context.findElement(QStringLiteral("probe"), QLatin1String(xml::textKeyAttribute)).tagName(),
                 QStringLiteral("probe"));
        QVERIFY(context.findElement(QStringLiteral("probe"), QStringLiteral("nothing")).isNull());
        // Replaces both the tree and the level. The document, the scope and the root's attributes
        // must all follow, with no level attribute left from before.
        context.reset(&sample.probe, XmlContext::Plain);
        QCOMPARE(context.rootTagName(), QStringLiteral("probe"));
        QCOMPARE(context.scope(), &sample.probe);
        QVERIFY(!context.document().documentElement().hasAttribute(QLatin1String(xml::levelAttribute)));
        // A number without a name of its own still gives a readable text.
        QCOMPARE(XmlContext::levelName(7), QStringLiteral("Level(7)"));
    }
};

// Provides a main() with a core application only, so the tests run without a display. The
// generated file included after it holds the meta-object code, which has to see the class defined
// in this source.
QTEST_GUILESS_MAIN(TestXmlContext)
#include "tst_xmlcontext.moc"
