/*
 * Ends the dialog through one path: each button's slot calls finish(), which stores the button's
 * code and then accepts or rejects. Ignore and Cancel both reject, so the return value of exec()
 * can't tell them apart; result() can.
 */
#include "app/savequestiondialog.h"

#include <QDialogButtonBox>
#include <QPushButton>

namespace hmi::app {

// Cancel is the starting value because Escape or the window's close button doesn't pass through
// finish().
SaveQuestionDialog::SaveQuestionDialog(QWidget* parent)
    : QDialog(parent)
    , m_result(QDialogButtonBox::Cancel)
{
}

SaveQuestionDialog::~SaveQuestionDialog() = default;

QDialogButtonBox* SaveQuestionDialog::createButtons()
{
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Ignore | QDialogButtonBox::Cancel,
                                     Qt::Horizontal, this);
    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    QPushButton* save = m_buttons->button(QDialogButtonBox::Save);
    save->setDefault(true);
    save->setFocus();
    QPushButton* ignore = m_buttons->button(QDialogButtonBox::Ignore);
    ignore->setText(tr("Do not Save"));
    connect(save, &QPushButton::clicked, this, &SaveQuestionDialog::saveClicked);
    connect(ignore, &QPushButton::clicked, this, &SaveQuestionDialog::ignoreClicked);
    connect(m_buttons->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this,
            &SaveQuestionDialog::cancelClicked);
    return m_buttons;
}

void SaveQuestionDialog::finish(int result)
{
    // Stored before accept() or reject(), whose signals may lead a listener to read result().
    m_result = result;
    if (result == QDialogButtonBox::Save)
        accept();
    else
        reject();
}

void SaveQuestionDialog::saveClicked()
{
    finish(QDialogButtonBox::Save);
}

void SaveQuestionDialog::ignoreClicked()
{
    finish(QDialogButtonBox::Ignore);
}

void SaveQuestionDialog::cancelClicked()
{
    finish(QDialogButtonBox::Cancel);
}

} // namespace hmi::app
