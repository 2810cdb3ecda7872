/*
 * Checks that hmi::demangledTypeName() turns a compiler's type name into readable text, with or
 * without the hmi namespace: names_data() supplies the rows that names() runs one by one, and
 * templateForm() covers the overload that takes the type as a template argument.
 */
#include "base/typename.h"

#include <QtTest>

#include <map>

namespace hmi {
namespace param {
class Node {};
template <typename T>
class Holder {};
} // namespace param
} // namespace hmi

namespace other {
struct Plain {};
} // namespace other

class TestTypeName : public QObject
{
    Q_OBJECT
private slots:
    void names_data()
    {
        QTest::addColumn<QByteArray>("mangled");
        QTest::addColumn<bool>("keepNamespace");
        QTest::addColumn<QString>("expected");
        const QByteArray node = typeid(hmi::param::Node).name();
        const QByteArray holder = typeid(hmi::param::Holder<hmi::param::Node>).name();
        QTest::newRow("kept") << node << true << QStringLiteral("hmi::param::Node");
        QTest::newRow("stripped") << node << false << QStringLiteral("param::Node");
        // The second hmi:: stands inside the angle brackets, so cutting it at the start of the
        // text alone would give param::Holder<hmi::param::Node>.
        QTest::newRow("every occurrence stripped") << holder << false << QStringLiteral("param::Holder<param::Node>");
        QTest::newRow("foreign namespace unchanged") << QByteArray(typeid(other::Plain).name()) << false
                                                     << QStringLiteral("other::Plain");
        // Text that is no mangled name gives an empty result. QString equality does not tell null
        // from empty, so either passes.
        QTest::newRow("undecodable") << QByteArray("not a $ mangled name") << false << QString();
    }
    void names()
    {
        QFETCH(QByteArray, mangled);
        QFETCH(bool, keepNamespace);
        QFETCH(QString, expected);
        QCOMPARE(hmi::demangledTypeName(mangled.constData(), keepNamespace), expected);
    }

    void templateForm()
    {
        QCOMPARE(hmi::demangledTypeName<hmi::param::Node>(false), QStringLiteral("param::Node"));
    }
};

QTEST_GUILESS_MAIN(TestTypeName)
#include "tst_typename.moc"
