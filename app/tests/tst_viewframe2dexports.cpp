// What a 2D view frame makes of its view without the frame itself: the CSV file name it
// proposes, the image path and the image file, the extraction data of an entry and the
// payload of an extracted view.

#include "windowtesting.h"

#include "app/layoutcontainerviewdata2d.h"
#include "app/viewframe2dexports.h"
#include "layout/hlayoutdoc.h"
#include "layout/layoutkinds.h"
#include "layout/layoutpayloads.h"
#include "model/config/encodersetupnode.h"

#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>
#include <QPixmap>

using namespace windowtest;
using namespace hmi::app;

namespace {

// The data an "Extract From" entry of the frame carries.
QHash<QString, QVariant> entryData(int extractCode, const QString& layoutFile, int cursorKind, const QString& cursorId,
                                   int cursorLayoutId)
{
    using Frame = LayoutContainerViewData2D;
    return {{QLatin1String(Frame::extractKey), extractCode},
            {QLatin1String(Frame::layoutFileKey), layoutFile},
            {QLatin1String(Frame::cursorTypeKey), cursorKind},
            {QLatin1String(Frame::cursorIdKey), cursorId},
            {QLatin1String(Frame::cursorLayoutIdKey), cursorLayoutId},
            {QLatin1String(Frame::pixmapKey), QString()}};
}

} // namespace

