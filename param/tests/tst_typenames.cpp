// The type names that end up in stored XML and registry keys, pinned as exact texts:
// they must not follow a change of the compiler's demangler.

#include "param/derivednodes.h"
#include "param/listparam.h"
#include "param/paramsys.h"
#include "param/valueleaf.h"

#include <QtTest>

#include <functional>
#include <memory>

using namespace hmi::param;

// QTest::addColumn and QFETCH need the factory's type registered as a metatype. The macro must
// stand at global scope, hence the fully qualified name.
Q_DECLARE_METATYPE(std::function<hmi::param::Param*()>)

class TestTypeNames : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this slot before pinned() and then calls pinned() once for each row.
    void pinned_data()
    {
        QTest::addColumn<std::function<Param*()>>("make");
        QTest::addColumn<QString>("typeTag");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("typeName");
        const QString leaf = QStringLiteral("Param[param::Leaf]");
        // The std::function parameter turns each lambda into exactly the type of the "make"
        // column; a bare closure type has no metatype and could not be streamed into a row.
        auto row = [&](const char* name, std::function<Param*()> make, const char* tag, const char* className,
                       const QString& typeName) {
            QTest::newRow(name) << make << QString::fromLatin1(tag) << QString::fromLatin1(className) << typeName;
        };
        row("plain node", [] { return new Param(nullptr, QStringLiteral("n")); }, "Param", "Param", QStringLiteral("Param"));
        // A list shares the tag "Param" with the plain node, so the tag alone cannot tell them
        // apart; its class name and the bracketed step in its type name do.
        row("list", [] { return new ListParam(nullptr, QStringLiteral("n")); }, "Param", "param::ListParam",
            QStringLiteral("Param[param::ListParam]"));
        // For value leaves the tag equals the class name. The type name is the path of classes
        // from the root, here Param[param::Leaf][param::ValueLeaf<bool>].
        row("bool", [] { return new BoolValueLeaf(nullptr, QStringLiteral("n")); }, "param::ValueLeaf<bool>",
            "param::ValueLeaf<bool>", leaf + QStringLiteral("[param::ValueLeaf<bool>]"));
        row("int", [] { return new IntLeaf(nullptr, QStringLiteral("n")); }, "param::ValueLeaf<int>", "param::ValueLeaf<int>",
            leaf + QStringLiteral("[param::ValueLeaf<int>]"));
        row("unsigned", [] { return new UIntLeaf(nullptr, QStringLiteral("n")); }, "param::ValueLeaf<unsigned int>",
            "param::ValueLeaf<unsigned int>", leaf + QStringLiteral("[param::ValueLeaf<unsigned int>]"));
        row("double", [] { return new DoubleLeaf(nullptr, QStringLiteral("n")); }, "param::ValueLeaf<double>",
            "param::ValueLeaf<double>", leaf + QStringLiteral("[param::ValueLeaf<double>]"));
        row("text", [] { return new TextLeaf(nullptr, QStringLiteral("n")); }, "param::ValueLeaf<QString>",
            "param::ValueLeaf<QString>", leaf + QStringLiteral("[param::ValueLeaf<QString>]"));
        row("date-time", [] { return new DateTimeLeaf(nullptr, QStringLiteral("n")); }, "param::ValueLeaf<QDateTime>",
            "param::ValueLeaf<QDateTime>", leaf + QStringLiteral("[param::ValueLeaf<QDateTime>]"));
        // The value type keeps its param:: qualifier inside the angle brackets, but the outer
        // hmi:: appears nowhere in the stored texts.
        row("point2", [] { return new Point2Leaf(nullptr, QStringLiteral("n")); }, "param::ValueLeaf<param::Point2>",
            "param::ValueLeaf<param::Point2>", leaf + QStringLiteral("[param::ValueLeaf<param::Point2>]"));
        row("point3", [] { return new Point3Leaf(nullptr, QStringLiteral("n")); }, "param::ValueLeaf<param::Point3>",
            "param::ValueLeaf<param::Point3>", leaf + QStringLiteral("[param::ValueLeaf<param::Point3>]"));
    }
    void pinned()
    {
        QFETCH(std::function<Param*()>, make);
        QFETCH(QString, typeTag);
        QFETCH(QString, className);
        QFETCH(QString, typeName);
        // Declared before the node, so the node is destroyed while the lock is still held.
        ParamSysLocker locker;
        std::unique_ptr<Param> node(make());
        QCOMPARE(node->typeTag(), typeTag);
        QCOMPARE(node->className(), className);
        QCOMPARE(node->typeName(), typeName);
        ParamSys::discardPending();
    }
};

// The tests need no GUI, so they run on a QCoreApplication. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestTypeNames)
#include "tst_typenames.moc"
