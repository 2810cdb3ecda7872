// The main window's display commands: the two preference toggles, the properties dock's
// tabs, the dialogs behind their commands, the palette editor's start and the views'
// refresh after a saved palette, the cursor-property bindings, the drag data of a view's
// picture, and the marker file's confirmation asked through the window's text dialog.

#include "modalanswering.h"
#include "windowtesting.h"

#include "palettes/palettesdialog.h"
#include "base/logger.h"
#include "base/tests/capturestream.h"
#include "app/propertiesdock.h"
#include "app/reportdialog.h"
#include "model/document/fileworkernode.h"
#include "model/palettes/palettestore.h"
#include "model/state/cursornode.h"
#include "model/state/palettemanager.h"
#include "model/state/viewnode.h"
#include "ui/actionchoicelist.h"
#include "widgets/paramtreeview.h"
#include "widgets/tests/propertyscene.h"

#include <QAction>
#include <QComboBox>
#include <QDataStream>
#include <QFile>
#include <QImage>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSignalSpy>
#include <QTabWidget>

using namespace windowtest;
using namespace hmi::app;
using hmi::model::ViewNode;

namespace {

// Reads the preference under the lock and returns it as an int, so one helper serves the numeric
// and the enum preferences of the toggle rows.
int preferenceValue(const char* name)
{
    ParamSysLocker locker;
    return preference(QLatin1String(name))->toVariant().toInt();
}

// Finds a view by name among the items of the file's worker. The file id must name an open file,
// as the worker is reached without a check; an item of another type gives null. The lock ends on
// return, so the pointer is good only while the view stays in the tree.
ViewNode* viewNamed(const QString& fileId, const QString& viewId)
{
    ParamSysLocker locker;
    auto* file = dynamic_cast<FileNode*>(FilesSection::instance()->tryChild(fileId));
    return dynamic_cast<ViewNode*>(hmi::widgets::childNamed(file->worker()->itemsC, viewId));
}

// The write must report success, so an equal name is skipped, as with the empty name on a new
// view. QVERIFY in a free function marks the test as failed but returns only from this helper, and
// the calling test runs on.
void setPalette(ViewNode* view, const QString& name)
{
    hmi::model::ViewItemWriteLock locker(view);
    // A new view names none: that needs no write.
    if (view->settings.paletteName.value() != name)
        QVERIFY(view->settings.paletteName.setValue(name));
}

} // namespace

// The tests call the window's slots or trigger its registered actions, then check the nodes, docks
// or files that should have changed. Dialogs run modally and would block, so a ModalAnswerer is
// set up before the command to look at the dialog and close it. Several tests change shared state,
// such as the palette store, the log level or the marker asker, and put it back themselves.
class TestDisplayCommands : public WindowFixture
{
    Q_OBJECT

private slots:
    // Each toggle pressed twice: the unit system's third value counts as "not 1".
    void toggles_data()
    {
        QTest::addColumn<QString>("leaf");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::newRow("units from 0") << "unitSystem" << 0 << 1 << 0;
        QTest::newRow("units from 1") << "unitSystem" << 1 << 0 << 1;
        // The start value 2 is never returned to: the first press gives 1 and the second gives 0,
        // after which the toggle moves between 0 and 1.
        QTest::newRow("units from 2") << "unitSystem" << 2 << 1 << 0;
        QTest::newRow("background from 0") << "uiPalette" << 0 << 1 << 0;
        QTest::newRow("background from 1") << "uiPalette" << 1 << 0 << 1;
    }
    void toggles()
    {
        QFETCH(QString, leaf);
        QFETCH(int, start);
        QFETCH(int, first);
        QFETCH(int, second);
        {
            ParamSysLocker locker;
            // The background is written through its typed node, which takes a BackgroundMode,
            // while the unit system goes in by name as a plain number.
            if (leaf == QLatin1String("uiPalette"))
                hmi::model::rootSectionNode()->uiPalette()->setValue(hmi::param::BackgroundMode(start));
            else
                setPreference(leaf, start);
        }
        // Makes sure the start value took hold, so that the values read after each press come from
        // the toggle.
        QCOMPARE(preferenceValue(qPrintable(leaf)), start);
        VorlanMainWindow* window = newWindow();
        const auto press = leaf == QLatin1String("unitSystem") ? &VorlanMainWindow::slotToggleUnits
                                                               : &VorlanMainWindow::slotToggleBackground;
        (window->*press)();
        QCOMPARE(preferenceValue(qPrintable(leaf)), first);
        (window->*press)();
        QCOMPARE(preferenceValue(qPrintable(leaf)), second);
    }

