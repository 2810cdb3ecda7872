// The views and extractions tree: the payload of every kind of entry read back field by
// field; built twice, with the rows of the item payloads and of the layout payloads.

#include "windowtesting.h"

#include "viewstreetesting.h"

#include "widgets/tests/layouttreetesting.h"

#include "model/config/encodersetupnode.h"
#include "model/config/probenode.h"

#include <QMimeData>

using namespace windowtest;
using namespace hmi::app;
using namespace viewstreetest;
using hmi::layout::LayoutItemRecord;
using hmi::layout::StLayoutContext;
using hmi::widgets::ConfigTreeItem;

namespace {
// Where an expected text of a payload comes from.
enum Expected { NullText, EmptyText, ScanId, ProbeId, UserLayoutPath };
} // namespace

// Checks the payload of an entry from both ends: its bytes are compared with a stream written by
// hand here, then read back through the stream operators into the record and the context. A change
// to the field order therefore fails even if writing and reading still agree with each other.
class TestViewsTree : public WindowFixture
{
    Q_OBJECT

    QString userLayouts() const { return ConfigTreeItem::userLayoutsFolder(); }

    // A file with data, scans of kinds 0, 1 and 3, encoder mode 1 and one user layout of
    // one scan.
    FileNode* fileForPayloads()
    {
        // The data rows name a scan by its position in this list, not by its kind: scan 2 is the
        // one of kind 3.
        FileNode* file = addFile();
        layouttreetest::setScanKinds(file, {0, 1, 3});
        layouttreetest::setHasData(file, true);
        {
            ParamSysLocker locker(false);
            file->config()->encoderSetup()->mode()->setValue(hmi::param::EncoderModeEnum(1));
        }
        layouttreetest::writeLayout(userLayouts() + QStringLiteral("/one.xml"), QStringLiteral("One"), {0});
        return file;
    }

private slots:
    void payloadOfEachEntry_data()
    {
        // scan is a position in the file's scans, or -1 for an entry without one. secondKind,
        // mapping and extra hold values of Expected, because the ids and paths they stand for are
        // known only once the test function has made its file.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("scan");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("secondKind");
        QTest::addColumn<int>("viewKind");
        QTest::addColumn<int>("mapping");
        QTest::addColumn<int>("extra");
        const QString item = QLatin1String(itemLayoutMimeFormat);
        const QString layout = QLatin1String(layoutMimeFormat);
        const QString model3D = QStringLiteral("LayoutItemModel3D");
        // For the second text EmptyText means the text given in the row, as textOf swaps in an
        // empty string only for a null one.
        const int text = EmptyText;
        if (windowtest::inTestPart(1)) {
            QTest::newRow("probe") << 1555 << -1 << item << model3D << text << 1 << int(EmptyText) << int(ProbeId);
            QTest::newRow("wedge") << 1570 << -1 << item << model3D << text << 0 << int(EmptyText) << int(ProbeId);
            QTest::newRow("scan") << 1556 << 1 << item << model3D << text << 3 << int(ScanId) << int(EmptyText);
            QTest::newRow("part") << 1557 << -1 << item << model3D << text << 4 << int(EmptyText) << int(EmptyText);
            QTest::newRow("plan") << 1558 << -1 << item << model3D << text << 2 << int(EmptyText) << int(EmptyText);
            QTest::newRow("overall") << 1567 << -1 << item << model3D << text << 6 << int(EmptyText) << int(EmptyText);
            QTest::newRow("geometry") << 1571 << -1 << item << model3D << text << 5 << int(EmptyText) << int(EmptyText);
            QTest::newRow("measurement") << 1568 << -1 << item << QStringLiteral("LayoutItemMeasurement") << text << -1
                                         << int(EmptyText) << int(EmptyText);
            QTest::newRow("summary") << 1569 << -1 << item << QStringLiteral("LayoutItemSummary") << text << -1
                                     << int(EmptyText) << int(EmptyText);
        }
        if (windowtest::inTestPart(2)) {
            // The view kind of 0 is a filler here: it is written and compared for the item format
            // only.
            const auto scanView = [&](const char* name, int type, int scan, const char* file) {
                QTest::newRow(name) << type << scan << layout
                                    << QStringLiteral(":/default_view_layouts/%1.xml").arg(file) << text << 0
                                    << int(ScanId) << int(NullText);
            };
            scanView("phased array, kind 0", 1559, 0, "1PAV");
            scanView("phased array, kind 1", 1560, 1, "1PAV");
            // The three A-scan rows share the type 1561, so the scan's kind picks the file: 1AH
            // for kind 0, 1CONVH for kinds 1 and 3. The phased array and B-scan rows have separate
            // types for kinds 0 and 1 instead.
            scanView("A-scan, kind 0", 1561, 0, "1AH");
            scanView("A-scan, kind 1", 1561, 1, "1CONVH");
            scanView("A-scan, kind 3", 1561, 2, "1CONVH");
            scanView("B-scan, kind 0", 1562, 0, "1BV");
            scanView("B-scan, kind 1", 1563, 1, "1BV");
            scanView("TOFD", 1564, 2, "TOFDV");
            // The null text in this row is not used; UserLayoutPath makes textOf build the path of
            // one.xml.
            QTest::newRow("user layout") << 1565 << 0 << layout << QString() << int(UserLayoutPath) << 0 << int(ScanId)
                                         << int(NullText);
            QTest::newRow("acquisition layout") << 1566 << -1 << layout << QString() << int(NullText) << 0
                                                << int(EmptyText) << int(NullText);
        }
    }

