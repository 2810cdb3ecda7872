/*
 * Lets the user edit, save, rename, import, export and apply palettes kept in a shared store and
 * in XML files. The private record holds the editing state: editedKey is the store key, empty for
 * a new palette, filePath its file, and readOnly tells that saving needs a new file; the ramp
 * holds the stops and the modified flag. Actions that replace or leave the edited palette call
 * maybeSave first, which may still save under the old state. showPalette fills the editor from a
 * palette, and savePalette writes the file before it updates the store, the list and the editor.
 */
#include "palettes/palettesdialog.h"
#include "palettes/palettesdialog_p.h"

#include "base/exception.h"
#include "base/logger.h"
#include "base/messagechoice.h"
#include "model/palettes/palettefile.h"
#include "model/palettes/palettestore.h"
#include "palettes/palettecolor.h"
#include "palettes/palettenames.h"
#include "palettes/specialcolorbutton.h"
#include "ui/filedialogs.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

namespace hmi::palettes {

using hmi::model::Palette;
using hmi::model::PaletteFile;
using hmi::model::paletteStore;

namespace {

// In milliseconds, as QStatusBar::showMessage takes it.
constexpr int palettesDialogStatusTimeout = 4000;
constexpr char palettesDialogXmlEnding[] = ".xml";

// For text of the dialog itself; PalettesDialogPrivate::text uses another context. A translation
// is looked up by context and source text together, so moving a string from one function to the
// other loses its translation.
QString palettesDialogText(const char* source)
{
    return QCoreApplication::translate("hmi::palettes::PalettesDialog", source);
}

// The stops of a new palette, by scale: 0..100, or mirrored on -100..100.
QGradientStops palettesDialogNewStops(bool symmetric)
{
    // These three are the upper half of the five below: the stops at 0.5, 0.75 and 1 stretched to
    // 0, 0.5 and 1. Both scales therefore start from the same green, yellow and red palette.
    if (!symmetric)
        return {{0.0, QColor(Qt::green)}, {0.5, QColor(Qt::yellow)}, {1.0, QColor(Qt::red)}};
    return {{0.0, QColor(Qt::red)},
            {0.25, QColor(Qt::yellow)},
            {0.5, QColor(Qt::green)},
            {0.75, QColor(Qt::yellow)},
            {1.0, QColor(Qt::red)}};
}

// Whether the colours read the same from both ends; only such a palette can be shown as
// its upper half on the 0..100 scale.
bool palettesDialogIsMirrored(const QGradientStops& stops)
{
    // Pairs are compared from the ends inwards: with five stops 0 with 4 and 1 with 3, while the
    // middle one needs no partner. A list of no stop or one counts as mirrored.
    const int count = int(stops.size());
    for (int k = 0; k < count / 2; ++k) {
        if (stops.at(k).second != stops.at(count - 1 - k).second)
            return false;
    }
    return true;
}

// The ramp takes two stops at least. A stored palette may hold fewer (the start-up
// loads such files); it is shown as a gradient of its stops paints: one stop is one
// colour over the whole ramp, no stop QGradient's default from black to white.
QGradientStops palettesDialogLoadableStops(const QGradientStops& stops)
{
    if (stops.size() >= 2)
        return stops;
    if (stops.size() == 1)
        return {{0.0, stops.first().second}, {1.0, stops.first().second}};
    return {{0.0, QColor(Qt::black)}, {1.0, QColor(Qt::white)}};
}

} // namespace

// --- private record ----------------------------------------------------------------------

PalettesDialogPrivate::PalettesDialogPrivate(PalettesDialog* owner)
    : dialog(owner)
{
}

QString PalettesDialogPrivate::text(const char* source)
{
    return QCoreApplication::translate("PalettesDialogPrivate", source);
}

// Puts the editor into the state of a palette that has neither a store key nor a file. It replaces
// the edited stops without asking, so callers settle unsaved changes first.
void PalettesDialogPrivate::newPalette()
{
    // A new palette has no file to overwrite. Treating it like a built-in one turns Save off and
    // sends maybeSave to the Save As question.
    readOnly = true;
    editedKey.clear();
    saveButton->setEnabled(false);
    renameButton->setEnabled(false);
    renameButton->setVisible(false);
    // showPalette may have locked the scale for a palette that does not fit 0..100; the new stops
    // exist for both scales.
    scaleList->setEnabled(true);
    selectEntry(QString());
    // Needs editedKey to be cleared already, as the button's state depends on it.
    dialog->updateApplyButton();
    QGradientStops stops = palettesDialogNewStops(scaleList->currentIndex() != 0);
    // Loading also clears the modified flag and emits rampChanged, which brings the window title
    // up to date.
    ramp->setStops(stops, scaleList->currentIndex() != 0);
    noDataButton->setColor(QColor(QStringLiteral("black")));
    noIftButton->setColor(QColor(QStringLiteral("yellow")));
    filteredButton->setColor(QColor(QStringLiteral("red")));
}

void PalettesDialogPrivate::rebuildPaletteList()
{
    // Clearing and filling would change the current row and so run onPalettesComboChanged, which
    // could ask about unsaved edits or load a palette. The list is left on its first row, so a
    // caller selects the wanted entry afterwards.
    const bool blocked = paletteList->blockSignals(true);
    paletteList->clear();
    paletteList->addItem(QStringLiteral("-- ") + palettesDialogText("New Palette") + QStringLiteral(" --"), QString());
    paletteList->insertSeparator(1);
    const QIcon readOnlyIcon(QStringLiteral(":/icons/menus/readonly.png"));
    const hmi::model::PaletteStore& store = paletteStore();
    for (auto it = store.cbegin(); it != store.cend(); ++it) {
        // The row shows the translated name, while the item data keeps the untranslated store key.
        // Lookups in the store must use the data, not the text.
        const QString shown = QCoreApplication::translate("List_Member", it.key().toUtf8().constData());
        if (it->builtIn)
            paletteList->addItem(readOnlyIcon, shown, it.key());
        else
            paletteList->addItem(shown, it.key());
    }
    paletteList->blockSignals(blocked);
}

// Moves the list to a palette without loading it, for cases where the editor already shows it or
// is about to. An empty or unknown name selects the first row, the new palette.
void PalettesDialogPrivate::selectEntry(const QString& name)
{
    int index = 0;
    if (!name.isEmpty()) {
        // Rows 0 and 1 are the new palette entry and the separator, so the stored palettes start
        // at 2.
        for (int i = 2; i < paletteList->count(); ++i) {
            if (paletteList->itemData(i).toString() == name) {
                index = i;
                break;
            }
        }
    }
    const bool blocked = paletteList->blockSignals(true);
    paletteList->setCurrentIndex(index);
    // Restores the earlier state instead of simply unblocking, so that a caller that had blocked
    // the signals keeps them blocked.
    paletteList->blockSignals(blocked);
}

QString PalettesDialogPrivate::uniqueName(const QString& name) const
{
    return uniquePaletteName(name, paletteStore());
}

QString PalettesDialogPrivate::copyName(const QString& base, int n) const
{
    return hmi::palettes::copyName(base, n, paletteStore());
}

// Collects the editor's contents into a palette under the given name. The file path is copied from
// filePath, so a caller that writes elsewhere sets filePath before the call.
Palette PalettesDialogPrivate::editedPalette(const QString& name) const
{
    Palette palette;
    palette.name = name;
    // The file keeps the -100..100 form; the 0..100 ramp is its mirrored upper half.
    if (scaleList->currentIndex() == 0) {
        // The ramp is switched to the full scale just to read its stops and then switched back.
        // The scale list is not touched and the modified flag stays as it was, so the user's
        // choice and unsaved state survive the read.
        ramp->setScaleMode(1);
        palette.stops = ramp->stops();
        ramp->setScaleMode(0);
    } else {
        palette.stops = ramp->stops();
    }
    palette.noDataColor = noDataButton->color();
    palette.noIftColor = noIftButton->color();
    palette.filteredColor = filteredButton->color();
    // Whatever the editor writes is a user palette, even when it began as a built-in one.
    palette.builtIn = false;
    palette.filePath = filePath;
    return palette;
}

QString PalettesDialogPrivate::editedName() const
{
    // A palette without a key goes by the text of the first list row.
    return editedKey.isEmpty() ? paletteList->itemText(0) : editedKey;
}

void PalettesDialogPrivate::setModified(bool modified)
{
    ramp->setModified(modified);
    // The ramp's own setter only stores the flag. The signal is sent here because onPaletteChanged
    // updates the title's asterisk from it.
    emit ramp->rampChanged();
}

void PalettesDialogPrivate::showStatus(const QString& message)
{
    statusBar->showMessage(message, palettesDialogStatusTimeout);
}

// --- dialog ------------------------------------------------------------------------------

PalettesDialog::PalettesDialog(QWidget* parent, const QString& objectName)
    : QDialog(parent)
    , d(new PalettesDialogPrivate(this))
{
    setObjectName(objectName);
    setWindowTitle(palettesDialogText("Palette Editor"));
    auto* layout = new QVBoxLayout(this);

    auto* menuBar = new QMenuBar(this);
    QMenu* fileMenu = menuBar->addMenu(palettesDialogText("&File"));
    d->addAction(QStringLiteral("file_newPalette"), QStringLiteral(":/icons/menus/file/new.png"),
                 palettesDialogText("&New Palette"), QKeySequence::New, QString(), 0, true, false, false);
    d->addAction(QStringLiteral("file_importPalette"), QStringLiteral(":/icons/menus/file/open.png"),
                 palettesDialogText("&Import Palette"), QKeySequence::Open, QString(), 0, true, false, false);
    d->addAction(QStringLiteral("file_exportPalette"), QStringLiteral(":/icons/menus/file/save.png"),
                 palettesDialogText("&Export Palette"), QKeySequence::Save, QString(), 0, true, false, false);
    d->addAction(QStringLiteral("file_close"), QStringLiteral(":/icons/menus/exit.png"), palettesDialogText("&Close"),
                 QKeySequence::Quit, QString(), 0, true, false, false);
    QAction* newAction = d->action(QStringLiteral("file_newPalette"));
    QAction* importAction = d->action(QStringLiteral("file_importPalette"));
    QAction* exportAction = d->action(QStringLiteral("file_exportPalette"));
    QAction* closeAction = d->action(QStringLiteral("file_close"));
    // Object names let the actions be found through findChild, as with the widgets below.
    for (const char* name : {"file_newPalette", "file_importPalette", "file_exportPalette", "file_close"})
        d->action(QLatin1String(name))->setObjectName(QLatin1String(name));
    fileMenu->addAction(newAction);
    fileMenu->addSeparator();
    fileMenu->addAction(importAction);
    fileMenu->addAction(exportAction);
    fileMenu->addSeparator();
    fileMenu->addAction(closeAction);
    layout->setMenuBar(menuBar);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(PalettesDialogPrivate::text("Palette Name:"), this));
    d->paletteList = new QComboBox(this);
    d->paletteList->setObjectName(QStringLiteral("paletteList"));
    nameRow->addWidget(d->paletteList);
    d->renameButton = new QPushButton(PalettesDialogPrivate::text("Rename..."), this);
    d->renameButton->setObjectName(QStringLiteral("renameButton"));
    nameRow->addWidget(d->renameButton);
    nameRow->addStretch();
    nameRow->addWidget(new QLabel(PalettesDialogPrivate::text("Scale:"), this));
    d->scaleList = new QComboBox(this);
    d->scaleList->setObjectName(QStringLiteral("scaleList"));
    d->scaleList->addItem(QIcon(QStringLiteral(":/icons/menus/views/ruler0_100.png")), QStringLiteral("0-100"));
    d->scaleList->addItem(QIcon(QStringLiteral(":/icons/menus/views/ruler-100_100.png")), QStringLiteral("100-0-100"));
    nameRow->addWidget(d->scaleList);
    layout->addLayout(nameRow);

