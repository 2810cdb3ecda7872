// Type names of parameter classes three levels deep: the value leaf's name, the value
// leaf instance, then the class; spelled from the stored class names, never the
// compiler's.

#include "model/config/inspectionnode.h"
#include "model/document/fileworkernode.h"
#include "model/document/tests/documentfixture.h"
#include "model/state/viewnode.h"

#include <QtTest>

using namespace documenttest;

class TestParamTypeNames : public Fixture
{
    Q_OBJECT

private slots:
    void threeLevels_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("typeName");
        QTest::newRow("definition over an enumeration leaf")
            << "detectionMode"
            << "Param[param::Leaf][param::ValueLeaf<param::AmplitudeDetectionModeEnum>]"
               "[model::ParameterLeaf<param::ValueLeaf<param::AmplitudeDetectionModeEnum>>]"
               "[InspectionNode::AnnotationDetectionMode]";
        QTest::newRow("derived leaf") << "rangeInputIndex"
                                      << "Param[param::Leaf][param::ValueLeaf<int>][param::DerivedLeaf<int>]";
    }
    void threeLevels()
    {
        QFETCH(QString, which);
        QFETCH(QString, typeName);
        FileNode* file = addFile();
        ParamSysLocker locker;
        auto* view = new ViewNode(file->worker()->itemsC, QStringLiteral("view1"));
        const Param* node = which == QLatin1String("detectionMode")
                                ? static_cast<const Param*>(file->config()->inspection()->annotationDetectionMode())
                                : &view->settings.rangeInputIndex;
        QCOMPARE(node->typeName(), typeName);
        // Built once: every call shares the one string.
        QCOMPARE(node->typeName().constData(), node->typeName().constData());
    }
};

QTEST_MAIN(TestParamTypeNames)
#include "tst_paramtypenames.moc"
