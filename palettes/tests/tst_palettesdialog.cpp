// The palette editor: its states (new palette, stored palettes on both scales, the title
// mark, the prompt for unsaved changes) and its file operations in a temporary palette
// folder, with every question answered by the test.

#include "palettes/palettesdialog.h"

#include "base/appmessagebox.h"
#include "base/exception.h"
#include "base/logger.h"
#include "base/messagebox.h"
#include "model/palettes/palettefile.h"
#include "model/palettes/palettestore.h"
#include "palettes/palettecolor.h"
#include "palettes/specialcolorbutton.h"
#include "ui/branding.h"
#include "ui/filedialogs.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

#include <algorithm>
#include <memory>

using hmi::model::Palette;
using hmi::model::PaletteFile;
using hmi::model::paletteStore;
using hmi::palettes::PaletteColor;
using hmi::palettes::PalettesDialog;
using hmi::palettes::SpecialColorButton;

// Drives the palette editor dialog through its widgets and slots and checks what it shows, stores
// and writes to disk. A test fills the shared palette store, opens the dialog, queues its answers
// and then acts. File, text and colour questions and message boxes go to callbacks that answer at
// once, so an answer has to be queued before the step that asks for it. The results are read back
// from the ramp, the list, the store and the files, since one save changes several of them. The
// metatype declared here lets gradient stops be a column of test data.
Q_DECLARE_METATYPE(QGradientStops)

namespace {

// The colours have to stand before the gradients below, because objects at namespace scope in one
// file are initialised in the order of their definition.
const QColor red(Qt::red);
const QColor yellow(Qt::yellow);
const QColor green(Qt::green);
const QColor blue(Qt::blue);

// A mirror image around 0.5: 0.25 and 0.75 share yellow, 0 and 1 share red. The upper half alone
// therefore describes the whole palette.
const QGradientStops mirroredFive{{0.0, red}, {0.25, yellow}, {0.5, green}, {0.75, yellow}, {1.0, red}};
const QGradientStops notMirrored{{0.0, red}, {0.5, yellow}, {1.0, green}};

// Fields other than the name and the stops keep what reset() gives them, the special colours among
// them.
Palette paletteOf(const QString& name, const QGradientStops& stops)
{
    Palette palette;
    palette.reset();
    palette.name = name;
    palette.stops = stops;
    return palette;
}

// A file that cannot be read gives a palette whose name says so.
Palette readFile(const QString& path)
{
    Palette palette;
    try {
        PaletteFile().load(palette, path);
    } catch (const hmi::Exception& e) {
        // The load error ends up in the name, so a later comparison of the name fails with the
        // reason in its output instead of an exception ending the test.
        palette.name = QStringLiteral("unreadable: ") + e.message();
    }
    return palette;
}

// Positions and colours are taken apart so that a test can compare one without fixing the other.
QList<double> positionsOf(const QGradientStops& stops)
{
    QList<double> positions;
    for (const QGradientStop& stop : stops)
        positions << stop.first;
    return positions;
}

QList<QColor> colorsOf(const QGradientStops& stops)
{
    QList<QColor> colors;
    for (const QGradientStop& stop : stops)
        colors << stop.second;
    return colors;
}

// A copy of what a message box showed. The box is lent to the presenter for the length of one
// call, while the tests look at its contents after the action has returned.
struct ShownBox
{
    int icon = -1;
    QString text;
    QString informativeText;
    QStringList buttons; // sorted: the box lays them out by role
    QString defaultButton;
};

} // namespace

