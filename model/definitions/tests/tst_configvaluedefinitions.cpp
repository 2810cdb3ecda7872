// The configuration's value parameters that answer only their constants: their type
// paths over every class level, their texts, defaults, limits, decimals and flags as
// their rows give them, and what their values read back as.

#include "model/definitions/configvaluedefinitions.h"
#include "param/startup.h"
#include "param/tests/prefstree.h"
#include "param/xmlcontext.h"

#include "base/logger.h"

#include <QtTest>

#include <functional>
#include <memory>

using namespace hmi;
using namespace hmi::model;
using namespace hmi::param;

namespace {

using MakeLeaf = std::function<Leaf*(Param*)>;

// Wraps createDefinition() for one class in a std::function, so that a data row can carry which
// class to build. The static_cast goes unchecked, so Definition has to derive from Leaf. The tests
// put the returned leaf into a std::unique_ptr, which deletes it at the end of the row.
template <typename Definition>
MakeLeaf make()
{
    return [](Param* parent) { return static_cast<Leaf*>(createDefinition<Definition>(parent, QStringLiteral("v"))); };
}

} // namespace

// Lets a MakeLeaf travel through QTest::addColumn() and QFETCH, which pass values as QVariant. The
// macro has to stand at global scope, hence after the unnamed namespace.
Q_DECLARE_METATYPE(MakeLeaf)

