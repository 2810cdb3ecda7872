#pragma once
// A question with the caller's own buttons, each a text and a role, for the GUI thread:
// the box is shown at once, modally, and the answer is the role of the clicked button.
// Roles are QMessageBox::ButtonRole values, so that libraries without QtWidgets can ask.
// Tests answer it through setMessageBoxPresenter (messagebox.h): the presenter clicks
// one of the box's buttons, or returns -1 to close the box.

#include "base/messagebox.h"

#include <QList>
#include <QString>

namespace hmi {

enum MessageRole {
    MessageAcceptRole = 0,
    MessageRejectRole = 1,
    MessageDestructiveRole = 2,
    MessageYesRole = 5,
    MessageNoRole = 6,
    MessageApplyRole = 8
};

struct MessageChoice
{
    QString text;
    int role = MessageRejectRole;
};

// The box has the question icon; defaultIndex names the default button (none when out of
// range). Closing the box answers the reject role; so does a call from another thread or
// without a QApplication, which logs the text instead.
int askQuestionChoice(const QString& text, const QString& title, const QList<MessageChoice>& choices,
                      int defaultIndex);

// The same with any icon (a MessageIcon value) and a second, informative line of text.
struct ChoiceBox
{
    int icon = MessageQuestion;
    QString title;
    QString text;
    QString informativeText; // empty: none
    QList<MessageChoice> choices;
    int defaultIndex = -1;
};
int showChoiceBox(const ChoiceBox& request);

} // namespace hmi
