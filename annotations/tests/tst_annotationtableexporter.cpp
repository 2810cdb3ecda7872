// The CSV export of the annotation table: one row per annotation in the order given, the
// attribute texts in their numbered order with the user texts between numbers 26 and 27;
// paths that name no annotation write no row.

#include "annotationtesting.h"

#include "annotations/annotationcolumns.h"
#include "annotations/annotationtableexporter.h"
#include "model/state/annotationtext.h"
#include "ui/tests/csvrowsreader.h"

#include <QtTest>

using namespace annotationtest;
using hmi::annotations::AnnotationTableExporter;
using hmi::model::AnnotationText;
namespace annotations = hmi::annotations;

class TestAnnotationTableExporter : public AnnotationFixture
{
    Q_OBJECT
private slots:
    void rowsPerAnnotation()
    {
        Scene scene = makeScene();
        AnnotationEntryNode* first = scene.addAnnotation(QStringLiteral("zone1"), QStringLiteral("view1"));
        AnnotationEntryNode* second = scene.addAnnotation(QStringLiteral("zone2"), QStringLiteral("view1"));
        AnnotationEntryNode* gate =
            scene.addAnnotation(QStringLiteral("gate"), QStringLiteral("view1"), CursorNode::GateKind);
        first->setUserText(QStringLiteral("crack, open"), 0);
        first->setUserText(QStringLiteral("fourth"), 3);
        second->setUserText(QStringLiteral("pore \"small\""), 1);
        QStringList paths;
        {
            ParamSysLocker locker;
            paths << second->path() << gate->path() << QStringLiteral("/files/none/zone9") << first->path();
        }
        const QString path = pathOf(QStringLiteral("annotations.csv"));
        {
            AnnotationTableExporter exporter(nullptr, paths);
            QVERIFY(exporter.save(path));
        }
        QString failure;
        const csvtest::Rows rows = csvtest::spreadsheetRows(path, failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(rows.size(), 2);
        const int fields = annotations::attributeTextCount + AnnotationEntryNode::userTextCount;
        const int userStart = annotations::userTextsAfterNumber + 1;
        QCOMPARE(rows.at(0).size(), fields);
        QCOMPARE(rows.at(1).size(), fields);
        QCOMPARE(rows.at(0).mid(userStart, AnnotationEntryNode::userTextCount),
                 (QStringList{QString(), QStringLiteral("pore \"small\""), QString(), QString()}));
        QCOMPARE(rows.at(1).mid(userStart, AnnotationEntryNode::userTextCount),
                 (QStringList{QStringLiteral("crack, open"), QString(), QString(), QStringLiteral("fourth")}));
        // The attribute texts around them, by their numbers.
        for (int number = 0; number < annotations::attributeTextCount; ++number) {
            const int field = number <= annotations::userTextsAfterNumber ? number
                                                                           : number + AnnotationEntryNode::userTextCount;
            QCOMPARE(rows.at(1).at(field), annotations::annotationAttributeText(number, first));
            // The export shows the annotation model's own text of each attribute.
            ParamSysLocker locker;
            QCOMPARE(rows.at(1).at(field), AnnotationText::text(AnnotationText::Attribute(number), *first));
        }
    }
};

QTEST_MAIN(TestAnnotationTableExporter)
#include "tst_annotationtableexporter.moc"
