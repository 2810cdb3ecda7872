// What a 2D view frame makes of its view: the CSV file name it proposes, the image path
// and the image file, the payload of an extracted view; and, on the sample recording in
// a window, the reference A-scans of an A-scan frame and the placing of extractions.

#include "windowtesting.h"

#include "modalanswering.h"

#include "app/layoutcontainerviewdata2d.h"
#include "app/maintabwidget.h"
#include "app/sheet.h"
#include "app/viewframe2dexports.h"
#include "layout/viewlayoutitem.h"
#include "model/config/scannode.h"
#include "model/document/referenceascanlist.h"
#include "model/state/viewnode.h"
#include "param/paramsys.h"
#include "views2d/viewwidget.h"
#include "views2d/cursors/cursorbase.h"
#include "views2d/cursors/cursorlist.h"
#include "views2d/viewbase.h"
#include "layout/hlayoutdoc.h"
#include "layout/layoutkinds.h"
#include "layout/layoutpayloads.h"
#include "model/config/encodersetupnode.h"

#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>
#include <QMenu>
#include <QPixmap>
#include <QProgressDialog>
#include <QTimer>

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

// Hands every child added to any object to a function (with the object), while it lives.
class ChildProbe : public QObject
{
public:
    explicit ChildProbe(std::function<void(QObject*, QObject*)> seen)
        : m_seen(std::move(seen))
    {
        qApp->installEventFilter(this);
    }
    ~ChildProbe() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded)
            m_seen(watched, static_cast<QChildEvent*>(event)->child());
        return false;
    }

private:
    std::function<void(QObject*, QObject*)> m_seen;
};

} // namespace

class TestViewFrame2DExports : public WindowFixture
{
    Q_OBJECT

    VorlanMainWindow* m_window = nullptr;

