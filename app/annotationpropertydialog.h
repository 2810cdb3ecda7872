#pragma once
// The defect-zone dialog of one open file: the inspection settings that decide how the
// file's annotations judge bonding, amplitude and thickness, in three parameter lists,
// and the amplitude detection mode, which decides which amplitude settings are listed.
// Values are written to the file's configuration as they are edited. The main window
// keeps one in a dock per file; the file is the one it was made for, whatever the window
// shows later.

#include <QDialog>
#include <QString>

#include <memory>

class Ui_AnnotationPropertyDialog;

namespace hmi::widgets {
class ParamTreeView;
}

namespace hmi::app {

class AnnotationPropertyDialog : public QDialog
{
    Q_OBJECT
public:
    AnnotationPropertyDialog(QWidget* parent, const QString& fileId);
    ~AnnotationPropertyDialog() override;

    // The settings each list shows, relative to the file's node, in their order.
    static const QStringList& bondingPaths();
    static const QStringList& thicknessPaths();
    // The amplitude settings of a detection mode (0 decibels, 1 amplitudes).
    static const QStringList& amplitudePaths(int mode);

    Ui_AnnotationPropertyDialog* form() const { return m_form.get(); }
    const QString& fileId() const { return m_fileId; }
    hmi::widgets::ParamTreeView* bondingTree() const { return m_bonding; }
    hmi::widgets::ParamTreeView* amplitudeTree() const { return m_amplitude; }
    hmi::widgets::ParamTreeView* thicknessTree() const { return m_thickness; }

public slots:
    // In its dock there is nothing to cancel, the values being stored as they are edited,
    // and hiding the dialog would leave the dock empty with no way to bring it back: Escape
    // does nothing there. As a window of its own it closes as any dialog does.
    void reject() override;

private slots:
    // Stores the mode of the combo box's entry in the file's inspection settings (the
    // first entry 0, any other 1) and lists that mode's amplitude settings.
    void on_amplDetectionMode_currentIndexChanged(int index);

private:
    std::unique_ptr<Ui_AnnotationPropertyDialog> m_form;
    hmi::widgets::ParamTreeView* m_bonding = nullptr;
    hmi::widgets::ParamTreeView* m_amplitude = nullptr;
    hmi::widgets::ParamTreeView* m_thickness = nullptr;
    const QString m_fileId;
};

} // namespace hmi::app
