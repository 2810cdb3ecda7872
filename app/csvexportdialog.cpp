/*
 * Builds the dialog that asks whether a CSV export covers the configuration details or the data
 * and, for the data, which format, scan, frames and focal laws. The constructor creates the
 * widgets from the choices passed in and sets their first values. After that the answers live only
 * in the widgets, and the const methods read them back at the moment of the call, whether or not
 * the dialog was accepted.
 */
#include "app/csvexportdialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace hmi::app {

namespace {

// A maximum below the minimum is raised to it, and QSpinBox clamps the value into the range. A
// minimum of 1 with maximum and value 0 therefore gives a box fixed at 1.
QSpinBox* spinBox(QWidget* parent, int minimum, int maximum, int value)
{
    auto* box = new QSpinBox(parent);
    box->setRange(minimum, std::max(minimum, maximum));
    box->setValue(value);
    return box;
}

QHBoxLayout* rangeRow(QWidget* parent, const QString& label, QSpinBox* from, QSpinBox* to)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(label, parent));
    row->addWidget(from);
    row->addWidget(new QLabel(CsvExportDialog::tr("to:"), parent));
    row->addWidget(to);
    return row;
}

QHBoxLayout* labelledRow(QWidget* parent, const QString& label, QWidget* field)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(label, parent));
    row->addWidget(field);
    return row;
}

} // namespace

CsvExportDialog::CsvExportDialog(QWidget* parent, const CsvExportChoices& choices)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CsvExportDialog"));
    const bool dataChoice = choices.lastChoice != 0;
    m_configuration = new QRadioButton(tr("Configuration details"), this);
    m_configuration->setChecked(!dataChoice);
    m_data = new QRadioButton(tr("Data"), this);
    m_data->setChecked(dataChoice);
    m_data->setEnabled(choices.hasData);
    m_options = new QGroupBox(tr("Data Options"), this);
    // The first state is set by hand because toggled() is connected only after setChecked() above;
    // from then on the signal keeps the group in step with the data button.
    m_options->setEnabled(choices.hasData && dataChoice);
    connect(m_data, &QRadioButton::toggled, m_options, &QGroupBox::setEnabled);

    // The format names are the file's own tokens, never translated.
    m_format = new QComboBox(m_options);
    // rawChosen() compares the item data, not the visible text, so "1" has to stay with the raw
    // format.
    m_format->addItem(QStringLiteral("Amplitude"), QStringLiteral("0"));
    m_format->addItem(QStringLiteral("Raw Data"), QStringLiteral("1"));
    m_scan = new QComboBox(m_options);
    m_scan->addItem(tr("All scan(s)"), QStringLiteral("-1"));
    for (const auto& scan : choices.scans)
        m_scan->addItem(scan.first, QString::number(scan.second));

    m_frameFrom = spinBox(m_options, 1, choices.frameMaximum, 1);
    m_frameTo = spinBox(m_options, 1, choices.frameMaximum, choices.frameMaximum);
    auto* options = new QVBoxLayout(m_options);
    options->addWidget(new QLabel(tr("Can generate large files"), m_options));
    options->addLayout(labelledRow(m_options, tr("Data Format:"), m_format));
    options->addLayout(labelledRow(m_options, tr("Scan(s):"), m_scan));
    options->addLayout(rangeRow(m_options, tr("Frame from:"), m_frameFrom, m_frameTo));
    // A maximum of -1 leaves both focal-law boxes null, so users of lawFrom() and lawTo() must
    // check them. A maximum of 0 still gets the row, with both boxes fixed at 1.
    if (choices.lawMaximum != -1) {
        m_lawFrom = spinBox(m_options, 1, std::max(choices.lawMaximum, 0), 1);
        m_lawTo = spinBox(m_options, 1, choices.lawMaximum, choices.lawMaximum);
        options->addLayout(rangeRow(m_options, tr("FL from:"), m_lawFrom, m_lawTo));
    }

    m_export = new QPushButton(tr("Export"), this);
    connect(m_export, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_export);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_configuration);
    layout->addWidget(m_data);
    layout->addWidget(m_options);
    layout->addLayout(buttons);
}

bool CsvExportDialog::configurationChosen() const
{
    return m_configuration->isChecked();
}

bool CsvExportDialog::rawChosen() const
{
    return m_format->currentData().toString() == QLatin1String("1");
}

int CsvExportDialog::scanChosen() const
{
    // The numbers are stored as text: "-1" from the first entry comes back as -1.
    return m_scan->currentData().toString().toInt();
}

} // namespace hmi::app
