#pragma once
// The one way the shell asks the user for file names, numbers, texts and colours: the
// toolkit's standard dialogs by default, or a provider that a test installs to answer
// them. Beside it the save dialog that starts in the folder chosen last for the same
// kind of file.

#include <QColor>
#include <QLineEdit> // QLineEdit::EchoMode of the text question
#include <QString>

#include <functional>

class QWidget;

namespace hmi::ui {

// Answers one file question. kind tells which question it is; the answer is the chosen
// path, or an empty text for a cancelled dialog.
struct FileQuestion
{
    enum Kind { OpenFile, SaveFile };
    Kind kind = OpenFile;
    QWidget* parent = nullptr;
    QString caption;
    QString startPath;
    QString filter;
};
using FileDialogProvider = std::function<QString(const FileQuestion& question)>;

// An empty provider restores the toolkit's dialogs.
void setFileDialogProvider(FileDialogProvider provider);
QString askOpenFileName(QWidget* parent, const QString& caption, const QString& startPath, const QString& filter);
QString askSaveFileName(QWidget* parent, const QString& caption, const QString& startPath, const QString& filter);

// A number between minimum and maximum shown with decimals digits.
struct NumberQuestion
{
    QWidget* parent = nullptr;
    QString title;
    QString label;
    double value = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    int decimals = 0;
};
struct NumberAnswer
{
    bool accepted = false;
    double value = 0.0;
};
using NumberDialogProvider = std::function<NumberAnswer(const NumberQuestion& question)>;

// One line of text, preset to text.
struct TextQuestion
{
    QWidget* parent = nullptr;
    QString title;
    QString label;
    QLineEdit::EchoMode echoMode = QLineEdit::Normal;
    QString text;
};
struct TextAnswer
{
    bool accepted = false;
    QString text;
};
using TextDialogProvider = std::function<TextAnswer(const TextQuestion& question)>;

// A colour, preset to initial; the answer is invalid for a cancelled dialog.
struct ColorQuestion
{
    QColor initial;
    QWidget* parent = nullptr;
    QString title;
};
using ColorDialogProvider = std::function<QColor(const ColorQuestion& question)>;

// An empty provider restores the toolkit's dialog for that kind of question.
void setNumberDialogProvider(NumberDialogProvider provider);
void setTextDialogProvider(TextDialogProvider provider);
void setColorDialogProvider(ColorDialogProvider provider);
NumberAnswer askNumber(QWidget* parent, const QString& title, const QString& label, double value, double minimum,
                       double maximum, int decimals);
TextAnswer askText(QWidget* parent, const QString& title, const QString& label, QLineEdit::EchoMode echoMode,
                   const QString& text);
QColor askColor(const QColor& initial, QWidget* parent, const QString& title);

// A save dialog in the folder last chosen under settingsKey (a VlSettings key; first the
// application property "MyFilesPath"); the folder of a new choice is stored under that
// key. An empty key always starts in "MyFilesPath" and stores nothing.
QString getSaveFileNameInLastDir(QWidget* parent, const QString& defaultFileName, const QString& caption,
                                 const QString& filter, const QString& settingsKey);

} // namespace hmi::ui