    // The sample recording in a window whose sheet shows a view of the type in its first
    // pane and the empty item in its second; the frame of the view.
    LayoutContainerViewData2D* frameShowing(int viewType)
    {
        m_window = newWindow();
        if (!m_window->openFile(QStringLiteral(SAMPLE_DATA_DIR "/sectorial/plate-sdh.vldata")))
            return nullptr;
        hmi::layout::LayoutItemRecord view(0);
        view.itemKind = QStringLiteral("HViewFrame");
        view.fileId = m_window->currentFileId();
        view.contentId = viewType;
        view.scanIndex = 0;
        hmi::layout::LayoutItemRecord empty(0);
        empty.itemKind = QStringLiteral("LayoutItemDefault");
        hmi::layout::LayoutSheet sheet;
        sheet.root.orientation = 2;
        for (hmi::layout::LayoutItemRecord record : {view, empty}) {
            hmi::layout::LayoutSplitChild child;
            child.size = 10;
            record.paneId = child.node.id;
            sheet.items.push_back(record);
            sheet.root.children.push_back(child);
        }
        hmi::layout::HLayoutDoc doc;
        doc.windows.append({sheet});
        m_window->tabWidget()->currentSheet()->loadSheetEntry(doc, 0);
        m_window->resize(800, 600);
        QApplication::processEvents();
        return qobject_cast<LayoutContainerViewData2D*>(panes().value(0)->content());
    }
    QVector<hmi::layout::ChildSheet*> panes() const
    {
        QVector<hmi::layout::ChildSheet*> leaves;
        Sheet* sheet = m_window->tabWidget()->currentSheet();
        for (hmi::layout::LayoutTree<VLChildSheet>::LeafIterator leaf(&sheet->tree().root()); !leaf.atEnd(); ++leaf)
            leaves << *leaf;
        return leaves;
    }
    // The references of the window's file: display name to id.
    QHash<QString, QString> references() const
    {
        ParamSysLocker locker;
        QHash<QString, QString> names;
        auto* file = FilesSection::openFile(m_window->currentFileId());
        for (Param* child : file->config()->referenceAScans()->children())
            names.insert(static_cast<hmi::model::ReferenceAScan*>(child)->displayName(), child->objectName());
        return names;
    }
    QString selectedReference(LayoutContainerViewData2D* frame) const
    {
        ParamSysLocker locker;
        return frame->viewNode()->settings.referenceName.value();
    }
    // Picks an "Extract From" entry of the frame and releases the left button over the
    // pane at index.
    void extractInto(LayoutContainerViewData2D* frame, const QString& cursorId, int cursorLayoutId, int pane)
    {
        QMenu menu;
        QAction* entry = frame->addExtractionAction(&menu, QString(), QStringLiteral("Top View"), 14,
                                                    QStringLiteral(":/default_view_layouts/1TOPH.xml"), 6, cursorId,
                                                    cursorLayoutId);
        entry->trigger();
        QWidget* target = panes().at(pane)->content();
        const QPoint global = target->mapToGlobal(target->rect().center());
        QMouseEvent release(QEvent::MouseButtonRelease, frame->mapFromGlobal(global), global, Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(frame, &release);
    }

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

    void cleanup()
    {
        hmi::ui::setFileDialogProvider({});
        m_window = nullptr;
        WindowFixture::cleanup();
    }

    // The reference A-scan: the view writes its file with the tree free, then the
    // reference, named by the file's name up to its first dot, is added and selected.
    void referenceAScan_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("reference");
        QTest::newRow("one dot") << "ref1.csv" << "ref1";
        QTest::newRow("two dots") << "ref1.old.csv" << "ref1";
    }
    void referenceAScan()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, reference);
        LayoutContainerViewData2D* frame = frameShowing(1);
        QVERIFY(frame && frame->view());
        QString caption;
        hmi::ui::setFileDialogProvider([&](const hmi::ui::FileQuestion& question) {
            caption = question.caption;
            return pathOf(fileName);
        });
        // Whether the tree was locked by this thread when the view made its file's writer
        // (the only widget the view's own widget gets while it saves).
        QList<bool> lockedWhileWriting;
        ChildProbe probe([&](QObject* parent, QObject* child) {
            if (qobject_cast<hmi::views2d::ViewWidget*>(parent) && child->isWidgetType())
                lockedWhileWriting << hmi::param::ParamSys::ownsLock();
        });
        frame->slotSaveRefAScan();
        QVERIFY2(shownBoxes().isEmpty(), qPrintable(m_boxes.join(QLatin1Char('\n'))));
        QCOMPARE(caption, QStringLiteral("Save to CSV file"));
        QVERIFY(QFile::exists(pathOf(fileName)));
        QVERIFY(references().contains(reference));
        QCOMPARE(selectedReference(frame), references().value(reference));
        QVERIFY(!lockedWhileWriting.isEmpty());
        QVERIFY(!lockedWhileWriting.contains(true));
    }

    // The envelope: "Envelope", selected, and for a scan of mode 0 also its minimum.
    void envelopeReferences_data()
    {
        QTest::addColumn<int>("scanMode");
        QTest::addColumn<QStringList>("added");
        QTest::newRow("mode 0") << 0 << QStringList{"Envelope", "Envelope Minimum"};
        QTest::newRow("mode 1") << 1 << QStringList{"Envelope"};
    }
    void envelopeReferences()
    {
        QFETCH(int, scanMode);
        QFETCH(QStringList, added);
        LayoutContainerViewData2D* frame = frameShowing(1);
        QVERIFY(frame && frame->view());
        {
            ParamSysLocker locker(false);
            frame->viewNode()->scan()->scanMode().setValue(scanMode);
        }
        {
            ParamSysLocker locker;
            QCOMPARE(int(frame->viewNode()->scan()->scanMode().value()), scanMode);
        }
        frame->slotSaveEnvToRefAScan();
        QStringList names = references().keys();
        names.sort();
        QCOMPARE(names, added);
        QCOMPARE(selectedReference(frame), references().value(QStringLiteral("Envelope")));
    }

    // "Extract From -- new cursor": a click on the other pane places a view bound to a
    // new cursor of the frame's view; a click on the frame's own pane places nothing.
    void extractionWithNewCursor_data()
    {
        QTest::addColumn<int>("pane");
        QTest::addColumn<bool>("placed");
        QTest::newRow("other pane") << 1 << true;
        QTest::newRow("own pane") << 0 << false;
    }
    void extractionWithNewCursor()
    {
        QFETCH(int, pane);
        QFETCH(bool, placed);
        LayoutContainerViewData2D* frame = frameShowing(0);
        QVERIFY(frame && frame->view());
        const int cursorsBefore = frame->view()->cursors().count();
        extractInto(frame, QStringLiteral("New"), -1, pane);
        QVERIFY(!frame->isExtractionPending());
        QVERIFY2(shownBoxes().isEmpty(), qPrintable(m_boxes.join(QLatin1Char('\n'))));
        QCOMPARE(frame->view()->cursors().count(), cursorsBefore + (placed ? 1 : 0));
        auto* target = qobject_cast<VLChildSheet*>(panes().at(1));
        auto* item = qobject_cast<hmi::layout::ViewLayoutItem*>(target->innerItem());
        QCOMPARE(item != nullptr, placed);
        if (!placed)
            return;
        QVERIFY(item->view());
        QCOMPARE(item->view()->typeCode(), 14);
        const QString boundId = item->view()->boundCursorId();
        QCOMPARE(boundId, frame->view()->cursors().at(cursorsBefore)->id());
    }

    // With the view's cursors all taken, no cursor is made and nothing is placed.
    void extractionWithFullView()
    {
        LayoutContainerViewData2D* frame = frameShowing(0);
        QVERIFY(frame && frame->view());
        hmi::views2d::CursorList& cursors = frame->view()->cursors();
        while (cursors.count() < hmi::views2d::CursorList::maxCursors && !cursors.addCartesianCursor(-1).isEmpty()) {
        }
        QCOMPARE(cursors.count(), hmi::views2d::CursorList::maxCursors);
        extractInto(frame, QStringLiteral("New"), -1, 1);
        QCOMPARE(shownBoxes(), QStringList{QStringLiteral("You have reached the maximum number of cursors. Extract the "
                                                          "view from an existing cursor or delete an unused cursor.")});
        QCOMPARE(cursors.count(), hmi::views2d::CursorList::maxCursors);
        QVERIFY(!qobject_cast<hmi::layout::ViewLayoutItem*>(qobject_cast<VLChildSheet*>(panes().at(1))->innerItem()));
    }
};

QTEST_MAIN(TestViewFrame2DExports)
#include "tst_viewframe2dexports.moc"
