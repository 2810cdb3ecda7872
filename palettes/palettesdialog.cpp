#include "palettes/palettesdialog.h"

#include "model/state/palettemanager.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hmi::palettes {

PalettesDialog::PalettesDialog(QWidget* parent, const QString& objectName)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(tr("Palette Editor"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Palette Name:"), this));
    m_paletteList = new QComboBox(this);
    m_paletteList->setObjectName(QStringLiteral("paletteList"));
    row->addWidget(m_paletteList);
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    rebuildPaletteList();
    m_paletteList->setCurrentIndex(0);
}

PalettesDialog::~PalettesDialog() = default;

void PalettesDialog::rebuildPaletteList()
{
    const bool blocked = m_paletteList->blockSignals(true);
    m_paletteList->clear();
    m_paletteList->addItem(QStringLiteral("-- ") + tr("New Palette") + QStringLiteral(" --"), QString());
    m_paletteList->insertSeparator(1);
    for (const QString& name : hmi::model::PaletteManager::instance()->paletteNames())
        m_paletteList->addItem(QCoreApplication::translate("List_Member", name.toUtf8().constData()), name);
    m_paletteList->blockSignals(blocked);
}

void PalettesDialog::selectPalette(const QString& name)
{
    const int index = m_paletteList->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        m_paletteList->setCurrentIndex(index);
}

} // namespace hmi::palettes
