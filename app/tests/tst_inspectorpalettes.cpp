// An inspector picks another colour palette for a view from the view's menu: the view is
// drawn in that palette's colours, and the palette editor opens on it. From the editor he
// gives the current view a palette, and answers whether the other views of its kind and
// the kind's default take it too.

#include "wholeprogram.h"

#include "model/document/rootsection.h"
#include "model/palettes/palettestore.h"
#include "model/state/viewnode.h"
#include "palettes/palettesdialog.h"

#include <QComboBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

using namespace wholeprogram;

namespace {

// Makes the view current with a click, then picks the entry of that text in the "Palette"
// submenu of its own menu's quick properties; false when the menu offers none.
bool pickPalette(const ViewFrame& frame, const QString& name)
{
    const std::optional<QPoint> off = pixelOffCursors(frame);
    if (!off)
        return false;
    QTest::mouseClick(frame.widget, Qt::LeftButton, Qt::NoModifier, *off);
    QCoreApplication::processEvents();
    return pickFromViewMenu(frame, [&name](QMenu* menu) {
        return menuEntry(menu, [&name](QAction* entry, const QString& submenu) {
            return submenu == QLatin1String("Palette") && entry->text() == name;
        });
    });
}

// The share of the picture's pixels whose colour lies on the palette's ramp.
double shareOnRamp(const QImage& picture, const QGradientStops& stops)
{
    PaletteScale ramp(stops);
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    qint64 on = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            on += ramp.fraction(image.pixel(x, y)) >= 0.0 ? 1 : 0;
    return image.isNull() ? 0.0 : double(on) / (double(image.width()) * image.height());
}

QString defaultPaletteOf(int kind)
{
    hmi::param::ParamSysLocker locker;
    hmi::model::RootSection* prefs = hmi::model::rootSectionNode();
    hmi::param::Param* leaf =
        prefs ? prefs->childNamed(kind == 0 ? QStringLiteral("defaultPalette") : QStringLiteral("defaultDepthPalette"))
              : nullptr;
    return leaf ? leaf->toVariant().toString() : QString();
}

void setDefaultPalette(const QString& name)
{
    hmi::param::ParamSysLocker locker;
    if (hmi::model::RootSection* prefs = hmi::model::rootSectionNode())
        if (hmi::param::Param* leaf = prefs->childNamed(QStringLiteral("defaultPalette")))
            leaf->setFromVariant(name);
}

QString paletteLeafOf(const ViewFrame& frame)
{
    hmi::param::ParamSysLocker locker;
    hmi::model::ViewNode* node = frame.view->viewNode();
    return node ? node->settings.paletteName.toVariant().toString() : QString();
}

} // namespace

class TestInspectorPalettes : public WholeProgramTest
{
    Q_OBJECT

private slots:
    void initTestCase() { WholeProgramTest::initTestCase(); }
    void cleanupTestCase() { WholeProgramTest::cleanupTestCase(); }

