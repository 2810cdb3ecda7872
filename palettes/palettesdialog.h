#pragma once
// The modal "Palette Editor": the palette list (a new-palette entry, a separator, then
// every palette the palette manager knows, in its order). In this form it lists and
// selects palettes only; palettesChanged(name) is what the main window listens to for a
// saved palette.
//
//     PalettesDialog dialog(window, QStringLiteral("palettesDialog"));
//     dialog.selectPalette(name);

#include <QDialog>

class QComboBox;

namespace hmi::palettes {

class PalettesDialog : public QDialog
{
    Q_OBJECT
public:
    PalettesDialog(QWidget* parent, const QString& objectName);
    ~PalettesDialog() override;

    // Selects the entry whose text is exactly name; an unknown name changes nothing.
    void selectPalette(const QString& name);
    QComboBox* paletteList() const { return m_paletteList; }

signals:
    // A palette was saved under that name.
    void palettesChanged(const QString& name);

private:
    void rebuildPaletteList();

    QComboBox* m_paletteList = nullptr;
};

} // namespace hmi::palettes
