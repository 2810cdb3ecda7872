// The view-model node definitions: limits and defaults through the framework's range
// check, the computed scale name, the flag that answers only its names, the text shown
// untranslated, and the choices that share their texts.

#include "model/state/axisvariantleaf.h"
#include "model/state/viewnodedefinitions.h"
#include "param/startup.h"
#include "param/tests/prefstree.h"

#include "base/logger.h"

#include "param/enumnames.h"

#include <QSemaphore>
#include <QThread>
#include <QTranslator>
#include <QtTest>

#include <memory>

using namespace hmi;
using namespace hmi::model;
using namespace hmi::param;

namespace {

// Translates every text it is asked for, so that an untranslated text shows.
class EveryTextTranslator : public QTranslator
{
public:
    // Puts angle brackets around the source text whatever the context, so "Level" comes back as
    // "<Level>", while a text that is not sent through translation keeps its plain form.
    QString translate(const char* /*context*/, const char* sourceText, const char* /*disambiguation*/,
                      int /*n*/) const override
    {
        return QStringLiteral("<") + QString::fromUtf8(sourceText) + QStringLiteral(">");
    }
    // A QTranslator with nothing loaded reports itself empty, and
    // QCoreApplication::installTranslator answers false for an empty one. Without this override
    // the QVERIFY around the installation would fail.
    bool isEmpty() const override { return false; }
};

} // namespace