    void payloadOfEachEntry()
    {
        QFETCH(int, type);
        QFETCH(int, scan);
        QFETCH(QString, format);
        QFETCH(QString, second);
        QFETCH(int, secondKind);
        QFETCH(int, viewKind);
        QFETCH(int, mapping);
        QFETCH(int, extra);
        FileNode* file = fileForPayloads();
        const QString fileId = file->objectName();
        QString probeId;
        {
            ParamSysLocker locker;
            QCOMPARE(int(file->config()->encoderSetup()->mode()->value()), 1);
            probeId = file->config()->probes()->childAt(0)->objectName();
        }
        const QString scanId = scan >= 0 ? layouttreetest::scanName(file, scan) : QString();
        // Null and empty must stay apart: QDataStream writes a null QString as the length
        // 0xFFFFFFFF and an empty one as the length 0, so mixing them up changes the bytes.
        const auto textOf = [&](int kind, const QString& given) {
            switch (kind) {
            case NullText: return QString();
            case EmptyText: return given.isNull() ? QString(QLatin1String("")) : given;
            case ScanId: return scanId;
            case ProbeId: return probeId;
            default: return QFileInfo(userLayouts() + QStringLiteral("/one.xml")).absoluteFilePath();
            }
        };

        ViewsAndExtractionsTreeView tree(fileId, nullptr, QStringLiteral("views"));
        QTreeWidgetItem* entry = findEntry(tree, type, scan >= 0 ? scanId : QString());
        QVERIFY(entry);
        std::unique_ptr<QMimeData> data(tree.mimeData({entry}));
        QVERIFY(data);
        QCOMPARE(data->formats(), QStringList{format});

        // 1 and false go with the encoder mode 1 and the data set in fileForPayloads; a file
        // without data gives 0 and true.
        const StLayoutContext context{1, false, fileId, textOf(mapping, QString()), textOf(extra, QString())};
        QByteArray expected;
        QDataStream out(&expected, QIODevice::WriteOnly);
        // No window holds the tree: its current file id is null.
        payloadStream(out) << QString() << textOf(secondKind, second);
        if (format == QLatin1String(itemLayoutMimeFormat)) {
            // The record is spelled out value by value instead of through its own operator, which
            // would hide a change in that operator. The view kind is the fifth value and comes
            // back as contentId.
            out << qint32(0) << qint32(-1) << qint32(-1) << QString() << qint32(viewKind) << true << qint32(-1)
                << qint32(-1) << qint32(0) << qint32(0) << QString();
        }
        out << qint32(1) << false << fileId << context.scanMapping << context.extra;
        QCOMPARE(data->data(format), expected);

        QDataStream in(data->data(format));
        QString windowFileId;
        QString layoutOrClass;
        payloadStream(in) >> windowFileId >> layoutOrClass;
        // In a layout payload the context follows the two texts directly. The record then keeps
        // its initial contentId, which the check below expects to be -1.
        LayoutItemRecord record;
        if (format == QLatin1String(itemLayoutMimeFormat))
            in >> record;
        StLayoutContext read;
        in >> read;
        QCOMPARE(in.status(), QDataStream::Ok);
        // Left-over bytes would mean that the writer put in more than the operators read.
        QVERIFY(in.atEnd());
        // QString's == takes null and empty as equal, so comparing the values would not notice one
        // in place of the other.
        QCOMPARE(layoutOrClass.isNull(), secondKind == NullText);
        QCOMPARE(record.contentId, format == QLatin1String(itemLayoutMimeFormat) ? viewKind : -1);
        QVERIFY(read == context);
        QCOMPARE(read.scanMapping.isNull(), mapping == NullText);
        QCOMPARE(read.extra.isNull(), extra == NullText);
    }
};

QTEST_MAIN(TestViewsTree)
#include "tst_viewstree.moc"
