#pragma once
// Answers the modal dialogs that a test provokes: while a dialog's own event loop runs, a
// timer finds the active modal dialog and hands it, once, to the test's handler, which
// reads it and ends it.

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace modaltest {

class ModalAnswerer : public QObject
{
public:
    using Handler = std::function<void(QDialog* dialog)>;

    explicit ModalAnswerer(Handler handler)
        : m_handler(std::move(handler))
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog == m_answered)
                return;
            m_answered = dialog;
            ++m_count;
            m_handler(dialog);
        });
        m_timer.start();
    }

    // How many dialogs were answered.
    int count() const { return m_count; }

private:
    Handler m_handler;
    QTimer m_timer;
    QPointer<QDialog> m_answered;
    int m_count = 0;
};

} // namespace modaltest