    auto* editRow = new QHBoxLayout;
    auto* specialBox = new QGroupBox(this);
    auto* specialGrid = new QGridLayout(specialBox);
    // Adds one labelled row and returns its button. The label arrives as a variable, so the calls
    // mark their texts with QT_TRANSLATE_NOOP for the translation tools to find.
    const auto addSpecial = [&](int row, const char* label, const char* name) {
        specialGrid->addWidget(new QLabel(PalettesDialogPrivate::text(label), specialBox), row, 0);
        auto* button = new SpecialColorButton(specialBox);
        button->setObjectName(QLatin1String(name));
        specialGrid->addWidget(button, row, 1);
        return button;
    };
    d->noDataButton = addSpecial(0, QT_TRANSLATE_NOOP("PalettesDialogPrivate", "No Data"), "noDataButton");
    d->noIftButton = addSpecial(1, QT_TRANSLATE_NOOP("PalettesDialogPrivate", "No IFT"), "noIftButton");
    d->filteredButton = addSpecial(2, QT_TRANSLATE_NOOP("PalettesDialogPrivate", "Filtered"), "filteredButton");
    editRow->addWidget(specialBox);
    d->ramp = new PaletteColor(this, 100.0, 0.0);
    d->ramp->setObjectName(QStringLiteral("ramp"));
    // The stretch factor gives the ramp the spare width, while the box of special colours keeps
    // its own.
    editRow->addWidget(d->ramp, 1);
    layout->addLayout(editRow);

