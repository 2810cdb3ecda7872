#include "ui/filedialogs.h"

#include "ui/branding.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace hmi::ui {

namespace {

FileDialogProvider& fileDialogProvider()
{
    static FileDialogProvider provider;
    return provider;
}

QString askFileName(const FileQuestion& question)
{
    if (fileDialogProvider())
        return fileDialogProvider()(question);
    if (question.kind == FileQuestion::SaveFile)
        return QFileDialog::getSaveFileName(question.parent, question.caption, question.startPath, question.filter);
    return QFileDialog::getOpenFileName(question.parent, question.caption, question.startPath, question.filter);
}

} // namespace

void setFileDialogProvider(FileDialogProvider provider)
{
    fileDialogProvider() = std::move(provider);
}

QString askOpenFileName(QWidget* parent, const QString& caption, const QString& startPath, const QString& filter)
{
    return askFileName({FileQuestion::OpenFile, parent, caption, startPath, filter});
}

QString askSaveFileName(QWidget* parent, const QString& caption, const QString& startPath, const QString& filter)
{
    return askFileName({FileQuestion::SaveFile, parent, caption, startPath, filter});
}

QString getSaveFileNameInLastDir(QWidget* parent, const QString& defaultFileName, const QString& caption,
                                 const QString& filter, const QString& settingsKey)
{
    // Kept to process exit, as every user of the dialog shares it.
    static VlSettings* settings = new VlSettings;
    QString startFolder = qApp ? qApp->property(myFilesPathProperty).toString() : QString();
    if (!settingsKey.isEmpty())
        startFolder = settings->value(settingsKey, startFolder).toString();
    const QString startPath = startFolder + QDir::separator() + defaultFileName;
    const QString chosen = askSaveFileName(parent, caption, startPath, filter);
    if (!chosen.isEmpty() && !settingsKey.isEmpty())
        settings->setValue(settingsKey, QFileInfo(chosen).absolutePath());
    return chosen;
}

} // namespace hmi::ui
