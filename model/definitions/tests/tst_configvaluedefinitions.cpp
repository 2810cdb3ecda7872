// The configuration's value parameters that answer only their constants: their type
// paths over every class level, their texts, defaults, limits, decimals and flags as
// their rows give them, and what their values read back as.

#include "model/definitions/configvaluedefinitions.h"
#include "param/startup.h"
#include "param/tests/prefstree.h"
#include "param/xmlcontext.h"

#include "base/logger.h"

#include <QtTest>

#include <memory>

using namespace hmi;
using namespace hmi::model;
using namespace hmi::param;

class TestConfigValueDefinitions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setLogLevel(LogCritical);
        registerParamCore();
        m_tree = std::make_unique<test::PrefsTree>();
    }
    void cleanupTestCase() { m_tree.reset(); }

    // The text value sits two levels below the text leaf: the parameter leaf, then its own
    // class; its texts and default are the text leaf's, and its value reads back.
    void textValueIsATextLeafTwoLevelsDown()
    {
        ParamSysLocker locker;
        configvalue::TextValue text(&m_tree->root, QStringLiteral("text"));
        StringLeaf plain(&m_tree->root, QStringLiteral("plain"));
        QCOMPARE(text.className(), QStringLiteral("ConfigValues::TextValue"));
        QCOMPARE(text.typeName(), StringLeaf::staticTypeName()
                                      + QStringLiteral("[model::ParameterLeaf<param::StringLeaf>][ConfigValues::TextValue]"));
        QCOMPARE(text.infoText(), plain.infoText());
        QCOMPARE(text.noteText(), plain.noteText());
        QCOMPARE(text.defaultValue(), plain.defaultValue());
        QCOMPARE(text.decimals(), plain.decimals());

        QVERIFY(text.setValue(QStringLiteral("weld 7, ü")));
        const QByteArray written = XmlContext(&text, XmlContext::Persistent).text();
        configvalue::TextValue fresh(&m_tree->root, QStringLiteral("text"));
        XmlContext read;
        read.setContent(written);
        read.restore(&fresh);
        QCOMPARE(fresh.value(), QStringLiteral("weld 7, ü"));
    }

private:
    std::unique_ptr<test::PrefsTree> m_tree;
};

QTEST_GUILESS_MAIN(TestConfigValueDefinitions)
#include "tst_configvaluedefinitions.moc"
