/*
 * Puts a message label above the button row built by the base class; the label is blank until
 * setMessage() is called, so call it before showing the dialog.
 */
#include "app/savesessiondialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace hmi::app {

SaveSessionDialog::SaveSessionDialog(QWidget* parent)
    : SaveQuestionDialog(parent)
{
    setWindowTitle(tr("Save Session..."));
    auto* layout = new QVBoxLayout(this);
    m_message = new QLabel(this);
    layout->addWidget(m_message);
    layout->addWidget(createButtons());
}

SaveSessionDialog::~SaveSessionDialog() = default;

void SaveSessionDialog::setMessage(const QString& message)
{
    m_message->setText(message);
}

} // namespace hmi::app