// Apart from the thread test, each test takes the parameter system's lock first, hangs its nodes
// under the root of the one shared tree and discards the pending changes at its end, so that they
// do not reach the next test. Keep that order in a new test.
class TestViewNodeDefinitions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        setLogLevel(LogCritical);
        registerParamCore();
        m_tree = std::make_unique<test::PrefsTree>();
    }
    // Drops the tree after the last test. The owners and nodes hung under its root are locals of
    // the tests and are gone by then.
    void cleanupTestCase() { m_tree.reset(); }

    void countRange_data()
    {
        // The rows sit on both sides of each limit: 0 and 51 are the first values outside, 1 and
        // 50 the last ones inside. A limit that moves by one therefore fails a row. The range
        // check answers 2 for a value inside and 0 for one outside.
        QTest::addColumn<uint>("value");
        QTest::addColumn<int>("range");
        QTest::newRow("0") << 0u << 0;
        QTest::newRow("1") << 1u << 2;
        QTest::newRow("50") << 50u << 2;
        QTest::newRow("51") << 51u << 0;
    }
    void countRange()
    {
        QFETCH(uint, value);
        QFETCH(int, range);
        ParamSysLocker locker;
        Param owner(&m_tree->root, QStringLiteral("owner"));
        // The static_cast checks nothing at run time. It holds because the class asked of the
        // factory is the class cast to, so change both together.
        auto* count = static_cast<viewnode::ModelCount*>(
            createDefinition<viewnode::ModelCount>(&owner, QStringLiteral("lineCount")));
        QCOMPARE(count->value(), 3u);
        // Stores without checking: 51 is kept as it is, the range check then answers 0, and the
        // value is still 51 afterwards. The check reports and does not clamp.
        count->setValue(value);
        QString message;
        QCOMPARE(count->checkRange(message), range);
        QCOMPARE(count->value(), value);
        ParamSys::discardPending();
    }

    // Only the name follows the scale; value, limits and flags stay.
    void scaleNameFollowsTheScale()
    {
        ParamSysLocker locker;
        Param owner(&m_tree->root, QStringLiteral("owner"));
        // The value 0.5 lies below the maximum of 1.0 and differs from it, so the later comparison
        // would show a value clamped or replaced when the scale changes.
        ViewModelScaleValue scale(&owner, QStringLiteral("scale"), 0.5);
        QCOMPARE(scale.label(), QStringLiteral("Scale value (first scale)"));
        scale.setFirstScale(false);
        QCOMPARE(scale.label(), QStringLiteral("Scale value (second scale)"));
        // The short label has no wording of its own, so it has to follow the scale together with
        // the label.
        QCOMPARE(scale.shortLabel(), scale.label());
        QCOMPARE(scale.value(), 0.5);
        QCOMPARE(scale.maximum(), 1.0);
        QCOMPARE(scale.decimals(), 2);
        QCOMPARE(scale.flags(), Param::Flags(0x76));
        ParamSys::discardPending();
    }

    // The texts name the chosen axis, each in its own format; the value, limits and unit
    // stay.
    void axisWordFollowsTheChoice()
    {
        ParamSysLocker locker;
        Param owner(&m_tree->root, QStringLiteral("owner"));
        AxisVariantLeaf offset(&owner, QStringLiteral("axisOffset"), 2.5);
        QCOMPARE(offset.label(), QStringLiteral("Offset along the scan axis"));
        QCOMPARE(offset.infoText(), QStringLiteral("How far the view is moved along its scan axis."));
        QCOMPARE(offset.noteText(), QStringLiteral("Counted from the start of the axis."));
        // Swaps the axis word in the label and the info text, but the whole ending of the note,
        // from "the start" to "the centre". The note therefore cannot be made by putting the axis
        // word into a shared sentence.
        offset.setFirstAxis(false);
        QCOMPARE(offset.label(), QStringLiteral("Offset along the index axis"));
        QCOMPARE(offset.infoText(), QStringLiteral("How far the view is moved along its index axis."));
        QCOMPARE(offset.noteText(), QStringLiteral("Counted from the centre of the axis."));
        QCOMPARE(offset.value(), 2.5);
        QCOMPARE(offset.maximum(), AxisVariantLeaf::highest);
        QCOMPARE(parameterUnitText(&offset), QStringLiteral("mm"));
        // A type name is a path: the name of the base comes first, then the class's own name in
        // square brackets.
        QCOMPARE(offset.typeName(), ParameterLeaf<RealLeaf>::staticTypeName() + QStringLiteral("[model::AxisVariantLeaf]"));
        ParamSys::discardPending();
    }

    // The flag answers every text, flag and limit as the plain flag leaf does.
    void flagAnswersItsBase()
    {
        ParamSysLocker locker;
        Param owner(&m_tree->root, QStringLiteral("owner"));
        viewnode::ModelFlag flag(&owner, QStringLiteral("flag"));
        // Both leaves carry the same object name under the same owner, so a text that is drawn
        // from the name cannot make them differ.
        FlagLeaf plain(&owner, QStringLiteral("flag"));
        QCOMPARE(flag.label(), plain.label());
        QCOMPARE(flag.shortLabel(), plain.shortLabel());
        QCOMPARE(flag.altLabel(), plain.altLabel());
        QCOMPARE(flag.infoText(), plain.infoText());
        QCOMPARE(flag.noteText(), plain.noteText());
        QCOMPARE(flag.flags(), plain.flags());
        QCOMPARE(flag.unitText(), QString());
        // The class name is what the flag answers for itself. It starts with the node's name,
        // ViewModelNode, although the C++ class lives in the namespace viewnode.
        QCOMPARE(flag.className(), QStringLiteral("ViewModelNode::ModelFlag"));
        ParamSys::discardPending();
    }

    // The untranslated texts stay as they are under any translator; the others change.
    void textShownAsItIs()
    {
        ParamSysLocker locker;
        Param owner(&m_tree->root, QStringLiteral("owner"));
        viewnode::ModelText text(&owner, QStringLiteral("text"));
        viewnode::ModelLevel level(&owner, QStringLiteral("level"));
        EveryTextTranslator translator;
        QVERIFY(QCoreApplication::installTranslator(&translator));
        // The texts have to be fetched between the installation and the removal. The level was
        // created before the translator was installed and still gives "<Level>", which shows that
        // a label is translated when it is asked for and not when the leaf is built.
        const QString label = text.label();
        const QString info = text.infoText();
        const QString levelLabel = level.label();
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(label, QStringLiteral("Model text"));
        QCOMPARE(info, QStringLiteral("A text kept with the view model, shown as it is."));
        QCOMPARE(levelLabel, QStringLiteral("<Level>"));
        ParamSys::discardPending();
    }

    // Two choices with the same texts in their own contexts; two sharing one context.
    void sharedTexts()
    {
        ParamSysLocker locker;
        Param owner(&m_tree->root, QStringLiteral("owner"));
        viewnode::ModelChoice2 second(&owner, QStringLiteral("second"));
        viewnode::ModelChoice5 fifth(&owner, QStringLiteral("fifth"));
        QCOMPARE(second.label(), fifth.label());
        QCOMPARE(second.infoText(), fifth.infoText());
        // The context comes from the class's static row, so no leaf of the fourth choice is
        // needed. Both are turned into QString so that the characters are compared and not the
        // addresses.
        QCOMPARE(QString::fromLatin1(viewnode::ModelChoice3::row().translationContext()),
                 QString::fromLatin1(viewnode::ModelChoice4::row().translationContext()));
        viewnode::ModelChoice3 third(&owner, QStringLiteral("third"));
        QCOMPARE(third.longLabel(), QStringLiteral("Third choice of the view model"));
        QCOMPARE(third.shortLabel(), QStringLiteral("Third choice"));
        ParamSys::discardPending();
    }

    // The level choice is offered while any of its owner's three switches is on.
    void levelChoiceFollowsTheSwitches_data()
    {
        QTest::addColumn<bool>("first");
        QTest::addColumn<bool>("second");
        QTest::addColumn<bool>("flag");
        // Each switch is on alone in one row, so a switch left out of the condition fails exactly
        // its own row.
        QTest::newRow("none") << false << false << false;
        QTest::newRow("only the first") << true << false << false;
        QTest::newRow("only the second") << false << true << false;
        QTest::newRow("only the third") << false << false << true;
        QTest::newRow("all") << true << true << true;
    }
    void levelChoiceFollowsTheSwitches()
    {
        QFETCH(bool, first);
        QFETCH(bool, second);
        QFETCH(bool, flag);
        ParamSysLocker locker;
        ViewModelNode node(&m_tree->root, QStringLiteral("model"));
        auto* choice = dynamic_cast<ViewModelLevelChoice*>(node.child(QStringLiteral("levelChoice")));
        QVERIFY(choice);
        QCOMPARE(choice->value(), 1);
        // Setting true on a new node must report a change. For false the result is not looked at,
        // because the switch may already be off and then nothing changes. The next two lines work
        // the same way.
        QVERIFY(node.firstSwitch()->setValue(first) || !first);
        QVERIFY(node.secondSwitch()->setValue(second) || !second);
        QVERIFY(node.flag()->setValue(flag) || !flag);
        const bool offered = first || second || flag;
        // The answer must not depend on the argument: null and the owner itself give the same
        // result.
        QCOMPARE(choice->isChildActive(nullptr), offered);
        QCOMPARE(choice->isChildActive(&node), offered);
        QCOMPARE(choice->isActive(), offered);
        // The state values built on it ask the same owner.
        auto* value = static_cast<viewnode::StateValue1*>(
            createDefinition<viewnode::StateValue1>(&node, QStringLiteral("stateValue1")));
        QCOMPARE(value->isChildActive(nullptr), offered);
        ParamSys::discardPending();
    }

    // Under another owner the level choice's own switch decides.
    void levelChoiceUnderAnotherOwner()
    {
        ParamSysLocker locker;
        // A plain Param has none of the three switches the choice asks in a ViewModelNode, which
        // leaves the choice's own switch, on at first, to decide.
        Param owner(&m_tree->root, QStringLiteral("owner"));
        ViewModelLevelChoice choice(&owner, QStringLiteral("levelChoice"));
        QVERIFY(choice.isChildActive(nullptr));
        choice.setSwitchedOn(false);
        QVERIFY(!choice.isChildActive(nullptr));
        ParamSys::discardPending();
    }

    // The owner's children, one per model row, in order.
    void modelNodeBuildsItsRows()
    {
        ParamSysLocker locker;
        ViewModelNode node(&m_tree->root, QStringLiteral("model"));
        // Adding or removing a model row changes this count, and with it the last index used
        // below, 13, which is the count less one.
        QCOMPARE(node.childCount(), 14);
        QVERIFY(dynamic_cast<ViewModelScaleValue*>(node.child(QStringLiteral("scaleValue"))));
        QCOMPARE(node.childAt(0u)->className(), QStringLiteral("ViewModelNode::ModelSwitch1"));
        QCOMPARE(node.childAt(13u)->className(), QStringLiteral("ViewModelNode::ModelValue"));
        QCOMPARE(node.typeName(), viewnode::ModelNodeBase::staticTypeName() + QStringLiteral("[ViewModelNode::ModelNode]"));
        ParamSys::discardPending();
    }

    void stateValueUnits_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("unit");
        const QStringList& names = enumNames<CursorNamedEnum>();
        // QStringList::value gives an empty string for an index past the end. A list that has
        // become too short is therefore caught by the check for an empty unit in the test, and
        // does not pass as a unit without text.
        QTest::newRow("first: entry 10") << 1 << names.value(10);
        QTest::newRow("second: fixed") << 2 << QStringLiteral("px");
        QTest::newRow("third: fixed") << 3 << QStringLiteral("px");
        QTest::newRow("fourth: entry 2") << 4 << names.value(2);
    }
    void stateValueUnits()
    {
        QFETCH(int, row);
        QFETCH(QString, unit);
        QVERIFY(!unit.isEmpty());
        ParamSysLocker locker;
        Param owner(&m_tree->root, QStringLiteral("owner"));
        std::unique_ptr<Leaf> value;
        switch (row) {
        case 1: value = std::make_unique<viewnode::StateValue1>(&owner, QStringLiteral("v")); break;
        case 2: value = std::make_unique<viewnode::StateValue2>(&owner, QStringLiteral("v")); break;
        case 3: value = std::make_unique<viewnode::StateValue3>(&owner, QStringLiteral("v")); break;
        default: value = std::make_unique<viewnode::StateValue4>(&owner, QStringLiteral("v")); break;
        }
        EveryTextTranslator translator;
        QVERIFY(QCoreApplication::installTranslator(&translator));
        // Read while the translator is installed, but compared with the plain text: a translated
        // unit would come back as "<px>" and fail. Units are shown untranslated.
        const QString shown = parameterUnitText(value.get());
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(shown, unit);
        QCOMPARE(value->flags(), Param::Flags(0x7F));
        value.reset();
        ParamSys::discardPending();
    }

    // A node's stored version is its own, whatever its bases answer.
    void nodeVersions()
    {
        ParamSysLocker locker;
        Param owner(&m_tree->root, QStringLiteral("owner"));
        viewnode::PlotFrame frame(&owner, QStringLiteral("frame"));
        viewnode::PlotLayer layer(&owner, QStringLiteral("layer"));
        viewnode::PlotMarks marks(&owner, QStringLiteral("marks"));
        // The frame and the layer share a base, as their type names show below, and still answer 1
        // and 2.
        QCOMPARE(frame.version(), 1);
        QCOMPARE(layer.version(), 2);
        QCOMPARE(marks.version(), 2);
        QVERIFY(frame.typeName().startsWith(viewnode::PlotNodeLevel::staticTypeName()));
        QVERIFY(layer.typeName().startsWith(viewnode::PlotNodeLevel::staticTypeName()));
        // A frame value: the leaf's path, the leaf class's level, its own, in order.
        const QString path = viewnode::PlotOffset::staticTypeName();
        // The expected path is put together from three parts: the path of Leaf, the class name of
        // RealLeaf in brackets, and the value's own name in brackets. Swapping two levels or
        // leaving one out changes the text.
        QCOMPARE(path, Leaf::staticTypeName() + QLatin1Char('[') + RealLeaf::staticClassName()
                           + QStringLiteral("][ViewPlotNode::PlotOffset]"));
        ParamSys::discardPending();
    }

    // Two threads asking a class never asked before for its type path get one text,
    // built once.
    void typeNameFromTwoThreads()
    {
        // The two semaphores form a starting gate. Each thread reports on the first and blocks on
        // the second, and the main thread opens the gate once both have reported, so the two calls
        // come as close together as possible.
        QSemaphore ready;
        QSemaphore go;
        QString texts[2];
        auto ask = [&](int i) {
            ready.release();
            go.acquire();
            // PlotLength is named in no other test here. A test that asks for its type name
            // earlier would leave the text already built, and this one would no longer cover the
            // first call. Each thread writes its own array element, so the array needs no lock.
            texts[i] = viewnode::PlotLength::staticTypeName();
        };
        std::unique_ptr<QThread> first(QThread::create(ask, 0));
        std::unique_ptr<QThread> second(QThread::create(ask, 1));
        first->start();
        second->start();
        ready.acquire(2);
        go.release(2);
        // The wait is limited to ten seconds, so a deadlock in building the name fails the test
        // and does not hang it. It also makes the thread's write visible before the texts are
        // read.
        QVERIFY(first->wait(10000));
        QVERIFY(second->wait(10000));
        QCOMPARE(texts[0], texts[1]);
        // Equal text is not enough: isSharedWith is true only if both strings use the same
        // character data. Two threads that each built the name would pass the comparison above and
        // fail here.
        QVERIFY(texts[0].isSharedWith(texts[1]));
        QVERIFY(texts[0].isSharedWith(viewnode::PlotLength::staticTypeName()));
        QVERIFY(texts[0].endsWith(QStringLiteral("[ViewPlotNode::PlotLength]")));
    }

private:
    // Built once in initTestCase and shared by the tests, which use only its root as the parent of
    // their own nodes.
    std::unique_ptr<test::PrefsTree> m_tree;
};

// Creates a QCoreApplication without a GUI, which the tests need because a translator can be
// installed only while an application object exists.
QTEST_GUILESS_MAIN(TestViewNodeDefinitions)
#include "tst_viewnodedefinitions.moc"