// The answer lists work as queues: a question takes the first entry, and an empty queue stands for
// a cancelled dialog. The question lists keep what was asked, in order. The callbacks set up in
// initTestCase() reach these members through this object, so they serve all the tests of the run,
// and init() has to empty them before each test and each data row.
class TestPalettesDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir m_files;
    // The palette folder below the temporary folder; initTestCase() sets it once and init()
    // creates it anew.
    QString m_folder;
    QStringList m_fileAnswers;
    QList<hmi::ui::FileQuestion> m_fileQuestions;
    QList<hmi::ui::TextAnswer> m_textAnswers;
    QList<hmi::ui::TextQuestion> m_textQuestions;
    QList<QColor> m_colorAnswers;
    QList<ShownBox> m_boxes;
    // The text of the button to press, with its mnemonic sign, as in "&Save". It is not used up
    // like the queues but holds for each box until it is changed or init() clears it.
    QString m_click;
    // Owned here so that cleanup() destroys the dialog even when a failed check has left the test
    // early.
    std::unique_ptr<PalettesDialog> m_dialog;

    // Records the box first and then presses the button whose text equals m_click. With no match,
    // as when a test leaves m_click empty, nothing is pressed and -1 is returned; the box is still
    // recorded and can be checked.
    int answerBox(hmi::AppMessageBox& box)
    {
        ShownBox shown;
        shown.icon = box.icon();
        shown.text = box.text();
        shown.informativeText = box.informativeText();
        for (QAbstractButton* button : box.buttons())
            shown.buttons << button->text();
        // The order of the buttons follows the platform's layout, so it is sorted to give one
        // expected list everywhere.
        std::sort(shown.buttons.begin(), shown.buttons.end());
        // A box may have no default button; an empty text then stands for it.
        shown.defaultButton = box.defaultButton() ? box.defaultButton()->text() : QString();
        m_boxes << shown;
        for (QAbstractButton* button : box.buttons()) {
            if (button->text() == m_click) {
                button->click();
                return 0;
            }
        }
        return -1;
    }

    // A user palette saved to the palette folder and stored, as the start-up leaves it.
    QString storeUserPalette(const Palette& palette, const QString& fileName)
    {
        // The file is written before the path is entered, and the store gets a copy that carries
        // the path. File and store entry thus start out equal, and a later difference comes from
        // the editor.
        const QString path = m_folder + QDir::separator() + fileName;
        PaletteFile().save(palette, path);
        Palette stored = palette;
        stored.filePath = path;
        paletteStore().insert(stored.name, stored);
        return path;
    }

    // A built-in palette, kept outside the palette folder.
    QString storeBuiltIn(const Palette& palette)
    {
        // The file lies directly in the temporary folder, two levels above the palette folder, so
        // listing or reloading the palette folder does not meet it.
        const QString path = m_files.path() + QStringLiteral("/builtin-") + palette.name + QStringLiteral(".xml");
        PaletteFile().save(palette, path);
        Palette stored = palette;
        stored.builtIn = true;
        stored.filePath = path;
        paletteStore().insert(stored.name, stored);
        return path;
    }

    // Call it after the palettes are stored, as the tests here do. The dialog is really shown
    // because isVisible() of a child is true only while its ancestors are visible too. The
    // returned pointer does not own the dialog.
    PalettesDialog* openDialog()
    {
        m_dialog = std::make_unique<PalettesDialog>(nullptr, QStringLiteral("palettesDialog"));
        m_dialog->show();
        return m_dialog.get();
    }
    // The helpers from here on look a widget up by its object name and need an open dialog. A name
    // that is not found gives a null pointer.
    PaletteColor* ramp() const { return m_dialog->findChild<PaletteColor*>(QStringLiteral("ramp")); }
    QComboBox* scaleList() const { return m_dialog->findChild<QComboBox*>(QStringLiteral("scaleList")); }
    QPushButton* button(const char* name) const { return m_dialog->findChild<QPushButton*>(QLatin1String(name)); }
    SpecialColorButton* special(const char* name) const
    {
        return m_dialog->findChild<SpecialColorButton*>(QLatin1String(name));
    }
    QStatusBar* statusBar() const { return m_dialog->findChild<QStatusBar*>(QStringLiteral("statusBar")); }

    void choose(const QString& name)
    {
        QComboBox* list = m_dialog->paletteList();
        // The row is found by its data, not by its text. For the new palette the data is empty, so
        // choose(QString()) leads back to the first row.
        const int index = list->findData(name);
        // A failed check leaves just this helper; the calling test is marked as failed but goes on
        // with its next statement.
        QVERIFY2(index >= 0, qPrintable(name));
        // The change of row is handled before this call returns, including a prompt for unsaved
        // changes, so m_click and the queued answers have to be in place by now.
        list->setCurrentIndex(index);
    }
    // A user's edit: a press on the ramp band away from the markers adds a stop.
    void editRamp(double across = 0.25)
    {
        PaletteColor* colors = ramp();
        // The default quarter lies halfway between the stops at 0 and 0.5, which the new palette
        // and notMirrored both have. One press therefore turns three stops into four, the count
        // many tests look for.
        const QPoint point(int(colors->width() * across), colors->height() / 2);
        QTest::mousePress(colors, Qt::LeftButton, {}, point);
        QTest::mouseRelease(colors, Qt::LeftButton, {}, point);
        QVERIFY(colors->isModified());
    }

