#pragma once
// The modal "Palette Editor": picks a palette of the palette store from its list (a
// new-palette entry, a separator, then every stored palette in name order), edits its
// colour ramp and its three special colours, and saves, renames, exports or imports
// palette files in the user's palette folder. Built-in palettes are offered read-only:
// they are kept through Save As or Export. palettesChanged(name) is what the main window
// listens to for a saved palette; paletteApplied(name) asks it to give the view it opened
// the editor for the shown palette (Apply, offered only once setApplyOffered(true)).
//
//     PalettesDialog dialog(window, QStringLiteral("palettesDialog"));
//     dialog.selectPalette(name);
//     dialog.setApplyOffered(true);
//     dialog.exec();
//
// No slot lets an exception out: failures end in the status bar or a message box.

#include <QDialog>

class QComboBox;

namespace hmi::model {
struct Palette;
}

namespace hmi::palettes {

class PalettesDialogPrivate;

class PalettesDialog : public QDialog
{
    Q_OBJECT
public:
    PalettesDialog(QWidget* parent, const QString& objectName);
    ~PalettesDialog() override;

    // Selects the entry whose text is exactly name; an unknown name changes nothing.
    void selectPalette(const QString& name);
    QComboBox* paletteList() const;
    // Whether Apply is offered: only while there is a view to give a palette to.
    void setApplyOffered(bool offered);

    // Shows the record in the editor: a ramp whose colours are not a mirror image, or
    // of two stops, only fits the -100..100 scale, which is then chosen and locked.
    void showPalette(const hmi::model::Palette& palette);
    // Asks what to do with an edited ramp; false when the user keeps editing (also when
    // a save he asked for did not happen).
    bool maybeSave();
    // Writes the edited palette under name: over the edited palette's own file, or
    // (overwrite false) to a new file of the palette folder. A name another stored
    // palette holds becomes its first free copy name. Throws hmi::Exception (FileError)
    // when the file cannot be written; the store, the file and the editor are then
    // left as they were.
    void savePalette(const QString& name, bool overwrite);

public slots:
    void onScaleComboxChanged(int index);
    void onPalettesComboChanged(int index);
    void onSpecialColorButtonClicked();
    void onPaletteChanged();
    void slotNewPaletteBtn();
    void slotImportPaletteBtn();
    void slotRenameBtn();
    void slotSaveAsBtn();
    void slotSaveBtn();
    void slotExportPaletteBtn();
    // Gives the shown stored palette to the view, after the prompt for unsaved changes:
    // what the view draws is the palette as stored.
    void slotApplyBtn();
    void reject() override;

signals:
    // A palette was saved; name is the name asked for, before any renaming.
    void palettesChanged(const QString& name);
    // Apply was chosen for the stored palette of that name.
    void paletteApplied(const QString& name);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Asks for a new name (the first free copy name proposed) and saves under it; false
    // when the question was cancelled.
    bool saveAsNewPalette();
    // Apply is enabled while it is offered and a stored palette is shown.
    void updateApplyButton();

    friend class PalettesDialogPrivate;
    PalettesDialogPrivate* d;
};

} // namespace hmi::palettes