class TestViewFrame2DExports : public WindowFixture
{
    Q_OBJECT

private slots:
    void csvFileName_data()
    {
        QTest::addColumn<int>("viewNumber");
        QTest::addColumn<QString>("filePath");
        QTest::addColumn<QString>("scanCaption");
        QTest::addColumn<int>("typeCode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("view with a scan") << 2 << "/data/plate17.vldata" << "S1" << 1 << "3_plate17_S1_AScanView.csv";
        QTest::newRow("view without a scan") << 3 << "part.vlcfg" << "" << 0 << "4_part_TrueGeometryView.csv";
        QTest::newRow("only the last extension goes") << 0 << "/a/weld.v2.vldata" << "" << 14
                                                       << "1_weld.v2_TopView.csv";
        QTest::newRow("last type") << 199 << "p.vldata" << "" << 46 << "200_p_GeometryViewKind46.csv";
        QTest::newRow("type beyond the enumeration") << 0 << "p.vldata" << "" << 47
                                                     << "1_p_param::ViewTypeEnum::47(BAD).csv";
    }
    void csvFileName()
    {
        QFETCH(int, viewNumber);
        QFETCH(QString, filePath);
        QFETCH(QString, scanCaption);
        QFETCH(int, typeCode);
        QFETCH(QString, expected);
        QCOMPARE(viewCsvFileName(viewNumber, filePath, scanCaption, typeCode), expected);
    }

    // ".png" unless the name ends with a suffix of the two, in any case; the file is
    // written in the format the suffix names.
    void imageFiles_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("no suffix") << "frame" << "frame.png" << QByteArray("png");
        QTest::newRow("png") << "frame.png" << "frame.png" << QByteArray("png");
        QTest::newRow("upper-case JPG") << "frame.JPG" << "frame.JPG" << QByteArray("jpeg");
        QTest::newRow("jpeg is no suffix of the two") << "frame.jpeg" << "frame.jpeg.png" << QByteArray("png");
        QTest::newRow("bmp") << "frame.bmp" << "frame.bmp.png" << QByteArray("png");
    }
    void imageFiles()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QFETCH(QByteArray, format);
        const QString path = imageExportPath(pathOf(chosen));
        QCOMPARE(path, pathOf(written));
        if (!QImageWriter::supportedImageFormats().contains(format))
            QSKIP("no plug-in for the format here");
        QPixmap image(24, 16);
        image.fill(Qt::darkCyan);
        QVERIFY(writeFrameImage(image, path));
        QCOMPARE(QImageReader(path).format(), format);
        QVERIFY(shownBoxes().isEmpty());
    }

    // An image that cannot be written is reported, naming the file.
    void failedImageIsReported()
    {
        QPixmap image(8, 8);
        image.fill(Qt::red);
        const QString path = pathOf(QStringLiteral("missing/frame.png"));
        QVERIFY(!writeFrameImage(image, path));
        QCOMPARE(shownBoxes(),
                 QStringList{QStringLiteral("The file %1 could not be written.").arg(QDir::toNativeSeparators(path))});
        QVERIFY(!QFile::exists(path));
    }

    // The payload of a view extracted from an existing cursor: the layout's first item,
    // placed by the pane, bound to the cursor; the context of the frame's file. No cursor
    // is made.
    void payloadFromExistingCursor_data()
    {
        QTest::addColumn<int>("encoderMode");
        QTest::addColumn<int>("number");
        QTest::newRow("time") << 0 << 0;
        QTest::newRow("one axis") << 1 << 1;
        QTest::newRow("two axes") << 2 << 2;
    }
    void payloadFromExistingCursor()
    {
        QFETCH(int, encoderMode);
        QFETCH(int, number);
        FileNode* file = addFile();
        {
            ParamSysLocker locker(false);
            file->config()->encoderSetup()->mode()->setValue(hmi::param::EncoderModeEnum(encoderMode));
        }
        const QString layout = QStringLiteral(":/default_view_layouts/1TOPH.xml");
        hmi::layout::HLayoutDoc doc;
        doc.loadFile(layout);
        const hmi::layout::LayoutItemRecord expected = doc.windows.first().first().items.front();
        QMimeData mime;
        QString created = QStringLiteral("untouched");
        QVERIFY(createExtractionMimeData(nullptr, QStringLiteral("window-file"), file->objectName(),
                                         QStringLiteral("scan-7"),
                                         entryData(14, layout, 6, QStringLiteral("cursor3"), 42), mime,
                                         created));
        QVERIFY(created.isEmpty());
        QCOMPARE(mime.formats(), QStringList{QStringLiteral("application/x-itemlayout-new")});
        const auto payload =
            hmi::layout::readNewItemPayload(mime.data(QStringLiteral("application/x-itemlayout-new")), 0);
        QVERIFY(payload);
        QCOMPARE(payload->windowFileId, QStringLiteral("window-file"));
        QCOMPARE(payload->itemClass, QStringLiteral("HViewFrame"));
        QCOMPARE(payload->record.scanIndex, -1);
        QCOMPARE(payload->record.standalone, false);
        QCOMPARE(payload->record.boundCursorId, 42);
        QCOMPARE(payload->record.secondCursorId, -1);
        QCOMPARE(payload->record.itemKind, expected.itemKind);
        QCOMPARE(payload->record.contentId, expected.contentId);
        QCOMPARE(payload->context.number, number);
        // A new file holds no acquisition data.
        QCOMPARE(payload->context.flag, true);
        QCOMPARE(payload->context.fileId, file->objectName());
        QCOMPARE(payload->context.scanMapping, QStringLiteral("scan-7"));
        QCOMPARE(payload->context.extra, QString());
    }

    // A layout that holds no view, or cannot be read, serves no extraction; a new cursor
    // needs a view.
    void unusableExtractions_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("cursor");
        QTest::newRow("missing layout") << "missing.xml" << "cursor3";
        QTest::newRow("layout without an item") << "empty.xml" << "cursor3";
        QTest::newRow("new cursor without a view") << ":/default_view_layouts/1TOPH.xml" << "New";
    }
    void unusableExtractions()
    {
        QFETCH(QString, layout);
        QFETCH(QString, cursor);
        QFile empty(pathOf(QStringLiteral("empty.xml")));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.write("<!DOCTYPE layout>\n<layout name=\"Empty\" version=\"1\"><window><sheet name=\"\"/></window>"
                    "<links/></layout>\n");
        empty.close();
        const QString path = layout.startsWith(QLatin1Char(':')) ? layout : pathOf(layout);
        FileNode* file = addFile();
        QMimeData mime;
        QString created;
        QVERIFY(!createExtractionMimeData(nullptr, file->objectName(), file->objectName(), QString(),
                                          entryData(14, path, 6, cursor, 42), mime, created));
        QVERIFY(mime.formats().isEmpty());
        QVERIFY(created.isEmpty());
    }
};

QTEST_MAIN(TestViewFrame2DExports)
#include "tst_viewframe2dexports.moc"
