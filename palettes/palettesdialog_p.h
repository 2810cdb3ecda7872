#pragma once
// The palette editor's widgets and the state of the palette being edited. It is the
// dialog's own action registry, so that its menu commands are found by name like the
// main window's.

#include "ui/actionregistry.h"

#include "model/palettes/palette.h"

#include <QString>

class QComboBox;
class QPushButton;
class QStatusBar;

namespace hmi::palettes {

class PaletteColor;
class PalettesDialog;
class SpecialColorButton;

class PalettesDialogPrivate : public hmi::ui::ActionRegistry
{
public:
    explicit PalettesDialogPrivate(PalettesDialog* dialog);

    // The new-palette state: a three-stop green-yellow-red ramp (five stops mirrored on
    // the -100..100 scale), default special colours, read-only. The file path stays.
    void newPalette();
    // The list without choosing an entry; its signals stay as they were.
    void rebuildPaletteList();
    // Selects, without running the list's slot, the entry of the palette name (the
    // new-palette entry for an empty name).
    void selectEntry(const QString& name);
    QString uniqueName(const QString& name) const;
    QString copyName(const QString& base, int n) const;

    // The edited palette as it is written: the ramp's stops on the -100..100 scale, the
    // buttons' colours, the edited file.
    hmi::model::Palette editedPalette(const QString& name) const;
    // The name the edited palette was shown with; the new-palette entry's text while
    // there is no stored palette.
    QString editedName() const;
    void setModified(bool modified);
    void showStatus(const QString& message);

    static QString text(const char* source);

    PalettesDialog* dialog = nullptr;
    PaletteColor* ramp = nullptr;
    QComboBox* paletteList = nullptr;
    QComboBox* scaleList = nullptr;
    QStatusBar* statusBar = nullptr;
    SpecialColorButton* noDataButton = nullptr;
    SpecialColorButton* noIftButton = nullptr;
    SpecialColorButton* filteredButton = nullptr;
    QPushButton* renameButton = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* saveAsButton = nullptr;
    QPushButton* closeButton = nullptr;
    QPushButton* applyButton = nullptr;

    // The edited palette may not be overwritten (built in, or the new-palette state).
    bool readOnly = true;
    QString filePath;
    // The store name of the edited palette; empty in the new-palette state. The list may
    // already show another entry while the prompt for this one is open.
    QString editedKey;
    // Set while a confirmed close runs through reject(), which must not ask again.
    bool closeConfirmed = false;
    bool applyOffered = false;
};

} // namespace hmi::palettes
