// The reference A-scans of a configuration: the names stored in files, adding with and
// without a name, one transaction per addition, and the stored form read back from a
// saved file and from the forms earlier versions wrote.

#include "documentfixture.h"

#include "model/document/referenceascanlist.h"
#include "param/xmlcontext.h"

using namespace documenttest;

class TestReferenceAScanList : public Fixture
{
    Q_OBJECT

    static ReferenceAScan* only(ReferenceAScanList* list)
    {
        ParamSysLocker locker;
        return list->elementCount() == 1 ? dynamic_cast<ReferenceAScan*>(list->children().first()) : nullptr;
    }

private slots:
    void storedNamesArePinned()
    {
        QCOMPARE(ReferenceAScan::staticClassName(), QStringLiteral("model::ReferenceAScan"));
        QCOMPARE(QLatin1String(ReferenceAScan::displayNameAttribute), QLatin1String("displayName"));
        ConfigNode* config = addFile()->config();
        ReferenceAScanList* list = config->referenceAScans();
        QCOMPARE(list->elementTypeName(), QStringLiteral("model::ReferenceAScan"));
        QCOMPARE(list->elementRegistry()->name(), QStringLiteral("model::ReferenceAScan"));
        QCOMPARE(list->objectName(), QStringLiteral("referenceAScans"));
        QCOMPARE(list->maximumCount(), 100u);
        QCOMPARE(list->elementCount(), 0);
        // Every key of the registry, the old ones included, makes the element class.
        for (const QString& key : {QStringLiteral("model::ReferenceAScan"), QStringLiteral("model::ReferenceAscanNode"),
                                   QStringLiteral("model::ReferenceAscanNodeBase"), QString()}) {
            ParamSysLocker locker(false);
            QVERIFY2(dynamic_cast<ReferenceAScan*>(list->appendElement(key)), qPrintable(key));
            ParamSys::discardPending();
        }
    }

    // The element and its samples arrive in one transaction; a rollback leaves nothing.
    void addingIsOneTransaction()
    {
        ReferenceAScanList* list = addFile()->config()->referenceAScans();
        const QVector<short> samples{3, -4, 5};
        QString id;
        int committed = 0;
        QVector<short> seen;
        connect(list, &Param::signalChanged, this, [&] {
            ++committed;
            if (ReferenceAScan* element = only(list))
                seen = element->value();
        });
        {
            ParamSysLocker locker(false);
            id = list->addReference(QStringLiteral("weld"), samples);
        }
        QCOMPARE(committed, 1);
        QCOMPARE(seen, samples);
        QCOMPARE(list->reference(id), only(list));
        QCOMPARE(only(list)->displayName(), QStringLiteral("weld"));
        {
            ParamSysLocker locker(false);
            list->addReference(QStringLiteral("gone"), samples);
            ParamSys::discardPending();
        }
        QCOMPARE(list->elementCount(), 1);
    }

    void unnamedReferences_data()
    {
        QTest::addColumn<QList<int>>("present");
        QTest::addColumn<int>("expected");
        QTest::newRow("empty list") << QList<int>{} << 1;
        QTest::newRow("1 and 2") << QList<int>{1, 2} << 3;
        // Counting starts at the number of elements, so a gap below it stays.
        QTest::newRow("gap below the count") << QList<int>{1, 3} << 4;
        QTest::newRow("taken from the count up") << QList<int>{2} << 3;
        QTest::newRow("free at the count") << QList<int>{5} << 2;
    }
    void unnamedReferences()
    {
        QFETCH(QList<int>, present);
        QFETCH(int, expected);
        ReferenceAScanList* list = addFile()->config()->referenceAScans();
        ParamSysLocker locker(false);
        for (int n : present)
            list->addReference(QStringLiteral("Reference A-Scan %1").arg(n), {});
        const QString id = list->addUnnamedReference({7});
        QCOMPARE(list->reference(id)->displayName(), QStringLiteral("Reference A-Scan %1").arg(expected));
        QCOMPARE(list->reference(id)->value(), QVector<short>{7});
        ParamSys::discardPending();
    }