    layout->addStretch();
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    d->applyButton = new QPushButton(PalettesDialogPrivate::text("Apply to View"), this);
    d->applyButton->setObjectName(QStringLiteral("applyButton"));
    // Stays hidden until setApplyOffered turns it on, as not every use of the dialog has a view to
    // apply to.
    d->applyButton->setVisible(false);
    buttonRow->addWidget(d->applyButton);
    d->saveButton = new QPushButton(PalettesDialogPrivate::text("Save"), this);
    d->saveButton->setObjectName(QStringLiteral("saveButton"));
    d->saveAsButton = new QPushButton(PalettesDialogPrivate::text("Save As..."), this);
    d->saveAsButton->setObjectName(QStringLiteral("saveAsButton"));
    d->closeButton = new QPushButton(PalettesDialogPrivate::text("Close"), this);
    d->closeButton->setObjectName(QStringLiteral("closeButton"));
    buttonRow->addWidget(d->saveButton);
    buttonRow->addWidget(d->saveAsButton);
    buttonRow->addWidget(d->closeButton);
    layout->addLayout(buttonRow);

    d->statusBar = new QStatusBar(this);
    d->statusBar->setObjectName(QStringLiteral("statusBar"));
    layout->addWidget(d->statusBar);

    connect(newAction, &QAction::triggered, this, &PalettesDialog::slotNewPaletteBtn);
    connect(importAction, &QAction::triggered, this, &PalettesDialog::slotImportPaletteBtn);
    connect(exportAction, &QAction::triggered, this, &PalettesDialog::slotExportPaletteBtn);
    connect(closeAction, &QAction::triggered, this, &QDialog::close);
    connect(d->renameButton, &QPushButton::clicked, this, &PalettesDialog::slotRenameBtn);
    connect(d->saveButton, &QPushButton::clicked, this, &PalettesDialog::slotSaveBtn);
    connect(d->saveAsButton, &QPushButton::clicked, this, &PalettesDialog::slotSaveAsBtn);
    connect(d->closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(d->applyButton, &QPushButton::clicked, this, &PalettesDialog::slotApplyBtn);
    // The three buttons share one slot, which tells them apart by the sender.
    for (SpecialColorButton* button : {d->noDataButton, d->noIftButton, d->filteredButton})
        connect(button, &QPushButton::clicked, this, &PalettesDialog::onSpecialColorButtonClicked);
    // Connected before newPalette runs below, so the first load already reaches onPaletteChanged.
    connect(d->ramp, &PaletteColor::rampChanged, this, &PalettesDialog::onPaletteChanged);

    // The list must be filled before newPalette selects its first row. Both lists are connected
    // only after this, so that setting up the start state runs neither of their handlers.
    d->rebuildPaletteList();
    d->newPalette();
    connect(d->scaleList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PalettesDialog::onScaleComboxChanged);
    connect(d->paletteList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PalettesDialog::onPalettesComboChanged);
}

PalettesDialog::~PalettesDialog()
{
    // The widgets the record points to are children of the dialog and are deleted later, by the
    // base class destructor.
    delete d;
}

QComboBox* PalettesDialog::paletteList() const
{
    return d->paletteList;
}

void PalettesDialog::setApplyOffered(bool offered)
{
    d->applyOffered = offered;
    d->applyButton->setVisible(offered);
    updateApplyButton();
}

void PalettesDialog::updateApplyButton()
{
    // A new palette has no store key, and the view is given a palette by its key, so there is
    // nothing to apply before the first save.
    d->applyButton->setEnabled(d->applyOffered && !d->editedKey.isEmpty());
}

void PalettesDialog::selectPalette(const QString& name)
{
    // The separator row has no text either: an empty name names no palette.
    const int index = d->paletteList->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    const bool separator =
        index >= 0 && d->paletteList->itemData(index, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator");
    // Changing the row is enough: the list's signal runs onPalettesComboChanged, which asks about
    // unsaved edits and loads the palette. When the row is current already, no signal comes and
    // the editor stays as it is.
    if (index >= 0 && !separator)
        d->paletteList->setCurrentIndex(index);
}

// Loads a palette into every part of the editor and makes it the edited one. It asks nothing and
// does not move the list; callers do both where needed.
void PalettesDialog::showPalette(const Palette& palette)
{
    const QGradientStops allStops = palettesDialogLoadableStops(palette.stops);
    // For a mirrored palette with stops at 0, 0.25, 0.5, 0.75 and 1 the last three remain, and
    // setStops stretches them to 0, 0.5 and 1.
    QGradientStops upperHalf = allStops;
    upperHalf.erase(std::remove_if(upperHalf.begin(), upperHalf.end(),
                                   [](const QGradientStop& stop) { return stop.first < 0.5; }),
                    upperHalf.end());
    // An upper half of fewer than two stops cannot be loaded either: the ramp would keep
    // showing the palette shown before.
    const bool halfScaleFits =
        allStops.size() != 2 && palettesDialogIsMirrored(allStops) && upperHalf.size() >= 2;
    if (!halfScaleFits) {
        // The ramp still holds the previous palette here. With signals on, onScaleComboxChanged
        // would convert those stops just before they are replaced.
        const bool blocked = d->scaleList->blockSignals(true);
        d->scaleList->setCurrentIndex(1);
        d->scaleList->blockSignals(blocked);
    }
    // When the half scale fits, the scale chosen last is kept and can be changed; otherwise the
    // list is locked on the full scale, since 0..100 would drop the lower half.
    d->scaleList->setEnabled(halfScaleFits);
    // A copy that may be changed, because setStops writes the stretched positions back into it.
    QGradientStops stops = d->scaleList->currentIndex() == 0 ? upperHalf : allStops;
    d->ramp->setStops(stops, d->scaleList->currentIndex() != 0);
    d->noDataButton->setColor(palette.noDataColor);
    d->noIftButton->setColor(palette.noIftColor);
    d->filteredButton->setColor(palette.filteredColor);
    d->readOnly = palette.builtIn;
    d->saveButton->setEnabled(!d->readOnly);
    d->renameButton->setEnabled(!d->readOnly);
    d->renameButton->setVisible(!d->readOnly);
    d->filePath = palette.filePath;
    // Must be set before updateApplyButton, which reads it.
    d->editedKey = palette.name;
    updateApplyButton();
}

// Returns true when the caller may go on: nothing was modified, the user discarded the changes, or
// they were saved. Discarding leaves the modified flag set until another palette is loaded or the
// flag is cleared. A save may rebuild the list and change editedKey, so callers take what they
// need from the list beforehand.
bool PalettesDialog::maybeSave()
{
    if (!d->ramp->isModified())
        return true;
    hmi::ChoiceBox question;
    question.icon = hmi::MessageQuestion;
    question.text = palettesDialogText("The palette has been modified.");
    question.informativeText = palettesDialogText("Do you want to save your changes?");
    question.choices = {{palettesDialogText("&Discard Changes"), hmi::MessageDestructiveRole},
                        {palettesDialogText("&Cancel"), hmi::MessageRejectRole},
                        {palettesDialogText("&Save"), hmi::MessageAcceptRole}};
    question.defaultIndex = 2;
    switch (hmi::showChoiceBox(question)) {
    case hmi::MessageDestructiveRole:
        return true;
    case hmi::MessageAcceptRole:
        break;
    // Every role other than the two above counts as Cancel, so the edits are kept.
    default:
        return false;
    }
    // The edited palette goes to its own file under the name it was shown with, even
    // when the list shows the next choice already; without a file of its own it needs a
    // new name and file.
    try {
        if (d->readOnly || d->filePath.isEmpty())
            return saveAsNewPalette();
        savePalette(d->editedKey, true);
        return true;
    } catch (const hmi::Exception& e) {
        // savePalette has already shown the error in the status bar. Returning false stops the
        // caller from replacing edits that did not reach the disk.
        hmi::logError(e.message());
        return false;
    }
}

// Returns false when the user cancels or leaves the name empty. A failed save leaves as an
// exception, which the callers log.
bool PalettesDialog::saveAsNewPalette()
{
    // The proposal is free in the store, so saving a copy of "Rainbow" suggests "Rainbow (Copy)".
    const QString proposal = d->uniqueName(d->editedName());
    const hmi::ui::TextAnswer answer = hmi::ui::askText(this, palettesDialogText("Save As New Palette"),
                                                        palettesDialogText("Palette name:"), QLineEdit::Normal,
                                                        proposal);
    if (!answer.accepted || answer.text.isEmpty())
        return false;
    savePalette(answer.text, false);
    return true;
}

// With overwrite the edited palette keeps its file, and its store key is replaced by the requested
// name, which covers both Save and Rename. Without it a new file and a new entry are made and the
// old ones stay. The store is changed only after the file was written, so a failed save leaves it
// untouched.
void PalettesDialog::savePalette(const QString& requested, bool overwrite)
{
    hmi::model::PaletteStore& store = paletteStore();
    QString name = requested;
    // Kept so that a failed Save As does not leave the editor pointing at a file that was not
    // written.
    const QString previousPath = d->filePath;
    if (!overwrite)
        d->filePath = freeFilePath(paletteFolder(), paletteFileBase(requested), QLatin1String(palettesDialogXmlEnding));
    // A name another palette holds would merge the two in the store.
    if ((!overwrite || name != d->editedKey) && store.contains(name)) {
        // A plain Save does not get here: its name is in the store, but as its own entry. Renaming
        // to a taken "Rainbow" yields "Rainbow (Copy)".
        name = d->uniqueName(name);
        d->showStatus(palettesDialogText("Palette renamed to '%1'.").arg(name));
    }
    // Comes after filePath and name are final, as both are copied into the palette.
    Palette palette = d->editedPalette(name);
    try {
        PaletteFile().save(palette, d->filePath);
    } catch (const hmi::Exception& e) {
        d->filePath = previousPath;
        d->showStatus(palettesDialogText("Can't save palette, error: %1").arg(e.message()));
        // Thrown again so that callers know the edits are still unsaved.
        throw hmi::Exception(PalettesDialogPrivate::text("PalettesDialogPrivate: Can't save palette, error: %1")
                                 .arg(e.message()),
                             hmi::FileError);
    }
    d->setModified(false);
    d->showStatus(palettesDialogText("Palette '%1' saved as '%2'.").arg(name, d->filePath));
    // Removed under the old key before the insertion. After a rename from A to B the store would
    // otherwise list both, with the same file behind them.
    if (overwrite)
        store.remove(d->editedKey);
    if (!palette.stops.isEmpty()) {
        auto stored = store.find(name);
        if (stored == store.end()) {
            store.insert(name, palette);
        } else {
            stored->stops = palette.stops;
            stored->noDataColor = palette.noDataColor;
            stored->noIftColor = palette.noIftColor;
            stored->filteredColor = palette.filteredColor;
            stored->builtIn = palette.builtIn;
            stored->filePath = palette.filePath;
        }
    }
    d->rebuildPaletteList();
    d->selectEntry(name);
    // Showing the stored palette moves the editor over to it. After Save As from a built-in
    // palette, editedKey and filePath now name the copy, and Save and Rename become available.
    const auto stored = store.constFind(name);
    if (stored != store.cend())
        showPalette(*stored);
    emit palettesChanged(requested);
}

void PalettesDialog::onScaleComboxChanged(int)
{
    d->ramp->setScaleMode(d->scaleList->currentIndex());
}

void PalettesDialog::onPalettesComboChanged(int index)
{
    if (index < 0)
        return;
    // Read before maybeSave, because a save rebuilds the list and the index may then belong to
    // another palette.
    const QString name = d->paletteList->itemData(index).toString();
    // Saving clears the flag, so it has to be remembered here for the test further down.
    const bool wasModified = d->ramp->isModified();
    if (!maybeSave()) {
        // The list goes back to the palette the editor still shows.
        d->selectEntry(d->editedKey);
        return;
    }
    // The new palette keeps row 0 through a rebuild, so the index is still good after a save.
    // newPalette also puts the list back on that row.
    if (index == 0) {
        d->newPalette();
        return;
    }
    if (wasModified) {
        // After Discard Changes the flag is still set. Clearing it here removes the asterisk
        // before the chosen palette is loaded.
        d->setModified(false);
        // A save rebuilt the list and chose the saved palette.
        d->selectEntry(name);
    }
    const auto stored = paletteStore().constFind(name);
    if (stored != paletteStore().cend())
        showPalette(*stored);
}

void PalettesDialog::onSpecialColorButtonClicked()
{
    auto* button = qobject_cast<SpecialColorButton*>(sender());
    if (!button)
        return;
    // The dialog starts from the button's present colour, and an invalid answer leaves that colour
    // in place.
    const QColor color = hmi::ui::askColor(button->color(), this, QString());
    if (color.isValid())
        button->setColor(color);
}

void PalettesDialog::onPaletteChanged()
{
    const QString title = palettesDialogText("Palette Editor");
    // Runs on edits and loads of the ramp and on the signal sent by setModified, so the asterisk
    // follows the flag.
    setWindowTitle(d->ramp->isModified() ? title + QStringLiteral(" *") : title);
}

void PalettesDialog::slotNewPaletteBtn()
{
    if (maybeSave())
        d->newPalette();
}

void PalettesDialog::slotSaveBtn()
{
    if (d->readOnly)
        return;
    try {
        savePalette(d->editedKey, true);
    } catch (const hmi::Exception& e) {
        hmi::logError(e.message());
    }
}

void PalettesDialog::slotSaveAsBtn()
{
    try {
        saveAsNewPalette();
    } catch (const hmi::Exception& e) {
        hmi::logError(e.message());
    }
}

void PalettesDialog::slotRenameBtn()
{
    if (d->readOnly)
        return;
    const hmi::ui::TextAnswer answer = hmi::ui::askText(this, palettesDialogText("Rename Palette"),
                                                        palettesDialogText("Palette name:"), QLineEdit::Normal,
                                                        d->editedName());
    if (!answer.accepted || answer.text.isEmpty())
        return;
    try {
        // Rename is a save under another key: the file stays where it is and unsaved edits are
        // written along with the new name. Entering the present name amounts to a plain Save.
        savePalette(answer.text, true);
    } catch (const hmi::Exception& e) {
        hmi::logError(e.message());
    }
}

// Writes the edited palette to a chosen file without touching the store, the list or the palette's
// own path.
void PalettesDialog::slotExportPaletteBtn()
{
    QString path = hmi::ui::askSaveFileName(this, palettesDialogText("Save Palette As"), paletteFolder(),
                                            palettesDialogText("Xml files (*.xml)"));
    if (path.isEmpty())
        return;
    // The comparison ignores case: "map.XML" stays as it is, while "map" becomes "map.xml".
    if (!path.endsWith(QLatin1String(palettesDialogXmlEnding), Qt::CaseInsensitive))
        path += QLatin1String(palettesDialogXmlEnding);
    const QString ownPath = d->filePath;
    // editedPalette takes the path from the record, so the export path is lent to it for this one
    // call. The own path is back before the file is written, and a failed export cannot change
    // where Save writes.
    d->filePath = path;
    const Palette palette = d->editedPalette(d->editedName());
    d->filePath = ownPath;
    try {
        PaletteFile().save(palette, path);
    } catch (const hmi::Exception& e) {
        d->showStatus(palettesDialogText("Can't save palette, error: %1").arg(e.message()));
        hmi::logError(PalettesDialogPrivate::text("PalettesDialogPrivate: Can't save palette, error: %1").arg(e.message()));
        return;
    }
    d->setModified(false);
    d->showStatus(palettesDialogText("Palette '%1' saved as '%2'.").arg(palette.name, path));
}

void PalettesDialog::slotApplyBtn()
{
    if (!d->applyOffered || !maybeSave())
        return;
    // After a save the edited palette is the stored one; after Discard Changes the editor
    // goes back to the stored one, which is what the view is given.
    const auto stored = paletteStore().constFind(d->editedKey);
    // Discarding a new palette leaves no key, and so nothing stored that could be applied.
    if (d->editedKey.isEmpty() || stored == paletteStore().cend())
        return;
    if (d->ramp->isModified()) {
        showPalette(*stored);
        d->setModified(false);
    }
    const QString name = stored.key();
    d->showStatus(palettesDialogText("Palette '%1' applied to the view.").arg(name));
    emit paletteApplied(name);
}

// A file from outside the palette folder is copied into it first, and the copy becomes the
// palette's file, so later saves leave the chosen file alone. Failures in between are thrown to
// the one handler at the end, which removes the copy and tells the user.
void PalettesDialog::slotImportPaletteBtn()
{
    if (!maybeSave())
        return;
    const QString folder = paletteFolder();
    const QString chosen = hmi::ui::askOpenFileName(this, palettesDialogText("Open Palette File"), folder,
                                                    palettesDialogText("Xml Files (*.xml)"));
    if (chosen.isEmpty() || !QFileInfo(chosen).isFile())
        return;
    QString path = chosen;
    // Only a copy this import made is removed again when the import fails.
    QString madeCopy;
    try {
        const QFileInfo chosenInfo(chosen);
        // Both paths are cleaned so that a trailing slash or a "." part does not make one folder
        // look like two. A file already in the palette folder is loaded where it is.
        if (QDir::cleanPath(chosenInfo.absolutePath()) != QDir::cleanPath(QDir(folder).absolutePath())) {
            if (!QDir().mkpath(folder))
                throw hmi::Exception(palettesDialogText("Could not create directory %1.").arg(folder), hmi::FileError);
            // completeBaseName and suffix split at the last dot: "my.map.xml" gives "my.map" and
            // ".xml", and a taken name becomes "my.map2.xml".
            const QString ending = chosenInfo.suffix().isEmpty() ? QString() : QLatin1Char('.') + chosenInfo.suffix();
            const QString target = freeFilePath(folder, chosenInfo.completeBaseName(), ending);
            if (!QFile::copy(chosen, target))
                throw hmi::Exception(palettesDialogText("The file could not be copied to %1.").arg(target), hmi::FileError);
            // Set only once the copy exists; until then the error path has nothing to remove.
            madeCopy = target;
            path = target;
        }
        Palette palette;
        PaletteFile().load(palette, path);
        palette.filePath = path;
        palette.builtIn = false;
        // Checked before the editor or the store is touched, so a palette with too few stops
        // leaves both as they were.
        if (palette.stops.size() < 2)
            throw hmi::Exception(palettesDialogText("Empty palette: Palette must have at least 2 color elements."),
                                 hmi::FileError);
        if (paletteStore().contains(palette.name)) {
            palette.name = d->uniqueName(palette.name);
            // The copy carries the name it is listed under, or the next start would find
            // two palettes of one name and keep only one of them.
            if (!madeCopy.isEmpty())
                PaletteFile().save(palette, madeCopy);
        }
        // Loading also clears the modified flag, which is still set when the user discarded
        // changes at the start.
        showPalette(palette);
        paletteStore().insert(palette.name, palette);
        // The rebuild reads the store, so it follows the insertion; only then does selectEntry
        // find a row for the new name.
        d->rebuildPaletteList();
        d->selectEntry(palette.name);
        d->showStatus(palettesDialogText("Palette file '%1' loaded.").arg(palette.name));
    } catch (const hmi::Exception& e) {
        if (!madeCopy.isEmpty())
            QFile::remove(madeCopy);
        hmi::ChoiceBox box;
        box.icon = hmi::MessageCritical;
        box.text = palettesDialogText("Palette file '%1' could not be imported.").arg(chosen);
        box.informativeText = e.message();
        box.choices = {{palettesDialogText("OK"), hmi::MessageAcceptRole}};
        box.defaultIndex = 0;
        hmi::showChoiceBox(box);
    }
}

void PalettesDialog::closeEvent(QCloseEvent* event)
{
    if (!maybeSave()) {
        event->ignore();
        return;
    }
    // QDialog::closeEvent calls reject, which would put the same question a second time. The flag
    // tells it that the answer was given, and it is reset so that a later Escape asks again.
    d->closeConfirmed = true;
    QDialog::closeEvent(event);
    d->closeConfirmed = false;
}

void PalettesDialog::reject()
{
    // Escape ends the dialog without a close event.
    if (!d->closeConfirmed && !maybeSave())
        return;
    QDialog::reject();
}

} // namespace hmi::palettes