    // The sector view and the C-scan of the sectorial recording, drawn in the palette
    // the generated sheet gives them, then in the grey one picked from their menus.
    void menuPaletteRecoloursTheView_data()
    {
        QTest::addColumn<int>("typeCode");
        QTest::newRow("sector view") << 0;
        QTest::newRow("C-scan") << 7;
    }
    void menuPaletteRecoloursTheView()
    {
        QFETCH(int, typeCode);
        const QString grey = QStringLiteral("Grey");
        // The stored palette's colours are greys: the picture's truth.
        const hmi::model::Palette stored = hmi::model::paletteStore().value(grey);
        QVERIFY2(!stored.stops.isEmpty(), "no grey palette is stored");
        for (const auto& stop : stored.stops)
            QVERIFY(stop.second.red() == stop.second.green() && stop.second.green() == stop.second.blue());

        const auto closing = qScopeGuard([] { closeAllWindows(); });
        VorlanMainWindow* window = openRecording(runFile(QStringLiteral("sectorial"), "vldata"));
        QVERIFY(window);
        const QList<ViewFrame> frames = waitForViews(window, 4);
        const auto found = std::find_if(frames.cbegin(), frames.cend(), [typeCode](const ViewFrame& f) { return f.typeCode == typeCode; });
        QVERIFY(found != frames.cend());
        const ViewFrame frame = *found;
        const double before = colouredShare(settledPicture(frame));
        QVERIFY2(before > 0.2, qPrintable(QStringLiteral("the view starts %1 coloured").arg(before)));

        QVERIFY2(pickPalette(frame, grey), "the view's menu offers no grey palette");
        const QImage after = settledPicture(frame);
        keepPicture(frame.frame->grab().toImage(), QStringLiteral("grey-%1").arg(typeCode));
        // The cursors' lines and labels keep their colours: a few pixels.
        QVERIFY2(colouredShare(after) < 0.03, qPrintable(QStringLiteral("the view is %1 coloured in the grey palette, %2 before")
                                                             .arg(colouredShare(after)).arg(before)));

        // The editor opens on the palette the view now draws.
        QString opened;
        QTimer answering;
        answering.setInterval(50);
        connect(&answering, &QTimer::timeout, this, [&opened] {
            if (auto* dialog = qobject_cast<hmi::palettes::PalettesDialog*>(QApplication::activeModalWidget())) {
                opened = dialog->paletteList()->currentText();
                dialog->close();
            }
        });
        answering.start();
        QAction* editor = command(window, "edit_palettes");
        QVERIFY(editor);
        editor->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!opened.isEmpty(), stepTimeoutMs);
        QCOMPARE(opened, grey);
    }

    // The sector view is given the grey palette from the editor; the C-scan, of the same
    // (amplitude) kind, takes it too when the answer says so, and so does the default.
    void editorAppliesPaletteToTheView_data()
    {
        QTest::addColumn<int>("answerRole");
        QTest::addColumn<bool>("othersTakeIt");
        QTest::addColumn<bool>("becomesDefault");
        QTest::newRow("this view only") << int(QMessageBox::NoRole) << false << false;
        QTest::newRow("every view of its kind") << int(QMessageBox::YesRole) << true << false;
        QTest::newRow("and the kind's default") << int(QMessageBox::ApplyRole) << true << true;
    }
    void editorAppliesPaletteToTheView()
    {
        QFETCH(int, answerRole);
        QFETCH(bool, othersTakeIt);
        QFETCH(bool, becomesDefault);
        const QString grey = QStringLiteral("Grey");
        const hmi::model::Palette stored = hmi::model::paletteStore().value(grey);
        QVERIFY2(stored.stops.size() >= 2, "no grey palette is stored");
        const QString amplitudeDefault = defaultPaletteOf(0);
        QVERIFY(!amplitudeDefault.isEmpty());
        QVERIFY(amplitudeDefault != grey);

        const auto closing = qScopeGuard([this, amplitudeDefault] {
            // The questions go back to the test's own answers before anything may ask.
            WholeProgramTest::initTestCase();
            closeAllWindows();
            setDefaultPalette(amplitudeDefault);
        });
        VorlanMainWindow* window = openRecording(runFile(QStringLiteral("sectorial"), "vldata"));
        QVERIFY(window);
        const QList<ViewFrame> frames = waitForViews(window, 4);
        const auto frameOf = [&frames](int typeCode) {
            const auto found = std::find_if(frames.cbegin(), frames.cend(), [typeCode](const ViewFrame& f) { return f.typeCode == typeCode; });
            return found == frames.cend() ? std::optional<ViewFrame>() : std::optional<ViewFrame>(*found);
        };
        const std::optional<ViewFrame> sector = frameOf(0);
        const std::optional<ViewFrame> cScan = frameOf(7);
        QVERIFY(sector && cScan);
        const double sectorBefore = shareOnRamp(settledPicture(*sector), stored.stops);
        const double cScanBefore = shareOnRamp(settledPicture(*cScan), stored.stops);
        QVERIFY2(sectorBefore < 0.9 && cScanBefore < 0.9,
                 qPrintable(QStringLiteral("before: %1 and %2 of the pixels lie on the grey ramp").arg(sectorBefore).arg(cScanBefore)));

        // The sector view becomes the current one.
        const std::optional<QPoint> off = pixelOffCursors(*sector);
        QVERIFY(off);
        QTest::mouseClick(sector->widget, Qt::LeftButton, Qt::NoModifier, *off);
        QCoreApplication::processEvents();
        QCOMPARE(window->currentViewId(), sector->view->viewNode()->objectName());

        // Real boxes, answered as a user does: the editor picks the palette and applies it,
        // the question gets the row's answer, then the editor is closed.
        hmi::setMessageBoxPresenter({});
        QStringList questions;
        QStringList offered;
        bool applied = false;
        bool closed = false;
        QTimer answering;
        answering.setInterval(50);
        connect(&answering, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                questions << box->text();
                QAbstractButton* chosen = nullptr;
                for (QAbstractButton* button : box->buttons()) {
                    offered << button->text();
                    if (box->buttonRole(button) == QMessageBox::ButtonRole(answerRole))
                        chosen = button;
                }
                if (chosen)
                    chosen->click();
                else
                    box->reject();
                return;
            }
            auto* editor = qobject_cast<hmi::palettes::PalettesDialog*>(modal);
            if (!editor)
                return;
            if (applied) {
                closed = true;
                editor->close();
                return;
            }
            applied = true;
            auto* apply = editor->findChild<QPushButton*>(QStringLiteral("applyButton"));
            QComboBox* list = editor->paletteList();
            const int entry = list->findData(grey);
            if (!apply || entry < 0) {
                editor->close();
                return;
            }
            list->setCurrentIndex(entry);
            keepPicture(editor->grab().toImage(), QStringLiteral("editor-%1").arg(QLatin1String(QTest::currentDataTag())));
            if (apply->isVisible() && apply->isEnabled())
                apply->click();
        });
        answering.start();
        QAction* editorCommand = command(window, "edit_palettes");
        QVERIFY(editorCommand);
        editorCommand->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(closed, stepTimeoutMs);
        answering.stop();

        // Another view of its kind is open: the three-answer question.
        QCOMPARE(questions.size(), 1);
        QCOMPARE(offered.size(), 3);
        QCOMPARE(paletteLeafOf(*sector), grey);
        QCOMPARE(paletteLeafOf(*cScan) == grey, othersTakeIt);
        QCOMPARE(defaultPaletteOf(0) == grey, becomesDefault);

        const QImage sectorAfter = settledPicture(*sector);
        const QImage cScanAfter = settledPicture(*cScan);
        keepPicture(sector->frame->grab().toImage(), QStringLiteral("editor-sector-%1").arg(QLatin1String(QTest::currentDataTag())));
        keepPicture(cScan->frame->grab().toImage(), QStringLiteral("editor-cscan-%1").arg(QLatin1String(QTest::currentDataTag())));
        // The cursors' lines and labels keep their colours: a few pixels.
        const double sectorOn = shareOnRamp(sectorAfter, stored.stops);
        QVERIFY2(sectorOn > 0.97, qPrintable(QStringLiteral("%1 of the sector view lies on the grey ramp").arg(sectorOn)));
        const double cScanOn = shareOnRamp(cScanAfter, stored.stops);
        if (othersTakeIt)
            QVERIFY2(cScanOn > 0.97, qPrintable(QStringLiteral("%1 of the C-scan lies on the grey ramp").arg(cScanOn)));
        else
            QVERIFY2(cScanOn < 0.9, qPrintable(QStringLiteral("the C-scan turned grey: %1").arg(cScanOn)));
    }
};

VORLAN_WHOLE_PROGRAM_MAIN(TestInspectorPalettes)
#include "tst_inspectorpalettes.moc"
