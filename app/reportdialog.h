#pragma once
// The modal "Create Report" dialog a sheet shows before it writes a PDF report of one
// file: the file's report options, edited in place, and the logo printed in reports. The
// logo is a copy of the chosen image in the per-user logo folder; its file name is the
// "reportLogo" preference, so it outlives the dialog.
//
// Every logo path is the logo folder joined with the file-name part of that preference
// only: a name that climbs out of the folder ("../x") never reaches a file outside it.

#include <QDialog>

class QLabel;
class QPushButton;

namespace hmi::widgets {
class ParamTreeView;
}

namespace hmi::app {

class ReportDialog : public QDialog
{
    Q_OBJECT
public:
    // The preference that names the logo copy.
    static constexpr char logoPreference[] = "reportLogo";

    ReportDialog(const QString& fileId, QWidget* parent);
    ~ReportDialog() override;

    // The per-user logo folder, ending with "/"; made when it does not exist.
    static QString logoFolder();
    // The logo copy a preference value names; empty for an empty name.
    static QString logoPathFor(const QString& preferenceValue);

    // The open file the report is for.
    QString fileId() const { return m_fileId; }
    QLabel* logoLabel() const { return m_logoLabel; }
    QPushButton* removeButton() const { return m_removeButton; }
    hmi::widgets::ParamTreeView* optionsView() const { return m_optionsView; }

public slots:
    void changeIcon();
    void deleteIcon();
    void refreshIconLabel();

private:
    QString logoName() const;
    void setLogoName(const QString& name);

    QString m_fileId;
    hmi::widgets::ParamTreeView* m_optionsView = nullptr;
    QLabel* m_logoLabel = nullptr;
    QPushButton* m_removeButton = nullptr;
};

} // namespace hmi::app