private slots:
    void initTestCase()
    {
        hmi::setLogLevel(0);
        QVERIFY(m_files.isValid());
        // The dialog takes its palette folder from this property, so it has to be set before a
        // dialog is opened. The folder expected by the tests is db/palettes below it.
        qApp->setProperty(hmi::ui::myFilesPathProperty, m_files.path());
        m_folder = m_files.path() + QStringLiteral("/db/palettes");
        hmi::ui::setFileDialogProvider([this](const hmi::ui::FileQuestion& question) {
            m_fileQuestions << question;
            // An empty path is what a cancelled file dialog gives.
            return m_fileAnswers.isEmpty() ? QString() : m_fileAnswers.takeFirst();
        });
        hmi::ui::setTextDialogProvider([this](const hmi::ui::TextQuestion& question) {
            m_textQuestions << question;
            return m_textAnswers.isEmpty() ? hmi::ui::TextAnswer() : m_textAnswers.takeFirst();
        });
        hmi::ui::setColorDialogProvider([this](const hmi::ui::ColorQuestion&) {
            // An invalid colour stands for a cancelled colour dialog. Colour questions are
            // answered but not recorded.
            return m_colorAnswers.isEmpty() ? QColor() : m_colorAnswers.takeFirst();
        });
        hmi::setMessageBoxPresenter([this](hmi::AppMessageBox& box) { return answerBox(box); });
    }
    void cleanupTestCase()
    {
        // The callbacks hold a pointer to this object, so they are replaced by empty ones before
        // it goes away.
        hmi::setMessageBoxPresenter({});
        hmi::ui::setFileDialogProvider({});
        hmi::ui::setTextDialogProvider({});
        hmi::ui::setColorDialogProvider({});
    }
    void init()
    {
        // The store is shared by the whole process; without this, palettes of the previous test
        // would appear in the next dialog's list and take names.
        paletteStore().clear();
        // This removes the temporary folder itself along with its contents. Creating the palette
        // folder next brings the whole path back.
        QDir(m_files.path()).removeRecursively();
        QVERIFY(QDir().mkpath(m_folder));
        m_fileAnswers.clear();
        m_fileQuestions.clear();
        m_textAnswers.clear();
        m_textQuestions.clear();
        m_colorAnswers.clear();
        m_boxes.clear();
        m_click.clear();
    }
    void cleanup()
    {
        // The dialog goes first, before the next init() empties the store and the folder it works
        // on.
        m_dialog.reset();
        // After a failure the temporary folder is no longer deleted at the end of the run, and
        // nothing turns the deletion on again.
        if (QTest::currentTestFailed())
            m_files.setAutoRemove(false);
    }

    // --- states ----------------------------------------------------------------------

    void freshDialogShowsTheNewPalette()
    {
        // A stored palette is there to show that the dialog still opens on the new palette and
        // does not pick the first stored one.
        storeUserPalette(paletteOf("P", mirroredFive), "P.xml");
        openDialog();
        QCOMPARE(m_dialog->paletteList()->currentIndex(), 0);
        QCOMPARE(m_dialog->paletteList()->currentText(), QStringLiteral("-- New Palette --"));
        QCOMPARE(positionsOf(ramp()->stops()), (QList<double>{0.0, 0.5, 1.0}));
        QCOMPARE(colorsOf(ramp()->stops()), (QList<QColor>{green, yellow, red}));
        QCOMPARE(ramp()->minimum(), 0.0);
        QCOMPARE(ramp()->maximum(), 100.0);
        // These are the new palette's own special colours; a palette from paletteOf() has others,
        // for example black for filtered values.
        QCOMPARE(special("noDataButton")->color(), QColor(Qt::black));
        QCOMPARE(special("noIftButton")->color(), yellow);
        QCOMPARE(special("filteredButton")->color(), red);
        QVERIFY(!button("saveButton")->isEnabled());
        QVERIFY(!button("renameButton")->isVisible());
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Palette Editor"));
        QStringList menu;
        for (QAction* action : m_dialog->findChild<QMenuBar*>()->actions().first()->menu()->actions())
            menu << action->objectName();
        // Separators are actions without an object name and show up as the empty entries, so the
        // grouping is checked together with the order.
        QCOMPARE(menu, (QStringList{"file_newPalette", "", "file_importPalette", "file_exportPalette", "", "file_close"}));
    }

    // A name the list does not hold leaves it where it is; the separator row, which has no
    // text, is no palette either.
    void selectPaletteByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a stored palette") << "P" << "P";
        QTest::newRow("an empty name") << "" << "-- New Palette --";
        QTest::newRow("a name of no palette") << "Q" << "-- New Palette --";
        QTest::newRow("another case") << "p" << "-- New Palette --";
    }
    void selectPaletteByName()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        storeUserPalette(paletteOf("P", mirroredFive), "P.xml");
        openDialog();
        m_dialog->selectPalette(name);
        QCOMPARE(m_dialog->paletteList()->currentText(), shown);
        // Row 1 is the separator. Its text is empty, so a search by text for an empty name would
        // land there.
        QVERIFY(m_dialog->paletteList()->currentIndex() != 1);
    }

    void mirroredPaletteOnBothScales_data()
    {
        QTest::addColumn<int>("scale");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QList<QColor>>("colors");
        // On this scale the upper half of the stored stops is stretched over the whole ramp: 0.5
        // becomes 0, 0.75 becomes 50 and 1.0 becomes 100.
        QTest::newRow("0-100") << 0 << QList<double>{0, 50, 100} << QList<QColor>{green, yellow, red};
        // Here the stops are shown as stored over a span of 200: 0.25 gives -100 + 200 * 0.25 =
        // -50.
        QTest::newRow("100-0-100") << 1 << QList<double>{-100, -50, 0, 50, 100}
                                   << QList<QColor>{red, yellow, green, yellow, red};
    }
    void mirroredPaletteOnBothScales()
    {
        QFETCH(int, scale);
        QFETCH(QList<double>, values);
        QFETCH(QList<QColor>, colors);
        storeUserPalette(paletteOf("Mirror", mirroredFive), "Mirror.xml");
        openDialog();
        // The scale is set before the palette is chosen, so the test also shows that a palette
        // fitting both scales leaves the user's scale alone.
        scaleList()->setCurrentIndex(scale);
        choose("Mirror");
        QList<double> shown;
        // Turns the relative position of a stop, from 0 to 1, into a value on the scale in use.
        for (const QGradientStop& stop : ramp()->stops())
            shown << ramp()->minimum() + (ramp()->maximum() - ramp()->minimum()) * stop.first;
        QCOMPARE(shown, values);
        QCOMPARE(colorsOf(ramp()->stops()), colors);
        QVERIFY(scaleList()->isEnabled());
        QCOMPARE(scaleList()->currentIndex(), scale);
        QVERIFY(button("saveButton")->isEnabled());
        QVERIFY(button("renameButton")->isVisible());
    }

    void onlyMirroredPalettesFitTheHalfScale_data()
    {
        QTest::addColumn<QGradientStops>("stops");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QList<QColor>>("shown");
        // Colours and positions are mirrored, yet the half scale is refused: above the middle
        // there is just the one stop at 1.0.
        QTest::newRow("two stops of one colour")
            << QGradientStops{{0.0, blue}, {1.0, blue}} << true << QList<QColor>{blue, blue};
        QTest::newRow("not a mirror image") << notMirrored << true << QList<QColor>{red, yellow, green};
        // The stops at 0.5 and 1.0 form the upper half and are shown as two stops, green at the
        // start and red at the end.
        QTest::newRow("three mirrored stops")
            << QGradientStops{{0.0, red}, {0.5, green}, {1.0, red}} << false << QList<QColor>{green, red};
        // Read as a list, the colours are the same in both directions, but the positions end at
        // 0.4 and have no counterpart around 0.5. Comparing colours alone would let this palette
        // through.
        QTest::newRow("mirrored colours without an upper half")
            << QGradientStops{{0.0, red}, {0.2, green}, {0.4, red}} << true << QList<QColor>{red, green, red};
        // Start-up loads such files too; the ramp must not keep the palette shown before.
        QTest::newRow("one stop") << QGradientStops{{0.3, blue}} << true << QList<QColor>{blue, blue};
        // With fewer than two stored stops the ramp still shows two: the single colour twice, or
        // black and white when there is none.
        QTest::newRow("no stop") << QGradientStops{} << true << QList<QColor>{QColor(Qt::black), QColor(Qt::white)};
    }
    void onlyMirroredPalettesFitTheHalfScale()
    {
        QFETCH(QGradientStops, stops);
        QFETCH(bool, locked);
        QFETCH(QList<QColor>, shown);
        storeUserPalette(paletteOf("P", stops), "P.xml");
        openDialog();
        // The dialog starts on the half scale, so a locked palette has to switch the scale by
        // itself and then disable the list.
        QCOMPARE(scaleList()->currentIndex(), 0);
        choose("P");
        QCOMPARE(scaleList()->currentIndex(), locked ? 1 : 0);
        QCOMPARE(scaleList()->isEnabled(), !locked);
        QCOMPARE(ramp()->minimum(), locked ? -100.0 : 0.0);
        QCOMPARE(colorsOf(ramp()->stops()), shown);
    }

    // The edited palette A was shown; the user chose B and answers the prompt.
    void promptForUnsavedChanges_data()
    {
        QTest::addColumn<QString>("click");
        QTest::addColumn<QString>("shown");
        // Three is the count before the edit and four the count after it, so this column tells
        // whether the edit reached the store and the file.
        QTest::addColumn<int>("storedStopsOfA");
        QTest::newRow("discard") << "&Discard Changes" << "B" << 3;
        QTest::newRow("cancel") << "&Cancel" << "A" << 3;
        QTest::newRow("save") << "&Save" << "B" << 4;
    }
    void promptForUnsavedChanges()
    {
        QFETCH(QString, click);
        QFETCH(QString, shown);
        QFETCH(int, storedStopsOfA);
        const QString fileA = storeUserPalette(paletteOf("A", notMirrored), "A.xml");
        // B has two stops, A three and the edited A four, so the number of stops alone tells which
        // palette is meant.
        const QString fileB = storeUserPalette(paletteOf("B", QGradientStops{{0.0, blue}, {1.0, green}}), "B.xml");
        openDialog();
        choose("A");
        editRamp();
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Palette Editor *"));
        // The prompt comes up and is answered inside choose("B"), so the button has to be named
        // first.
        m_click = click;
        choose("B");

        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes.first().icon, int(QMessageBox::Question));
        QCOMPARE(m_boxes.first().text, QStringLiteral("The palette has been modified."));
        QCOMPARE(m_boxes.first().informativeText, QStringLiteral("Do you want to save your changes?"));
        QCOMPARE(m_boxes.first().buttons, (QStringList{"&Cancel", "&Discard Changes", "&Save"}));
        QCOMPARE(m_boxes.first().defaultButton, QStringLiteral("&Save"));

        // The edited palette goes to its own file under its own name; B stays as it was.
        QCOMPARE(readFile(fileA).name, QStringLiteral("A"));
        // Store and file are compared separately, since a save has to bring both up to date and
        // the other two answers must leave both alone.
        QCOMPARE(int(readFile(fileA).stops.size()), storedStopsOfA);
        QCOMPARE(int(paletteStore().value("A").stops.size()), storedStopsOfA);
        QCOMPARE(readFile(fileB).name, QStringLiteral("B"));
        QCOMPARE(int(paletteStore().value("B").stops.size()), 2);
        QCOMPARE(paletteStore().keys(), (QStringList{"A", "B"}));

        // After Cancel the list has to go back to A, although the user had already moved it to B.
        QCOMPARE(m_dialog->paletteList()->currentText(), shown);
        // Cancel is the one answer after which A is still shown, and then the edit, its fourth
        // stop and the star in the title all have to be there.
        const bool stillEdited = shown == QLatin1String("A");
        QCOMPARE(ramp()->isModified(), stillEdited);
        QCOMPARE(int(ramp()->stops().size()), stillEdited ? 4 : 2);
        QCOMPARE(m_dialog->windowTitle(), stillEdited ? QStringLiteral("Palette Editor *") : QStringLiteral("Palette Editor"));
    }

    // A palette without a file of its own (the new palette, a built-in one) is saved from
    // the prompt as a new palette; nothing else is written or dropped.
    void promptSaveWithoutOwnFileSavesAsNew_data()
    {
        QTest::addColumn<bool>("builtIn");
        QTest::addColumn<QString>("proposal");
        // The new palette's row text is no stored name and is proposed as it is. Rainbow is in the
        // store, so its proposal gets the copy suffix.
        QTest::newRow("new palette") << false << "-- New Palette --";
        QTest::newRow("built-in palette") << true << "Rainbow (Copy)";
    }
    void promptSaveWithoutOwnFileSavesAsNew()
    {
        QFETCH(bool, builtIn);
        QFETCH(QString, proposal);
        const QString builtInFile = storeBuiltIn(paletteOf("Rainbow", notMirrored));
        const QString fileB = storeUserPalette(paletteOf("B", QGradientStops{{0.0, blue}, {1.0, green}}), "B.xml");
        openDialog();
        // Without this step the dialog stays on the new palette, which is the other row's case.
        if (builtIn)
            choose("Rainbow");
        editRamp();
        m_click = QStringLiteral("&Save");
        // The first member tells that the question was accepted, the second is the name typed
        // instead of the proposal.
        m_textAnswers << hmi::ui::TextAnswer{true, QStringLiteral("Mine")};
        choose("B");

        QCOMPARE(m_textQuestions.size(), 1);
        QCOMPARE(m_textQuestions.first().title, QStringLiteral("Save As New Palette"));
        QCOMPARE(m_textQuestions.first().text, proposal);
        const QString mine = m_folder + QDir::separator() + QStringLiteral("Mine.xml");
        QCOMPARE(readFile(mine).name, QStringLiteral("Mine"));
        QCOMPARE(paletteStore().value("Mine").filePath, mine);
        QCOMPARE(readFile(fileB).name, QStringLiteral("B"));
        // B was already the target when the save ran, so its path is checked to show that the
        // edited palette was not written over it.
        QCOMPARE(paletteStore().value("B").filePath, fileB);
        QCOMPARE(readFile(builtInFile).stops, notMirrored);
        QVERIFY(paletteStore().value("Rainbow").builtIn);
        // The new palette is stored on the way, but the user had asked for B, and B is what the
        // editor shows in the end.
        QCOMPARE(m_dialog->paletteList()->currentText(), QStringLiteral("B"));
        QVERIFY(!ramp()->isModified());
    }

    // A cancelled name question keeps the editor as it was: nothing is lost unasked.
    void promptSaveCancelledKeepsEditing()
    {
        storeUserPalette(paletteOf("B", notMirrored), "B.xml");
        openDialog();
        editRamp();
        m_click = QStringLiteral("&Save");
        // No text answer is queued, so the name question counts as cancelled. The change of
        // palette has to be called off with it, though the user had pressed Save.
        choose("B");
        QCOMPARE(m_textQuestions.size(), 1);
        QVERIFY(ramp()->isModified());
        // The list is back on the new palette, the one that still holds the edit.
        QCOMPARE(m_dialog->paletteList()->currentIndex(), 0);
        QCOMPARE(paletteStore().keys(), QStringList{"B"});
    }

    // Apply gives the view the palette as stored: an edit is saved first, or dropped, or
    // the user goes on editing and nothing is applied.
    void applyGivesTheStoredPalette_data()
    {
        QTest::addColumn<QString>("click");
        QTest::addColumn<QStringList>("applied");
        QTest::addColumn<int>("storedStops");
        QTest::addColumn<bool>("stillEdited");
        QTest::newRow("unedited") << QString() << QStringList{"A"} << 3 << false;
        QTest::newRow("edit saved first") << "&Save" << QStringList{"A"} << 4 << false;
        QTest::newRow("edit discarded") << "&Discard Changes" << QStringList{"A"} << 3 << false;
        // No name is applied here, since the view would otherwise get a palette that differs from
        // the one being edited.
        QTest::newRow("edit kept") << "&Cancel" << QStringList() << 3 << true;
    }
    void applyGivesTheStoredPalette()
    {
        QFETCH(QString, click);
        QFETCH(QStringList, applied);
        QFETCH(int, storedStops);
        QFETCH(bool, stillEdited);
        storeUserPalette(paletteOf("A", notMirrored), "A.xml");
        openDialog();
        QStringList heard;
        // Sender and receiver live in the same thread, so the name is in the list as soon as the
        // click below returns.
        connect(m_dialog.get(), &PalettesDialog::paletteApplied, this, [&heard](const QString& name) { heard << name; });
        // The Apply button is hidden until this call, and the test presses it with the mouse.
        m_dialog->setApplyOffered(true);
        choose("A");
        // An empty button text marks the unedited case: no edit is made and no prompt may appear.
        if (!click.isEmpty())
            editRamp();
        m_click = click;
        QVERIFY(button("applyButton")->isEnabled());
        QTest::mouseClick(button("applyButton"), Qt::LeftButton);

        QCOMPARE(heard, applied);
        QCOMPARE(m_boxes.size(), click.isEmpty() ? 0 : 1);
        QCOMPARE(int(paletteStore().value("A").stops.size()), storedStops);
        QCOMPARE(ramp()->isModified(), stillEdited);
        // What the editor shows is what the view was given.
        QCOMPARE(int(ramp()->stops().size()), stillEdited ? 4 : storedStops);
        QCOMPARE(m_dialog->windowTitle(), stillEdited ? QStringLiteral("Palette Editor *") : QStringLiteral("Palette Editor"));
    }

    // Apply is there only while there is a view to apply to, and only for a stored palette.
    void applyOfferedForAStoredPalette()
    {
        storeUserPalette(paletteOf("A", notMirrored), "A.xml");
        openDialog();
        QPushButton* apply = button("applyButton");
        QVERIFY(apply);
        // The dialog itself is visible at this point, so the button is hidden for its own reason.
        QVERIFY(!apply->isVisible());
        choose("A");
        QVERIFY(!apply->isVisible());
        m_dialog->setApplyOffered(true);
        QVERIFY(apply->isVisible());
        QVERIFY(apply->isEnabled());
        // An empty name chooses the new palette. Apply then stays visible but is disabled, as
        // there is no stored palette to hand over.
        choose(QString());
        QCOMPARE(m_dialog->paletteList()->currentIndex(), 0);
        QVERIFY(!apply->isEnabled());
        choose("A");
        QVERIFY(apply->isEnabled());
        m_dialog->setApplyOffered(false);
        QVERIFY(!apply->isVisible());
    }

    // A special colour changes its button but not the ramp, and the mark in the title and the
    // prompt both go by edits of the ramp. Changing to B therefore asks nothing.
    void specialColourAloneMarksNothing()
    {
        storeUserPalette(paletteOf("A", notMirrored), "A.xml");
        storeUserPalette(paletteOf("B", notMirrored), "B.xml");
        openDialog();
        choose("A");
        m_colorAnswers << blue;
        button("noDataButton")->click();
        QCOMPARE(special("noDataButton")->color(), blue);
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Palette Editor"));
        choose("B");
        QVERIFY(m_boxes.isEmpty());
        // A cancelled colour question changes nothing.
        button("filteredButton")->click();
        // The one queued colour went to the first question, so this one gets an invalid colour.
        // The black is B's own filtered colour.
        QCOMPARE(special("filteredButton")->color(), QColor(Qt::black));
    }

    void closingAsksForUnsavedChanges_data()
    {
        QTest::addColumn<QString>("click");
        QTest::addColumn<bool>("closed");
        QTest::newRow("cancel keeps the dialog") << "&Cancel" << false;
        QTest::newRow("discard closes it") << "&Discard Changes" << true;
    }
    void closingAsksForUnsavedChanges()
    {
        QFETCH(QString, click);
        QFETCH(bool, closed);
        // No palette is stored, so the edit is made on the new palette: closing asks for that one
        // as well.
        openDialog();
        editRamp();
        m_click = click;
        button("closeButton")->click();
        QCOMPARE(m_boxes.size(), 1);
        // Cancel has to stop the closing itself, not just skip the save.
        QCOMPARE(m_dialog->isVisible(), !closed);
    }

    // --- file operations ---------------------------------------------------------------

    void saveAsProposesTheFirstFreeCopy_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("written");
        QTest::newRow("file name free") << QStringList{} << "N(Copy2).xml";
        // The number follows the stripped name without a space: "N (Copy 2)" gives N(Copy2), and
        // the next free file is N(Copy2)2.xml. The palette's name does not take part in this
        // numbering.
        QTest::newRow("file name taken") << QStringList{"N(Copy2).xml"} << "N(Copy2)2.xml";
        QTest::newRow("file name taken twice") << QStringList{"N(Copy2).xml", "N(Copy2)2.xml"} << "N(Copy2)3.xml";
    }
    void saveAsProposesTheFirstFreeCopy()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, written);
        storeUserPalette(paletteOf("N", notMirrored), "N.xml");
        storeUserPalette(paletteOf("N (Copy)", notMirrored), "N(Copy).xml");
        // These files are on disk but not in the store, so the palette name is free while its file
        // name is taken.
        for (const QString& name : present)
            PaletteFile().save(paletteOf("Other", notMirrored), m_folder + QDir::separator() + name);
        openDialog();
        choose("N");
        // The spies are set up after the palette was chosen, so messages and signals from the
        // choice itself are not counted.
        QSignalSpy messages(statusBar(), &QStatusBar::messageChanged);
        QSignalSpy saved(m_dialog.get(), &PalettesDialog::palettesChanged);
        // N and "N (Copy)" are both stored, so this is the first free name, and the answer accepts
        // the proposal as it stands.
        m_textAnswers << hmi::ui::TextAnswer{true, QStringLiteral("N (Copy 2)")};
        m_dialog->slotSaveAsBtn();

        QCOMPARE(m_textQuestions.size(), 1);
        QCOMPARE(m_textQuestions.first().title, QStringLiteral("Save As New Palette"));
        QCOMPARE(m_textQuestions.first().label, QStringLiteral("Palette name:"));
        QCOMPARE(m_textQuestions.first().text, QStringLiteral("N (Copy 2)"));
        const QString path = m_folder + QDir::separator() + written;
        QCOMPARE(readFile(path).name, QStringLiteral("N (Copy 2)"));
        QCOMPARE(readFile(path).stops, notMirrored);
        QCOMPARE(paletteStore().value("N (Copy 2)").filePath, path);
        // The proposed name is free, so there is no message about a renaming before the one about
        // the save.
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(), QStringLiteral("Palette 'N (Copy 2)' saved as '%1'.").arg(path));
        QCOMPARE(m_dialog->paletteList()->currentText(), QStringLiteral("N (Copy 2)"));
        QCOMPARE(saved.size(), 1);
    }

    // A taken name is made free; the file is named after the name asked for.
    void saveAsTakenNameRenamesFirst()
    {
        const QString fileN = storeUserPalette(paletteOf("N", notMirrored), "N.xml");
        openDialog();
        choose("N");
        editRamp();
        QSignalSpy messages(statusBar(), &QStatusBar::messageChanged);
        QSignalSpy saved(m_dialog.get(), &PalettesDialog::palettesChanged);
        m_textAnswers << hmi::ui::TextAnswer{true, QStringLiteral("N")};
        m_dialog->slotSaveAsBtn();

        // The file name comes from the N that was asked for, not from the "N (Copy)" it became.
        // N.xml exists, hence N2.xml.
        const QString path = m_folder + QDir::separator() + QStringLiteral("N2.xml");
        QCOMPARE(readFile(path).name, QStringLiteral("N (Copy)"));
        QCOMPARE(int(readFile(path).stops.size()), 4);
        // The original must not take over the edit; its file and its store entry keep the three
        // stops.
        QCOMPARE(readFile(fileN).stops, notMirrored);
        QCOMPARE(paletteStore().value("N").stops, notMirrored);
        QStringList texts;
        for (const QList<QVariant>& message : messages)
            texts << message.first().toString();
        // The signal also comes with an empty text when a message is cleared, and such entries are
        // left out of the comparison.
        texts.removeAll(QString());
        QCOMPARE(texts, (QStringList{"Palette renamed to 'N (Copy)'.",
                                     QStringLiteral("Palette 'N (Copy)' saved as '%1'.").arg(path)}));
        // The signal's first argument is N, although the palette is stored as "N (Copy)". A
        // receiver can't take it for the new store name here.
        QCOMPARE(saved.first().first().toString(), QStringLiteral("N"));
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Palette Editor"));
    }

    void saveAsStripsCharactersFromTheFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("spaces, colon, question mark") << "My pal: v2?" << "Mypalv2.xml";
        // The ending alone would be a hidden file the start-up never loads.
        QTest::newRow("nothing left") << " ?:" << "palette.xml";
    }
    void saveAsStripsCharactersFromTheFileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, fileName);
        openDialog();
        m_textAnswers << hmi::ui::TextAnswer{true, name};
        // Nothing was chosen in the list, so this saves the new palette, which needs neither an
        // edit nor a file of its own.
        m_dialog->slotSaveAsBtn();
        const QString path = m_folder + QDir::separator() + fileName;
        // Stripping touches the file name alone; inside the file the name is kept in full.
        QCOMPARE(readFile(path).name, name);
        // Found again by the next start.
        paletteStore().clear();
        // With the store emptied, the entry found next can come from nothing but the file on disk.
        hmi::model::loadPaletteDirectory(m_folder, false);
        QCOMPARE(paletteStore().value(name).filePath, path);
    }

    // Rename writes the palette's own file under the new name; a name another palette
    // holds becomes free first, so the two are not merged.
    void renameKeepsTheFile_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("statusTexts");
        // The place for the path stays open because the temporary folder is not known to the data
        // rows; the test fills it in later.
        QTest::newRow("free name") << "C" << "C" << QStringList{"Palette 'C' saved as '%1'."};
        QTest::newRow("taken name") << "B" << "B (Copy)"
                                    << QStringList{"Palette renamed to 'B (Copy)'.", "Palette 'B (Copy)' saved as '%1'."};
    }
    void renameKeepsTheFile()
    {
        QFETCH(QString, asked);
        QFETCH(QString, stored);
        QFETCH(QStringList, statusTexts);
        const QString fileA = storeUserPalette(paletteOf("A", notMirrored), "A.xml");
        const QString fileB = storeUserPalette(paletteOf("B", QGradientStops{{0.0, blue}, {1.0, green}}), "B.xml");
        openDialog();
        choose("A");
        QSignalSpy messages(statusBar(), &QStatusBar::messageChanged);
        m_textAnswers << hmi::ui::TextAnswer{true, asked};
        m_dialog->slotRenameBtn();

        QCOMPARE(m_textQuestions.first().title, QStringLiteral("Rename Palette"));
        QCOMPARE(m_textQuestions.first().text, QStringLiteral("A"));
        QCOMPARE(readFile(fileA).name, stored);
        // Both "B (Copy)" and "C" sort after "B", so one expected order fits both rows. The old
        // name A has to be gone.
        QCOMPARE(paletteStore().keys(), (QStringList{"B", stored}));
        // The file is still A.xml after the renaming, so a file name does not tell the palette's
        // present name.
        QCOMPARE(paletteStore().value(stored).filePath, fileA);
        QCOMPARE(paletteStore().value(stored).stops, notMirrored);
        // B is checked in the store and on disk: had the taken name been used as it was, A's entry
        // would have replaced B's.
        QCOMPARE(paletteStore().value("B").stops, (QGradientStops{{0.0, blue}, {1.0, green}}));
        QCOMPARE(readFile(fileB).name, QStringLiteral("B"));
        QStringList texts;
        for (const QList<QVariant>& message : messages)
            texts << message.first().toString();
        texts.removeAll(QString());
        // Puts the real path into the expected texts. The text about the renaming has no open
        // place and is meant to stay unchanged.
        for (QString& text : statusTexts)
            text = text.arg(fileA);
        QCOMPARE(texts, statusTexts);
        QCOMPARE(m_dialog->paletteList()->currentText(), stored);
    }

    void exportAddsTheEnding_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("no ending") << "out" << "out.xml";
        // The ending is recognised in either case and kept as typed, so no second one is added.
        QTest::newRow("ending in capitals") << "out.XML" << "out.XML";
        // A foreign ending is not replaced but becomes part of the name, and .xml is added behind
        // it.
        QTest::newRow("other ending") << "out.txt" << "out.txt.xml";
    }
    void exportAddsTheEnding()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        const QString fileA = storeUserPalette(paletteOf("A", notMirrored), "A.xml");
        openDialog();
        choose("A");
        editRamp();
        QTemporaryDir elsewhere;
        m_fileAnswers << elsewhere.filePath(typed);
        m_dialog->slotExportPaletteBtn();

        QCOMPARE(m_fileQuestions.size(), 1);
        QCOMPARE(m_fileQuestions.first().kind, hmi::ui::FileQuestion::SaveFile);
        QCOMPARE(m_fileQuestions.first().caption, QStringLiteral("Save Palette As"));
        QCOMPARE(m_fileQuestions.first().startPath, m_folder);
        const QString path = elsewhere.filePath(written);
        QCOMPARE(readFile(path).name, QStringLiteral("A"));
        // The export writes what the ramp shows, including the edit that was not saved before.
        QCOMPARE(int(readFile(path).stops.size()), 4);
        QCOMPARE(statusBar()->currentMessage(), QStringLiteral("Palette 'A' saved as '%1'.").arg(path));
        // An export clears the mark for changes although the palette's own file has not received
        // them.
        QVERIFY(!ramp()->isModified());
        // The store and the palette's own file stay; a later save writes its own file.
        QCOMPARE(paletteStore().value("A").filePath, fileA);
        QCOMPARE(readFile(fileA).stops, notMirrored);
        // The second press is at 0.7, well away from the stop just added at 0.25, so it adds a
        // fifth stop.
        editRamp(0.7);
        m_dialog->slotSaveBtn();
        // The first edit was still in the editor, so the save brings both into A.xml: three stops
        // and two more. The exported file stays at four, which shows that the export did not
        // become the palette's own file.
        QCOMPARE(int(readFile(fileA).stops.size()), 5);
        QCOMPARE(int(readFile(path).stops.size()), 4);
    }

    void failedExportKeepsTheEdit()
    {
        const QString fileA = storeUserPalette(paletteOf("A", notMirrored), "A.xml");
        openDialog();
        choose("A");
        editRamp();
        QTemporaryDir elsewhere;
        // The folder "missing" is not created, so the file can't be opened for writing.
        m_fileAnswers << elsewhere.filePath(QStringLiteral("missing/out.xml"));
        m_dialog->slotExportPaletteBtn();
        // Just the start of the message is compared, as the rest depends on the cause given for
        // the error.
        QVERIFY(statusBar()->currentMessage().startsWith(QStringLiteral("Can't save palette, error: ")));
        QVERIFY(ramp()->isModified());
        QCOMPARE(paletteStore().value("A").filePath, fileA);
    }

    void importAddsAPalette_data()
    {
        QTest::addColumn<bool>("fromElsewhere");
        QTest::addColumn<QString>("storedName");
        QTest::newRow("from elsewhere, name taken") << true << "N (Copy)";
        QTest::newRow("from the palette folder, name taken") << false << "N (Copy)";
    }
    void importAddsAPalette()
    {
        QFETCH(bool, fromElsewhere);
        QFETCH(QString, storedName);
        storeUserPalette(paletteOf("N", notMirrored), "N.xml");
        QTemporaryDir elsewhere;
        const QString source = (fromElsewhere ? elsewhere.path() : m_folder) + QStringLiteral("/import.xml");
        // The file holds the name of a stored palette but other stops, so the two can be told
        // apart after the import.
        PaletteFile().save(paletteOf("N", mirroredFive), source);
        openDialog();
        m_fileAnswers << source;
        m_dialog->slotImportPaletteBtn();

        QCOMPARE(m_fileQuestions.first().kind, hmi::ui::FileQuestion::OpenFile);
        QCOMPARE(m_fileQuestions.first().caption, QStringLiteral("Open Palette File"));
        // A file from elsewhere is copied into the palette folder under its own file name; one
        // that is there already is used in place. Both cases end at the same path.
        const QString copy = m_folder + QDir::separator() + QStringLiteral("import.xml");
        // The two paths may differ in their separators, since the source was put together with a
        // slash, so both are normalised first.
        QCOMPARE(QDir::cleanPath(paletteStore().value(storedName).filePath), QDir::cleanPath(copy));
        QCOMPARE(paletteStore().value(storedName).stops, mirroredFive);
        QVERIFY(!paletteStore().value(storedName).builtIn);
        QCOMPARE(paletteStore().value("N").stops, notMirrored);
        QCOMPARE(readFile(copy).stops, mirroredFive);
        // The name inside the file is checked for the copy alone. For a file already in the folder
        // the test settles just the name in the store.
        if (fromElsewhere)
            QCOMPARE(readFile(copy).name, storedName);
        QCOMPARE(m_dialog->paletteList()->currentText(), storedName);
        QCOMPARE(statusBar()->currentMessage(), QStringLiteral("Palette file '%1' loaded.").arg(storedName));
        QVERIFY(m_boxes.isEmpty());
    }

    // A copy whose file name is taken in the palette folder gets the next free number;
    // the file already there stays as it was.
    void importCopyTakesAFreeFileName()
    {
        const QString present = storeUserPalette(paletteOf("Present", notMirrored), "import.xml");
        QTemporaryDir elsewhere;
        const QString source = elsewhere.filePath(QStringLiteral("import.xml"));
        PaletteFile().save(paletteOf("Imported", mirroredFive), source);
        openDialog();
        m_fileAnswers << source;
        m_dialog->slotImportPaletteBtn();

        // The palette is called Imported, but the copy is named after the source file, and
        // import.xml is taken by another palette.
        const QString copy = m_folder + QDir::separator() + QStringLiteral("import2.xml");
        QCOMPARE(paletteStore().value("Imported").filePath, copy);
        QCOMPARE(readFile(copy).name, QStringLiteral("Imported"));
        QCOMPARE(readFile(present).name, QStringLiteral("Present"));
    }

    // A refused file leaves the editor, the store and the palette folder as they were:
    // a copy the import made goes again, a file that was there already stays.
    void refusedImportChangesNothing_data()
    {
        QTest::addColumn<QString>("sourceFolder"); // "elsewhere" or "palettes"
        QTest::addColumn<bool>("nameTakenInFolder");
        QTest::addColumn<QStringList>("filesAfter");
        QTest::newRow("copy made") << "elsewhere" << false << QStringList{"A.xml"};
        // Here one.xml is in the folder beforehand, so the copy needs another name. Afterwards
        // one.xml is still there and no numbered file is left beside it.
        QTest::newRow("copy made under a free number") << "elsewhere" << true << QStringList{"A.xml", "one.xml"};
        QTest::newRow("already in the folder") << "palettes" << true << QStringList{"A.xml", "one.xml"};
    }
    void refusedImportChangesNothing()
    {
        QFETCH(QString, sourceFolder);
        QFETCH(bool, nameTakenInFolder);
        QFETCH(QStringList, filesAfter);
        storeUserPalette(paletteOf("A", notMirrored), "A.xml");
        const QString inFolder = m_folder + QDir::separator() + QStringLiteral("one.xml");
        // A single stop is below the two that an import demands. The file itself can be saved and
        // read, so it is refused for its contents.
        const Palette oneColour = paletteOf("One", QGradientStops{{0.0, blue}});
        if (nameTakenInFolder)
            PaletteFile().save(oneColour, inFolder);
        QTemporaryDir elsewhere;
        const QString source = sourceFolder == QLatin1String("palettes") ? inFolder : elsewhere.filePath("one.xml");
        PaletteFile().save(oneColour, source);
        openDialog();
        choose("A");
        m_fileAnswers << source;
        m_dialog->slotImportPaletteBtn();

        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes.first().icon, int(QMessageBox::Critical));
        // The message names the file the user picked, not the copy made from it.
        QCOMPARE(m_boxes.first().text, QStringLiteral("Palette file '%1' could not be imported.").arg(source));
        QCOMPARE(m_boxes.first().informativeText,
                 QStringLiteral("Empty palette: Palette must have at least 2 color elements."));
        QCOMPARE(m_boxes.first().buttons, QStringList{"OK"});
        QCOMPARE(m_boxes.first().defaultButton, QStringLiteral("OK"));
        // The folder is listed in full, so a copy left behind under whatever name would show.
        QCOMPARE(QDir(m_folder).entryList(QDir::Files, QDir::Name), filesAfter);
        QCOMPARE(paletteStore().keys(), QStringList{"A"});
        QCOMPARE(m_dialog->paletteList()->currentText(), QStringLiteral("A"));
        QCOMPARE(ramp()->stops(), notMirrored);
    }

    // A file that cannot be written leaves the store and the editor as they were, and
    // the edited palette keeps its own file.
    void failedSaveAsChangesNothing()
    {
        QTemporaryDir elsewhere;
        // A's file lies outside the palette folder, so that folder can be removed while A can
        // still be saved.
        const QString own = elsewhere.filePath(QStringLiteral("A.xml"));
        Palette palette = paletteOf("A", notMirrored);
        PaletteFile().save(palette, own);
        palette.filePath = own;
        paletteStore().insert("A", palette);
        openDialog();
        choose("A");
        editRamp();
        // With the palette folder gone, the new file has no place to be written. It is removed
        // after the dialog was opened and the edit made, just before the save.
        QVERIFY(QDir(m_folder).removeRecursively());
        QSignalSpy saved(m_dialog.get(), &PalettesDialog::palettesChanged);
        m_textAnswers << hmi::ui::TextAnswer{true, QStringLiteral("New")};
        m_dialog->slotSaveAsBtn();

        QVERIFY(statusBar()->currentMessage().startsWith(QStringLiteral("Can't save palette, error: ")));
        // "New" must not be in the store: an entry without a written file would be lost at the
        // next start.
        QCOMPARE(paletteStore().keys(), QStringList{"A"});
        QCOMPARE(saved.size(), 0);
        QVERIFY(ramp()->isModified());
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Palette Editor *"));
        // An ordinary save right after the failure shows that A still points to its old file and
        // that the edit was kept, with four stops.
        m_dialog->slotSaveBtn();
        QCOMPARE(int(readFile(own).stops.size()), 4);
    }
};

QTEST_MAIN(TestPalettesDialog)
#include "tst_palettesdialog.moc"
