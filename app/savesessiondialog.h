#pragma once
// Asks whether to save the current session; result() tells which button ended it
// (SaveQuestionDialog).

#include "app/savequestiondialog.h"

class QLabel;

namespace hmi::app {

class SaveSessionDialog : public SaveQuestionDialog
{
    Q_OBJECT
public:
    explicit SaveSessionDialog(QWidget* parent);
    ~SaveSessionDialog() override;

    void setMessage(const QString& message);

private:
    QLabel* m_message = nullptr;
};

} // namespace hmi::app