    // Samples go into the element's text as Base64 of the little-endian bytes, the name into
    // an attribute; a saved file brings both back.
    void storedFormIsReadBack()
    {
        const QVector<short> samples{0, 1, -1, 32767, -32768, 258};
        FileNode* file = addFile();
        ReferenceAScanList* list = file->config()->referenceAScans();
        {
            ParamSysLocker locker(false);
            list->addReference(QStringLiteral("weld root"), samples);
            list->addReference(QStringLiteral("empty"), {});
        }
        const QDomElement stored = XmlContext(list, XmlContext::Persistent).document().documentElement();
        const QDomElement first = stored.firstChildElement();
        QCOMPARE(first.attribute(QStringLiteral("type")), QStringLiteral("model::ReferenceAScan"));
        QCOMPARE(first.attribute(QStringLiteral("displayName")), QStringLiteral("weld root"));
        QCOMPARE(first.text(), QStringLiteral("AAABAP///38AgAIB"));
        const QDomElement second = first.nextSiblingElement();
        QVERIFY(!second.hasAttribute(QStringLiteral("displayName")));
        QVERIFY(second.text().isEmpty());

        const QString path = pathOf(QStringLiteral("references.vlcfg"));
        file->saveAs(path, false);
        FileNode* loaded = addFile();
        loaded->load(path, false);
        ReferenceAScanList* read = loaded->config()->referenceAScans();
        ParamSysLocker locker;
        QCOMPARE(read->elementCount(), 2);
        auto* back = dynamic_cast<ReferenceAScan*>(read->children().first());
        QVERIFY(back);
        QCOMPARE(back->displayName(), QStringLiteral("weld root"));
        QCOMPARE(back->value(), samples);
        QVERIFY(dynamic_cast<ReferenceAScan*>(read->children().last())->value().isEmpty());
    }

    // A reference comes back from a saved file under its id: views name their reference by
    // it, and a new id would leave them naming nothing.
    void idsSurviveSavingAndLoading()
    {
        FileNode* file = addFile();
        QStringList ids;
        {
            ParamSysLocker locker(false);
            ReferenceAScanList* list = file->config()->referenceAScans();
            ids << list->addReference(QStringLiteral("first"), {1}) << list->addReference(QStringLiteral("second"), {2, 3});
        }
        const QString path = pathOf(QStringLiteral("ids.vlcfg"));
        file->saveAs(path, false);
        FileNode* loaded = addFile();
        loaded->load(path, false);
        ParamSysLocker locker;
        ReferenceAScanList* read = loaded->config()->referenceAScans();
        QStringList readIds;
        for (const Param* element : read->children())
            readIds << element->objectName();
        QCOMPARE(readIds, ids);
        QVERIFY(read->reference(ids.at(1)));
        QCOMPARE(read->reference(ids.at(1))->displayName(), QStringLiteral("second"));
        QCOMPARE(read->reference(ids.at(1))->value(), (QVector<short>{2, 3}));
    }

    // Elements of the classes earlier versions stored, with and without samples, read as
    // references; Base64 broken by line breaks still reads.
    void earlierFormsAreRead()
    {
        ReferenceAScanList* list = addFile()->config()->referenceAScans();
        XmlContext document;
        document.setContent(QByteArrayLiteral("<referenceAScans xmlLevel=\"Persistent\">"
                                              "<a type=\"model::ReferenceAscanNode\"/>"
                                              "<b type=\"model::ReferenceAscanNodeBase\" displayName=\"old\">\n"
                                              "  AAAB\n  AP8=\n</b></referenceAScans>"));
        document.restore(list);
        ParamSysLocker locker;
        QCOMPARE(list->elementCount(), 2);
        auto* first = dynamic_cast<ReferenceAScan*>(list->children().first());
        auto* second = dynamic_cast<ReferenceAScan*>(list->children().last());
        QVERIFY(first && second);
        QVERIFY(first->value().isEmpty());
        QCOMPARE(second->displayName(), QStringLiteral("old"));
        // Five bytes: the odd one is dropped.
        QCOMPARE(second->value(), (QVector<short>{0, 1}));
    }
};

QTEST_GUILESS_MAIN(TestReferenceAScanList)
#include "tst_referenceascanlist.moc"
