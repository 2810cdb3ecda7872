// The cursor node variants: the extended cursor's kind codes and its reading of older
// stored codes, the annotation entry's user texts and its dependency on its view's scale
// mode, and the choice of a node class by the cursor class's name.

#include "cursortestsupport.h"

#include "model/state/cursorvariants.h"
#include "model/state/viewsettingsnode.h"
#include "param/xmlcontext.h"

#include "base/logger.h"

#include <QDomDocument>
#include <QSignalSpy>
#include <QtTest>

using namespace cursortest;

namespace {

template <typename Node>
Node* addVariant(Scene& scene, int kind, ListParam* list = nullptr)
{
    static int number = 0;
    ParamSysLocker locker;
    return new Node(list ? list : scene.worker->itemsA, QStringLiteral("variant%1").arg(++number), -1, kind,
                    defaultStylePair(), QStringLiteral("view1"));
}

} // namespace

class TestCursorVariants : public documenttest::Fixture
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setLogLevel(LogCritical + 1);
        documenttest::startModel();
    }

    // The kind codes start at 1 and 4 for an annotation cursor, else at 0; the two extra
    // points start invalid; the stored version is 2.
    void extendedCursorCodes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("codeA");
        QTest::addColumn<int>("codeB");
        QTest::newRow("annotation") << int(CursorNode::AnnotationKind) << 1 << 4;
        QTest::newRow("gate") << int(CursorNode::GateKind) << 0 << 0;
        QTest::newRow("linked") << int(CursorNode::LinkedKind) << 0 << 0;
    }
    void extendedCursorCodes()
    {
        QFETCH(int, kind);
        QFETCH(int, codeA);
        QFETCH(int, codeB);
        Scene scene = makeScene();
        auto* node = addVariant<ExtendedCursorNode>(scene, kind);
        ParamSysLocker locker;
        QCOMPARE(node->kindCodeA.value(), codeA);
        QCOMPARE(node->kindCodeB.value(), codeB);
        QVERIFY(!node->measurementA.validFlag());
        QVERIFY(!node->measurementB.validFlag());
        QCOMPARE(node->version(), 2);
        QCOMPARE(node->className(), QStringLiteral("model::ExtendedCursorNode"));
        QCOMPARE(node->kindValue(), kind);
    }

    // Version 1 stored other codes in kindCodeB: the two older codes are read as the
    // current ones, any other code as it is; version 2 is read unchanged.
    void olderKindCodes_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("v1 first") << "1" << "2" << 4;
        QTest::newRow("v1 second") << "1" << "3" << 5;
        QTest::newRow("v1 other") << "1" << "7" << 7;
        QTest::newRow("no version first") << "" << "2" << 4;
        QTest::newRow("v2 first") << "2" << "2" << 2;
        QTest::newRow("v2 second") << "2" << "3" << 3;
    }
    void olderKindCodes()
    {
        QFETCH(QString, version);
        QFETCH(QString, stored);
        QFETCH(int, expected);
        Scene scene = makeScene();
        auto* node = addVariant<ExtendedCursorNode>(scene, CursorNode::AnnotationKind);
        QDomDocument document;
        QDomElement element = document.createElement(node->objectName());
        if (!version.isEmpty())
            element.setAttribute(QStringLiteral("version"), version);
        QDomElement code = document.createElement(QStringLiteral("kindCodeB"));
        code.setAttribute(QStringLiteral("value"), stored);
        element.appendChild(code);
        document.appendChild(element);
        ParamSysLocker locker;
        node->fromXml(element);
        QCOMPARE(node->kindCodeB.value(), expected);
        // The caller's element is left as it was.
        QCOMPARE(element.firstChildElement(QStringLiteral("kindCodeB")).attribute(QStringLiteral("value")), stored);
    }

    // Four empty user texts named userText, userText2, userText3, userText4; a column
    // outside the list reads the first and writes nothing.
    void userTexts()
    {
        Scene scene = makeScene();
        auto* node = addVariant<AnnotationEntryNode>(scene, CursorNode::AnnotationKind, scene.worker->itemsB);
        ParamSysLocker locker;
        QCOMPARE(node->userTextSize(), 4);
        const QStringList names = {"userText", "userText2", "userText3", "userText4"};
        for (int i = 0; i < names.size(); ++i) {
            auto* leaf = dynamic_cast<TextLeaf*>(node->tryChild(names[i]));
            QVERIFY2(leaf, qPrintable(names[i]));
            QVERIFY(leaf->value().isEmpty());
            QVERIFY(node->dependencies().contains(leaf));
        }
        QVERIFY(node->dependencies().contains(&node->kind));
        QCOMPARE(node->className(), QStringLiteral("model::AnnotationEntryNode"));
        QVERIFY(dynamic_cast<AnnotationCursorNode*>(node));

        node->setUserText(QStringLiteral("first"), 0);
        node->setUserText(QStringLiteral("third"), 2);
        node->setUserText(QStringLiteral("lost"), -1);
        node->setUserText(QStringLiteral("lost"), 4);
        QCOMPARE(node->userText(0), QStringLiteral("first"));
        QCOMPARE(node->userText(1), QString());
        QCOMPARE(node->userText(2), QStringLiteral("third"));
        QCOMPARE(node->userText(3), QString());
        QCOMPARE(node->userText(-1), QStringLiteral("first"));
        QCOMPARE(node->userText(4), QStringLiteral("first"));
        QCOMPARE(node->userTextForDisplay(2), QStringLiteral("third"));
        QCOMPARE(node->userTextForDisplay(7), QStringLiteral("first"));

        node->appendUserTexts(0);
        node->appendUserTexts(-2);
        QCOMPARE(node->userTextSize(), 4);
        node->appendUserTexts(1);
        QVERIFY(node->tryChild(QStringLiteral("userText5")));
    }

    // A change of the view's scale mode is a change of the annotation entry; without such
    // a view there is no dependency and no error.
    void scaleModeDependency()
    {
        Scene scene = makeScene();
        ScaleModeLeaf* scaleMode = &scene.view->settings.scaleMode;
        auto* node = addVariant<AnnotationEntryNode>(scene, CursorNode::AnnotationKind, scene.worker->itemsB);
        QSignalSpy spy(node, &Param::signalChanged);
        {
            ViewItemWriteLock locker(scene.view);
            QVERIFY(node->dependencies().contains(scaleMode));
            scaleMode->setValue(1);
        }
        QCOMPARE(spy.count(), 1);

        ParamSysLocker locker;
        auto* loose = new AnnotationEntryNode(scene.worker->itemsB, QStringLiteral("loose"), -1,
                                              CursorNode::AnnotationKind, defaultStylePair(),
                                              QStringLiteral("noSuchView"));
        QVERIFY(!loose->dependencies().contains(scaleMode));
    }

    // The cursor classes with a node of their own, by literal names; any other class gets
    // a plain cursor node.
    void nodeClassByCursorClass()
    {
        int count = 0;
        const CursorVariantRow* rows = cursorVariantRows(&count);
        QCOMPARE(count, 2);
        QCOMPARE(QLatin1String(rows[0].cursorClassName), QLatin1String("hmi::cursors::ExtendedCursor"));
        QCOMPARE(QLatin1String(rows[1].cursorClassName), QLatin1String("hmi::cursors::AnnotationEntryCursor"));

        Scene scene = makeScene();
        ParamSysLocker locker;
        auto create = [&](const char* className, const char* name) {
            return createCursorNode(QLatin1String(className), scene.worker->itemsA, QLatin1String(name), -1,
                                    CursorNode::AnnotationKind, defaultStylePair(), QStringLiteral("view1"));
        };
        QVERIFY(dynamic_cast<ExtendedCursorNode*>(create("hmi::cursors::ExtendedCursor", "a")));
        QVERIFY(dynamic_cast<AnnotationEntryNode*>(create("hmi::cursors::AnnotationEntryCursor", "b")));
        CursorNode* plain = create("hmi::cursors::GateCursor", "c");
        QCOMPARE(plain->className(), QStringLiteral("model::CursorNode"));
    }
};

QTEST_GUILESS_MAIN(TestCursorVariants)
#include "tst_cursorvariants.moc"
