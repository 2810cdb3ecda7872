#pragma once
// Message boxes and yes/no questions for the whole program. Any thread may queue a
// box (showMessageBox) or a question whose answer goes to a receiver's method
// (askQuestionQueued); a dispatcher in the GUI thread shows them one after the other,
// and a request identical to one that is still waiting or open is shown once.
// The immediate entries are for the GUI thread: they show the box at once, modally,
// and return the button the user chose.
//
// Icons and buttons are QMessageBox values passed as int, so that libraries without
// QtWidgets can use this header; the box itself is AppMessageBox (appmessagebox.h).

#include <QPointer> // guarded receiver
#include <QString>

#include <functional>

class QWidget;

namespace hmi {

class AppMessageBox;

// QMessageBox::Icon and QMessageBox::StandardButton values, for callers without QtWidgets.
enum MessageIcon {
    MessageNoIcon = 0,
    MessageInformation = 1,
    MessageWarning = 2,
    MessageCritical = 3,
    MessageQuestion = 4
};
enum MessageButton { MessageOk = 0x400, MessageYes = 0x4000, MessageNo = 0x10000, MessageCancel = 0x400000 };

// A queued question's answer, a MessageButton value. The answer method is found by the
// spelling of its parameter type, so declare it exactly as
// `void answered(hmi::MessageAnswer answer);`.
using MessageAnswer = int;

struct MessageRequest
{
    int icon = MessageNoIcon;
    QString text;
    QString title;             // empty: the application name
    QString details;           // shown behind the details button; a null string: none
    QWidget* parent = nullptr; // carried, never used: boxes have no parent window
    int buttons = 0;           // a question's buttons
    int defaultButton = 0;     // a question's default button
    QPointer<QObject> receiver; // may be deleted before the answer arrives
    QString method;             // receiver's method that takes the answer
};

// Queued entries, any thread; they return at once.
void showMessageBox(int icon, const QString& text, const QString& title = QString(),
                    const QString& details = QString(), QWidget* parent = nullptr);
void askQuestionQueued(const QString& text, const QString& title, const QString& details, int defaultButton,
                       QObject* receiver, const QString& method, QWidget* parent = nullptr);

// Immediate entries, GUI thread only; each returns the chosen QMessageBox::StandardButton.
// A box closed without a button answers Cancel (messages) or No (questions). Called from
// another thread, or without a QApplication, they log the text and answer the same way.
int messageBoxRequest(int icon, const QString& text, const QString& title = QString(),
                      const QString& details = QString(), QWidget* parent = nullptr);
// An empty title becomes the kind's default title.
int showCritical(const QString& text, const QString& title = QString(), const QString& details = QString(),
                 QWidget* parent = nullptr);
int showWarning(const QString& text, const QString& title = QString(), const QString& details = QString(),
                QWidget* parent = nullptr);
int showInformation(const QString& text, const QString& title = QString(), const QString& details = QString(),
                    QWidget* parent = nullptr);
int askQuestionFull(const QString& text, const QString& title, int buttons, int defaultButton,
                    const QString& details = QString(), QWidget* parent = nullptr);
int askQuestion(const QString& text, const QString& title = QString(), int defaultButton = MessageNo,
                QWidget* parent = nullptr);

// Show one request at once with an Ok button; Cancel without a box when the identical
// message is open already.
int showRequest(const MessageRequest& request);
// Ask one request at once with its buttons and default button, always as a question.
int askRequest(const MessageRequest& request);

// Tells whether the calling thread holds the parameter tree lock; the parameter library
// installs it. Without a probe the lock counts as not held.
void setTreeLockProbe(bool (*probe)());

// Called with the built box in place of showing it; returns the button "clicked", or -1
// for a box closed without one. Lets tests answer boxes without a user; an empty
// presenter restores real boxes. GUI thread only.
using MessageBoxPresenter = std::function<int(AppMessageBox& box)>;
void setMessageBoxPresenter(MessageBoxPresenter presenter);

} // namespace hmi