class TestConfigValueDefinitions : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the tests. The core is registered before the tree is built, as the tree is
    // made of parameters.
    void initTestCase()
    {
        setLogLevel(LogCritical);
        registerParamCore();
        m_tree = std::make_unique<test::PrefsTree>();
    }
    // Runs after the last test, when the leaves the tests hung below the root are already gone
    // with their scopes.
    void cleanupTestCase() { m_tree.reset(); }

    // The text value sits two levels below the text leaf: the parameter leaf, then its own
    // class; its texts and default are the text leaf's, and its value reads back.
    void textValueIsATextLeafTwoLevelsDown()
    {
        // Declared before the leaves, so that it is destroyed after them and covers their
        // destruction too. The other tests keep the same order.
        ParamSysLocker locker;
        configvalue::TextValue text(&m_tree->root, QStringLiteral("text"));
        StringLeaf plain(&m_tree->root, QStringLiteral("plain"));
        QCOMPARE(text.className(), QStringLiteral("ConfigValues::TextValue"));
        // A type name is the base's name followed by one bracketed name for each level below it,
        // here the parameter leaf and then the class itself.
        QCOMPARE(text.typeName(), StringLeaf::staticTypeName()
                                      + QStringLiteral("[model::ParameterLeaf<param::StringLeaf>][ConfigValues::TextValue]"));
        QCOMPARE(text.infoText(), plain.infoText());
        QCOMPARE(text.noteText(), plain.noteText());
        QCOMPARE(text.defaultValue(), plain.defaultValue());
        QCOMPARE(text.decimals(), plain.decimals());

        // The space, the comma and above all the ü make the round trip cover the text's encoding,
        // as it passes through a byte array.
        QVERIFY(text.setValue(QStringLiteral("weld 7, ü")));
        const QByteArray written = XmlContext(&text, XmlContext::Persistent).text();
        // Has the same name as the leaf that was written, because a stored element is tagged with
        // its parameter's name.
        configvalue::TextValue fresh(&m_tree->root, QStringLiteral("text"));
        XmlContext read;
        read.setContent(written);
        read.restore(&fresh);
        QCOMPARE(fresh.value(), QStringLiteral("weld 7, ü"));
    }

    // A new value starts at its default; range validation refuses, with a message, what
    // lies beyond the limits its row gives.
    void newValuesStartAtTheirDefaultWithinTheirLimits_data()
    {
        QTest::addColumn<MakeLeaf>("create");
        QTest::addColumn<double>("initial");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("range");
        // Upper limit of values 2 and 3. The rows take it from the definitions, so they follow
        // when the constant changes.
        const double fine = ConfigValueDefinitions::fineHighest;
        // The last column is what checkRange() answers: 2 for a value within the limits, 0 for one
        // it refuses. 100.0 still passes and 100.5 does not.
        QTest::newRow("value 1 within") << make<configvalue::ConfigValue1>() << 1.0 << 100.0 << 2;
        QTest::newRow("value 1 above") << make<configvalue::ConfigValue1>() << 1.0 << 100.5 << 0;
        QTest::newRow("value 1 below") << make<configvalue::ConfigValue1>() << 1.0 << -0.1 << 0;
        // Value 2 keeps three decimals, so -0.001 is the smallest step below zero that it can
        // show.
        QTest::newRow("value 2 below") << make<configvalue::ConfigValue2>() << 0.0 << -0.001 << 0;
        QTest::newRow("value 2 above") << make<configvalue::ConfigValue2>() << 0.0 << fine + 1 << 0;
        // The limit itself still belongs to the range; the next row, one above it, is refused.
        QTest::newRow("value 3 at the limit") << make<configvalue::ConfigValue3>() << 0.0 << fine << 2;
        QTest::newRow("value 3 above") << make<configvalue::ConfigValue3>() << 0.0 << fine + 1 << 0;
    }
    void newValuesStartAtTheirDefaultWithinTheirLimits()
    {
        QFETCH(MakeLeaf, create);
        QFETCH(double, initial);
        QFETCH(double, value);
        QFETCH(int, range);
        ParamSysLocker locker;
        std::unique_ptr<Leaf> leaf(create(&m_tree->root));
        // Value access needs the typed base. The cast gives null if the definition holds something
        // other than a double, and the check below then ends the row.
        auto* typed = dynamic_cast<ValueLeaf<double>*>(leaf.get());
        QVERIFY(typed);
        // Has to come before setValue(), which replaces the default.
        QCOMPARE(typed->value(), initial);
        // Storing does not check the limits: 100.5 is taken here as well, and checkRange() below
        // is what refuses it.
        QVERIFY(typed->setValue(value));
        QString message = QLatin1String("");
        QCOMPARE(leaf->checkRange(message), range);
        // A message comes exactly with a refusal: 100.0 gives 2 and no text, 100.5 gives 0 and a
        // text.
        QCOMPARE(message.isEmpty(), range == 2);
    }

    // The values show and keep as many decimals as their rows give.
    void valuesKeepTheirDecimals_data()
    {
        QTest::addColumn<MakeLeaf>("create");
        QTest::addColumn<QString>("rounded");
        // 2.34567 becomes 2.3 with one decimal and 2.346 with three; the last digit is rounded,
        // not cut off.
        QTest::newRow("derived 1: one") << make<configvalue::ConfigDerived1>() << "2.3";
        QTest::newRow("value 2: three") << make<configvalue::ConfigValue2>() << "2.346";
        QTest::newRow("derived 4: three") << make<configvalue::ConfigDerived4>() << "2.346";
    }
    void valuesKeepTheirDecimals()
    {
        QFETCH(MakeLeaf, create);
        QFETCH(QString, rounded);
        ParamSysLocker locker;
        std::unique_ptr<Leaf> leaf(create(&m_tree->root));
        auto* typed = dynamic_cast<ValueLeaf<double>*>(leaf.get());
        QVERIFY(typed);
        // QString::number() prints up to six significant digits and no trailing zeros, so an
        // unrounded 2.34567 would show in full and fail the comparison.
        QCOMPARE(QString::number(typed->rounded(2.34567)), rounded);
    }

    // A class built on a level class has that level's name between its base's and its own.
    void typePathsNameEveryLevel_data()
    {
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<QString>("expected");
        // The base names are taken from the classes themselves, so the rows pin down just what the
        // levels below them add.
        const QString flag = KeptDerivedLeaf<bool>::staticTypeName();
        const QString node = Param::staticTypeName();
        QTest::newRow("flag 5") << configvalue::DerivedFlag5::staticTypeName()
                                << flag + QStringLiteral("[ConfigValues::DerivedFlag5]");
        QTest::newRow("flag 7") << configvalue::DerivedFlag7::staticTypeName()
                                << flag + QStringLiteral("[ConfigValues::DerivedFlagLevel][ConfigValues::DerivedFlag7]");
        // Flag 7 stands on the first level class, flag 8 below on the second, which itself stands
        // on the first; so its path has one name more.
        QTest::newRow("flag 8") << configvalue::DerivedFlag8::staticTypeName()
                                << flag + QStringLiteral("[ConfigValues::DerivedFlagLevel][ConfigValues::DerivedFlagLevel2]"
                                                         "[ConfigValues::DerivedFlag8]");
        QTest::newRow("derived node") << configvalue::DerivedNode1::staticTypeName()
                                      << DerivedParam::staticTypeName() + QStringLiteral("[ConfigValues::DerivedNode1]");
        QTest::newRow("node 2") << configvalue::ConfigNode2::staticTypeName()
                                << node + QStringLiteral("[ConfigValues::ConfigNode2]");
        QTest::newRow("node 5") << configvalue::ConfigNode5::staticTypeName()
                                << node + QStringLiteral("[ConfigValues::NodeLevel][ConfigValues::ConfigNode5]");
        QTest::newRow("node 6") << configvalue::ConfigNode6::staticTypeName()
                                << node + QStringLiteral("[ConfigValues::NodeLevel][ConfigValues::NodeLevel2]"
                                                         "[ConfigValues::ConfigNode6]");
        // The last name is the registered one, ConfigValues::DateTime, which differs from the C++
        // class name DateTimeParam.
        QTest::newRow("date and time") << DateTimeParam::staticTypeName()
                                       << DateTimeLeaf::staticTypeName() + QStringLiteral("[ConfigValues::DateTime]");
    }
    void typePathsNameEveryLevel()
    {
        QFETCH(QString, typeName);
        QFETCH(QString, expected);
        QCOMPARE(typeName, expected);
    }

    // A node of version 2 stores its version and reads its own form back; a form stored
    // by a later version is refused.
    void versionedNodeReadsItsOwnForm_data()
    {
        // The version put into the stored form before it is read; an empty text leaves the one the
        // node wrote.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("read");
        QTest::newRow("its own") << QString() << true;
        QTest::newRow("earlier") << "1" << true;
        QTest::newRow("later") << "3" << false;
    }
    void versionedNodeReadsItsOwnForm()
    {
        QFETCH(QString, stored);
        QFETCH(bool, read);
        ParamSysLocker locker;
        Param holder(&m_tree->root, QStringLiteral("holder"));
        auto* node = new configvalue::ConfigNode4(&holder, QStringLiteral("node"));
        // The 7 is the payload: the reading side starts at 0, so its value tells whether the
        // content arrived.
        new IntLeaf(node, QStringLiteral("count"), 7);
        QDomDocument document;
        QVERIFY(document.setContent(XmlContext(&holder, XmlContext::Persistent).text()));
        QDomElement element = document.elementsByTagName(QStringLiteral("node")).at(0).toElement();
        // Checked before the attribute is replaced, since this is the version the node writes by
        // itself.
        QCOMPARE(element.attribute(QStringLiteral("version")), QStringLiteral("2"));
        if (!stored.isEmpty())
            element.setAttribute(QStringLiteral("version"), stored);

        // Rebuilds the tree with the same names (holder, node, count), so that the stored elements
        // find their parameters.
        Param fresh(&m_tree->root, QStringLiteral("holder"));
        auto* other = new configvalue::ConfigNode4(&fresh, QStringLiteral("node"));
        auto* count = new IntLeaf(other, QStringLiteral("count"), 0);
        XmlContext context;
        context.setContent(document.toByteArray());
        // A refusal arrives as an Exception thrown by restore(). Version 3 ends in the handler,
        // versions 1 and 2 pass without one.
        bool refused = false;
        try {
            context.restore(&fresh);
        } catch (const Exception&) {
            refused = true;
        }
        QCOMPARE(refused, !read);
        // A refused form leaves the leaf as it was: the count stays 0 and does not become 7.
        QCOMPARE(count->value(), read ? 7 : 0);
    }

    // The configuration text answers the text leaf's type and class names, so a list
    // stores it as a plain text; its texts stay its row's.
    void configTextAnswersTheTextLeafsNames()
    {
        ParamSysLocker locker;
        std::unique_ptr<Param> text(createDefinition<ConfigTextParam>(&m_tree->root, QStringLiteral("text")));
        TextLeaf plain(&m_tree->root, QStringLiteral("plain"));
        QCOMPARE(text->typeName(), plain.typeName());
        QCOMPARE(text->className(), plain.className());
        QCOMPARE(text->typeTag(), plain.typeTag());
        QCOMPARE(text->label(), QStringLiteral("Configuration text"));
    }

    // A new date and time holds none; once set, it holds one.
    void dateTimeSaysWhetherItHoldsOne()
    {
        ParamSysLocker locker;
        std::unique_ptr<DateTimeParam> when(
            static_cast<DateTimeParam*>(createDefinition<DateTimeParam>(&m_tree->root, QStringLiteral("when"))));
        QVERIFY(!when->isValueValid());
        // Given in UTC, so the moment does not depend on the time zone of the machine that runs
        // the test.
        QVERIFY(when->setValue(QDateTime(QDate(2026, 12, 15), QTime(10, 45), Qt::UTC)));
        QVERIFY(when->isValueValid());
    }

private:
    // Built once and shared by the tests, which hang their own parameters below its root and take
    // them away again when they end.
    std::unique_ptr<test::PrefsTree> m_tree;
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestConfigValueDefinitions)
#include "tst_configvaluedefinitions.moc"
