#pragma once
// The question the sheet's CSV command asks: the configuration details or the data of
// the file, and for the data its format, scan, frame range and focal-law range.
//
//     CsvExportDialog dialog(sheet, {lastChoice, hasData, frames, laws, scans});
//     if (dialog.exec() == QDialog::Accepted && dialog.configurationChosen()) ...
//
// The spin boxes show 1-based numbers; the focal-law row is left out for a
// configuration without scans.

#include <QDialog>
#include <QPair>
#include <QVector>

class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace hmi::app {

struct CsvExportChoices
{
    // The last choice stored: 0 the configuration details, anything else the data.
    int lastChoice = 0;
    bool hasData = false;
    // The last frame and the largest focal-law count of the scans (-1 without scans).
    int frameMaximum = 0;
    int lawMaximum = -1;
    // Each scan's caption and the number the data export takes for it.
    QVector<QPair<QString, int>> scans;
};

class CsvExportDialog : public QDialog
{
    Q_OBJECT
public:
    CsvExportDialog(QWidget* parent, const CsvExportChoices& choices);

    bool configurationChosen() const;
    bool rawChosen() const;
    // The scan chosen; -1 for all scans.
    int scanChosen() const;

    QRadioButton* configurationButton() const { return m_configuration; }
    QRadioButton* dataButton() const { return m_data; }
    QGroupBox* dataOptions() const { return m_options; }
    QComboBox* formatCombo() const { return m_format; }
    QComboBox* scanCombo() const { return m_scan; }
    QSpinBox* frameFrom() const { return m_frameFrom; }
    QSpinBox* frameTo() const { return m_frameTo; }
    // Null without scans.
    QSpinBox* lawFrom() const { return m_lawFrom; }
    QSpinBox* lawTo() const { return m_lawTo; }
    QPushButton* exportButton() const { return m_export; }

private:
    QRadioButton* m_configuration = nullptr;
    QRadioButton* m_data = nullptr;
    QGroupBox* m_options = nullptr;
    QComboBox* m_format = nullptr;
    QComboBox* m_scan = nullptr;
    QSpinBox* m_frameFrom = nullptr;
    QSpinBox* m_frameTo = nullptr;
    QSpinBox* m_lawFrom = nullptr;
    QSpinBox* m_lawTo = nullptr;
    QPushButton* m_export = nullptr;
};

} // namespace hmi::app