    // The two properties commands show the dock on their tab.
    void propertiesTabs()
    {
        VorlanMainWindow* window = newWindow();
        PropertiesDock* dock = window->propertiesDock();
        // Hidden first, so that being visible afterwards is the work of the command. The second
        // command then finds the dock open and has only the tab to change.
        dock->hide();
        window->slotCursorDisplayProperties();
        QVERIFY(dock->isVisible());
        QCOMPARE(dock->tabs()->currentWidget(), static_cast<QWidget*>(dock->cursorTab()));
        window->slotViewDisplayProperties();
        QCOMPARE(dock->tabs()->currentWidget(), static_cast<QWidget*>(dock->viewTab()));
    }

    // Each dialog command runs its dialog modally, under its object name.
    void dialogCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("dialogClass");
        QTest::addColumn<QString>("objectName");
        QTest::newRow("preferences") << "edit_preference" << "hmi::app::PreferenceDialog" << "preferenceDialog";
        QTest::newRow("annotation columns") << "edit_annotpreference" << "hmi::app::AnnotationPreferenceDialog"
                                            << "annotpreferenceDialog";
        // The about dialog keeps the name its form gives it.
        QTest::newRow("about") << "help_about" << "hmi::app::VlAboutDialog" << "VlAboutDialog";
        QTest::newRow("palettes") << "edit_palettes" << "hmi::palettes::PalettesDialog" << "palettesDialog";
    }
    void dialogCommands()
    {
        QFETCH(QString, command);
        QFETCH(QString, dialogClass);
        QFETCH(QString, objectName);
        VorlanMainWindow* window = newWindow();
        // These are filled while the dialog runs, since it is gone by the time they are compared.
        QString seenClass;
        QString seenName;
        QObject* seenParent = nullptr;
        modaltest::ModalAnswerer answerer([&](QDialog* dialog) {
            seenClass = QLatin1String(dialog->metaObject()->className());
            seenName = dialog->objectName();
            seenParent = dialog->parent();
            dialog->close();
        });
        window->actionRegistry()->action(command)->trigger();
        // The dialog may open only after trigger has returned, so its count is waited for. The
        // values below are filled before the dialog closes.
        QTRY_COMPARE(answerer.count(), 1);
        QCOMPARE(seenClass, dialogClass);
        QCOMPARE(seenName, objectName);
        QCOMPARE(seenParent, static_cast<QObject*>(window));
        // Gone once it has run.
        QTRY_VERIFY(window->findChildren<QDialog*>().isEmpty());
    }

    // Report > Report Options runs the report dialog on the window's file; the sheet's
    // report and CSV commands need a file.
    void reportOptionsAndOutputCommands()
    {
        VorlanMainWindow* window = newWindow();
        const QStringList outputs = {"export_generate", "report_createreport"};
        // The lambda below captures this by reference: setting it to true before the second call
        // turns the expected state of the output commands from disabled to enabled.
        bool withFile = false;
        QAction* saveSheet = window->actionRegistry()->action(QStringLiteral("layout_saveSheet"));
        // The sheet of one pane splits, and has no area to delete.
        const QStringList splits = {"layout_splitHor", "layout_splitVert"};
        // Called once without and once with a file. The output commands follow withFile, while
        // splitting stays possible and deleting an area impossible both times, as the sheet has
        // one pane throughout. A failure in here returns from the lambda only.
        const auto checkSheetCommands = [&] {
            for (const QString& name : outputs)
                QVERIFY2(window->actionRegistry()->action(name)->isEnabled() == withFile, qPrintable(name));
            for (const QString& name : splits)
                QVERIFY2(window->actionRegistry()->action(name)->isEnabled(), qPrintable(name));
            QVERIFY(!window->actionRegistry()->action(QStringLiteral("layout_deleteArea"))->isEnabled());
        };
        checkSheetCommands();
        QAction* options = window->actionRegistry()->action(QStringLiteral("report_options"));
        QVERIFY(!options->isEnabled());
        // Saving a sheet as a layout needs a file whose views it shows.
        QVERIFY(!saveSheet->isEnabled());
        window->createConfigFile(QString());
        withFile = true;
        checkSheetCommands();
        QVERIFY(options->isEnabled());
        QVERIFY(saveSheet->isEnabled());
        QMenu* reportMenu = nullptr;
        // The menu is found by its text, in which the ampersand marks the shortcut letter and has
        // to match as well.
        for (QAction* entry : window->menuBar()->actions()) {
            if (entry->text() == QLatin1String("&Report"))
                reportMenu = entry->menu();
        }
        QVERIFY(reportMenu);
        QVERIFY(reportMenu->actions().contains(options));
        QString seenFile;
        // Any dialog is closed, also one of another class, so the test cannot hang in a modal
        // loop. In that case seenFile stays empty and the comparison below fails.
        modaltest::ModalAnswerer answerer([&](QDialog* dialog) {
            if (auto* report = qobject_cast<ReportDialog*>(dialog))
                seenFile = report->fileId();
            dialog->close();
        });
        options->trigger();
        QTRY_COMPARE(answerer.count(), 1);
        QCOMPARE(seenFile, window->currentFileId());
        QTRY_VERIFY(window->findChildren<ReportDialog*>().isEmpty());
    }

    // The defect-zone command shows the file's dock.
    void defectZoneDock()
    {
        VorlanMainWindow* window = newWindow();
        window->createConfigFile(QString());
        QVERIFY(window->defectZoneDock());
        // The dock exists as soon as the window has a file but starts hidden, so the command has
        // to make it visible rather than create it.
        QVERIFY(!window->defectZoneDock()->isVisible());
        window->slotShowAnnotationPropertieDialog();
        QVERIFY(window->defectZoneDock()->isVisible());
    }

    // The palette editor starts on the default palette, or on the current 2D view's.
    void paletteEditorStart_data()
    {
        QTest::addColumn<bool>("viewCurrent");
        QTest::addColumn<QString>("viewPalette");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no view") << false << "Rainbow" << "Depth";
        QTest::newRow("2D view current") << true << "Rainbow" << "Rainbow";
        // A new view names no palette and draws the default one.
        QTest::newRow("2D view naming no palette") << true << "" << "Depth";
    }
    void paletteEditorStart()
    {
        QFETCH(bool, viewCurrent);
        QFETCH(QString, viewPalette);
        QFETCH(QString, shown);
        setPreference(QStringLiteral("defaultPalette"), QStringLiteral("Depth"));
        // The editor lists the palettes of the store, in name order.
        hmi::model::PaletteStore& store = hmi::model::paletteStore();
        // The store is a reference to the shared one and is changed below, so a full copy is kept
        // and assigned back once the dialog has closed.
        const hmi::model::PaletteStore storedBefore = store;
        // Inserted as Rainbow, then Depth, so the list expected below, with Depth first, can only
        // come from sorting by name.
        for (const char* name : {"Rainbow", "Depth"}) {
            hmi::model::Palette palette;
            palette.reset();
            palette.name = QLatin1String(name);
            palette.stops = {{0.0, QColor(Qt::blue)}, {1.0, QColor(Qt::red)}};
            store.insert(palette.name, palette);
        }
        VorlanMainWindow* window = newWindow();
        window->createConfigFile(QString());
        const QString fileId = window->currentFileId();
        {
            ParamSysLocker locker;
            auto* file = dynamic_cast<FileNode*>(FilesSection::instance()->tryChild(fileId));
            new ViewNode(file->worker()->itemsC, QStringLiteral("view1"));
        }
        ViewNode* view = viewNamed(fileId, QStringLiteral("view1"));
        setPalette(view, viewPalette);
        // In the "no view" row the view exists and names Rainbow but is never made current. The
        // editor must then show Depth, so a view merely being in the file does not count.
        if (viewCurrent)
            window->slotViewChanged(fileId, QStringLiteral("view1"));
        QString seen;
        QStringList entries;
        modaltest::ModalAnswerer answerer([&](QDialog* dialog) {
            auto* palettes = qobject_cast<hmi::palettes::PalettesDialog*>(dialog);
            QVERIFY(palettes);
            seen = palettes->paletteList()->currentText();
            for (int i = 0; i < palettes->paletteList()->count(); ++i)
                entries << palettes->paletteList()->itemText(i);
            // A palette saved in the editor reaches the window's refresh.
            emit palettes->palettesChanged(QStringLiteral("Rainbow"));
            dialog->close();
        });
        // The spy starts after setPalette, so the view's own change of palette is not counted,
        // only the mark made by the refresh.
        QSignalSpy marked(view, &Param::signalChanged);
        window->slotShowPalettesDialog();
        // Compared at once, without waiting: the slot is expected to return only when the dialog
        // has run and closed.
        QCOMPARE(answerer.count(), 1);
        QCOMPARE(seen, shown);
        store = storedBefore;
        // Two fixed entries, the one for a new palette and an empty one, come before the stored
        // names. The store has been put back already, so a failure here leaves no test palettes
        // behind.
        QCOMPARE(entries, (QStringList{"-- New Palette --", "", "Depth", "Rainbow"}));
        // The saved palette's views are drawn again.
        QCOMPARE(marked.count(), viewPalette == QLatin1String("Rainbow") ? 1 : 0);
    }

    // A saved palette marks changed exactly the 2D views that show it, in every file, and
    // every 2D view is attached to the palette manager again afterwards.
    void savedPaletteRefreshesItsViews()
    {
        // Both files hold a view called "view1", so the refresh has to tell views apart by their
        // palette and file and not by their name.
        const QString firstFile = propertytest::addFileWithViewAndCursors();
        const QString secondFile = propertytest::addFileWithViewAndCursors();
        {
            ParamSysLocker locker;
            auto* file = dynamic_cast<FileNode*>(FilesSection::instance()->tryChild(firstFile));
            new ViewNode(file->worker()->itemsC, QStringLiteral("view2"));
        }
        ViewNode* showsP = viewNamed(firstFile, QStringLiteral("view1"));
        ViewNode* showsQ = viewNamed(firstFile, QStringLiteral("view2"));
        ViewNode* alsoP = viewNamed(secondFile, QStringLiteral("view1"));
        setPalette(showsP, QStringLiteral("P"));
        setPalette(showsQ, QStringLiteral("Q"));
        setPalette(alsoP, QStringLiteral("P"));
        // The spies are made after the palettes are set, so their counts start at 0 and hold only
        // what comes later.
        QSignalSpy markedP(showsP, &Param::signalChanged);
        QSignalSpy markedQ(showsQ, &Param::signalChanged);
        QSignalSpy markedAlsoP(alsoP, &Param::signalChanged);
        VorlanMainWindow* window = newWindow();
        // The window has no file of its own here, yet both views showing P are marked once, one in
        // each file, and the view showing Q is left alone.
        window->slotPalettesChanged(QStringLiteral("P"));
        QCOMPARE(markedP.count(), 1);
        QCOMPARE(markedAlsoP.count(), 1);
        QCOMPARE(markedQ.count(), 0);
        // Already followed: connecting again makes no second connection.
        hmi::model::PaletteManager* manager = hmi::model::PaletteManager::instance();
        // connectNode returns false for a view that is connected already, which makes it a test of
        // the connection: true would mean the refresh had left the view detached.
        for (ViewNode* view : {showsP, showsQ, alsoP})
            QVERIFY(!manager->connectNode(view));
        // The manager is one shared instance, so the test takes its three views off it again.
        for (ViewNode* view : {showsP, showsQ, alsoP})
            manager->disconnectNode(view);
    }

    // The cursor-property commands follow the current cursor; no cursor, or one the file
    // does not have, leaves them unbound and disabled.
    void cursorPropertyBindings()
    {
        const QString fileId = propertytest::addFileWithViewAndCursors();
        VorlanMainWindow* window = newWindow();
        QAction* lock = window->actionRegistry()->action(QStringLiteral("cursorprop_lock"));
        auto* colour = qobject_cast<hmi::ui::ActionChoiceList*>(
            window->actionRegistry()->action(QStringLiteral("cursorprop_color")));
        QVERIFY(colour);
        Param* locked = nullptr;
        {
            ParamSysLocker locker;
            auto* cursor = dynamic_cast<hmi::model::CursorNode*>(hmi::widgets::findCursorNode(fileId, QStringLiteral("cursor1")));
            QVERIFY(cursor);
            // Keeping the address of the cursor's own leaf lets the test see the value the command
            // writes in the document, apart from the checked state the action shows.
            locked = &cursor->locked;
        }
        QAction* triggeredBy = window->actionRegistry()->action(QStringLiteral("cursorprop_triggeredby"));
        QVERIFY(triggeredBy);
        {
            // A cursor without a triggering source is no error.
            const int level = hmi::logLevel();
            // Warnings must get through to be caught, whatever level was set before. The old level
            // comes back before the check, because a failing QVERIFY2 returns at once and would
            // leave the level changed for later tests.
            hmi::setLogLevel(hmi::LogWarning);
            CaptureStream capture(stderr);
            window->slotCursorChanged(fileId, QStringLiteral("cursor1"));
            const QByteArray logged = capture.text();
            hmi::setLogLevel(level);
            QVERIFY2(logged.isEmpty(), logged.constData());
        }
        // Neither cursor has a triggering source: the lock and the colour only.
        QCOMPARE(window->cursorBridges().size(), 2);
        QVERIFY(!triggeredBy->isEnabled());
        QVERIFY(lock->isEnabled());
        QVERIFY(!lock->isChecked());
        // The change goes both ways: the action writes the cursor's leaf, and the action's own
        // check mark follows. Either may arrive later, so both are waited for.
        lock->trigger();
        QTRY_VERIFY(locked->toVariant().toBool());
        QTRY_VERIFY(lock->isChecked());

        // An empty cursor name means no cursor and drops both bindings.
        window->slotCursorChanged(fileId, QString());
        QVERIFY(window->cursorBridges().isEmpty());
        QVERIFY(!lock->isEnabled());
        // Binding after none gives two bridges again. The unknown name that follows is sent while
        // this cursor is still bound, so it shows that old bridges are dropped even when no new
        // cursor is found.
        window->slotCursorChanged(fileId, QStringLiteral("zone1"));
        QCOMPARE(window->cursorBridges().size(), 2);
        QVERIFY(!triggeredBy->isEnabled());
        window->slotCursorChanged(fileId, QStringLiteral("nocursor"));
        QVERIFY(window->cursorBridges().isEmpty());
        QVERIFY(!lock->isEnabled());
        QVERIFY(!colour->isEnabled());
    }

    // The drag data: a PNG of the picture in a temporary file named by URL and HTML, and
    // the window's file id; each drag its own file, all of them gone with the window.
    void dragData()
    {
        VorlanMainWindow* window = newWindow();
        window->createConfigFile(QString());
        // The sides differ, so an exchange of width and height would show in the HTML and in the
        // stored size.
        QPixmap picture(7, 5);
        picture.fill(Qt::red);
        // The caller owns the returned data, hence the unique_ptr. Both are made from the same
        // picture, so the different paths below cannot come from different content.
        std::unique_ptr<QMimeData> first(window->createDraggableImage(picture));
        std::unique_ptr<QMimeData> second(window->createDraggableImage(picture));
        // The three formats are the URL list, the HTML and the item layout that carries the file
        // id.
        QCOMPARE(first->formats().size(), 3);
        QVERIFY(first->hasUrls());
        QVERIFY(first->hasHtml());
        QCOMPARE(first->urls().size(), 1);
        const QString path = first->urls().first().toLocalFile();
        QVERIFY(path.startsWith(QDir::tempPath() + QStringLiteral("/tmpfile")));
        QVERIFY(path.endsWith(QLatin1String(".png")));
        QCOMPARE(first->html(), QStringLiteral("<!--StartFragment--><IMG src=\"%1\" width=7 height=5><!--EndFragment-->")
                                    .arg(path));
        const QImage stored(path, "PNG");
        QCOMPARE(stored.size(), QSize(7, 5));
        // Pixel (3, 2) is the centre of the 7 by 5 picture.
        QCOMPARE(stored.pixelColor(3, 2), QColor(Qt::red));

        QByteArray itemLayout = first->data(QStringLiteral("application/x-itemlayout"));
        QDataStream stream(&itemLayout, QIODevice::ReadOnly);
        // A QDataStream does not record its version, so the reader has to set the one the data was
        // written with. The file id must be all there is: after one string the stream is at its
        // end with status Ok.
        stream.setVersion(QDataStream::Qt_4_8);
        QString fileId;
        stream >> fileId;
        QCOMPARE(stream.status(), QDataStream::Ok);
        QVERIFY(stream.atEnd());
        QCOMPARE(fileId, window->currentFileId());

        const QString other = second->urls().first().toLocalFile();
        QVERIFY(other != path);
        QCOMPARE(window->temporaryImageFiles(), (QStringList{path, other}));
        QVERIFY(QFile::exists(path) && QFile::exists(other));
        // Clearing the host destroys the window, which removes its temporary files. The window
        // pointer must not be used from here on; the paths are copies and stay valid.
        m_host.clear();
        QVERIFY(!QFile::exists(path));
        QVERIFY(!QFile::exists(other));
    }

    // The marker file's confirmation, through the window's text dialog: each question
    // answered or cancelled, and what comes of it.
    void markerConfirmation_data()
    {
        QTest::addColumn<bool>("fileEmpty");   // the marker file's state before
        QTest::addColumn<QStringList>("answers"); // a null entry cancels
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("box");
        const QString emptyIt = QStringLiteral("Enter any text to empty the marker file:");
        const QString code = QStringLiteral("Enter the code:");
        const QString again = QStringLiteral("Enter the code again:");
        QTest::newRow("empty it, answered") << false << QStringList{"yes"} << true << QStringList{emptyIt} << "";
        // QString() is null, not just empty, and the answering lambda tells the two apart with
        // isNull: null rejects the dialog, while other text is typed in and accepted.
        QTest::newRow("empty it, cancelled") << false << QStringList{QString()} << false << QStringList{emptyIt} << "";
        QTest::newRow("code twice") << true << QStringList{"AB1234", "AB1234"} << true << QStringList{code, again} << "";
        QTest::newRow("code cancelled") << true << QStringList{QString()} << false << QStringList{code} << "";
        QTest::newRow("second cancelled") << true << QStringList{"AB1234", QString()} << false
                                          << QStringList{code, again} << "";
        // The small letters are refused after the first question, so only one label is expected.
        // In the next row both codes are accepted as such and only their comparison fails, so both
        // questions are seen.
        QTest::newRow("code not valid") << true << QStringList{"ab1234"} << false << QStringList{code}
                                        << "The code is not valid.";
        QTest::newRow("codes differ") << true << QStringList{"AB1234", "AB1235"} << false << QStringList{code, again}
                                      << "The two codes differ.";
    }
    void markerConfirmation()
    {
        QFETCH(bool, fileEmpty);
        QFETCH(QStringList, answers);
        QFETCH(bool, changed);
        QFETCH(QStringList, labels);
        QFETCH(QString, box);
        const QString path = hmi::model::MarkerFileLeaf::markerFilePath();
        // The folder may not exist yet, and opening a file for writing does not create it.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile marker(path);
        // Truncating gives every row the same start: 0 bytes, or the four bytes of "kept" when the
        // file is not to be empty.
        QVERIFY(marker.open(QIODevice::WriteOnly | QIODevice::Truncate));
        if (!fileEmpty)
            marker.write("kept");
        marker.close();
        hmi::model::MarkerFileLeaf* leaf = nullptr;
        {
            ParamSysLocker locker;
            leaf = hmi::model::rootSectionNode()->markerFileEmpty();
            // The leaf is set to match the file just written, so that change below asks for the
            // opposite of the real state.
            leaf->setValue(fileEmpty);
        }
        // The asker is set for the whole program and is taken out right after the change, before
        // any check can end the test early. No window is made in this test; the function is handed
        // over without one.
        hmi::model::setMarkerTextAsker(&VorlanMainWindow::askMarkerText);
        QStringList seenLabels;
        QStringList pending = answers;
        modaltest::ModalAnswerer answerer([&](QDialog* dialog) {
            auto* question = qobject_cast<QInputDialog*>(dialog);
            QVERIFY(question);
            QCOMPARE(question->objectName(), QStringLiteral("markerTextDialog"));
            // The second question must start blank too, so the first code cannot simply be
            // confirmed.
            QVERIFY(question->textValue().isEmpty());
            seenLabels << question->labelText();
            // A question beyond the prepared answers gets a null string and is cancelled, so the
            // test does not hang; the extra label then makes the comparison of labels fail.
            const QString answer = pending.isEmpty() ? QString() : pending.takeFirst();
            if (answer.isNull()) {
                question->reject();
                return;
            }
            question->setTextValue(answer);
            question->accept();
        });
        // Asks for the opposite state and returns after the questions are over. For "codes differ"
        // the leaf starts true, change(false) asks twice and returns false, and the leaf stays
        // true.
        const bool result = leaf->change(!fileEmpty);
        hmi::model::setMarkerTextAsker({});
        QCOMPARE(result, changed);
        QCOMPARE(seenLabels, labels);
        {
            // The leaf and the file size are checked apart because they may differ: in "code
            // twice" the leaf turns to false while the file keeps its 0 bytes, so the accepted
            // code is not written into it.
            ParamSysLocker locker;
            QCOMPARE(leaf->value(), changed ? !fileEmpty : fileEmpty);
        }
        // Emptying truncates the file; a refusal leaves it as it was.
        QCOMPARE(QFileInfo(path).size() == 0, fileEmpty || changed);
        // A message box may come only after change has returned. Handling the waiting events first
        // gives an unexpected box the chance to appear in the rows that expect none.
        QCoreApplication::processEvents();
        QTRY_COMPARE(m_boxes, box.isEmpty() ? QStringList() : QStringList{box});
        QFile::remove(path);
    }
};

QTEST_MAIN(TestDisplayCommands)
#include "tst_displaycommands.moc"
