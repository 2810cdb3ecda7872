// A configuration that holds every scan kind, every probe class, every wedge class and
// changed values in every group reads back from its file equal to what was saved,
// node by node and value by value.

#include "documentfixture.h"

#include "model/config/configregistries.h"
#include "model/config/encodersetupnode.h"
#include "model/config/inspectionnode.h"
#include "model/config/partnode.h"
#include "model/config/probelist.h"
#include "model/config/probenode.h"
#include "model/config/probetypes.h"
#include "model/config/scanentry.h"
#include "model/config/scankinds.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/config/wedgenode.h"
#include "model/document/referenceascanlist.h"
#include "param/derivedleaf.h"
#include "param/derivednodes.h"
#include "param/tests/xmltokens.h"

#include <QBuffer>
#include <QMap>

#include <cmath>

using namespace documenttest;

namespace {

// The stored form of a node's value: its type and the bytes the metatype system writes
// for it, so that two values compare exactly whatever their type. A node without a
// value answers an empty form.
QByteArray valueForm(const Param* node)
{
    const QVariant value = node->toVariant();
    if (!value.isValid())
        return {};
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << QByteArray(value.typeName());
    if (!QMetaType::save(stream, value.userType(), value.constData()))
        stream << value.toString();
    return bytes;
}

// Every node below config, by its path from config, with its class and its value. Change
// stamps count the changes of this process, not a stored value: they are left out.
QMap<QString, QByteArray> treeValues(const Param* config)
{
    ParamSysLocker locker;
    QMap<QString, QByteArray> values;
    QList<const Param*> pending{config};
    while (!pending.isEmpty()) {
        const Param* node = pending.takeFirst();
        for (const Param* child : node->children()) {
            if (dynamic_cast<const StampParam*>(child))
                continue;
            const QString path = relativePathTo(child, config);
            values.insert(path, child->className().toUtf8() + '=' + valueForm(child));
            pending.append(child);
        }
    }
    return values;
}

// Moves a double leaf to another value inside its limits; false when it cannot change.
bool changeDouble(ValueLeaf<double>* leaf)
{
    if (!leaf || !leaf->isActive() || dynamic_cast<DerivedLeaf<double>*>(leaf))
        return false;
    const double low = leaf->minimum();
    const double high = leaf->maximum();
    const double current = leaf->value();
    if (!std::isfinite(current))
        return false;
    for (const double step : {1.25, -1.25, 0.5, -0.5}) {
        const double candidate = current + step;
        if (candidate >= low && candidate <= high && leaf->setValue(candidate))
            return true;
    }
    return false;
}

// Moves an integer leaf by one inside its limits; false when it cannot change.
bool changeInteger(ValueLeaf<qint32>* leaf)
{
    if (!leaf || !leaf->isActive() || dynamic_cast<DerivedLeaf<qint32>*>(leaf))
        return false;
    const qint64 current = leaf->value();
    for (const qint64 candidate : {current + 1, current - 1})
        if (candidate >= leaf->minimum() && candidate <= leaf->maximum() && leaf->setValue(qint32(candidate)))
            return true;
    return false;
}

// Changes the first double of node that takes a new value, else its first integer; the
// name of the leaf changed.
QString changeFirstDouble(Param* node)
{
    for (Param* child : node->children())
        if (changeDouble(dynamic_cast<ValueLeaf<double>*>(child)))
            return child->objectName();
    for (Param* child : node->children())
        if (changeInteger(dynamic_cast<ValueLeaf<qint32>*>(child)))
            return child->objectName();
    return QString();
}

// The configuration text a file holds, as its save stored it.
QByteArray storedConfiguration(const QString& path)
{
    ValueStore store;
    store.open(path, ValueStore::ReadOnly);
    return store.value(QString::fromLatin1(FileNode::Keys::config)).toByteArray();
}

} // namespace

