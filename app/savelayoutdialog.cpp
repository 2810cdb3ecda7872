/*
 * Lets the user edit a layout's name and description, with the Ok button following the name field.
 * Each edit of the name runs updateOkBtnState, which judges the same trimmed text that name()
 * later returns, so a name of blanks alone keeps Ok disabled.
 */
#include "app/savelayoutdialog.h"

#include "ui_savelayoutdialog.h"

#include <QPushButton>
#include <QRegularExpression>

namespace hmi::app {

namespace {

// White space goes at both ends only; inner blanks stay.
QString trimmedLayoutText(QString text)
{
    // Static, so each pattern is compiled once and shared by later calls.
    static const QRegularExpression leading(QStringLiteral("^\\s*"));
    static const QRegularExpression trailing(QStringLiteral("\\s*$"));
    return text.remove(leading).remove(trailing);
}

} // namespace

SaveLayoutDialog::SaveLayoutDialog(QWidget* parent, const QString& title, const QString& name,
                                   const QString& description)
    : QDialog(parent)
    , m_form(std::make_unique<Ui_SaveLayoutDialog>())
{
    m_form->setupUi(this);
    setWindowTitle(title);
    okButton()->setDefault(true);
    m_form->nameLineEdit->setText(name);
    m_form->descriptionLineEdit->setText(description);
    connect(m_form->nameLineEdit, &QLineEdit::textChanged, this, &SaveLayoutDialog::updateOkBtnState);
    // The name was set before the signal was connected, so the button's first state has to be
    // worked out here.
    updateOkBtnState();
}

SaveLayoutDialog::~SaveLayoutDialog() = default;

QString SaveLayoutDialog::name() const
{
    return trimmedLayoutText(m_form->nameLineEdit->text());
}

QString SaveLayoutDialog::description() const
{
    return trimmedLayoutText(m_form->descriptionLineEdit->text());
}

QPushButton* SaveLayoutDialog::okButton() const
{
    return m_form->buttonBox->button(QDialogButtonBox::Ok);
}

void SaveLayoutDialog::updateOkBtnState()
{
    okButton()->setEnabled(!name().isEmpty());
}

} // namespace hmi::app
