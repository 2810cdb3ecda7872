// The XML form of axis points on the sampled axis of a file's scan: round trip, the
// index child winning, malformed points (thrown alone, an emptied list with two error
// lines in a list), points the axis cannot place, a list of another name.
#include "base/logger.h"
#include "base/tests/capturestream.h"
#include "model/curves/axismapping.h"
#include "model/curves/axispoints.h"
#include "model/config/scanentry.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/document/tests/documentfixture.h"

using namespace documenttest;

namespace {

// The axis of the file's first scan, from 2 over a range of 10.
struct ScanAxis
{
    explicit ScanAxis(FileNode* file)
    {
        ParamSysLocker locker;
        entry = file->config()->scans()->children().first();
        scan = scanOf(entry);
        scan->rangeStart().setValue(2.0);
        scan->range().setValue(10.0);
        axis = std::make_unique<AxisMapping>(entry);
    }
    Param* entry = nullptr;
    ScanNode* scan = nullptr;
    std::unique_ptr<AxisMapping> axis;
};

QDomElement pointElement(QDomDocument& document, const QMap<QString, QString>& children)
{
    QDomElement point = document.createElement(AxisPointTags::point());
    for (auto it = children.cbegin(); it != children.cend(); ++it) {
        QDomElement child = document.createElement(it.key());
        child.appendChild(document.createTextNode(it.value()));
        point.appendChild(child);
    }
    return point;
}

int errorLines(const QByteArray& log)
{
    return QString::fromLocal8Bit(log).count(QStringLiteral("ERROR "));
}

} // namespace

using Children = QMap<QString, QString>;

class TestAxisPoints : public Fixture
{
    Q_OBJECT

private slots:
    void roundTrip()
    {
        ScanAxis scan(addFile());
        QVERIFY(scan.axis->count() > 4);
        QDomDocument document;
        const QList<AxisPoint> points = {{scan.axis->valueAt(3) + 0.1234567, 99, -2.5}, {4.0, 0, 1e-3}};
        const QDomElement list = axisPointsToXml(document, points);
        QCOMPARE(list.tagName(), AxisPointTags::list());
        QCOMPARE(list.childNodes().size(), 2);
        // The writer writes position and value only.
        QVERIFY(list.firstChildElement().firstChildElement(AxisPointTags::index()).isNull());
        const QList<AxisPoint> back = axisPointsFromXml(*scan.axis, list);
        QCOMPARE(back.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(back[i].position, QString::number(points[i].position, 'g', 6).toDouble());
            QCOMPARE(back[i].index, scan.axis->indexOf(back[i].position));
            QCOMPARE(back[i].value, points[i].value);
        }
    }

    // The index child wins over the position child: the position comes from the axis.
    void indexChildWins()
    {
        ScanAxis scan(addFile());
        QDomDocument document;
        const QDomElement element = pointElement(document, {{AxisPointTags::index(), QStringLiteral("4")},
                                                            {AxisPointTags::position(), QStringLiteral("999")},
                                                            {AxisPointTags::value(), QStringLiteral("0.5")}});
        const AxisPoint point = axisPointFromXml(*scan.axis, element);
        QCOMPARE(point.index, 4);
        QCOMPARE(point.position, scan.axis->valueAt(4));
        QCOMPARE(point.value, 0.5);
    }

    // A malformed point throws code 5; in a list it empties the list (although a valid
    // point came first) and logs two error lines. One file for all cases: each would
    // otherwise build a whole configuration.
    void malformedPoints()
    {
        const QString index = AxisPointTags::index();
        const QString position = AxisPointTags::position();
        const QString value = AxisPointTags::value();
        const QList<QPair<const char*, Children>> cases = {
            {"neither index nor position", {{value, QStringLiteral("1")}}},
            {"no value", {{position, QStringLiteral("3")}}},
            {"index not a number", {{index, QStringLiteral("2x")}, {value, QStringLiteral("1")}}},
            {"position not a number", {{position, QStringLiteral("abc")}, {value, QStringLiteral("1")}}},
            {"value not a number", {{position, QStringLiteral("3")}, {value, QStringLiteral("1,5")}}},
            {"index below the axis", {{index, QStringLiteral("-1")}, {value, QStringLiteral("1")}}},
            {"index beyond the axis", {{index, QStringLiteral("100000")}, {value, QStringLiteral("1")}}},
            {"position beyond the axis", {{position, QStringLiteral("1e6")}, {value, QStringLiteral("1")}}},
        };
        ScanAxis scan(addFile());
        for (const auto& [name, children] : cases) {
            QDomDocument document;
            const QDomElement bad = pointElement(document, children);
            int code = 0;
            try {
                axisPointFromXml(*scan.axis, bad);
            } catch (const Exception& e) {
                code = e.code();
            }
            QVERIFY2(code == 5, name);
            QDomElement list = axisPointsToXml(document, {{3.0, 0, 1.0}});
            list.appendChild(bad);
            list.appendChild(axisPointToXml(document, {4.0, 0, 2.0}));
            setLogLevel(LogError);
            CaptureStream errors(stderr);
            const QList<AxisPoint> points = axisPointsFromXml(*scan.axis, list);
            const QByteArray log = errors.text();
            setLogLevel(LogCritical);
            QVERIFY2(points.isEmpty(), name);
            QVERIFY2(errorLines(log) == 2, name);
        }
    }

    // An axis without extent places no point, by index or by position.
    void axisWithoutExtent()
    {
        ScanAxis scan(addFile());
        ParamSysLocker locker(false);
        scan.scan->range().setValue(0.0);
        QDomDocument document;
        for (const QString& child : {AxisPointTags::index(), AxisPointTags::position()}) {
            const QDomElement element = pointElement(document, {{child, QStringLiteral("0")},
                                                                {AxisPointTags::value(), QStringLiteral("1")}});
            try {
                axisPointFromXml(*scan.axis, element);
                QFAIL("a point on an axis without extent was read");
            } catch (const Exception& e) {
                QCOMPARE(e.code(), 5);
            }
        }
    }

    void listOfAnotherName()
    {
        ScanAxis scan(addFile());
        QDomDocument document;
        QDomElement other = document.createElement(QStringLiteral("curve"));
        other.appendChild(axisPointToXml(document, {3.0, 0, 1.0}));
        setLogLevel(LogError);
        CaptureStream errors(stderr);
        QVERIFY(axisPointsFromXml(*scan.axis, other).isEmpty());
        QVERIFY(axisPointsFromXml(*scan.axis, QDomElement()).isEmpty());
        const QByteArray log = errors.text();
        setLogLevel(LogCritical);
        QCOMPARE(errorLines(log), 2);
    }
};

QTEST_GUILESS_MAIN(TestAxisPoints)
#include "tst_axispoints.moc"
