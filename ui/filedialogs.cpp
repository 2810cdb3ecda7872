/*
 * Each question goes to an installed provider if there is one and otherwise opens the toolkit's
 * modal dialog. The providers live in function-local statics, one for each kind of question, which
 * the setters replace and the ask functions read at every call. File questions for opening and
 * saving share one provider and meet in askFileName(). The save dialog with a remembered folder is
 * built on askSaveFileName(), so a file provider answers it as well.
 */
#include "ui/filedialogs.h"

#include "ui/branding.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>

namespace hmi::ui {

namespace {

FileDialogProvider& fileDialogProvider()
{
    // Built empty on first use, so a provider can be set or asked for at any time, even while
    // other statics are initialised. An empty std::function tests false, which selects the
    // toolkit's dialog.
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

NumberDialogProvider& numberDialogProvider()
{
    static NumberDialogProvider provider;
    return provider;
}

TextDialogProvider& textDialogProvider()
{
    static TextDialogProvider provider;
    return provider;
}

ColorDialogProvider& colorDialogProvider()
{
    static ColorDialogProvider provider;
    return provider;
}

} // namespace

void setFileDialogProvider(FileDialogProvider provider)
{
    // Assigning through the returned reference replaces the shared provider for all later
    // questions; the setters below work the same way.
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

void setNumberDialogProvider(NumberDialogProvider provider)
{
    numberDialogProvider() = std::move(provider);
}

void setTextDialogProvider(TextDialogProvider provider)
{
    textDialogProvider() = std::move(provider);
}

void setColorDialogProvider(ColorDialogProvider provider)
{
    colorDialogProvider() = std::move(provider);
}

NumberAnswer askNumber(QWidget* parent, const QString& title, const QString& label, double value, double minimum,
                       double maximum, int decimals)
{
    const NumberQuestion question{parent, title, label, value, minimum, maximum, decimals};
    if (numberDialogProvider())
        return numberDialogProvider()(question);
    NumberAnswer answer;
    // The dialog reports OK or Cancel through accepted; the value alone cannot tell them apart, as
    // a number comes back either way.
    answer.value = QInputDialog::getDouble(parent, title, label, value, minimum, maximum, decimals, &answer.accepted);
    return answer;
}

TextAnswer askText(QWidget* parent, const QString& title, const QString& label, QLineEdit::EchoMode echoMode,
                   const QString& text)
{
    const TextQuestion question{parent, title, label, echoMode, text};
    if (textDialogProvider())
        return textDialogProvider()(question);
    TextAnswer answer;
    // accepted separates an empty text confirmed with OK from a cancelled dialog.
    answer.text = QInputDialog::getText(parent, title, label, echoMode, text, &answer.accepted);
    return answer;
}

QColor askColor(const QColor& initial, QWidget* parent, const QString& title)
{
    if (colorDialogProvider())
        return colorDialogProvider()({initial, parent, title});
    return QColorDialog::getColor(initial, parent, title);
}

QString getSaveFileNameInLastDir(QWidget* parent, const QString& defaultFileName, const QString& caption,
                                 const QString& filter, const QString& settingsKey)
{
    // Kept to process exit, as every user of the dialog shares it.
    static VlSettings* settings = new VlSettings;
    // The fallback folder; it stays empty when there is no application object or the property is
    // not set.
    QString startFolder = qApp ? qApp->property(myFilesPathProperty).toString() : QString();
    if (!settingsKey.isEmpty())
        startFolder = settings->value(settingsKey, startFolder).toString();
    const QString startPath = startFolder + QDir::separator() + defaultFileName;
    // With "/data" as the fallback and "/exports" stored under the key, the dialog starts at
    // "/exports/" plus the default name; before anything is stored it starts in "/data/".
    const QString chosen = askSaveFileName(parent, caption, startPath, filter);
    // A cancelled dialog leaves the stored folder as it was. Choosing "/exports/run1.csv" stores
    // "/exports", without the file name.
    if (!chosen.isEmpty() && !settingsKey.isEmpty())
        settings->setValue(settingsKey, QFileInfo(chosen).absolutePath());
    return chosen;
}

} // namespace hmi::ui
