#pragma once
// What the two save questions share: three buttons (Save, "Do not Save", Cancel) that end
// the dialog, and the standard-button code of the one that did: QDialogButtonBox::Save
// (0x800), Ignore (0x100000) or Cancel (0x400000, also for any other way of closing).

#include <QDialog>

class QDialogButtonBox;

namespace hmi::app {

class SaveQuestionDialog : public QDialog
{
    Q_OBJECT
public:
    int result() const { return m_result; }
    QDialogButtonBox* buttonBox() const { return m_buttons; }

public slots:
    virtual void saveClicked();
    void ignoreClicked();
    void cancelClicked();

protected:
    explicit SaveQuestionDialog(QWidget* parent);
    ~SaveQuestionDialog() override;

    // The button box, Save as the default button with the focus; the caller places it.
    QDialogButtonBox* createButtons();
    void finish(int result);

private:
    int m_result;
    QDialogButtonBox* m_buttons = nullptr;
};

} // namespace hmi::app
