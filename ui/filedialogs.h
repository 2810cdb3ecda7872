#pragma once
// The one way the shell asks the user for file names: the toolkit's standard file
// dialogs by default, or a provider that a test installs to answer them. Beside it the
// save dialog that starts in the folder chosen last for the same kind of file.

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

// A save dialog in the folder last chosen under settingsKey (a VlSettings key; first the
// application property "MyFilesPath"); the folder of a new choice is stored under that
// key. An empty key always starts in "MyFilesPath" and stores nothing.
QString getSaveFileNameInLastDir(QWidget* parent, const QString& defaultFileName, const QString& caption,
                                 const QString& filter, const QString& settingsKey);

} // namespace hmi::ui
