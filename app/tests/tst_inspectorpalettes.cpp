// An inspector picks another colour palette for a view from the view's menu: the view is
// drawn in that palette's colours, and the palette editor opens on it.

#include "wholeprogram.h"

#include "model/palettes/palettestore.h"
#include "palettes/palettesdialog.h"

#include <QComboBox>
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
};

VORLAN_WHOLE_PROGRAM_MAIN(TestInspectorPalettes)
#include "tst_inspectorpalettes.moc"
