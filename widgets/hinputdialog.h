#pragma once
// The program's input dialog: the product choice of File > New and the chooser of a new
// probe or scan show it, and its static questions open one of it rather than a plain
// QInputDialog.
//
//     HInputDialog dialog(window);
//     dialog.setComboBoxItems(names);
//     if (dialog.exec() == QDialog::Accepted) use(dialog.textValue());
//
// A chooser is run through runItemChooser, which a test may replace (setItemChooser).

#include <QInputDialog>

#include <functional>

class QValidator;

namespace hmi::widgets {

class HInputDialog : public QInputDialog
{
    Q_OBJECT
public:
    explicit HInputDialog(QWidget* parent, Qt::WindowFlags flags = Qt::WindowFlags());
    ~HInputDialog() override;

    // The input dialog fits its layout's size on showing, over any minimum width set on
    // it; this keeps a minimum width that was set.
    void setVisible(bool visible) override;

    // Gives every line edit among the direct children the validator.
    void setLineEditValidator(const QValidator* validator);

    // Cancelled: the value given.
    static int getInt(QWidget* parent, const QString& title, const QString& label, int value, int minimum,
                      int maximum, int step, bool* ok, Qt::WindowFlags flags = Qt::WindowFlags());
    static double getDouble(QWidget* parent, const QString& title, const QString& label, double value,
                            double minimum, double maximum, int decimals, bool* ok,
                            Qt::WindowFlags flags = Qt::WindowFlags());
    // A current index outside the items preselects nothing. Cancelled: the preselected text.
    static QString getItem(QWidget* parent, const QString& title, const QString& label, const QStringList& items,
                           int current, bool editable, bool* ok, Qt::WindowFlags flags = Qt::WindowFlags());
    // Cancelled: a null string. A null validator leaves the line edit without one.
    static QString getText(QWidget* parent, const QString& title, const QString& label, const QValidator* validator,
                           QLineEdit::EchoMode echoMode, const QString& text, bool* ok,
                           Qt::WindowFlags flags = Qt::WindowFlags(),
                           Qt::InputMethodHints hints = Qt::ImhNone);
};

// One choice among labels in a list, 600 pixels wide, the first label preselected.
struct ItemChoice
{
    bool accepted = false;
    QString text;
};
using ItemChooser = std::function<ItemChoice(QWidget* parent, const QString& text, const QStringList& labels)>;
// An empty chooser restores the dialog.
void setItemChooser(ItemChooser chooser);
ItemChoice runItemChooser(QWidget* parent, const QString& text, const QStringList& labels);

} // namespace hmi::widgets
