// Node XML from outside the program: hostile shapes and damaged copies of real documents
// of every level are either read or refused with the project's exception; none may
// crash the process or leave it through another exception. Seeded, so a failure repeats.

#include "param/listparam.h"
#include "param/paramsys.h"
#include "param/typeregistry.h"
#include "param/valueleaf.h"
#include "param/xmlcontext.h"

#include "base/exception.h"
#include "base/logger.h"

#include <QtTest>

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

using namespace hmi::param;

namespace {

class Probe : public Param
{
public:
    Probe(Param* parent, const QString& name)
        : Param(parent, name)
    {
    }
    QString typeTag() const override { return QStringLiteral("Probe"); }
    DoubleLeaf frequency{this, QStringLiteral("frequency"), 5.0};
    TextLeaf label{this, QStringLiteral("label"), QStringLiteral("probe")};
};

class PhasedProbe : public Probe
{
public:
    using Probe::Probe;
    QString typeTag() const override { return QStringLiteral("PhasedProbe"); }
    int version() const override { return 2; }
    IntLeaf elements{this, QStringLiteral("elements"), 16};
    ListParam apertures{this, QStringLiteral("apertures"), 1};
};

class ProbeList : public ListParam
{
public:
    using ListParam::ListParam;
    QString elementTypeName() const override { return QStringLiteral("Probe"); }
    TypeRegistry* elementRegistry() const override
    {
        static TypeRegistry* const registry = [] {
            auto* created = new TypeRegistry(QStringLiteral("Probe"));
            created->registerFactory(QStringLiteral("Probe"), &createNode<Probe>);
            created->registerFactory(QStringLiteral("PhasedProbe"), &createNode<PhasedProbe>);
            return created;
        }();
        return registry;
    }
};

// A tree with a bit of everything each level writes: texts, flags, a disabled node,
// values, a list of two classes with a list inside, an observer outside the copy.
struct Sample
{
    Param root{nullptr, QStringLiteral("config")};
    Param probe{&root, QStringLiteral("probe")};
    IntLeaf elements{&probe, QStringLiteral("elements"), 16};
    Param empty{&root, QStringLiteral("empty")};
    ProbeList probes{&root, QStringLiteral("probes")};
    Param watcher{nullptr, QStringLiteral("watcher")};
    Sample()
    {
        ParamSysLocker locker;
        probe.setTextKey(QStringLiteral("elementCount"));
        probe.setFlags(Param::ModeOne | Param::WithData);
        empty.setEnabled(false);
        probes.appendElement();
        static_cast<Probe*>(probes.appendElement(QStringLiteral("PhasedProbe")))->frequency.setValue(2.5);
        watcher.addDependency(&elements);
        ParamSys::deliverNotifications();
    }
};

QByteArray nested(int depth, bool closed)
{
    QByteArray text = QByteArrayLiteral("<a>").repeated(depth);
    if (closed)
        text += QByteArrayLiteral("</a>").repeated(depth);
    return text;
}

QByteArray crowded(int attributes, const char* value)
{
    QByteArray text("<config");
    text.reserve(attributes * int(16 + qstrlen(value)));
    char name[32];
    for (int i = 0; i < attributes; ++i) {
        const int length = std::snprintf(name, sizeof name, " a%d=\"", i);
        text.append(name, length).append(value).append('"');
    }
    return text.append("/>");
}

// With its byte order mark, as another program may write it.
QByteArray utf16(const QByteArray& text)
{
    const QString wide = QString::fromLatin1(text);
    return QByteArray("\xff\xfe") + QByteArray(reinterpret_cast<const char*>(wide.utf16()), wide.size() * 2);
}

enum Outcome { Read, Refused };

// Reads text the way documents from files, drops and the preferences are read, into a
// fresh tree. A refusal must be the project's exception with the file error code;
// anything else leaves through QTest as a failure.
Outcome readOrRefuse(const QByteArray& text, int* refusalCode)
{
    XmlContext context;
    try {
        context.setContent(text);
    } catch (const hmi::Exception& e) {
        *refusalCode = e.code();
        return Refused;
    }
    ParamSysLocker locker;
    Sample target;
    try {
        context.restore(&target.root);
    } catch (const hmi::Exception&) {
        // Refused by a reader (an unknown class, a newer version, a value out of range).
    }
    ParamSys::discardPending();
    return Read;
}

const char* const attributeNames[] = {"type", "class", "version", "serial", "observers", "xmlLevel", "madeBy",
                                      "flags", "enabled", "value", "textKey", "label"};
const char* const hostileValues[] = {"@Probe", "~(", "#-1", "", "Param", "Probe", "PhasedProbe", "99", "-1",
                                     "18446744073709551615", "1,2,3,ffffffffffffffff", "Diagnostic", "StateCopy",
                                     "Persistent", "ExternalFile", "nonsense", "false", "ModeOne|Nope", "removedElements"};
const char* const hostileTags[] = {"removedElements", "probes", "Probe000", "x", "elements"};

QVector<QDomElement> elementsOf(const QDomDocument& document)
{
    QVector<QDomElement> all;
    QVector<QDomElement> open{document.documentElement()};
    while (!open.isEmpty()) {
        const QDomElement element = open.takeLast();
        all << element;
        for (QDomElement c = element.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            open << c;
    }
    return all;
}

// One structural or attribute change at a random element of a copy of the document.
QByteArray mutated(const QByteArray& text, QRandomGenerator& random)
{
    QDomDocument document;
    document.setContent(text);
    const QVector<QDomElement> all = elementsOf(document);
    QDomElement element = all.at(int(random.bounded(quint32(all.size()))));
    switch (random.bounded(4)) {
    case 0:
        element.setAttribute(QLatin1String(attributeNames[random.bounded(int(std::size(attributeNames)))]),
                             QLatin1String(hostileValues[random.bounded(int(std::size(hostileValues)))]));
        break;
    case 1:
        if (!element.parentNode().isNull() && element != document.documentElement())
            element.parentNode().removeChild(element);
        break;
    case 2:
        if (element != document.documentElement())
            element.parentNode().appendChild(element.cloneNode(true));
        break;
    default:
        element.setTagName(QLatin1String(hostileTags[random.bounded(int(std::size(hostileTags)))]));
        break;
    }
    return document.toByteArray(-1);
}

} // namespace

class TestXmlFuzz : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        hmi::setLogLevel(hmi::LogCritical);
    }

    void hostileShapes_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("refused");
        QTest::newRow("nested 100000 deep") << nested(100000, true) << true;
        QTest::newRow("nested 100000 deep, never closed") << nested(100000, false) << true;
        // At the limit, inside a list element that the list reader copies whole.
        const QByteArray deepest = "<config><probes><x>" + nested(997, true) + "</x></probes></config>";
        QTest::newRow("nested 1000 deep") << deepest << false;
        QTest::newRow("nested 1001 deep") << "<b>" + deepest + "</b>" << true;
        QTest::newRow("100000 attributes") << crowded(100000, "1") << true;
        QTest::newRow("100000 attributes with '>' in their values") << crowded(100000, ">") << true;
        QTest::newRow("200 attributes with '=' in their values") << crowded(200, "a='b=c'") << false;
        QTest::newRow("100000 attributes in UTF-16") << utf16(crowded(100000, "1")) << true;
        QTest::newRow("200 attributes in UTF-16") << utf16(crowded(200, "1")) << false;
    }
    void hostileShapes()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, refused);
        int code = 0;
        QCOMPARE(readOrRefuse(text, &code) == Refused, refused);
        if (refused)
            QCOMPARE(code, int(hmi::FileError));

        // A file takes the same way.
        QTemporaryDir directory;
        const QString name = directory.filePath(QStringLiteral("hostile.xml"));
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        try {
            XmlContext loaded(name);
            QVERIFY(!refused);
        } catch (const hmi::Exception& e) {
            QVERIFY(refused);
            QCOMPARE(e.code(), int(hmi::FileError));
        }
    }

    void damagedDocuments_data()
    {
        QTest::addColumn<int>("level");
        for (int level = XmlContext::ExternalFile; level <= XmlContext::Diagnostic; ++level)
            QTest::addRow("%s", qPrintable(XmlContext::levelName(level))) << level;
    }
    void damagedDocuments()
    {
        QFETCH(int, level);
        QByteArray text;
        {
            Sample sample;
            text = XmlContext(&sample.root, level).text();
        }
        int code = 0;
        QCOMPARE(readOrRefuse(text, &code), Read);

        QRandomGenerator random(quint32(15 + level));
        const int end = text.lastIndexOf('>');
        for (int round = 0; round < 30; ++round) {
            // A document cut anywhere before its end is refused, never taken for whole.
            const int length = int(random.bounded(quint32(end)));
            if (readOrRefuse(text.left(length), &code) != Refused)
                QFAIL(qPrintable(QStringLiteral("a document cut after %1 bytes was read").arg(length)));
            QCOMPARE(code, int(hmi::FileError));

            readOrRefuse(mutated(text, random), &code);

            QByteArray damaged = text;
            static const char bytes[] = "<>/\"'=&;#@~ a0\xff";
            damaged[int(random.bounded(quint32(damaged.size())))] = bytes[random.bounded(int(sizeof bytes) - 1)];
            readOrRefuse(damaged, &code);
        }
    }
};

QTEST_GUILESS_MAIN(TestXmlFuzz)
#include "tst_xmlfuzz.moc"
