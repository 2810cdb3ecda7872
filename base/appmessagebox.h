#pragma once
// The message box of the whole program: always a top-level window, the application
// name as title when none is given, and two error lines in the log when a thread that
// holds the parameter tree lock shows it (every other user of the tree then waits
// until it closes). For libraries that link QtWidgets; others use messagebox.h.

#include <QMessageBox>

namespace hmi {

class AppMessageBox : public QMessageBox
{
    Q_OBJECT
public:
    // Flags 0 give a fixed-size dialog. The parent is ignored: boxes are requested from
    // anywhere, and a parent window closed during the box's event loop would delete it.
    AppMessageBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons = NoButton,
                  Qt::WindowFlags flags = {}, QWidget* parent = nullptr);
    ~AppMessageBox() override;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace hmi
