#pragma once
// Asks for the name and description of a layout. Both come back without white space at
// their ends; Ok stays disabled while the name is empty.

#include <QDialog>

#include <memory>

class Ui_SaveLayoutDialog;
class QPushButton;

namespace hmi::app {

class SaveLayoutDialog : public QDialog
{
    Q_OBJECT
public:
    SaveLayoutDialog(QWidget* parent, const QString& title, const QString& name, const QString& description);
    ~SaveLayoutDialog() override;

    QString name() const;
    QString description() const;
    QPushButton* okButton() const;
    Ui_SaveLayoutDialog* form() const { return m_form.get(); }

public slots:
    void updateOkBtnState();

private:
    std::unique_ptr<Ui_SaveLayoutDialog> m_form;
};

} // namespace hmi::app