class TestConfigRoundTrip : public Fixture
{
    Q_OBJECT

private slots:
    void everyKindAndClassReadsBackEqual()
    {
        FileNode* file = addFile();
        ConfigNode* config = file->config();
        QStringList changed;
        {
            ParamSysLocker locker(false);
            // One probe of each class; the first one, already there, gets the first wedge class.
            const QStringList probeClasses{DualRowArrayProbe::staticClassName(), SingleElementProbe::staticClassName(),
                                           EqualSidedElementProbe::staticClassName()};
            for (const QString& type : probeClasses)
                QVERIFY(config->probes()->appendElement(type));
            const QStringList wedgeClasses{ProbeSizedWedge::staticClassName(), RotatedWedge::staticClassName(),
                                           ZeroAngleWedge::staticClassName()};
            QStringList probeTypes;
            QStringList wedgeTypes;
            int index = 0;
            for (Param* element : config->probes()->children()) {
                auto* probe = dynamic_cast<ProbeNode*>(element);
                QVERIFY(probe);
                probeTypes << probe->className();
                const QString wedge = wedgeClasses.at(index++ % wedgeClasses.size());
                if (probe->wedge()->className() != wedge)
                    probe->wedgeList()->changeElementType(probe->wedge(), wedge);
                wedgeTypes << probe->wedge()->className();
                changed << changeFirstDouble(probe) << changeFirstDouble(probe->wedge());
            }
            QVERIFY(probeTypes.contains(LinearArrayProbe::staticClassName()));
            for (const QString& type : probeClasses)
                QVERIFY(probeTypes.contains(type));
            for (const QString& type : wedgeClasses)
                QVERIFY(wedgeTypes.contains(type));

            for (int kind = 1; kind <= 3; ++kind)
                QVERIFY(config->scans()->appendElement(scanClassNameForKind(ScanKind(kind))));
            QStringList scanTypes;
            for (Param* element : config->scans()->children()) {
                scanTypes << element->className();
                ScanNode* scan = scanOf(element);
                QVERIFY(scan);
                changed << changeFirstDouble(element);
            }
            for (int kind = 0; kind <= 3; ++kind)
                QVERIFY(scanTypes.contains(scanClassNameForKind(ScanKind(kind))));

            // An encoded inspection, so that the encoder's groups are in use.
            EncoderEnumLeaf* mode = config->encoderSetup()->mode();
            mode->setValue(std::decay_t<decltype(mode->value())>(2));
            changed << (int(mode->value()) == 2 ? QStringLiteral("mode") : QString());
            for (Param* group : std::initializer_list<Param*>{config->part(), config->encoderSetup(),
                                                               config->encoderSetup()->scanAxis(),
                                                               config->encoderSetup()->indexAxis(), config->inspection()})
                changed << changeFirstDouble(group);
            config->referenceAScans()->addReference(QStringLiteral("weld"), {1, -2, 300});
        }
        QVERIFY2(!changed.contains(QString()), qPrintable(changed.join(QLatin1Char(','))));

        const QMap<QString, QByteArray> saved = treeValues(config);
        const QString path = pathOf(QStringLiteral("every kind.vlcfg"));
        file->saveAs(path, false);
        FileNode* reread = addFile();
        reread->load(path, false);
        const QMap<QString, QByteArray> loaded = treeValues(reread->config());
        // Saved again, what was read holds the very bytes it was read from.
        const QString again = pathOf(QStringLiteral("every kind again.vlcfg"));
        reread->saveAs(again, false);
        const QByteArray stored = storedConfiguration(path);
        QVERIFY(stored.size() > 10000);
        QCOMPARE(storedConfiguration(again), stored);

        QStringList differences;
        for (auto it = saved.cbegin(); it != saved.cend(); ++it) {
            if (!loaded.contains(it.key()))
                differences << QStringLiteral("missing ") + it.key();
            else if (loaded.value(it.key()) != it.value())
                differences << QStringLiteral("changed ") + it.key();
        }
        for (auto it = loaded.cbegin(); it != loaded.cend(); ++it)
            if (!saved.contains(it.key()))
                differences << QStringLiteral("new ") + it.key();
        QVERIFY2(differences.isEmpty(), qPrintable(differences.mid(0, 40).join(QLatin1Char('\n'))));
        QVERIFY(saved.size() > 1000);

        // Values are compared, not only classes: every group holds leaves with values, and
        // each changed leaf (its setter took the new value) is among them.
        for (const QString& group : {QStringLiteral("part/"), QStringLiteral("encoder/"), QStringLiteral("inspection/"),
                                     QStringLiteral("probes/"), QStringLiteral("scans/")}) {
            int withValue = 0;
            for (auto it = saved.cbegin(); it != saved.cend(); ++it)
                withValue += it.key().startsWith(group) && !it.value().endsWith('=');
            QVERIFY2(withValue > 5, qPrintable(group));
        }
        QVERIFY(!saved.value(QStringLiteral("part/thickness")).endsWith('='));

        // The stored text is, byte for byte, what the DOM's own writer makes of it; a save
        // writes it from the nodes, which changes only the order of attributes.
        const XmlContext written(config, XmlContext::Persistent);
        QCOMPARE(written.bytes(2), written.document().toByteArray(2));
        QCOMPARE(hmi::param::test::xmlTokens(XmlContext::documentBytes(config, XmlContext::Persistent, 2)),
                 hmi::param::test::xmlTokens(written.bytes(2)));
    }

    // The same for configurations of many scans, the kinds in turn.
    void manyScansAreWrittenAsTheDomWrites_data()
    {
        QTest::addColumn<int>("scans");
        QTest::newRow("1") << 1;
        QTest::newRow("16") << 16;
        QTest::newRow("64") << 64;
    }
    void manyScansAreWrittenAsTheDomWrites()
    {
        QFETCH(int, scans);
        FileNode* file = addFile();
        ConfigNode* config = file->config();
        {
            ParamSysLocker locker(false);
            for (int i = 1; i < scans; ++i)
                QVERIFY(config->scans()->appendElement(scanClassNameForKind(ScanKind(i % 4))));
        }
        QByteArray domText;
        QByteArray direct;
        {
            ParamSysLocker locker;
            QCOMPARE(config->scans()->elementCount(), scans);
            const XmlContext written(config, XmlContext::Persistent);
            domText = written.bytes(2);
            QCOMPARE(domText, written.document().toByteArray(2));
            QCOMPARE(written.text(), written.document().toByteArray(-1));
            // Written straight from the nodes: the same text but for the order of attributes.
            direct = XmlContext::documentBytes(config, XmlContext::Persistent, 2);
            QCOMPARE(hmi::param::test::xmlTokens(direct), hmi::param::test::xmlTokens(domText));
        }
        // It reads back equal, as the document's text (an older file) does: what is read
        // writes the same text again.
        for (const QByteArray& text : {direct, domText}) {
            ConfigNode* read = readIntoNewConfig(text);
            ParamSysLocker locker;
            QCOMPARE(hmi::param::test::xmlTokens(XmlContext::documentBytes(read, XmlContext::Persistent, 2)),
                     hmi::param::test::xmlTokens(direct));
        }
    }
};

QTEST_GUILESS_MAIN(TestConfigRoundTrip)
#include "tst_configroundtrip.moc"
