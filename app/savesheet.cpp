/*
 * Writes the current sheet as a layout file in the user's folder. slotSaveSheet has a description
 * of the sheet judged first, then asks for a name, builds the document, strips and names it, and
 * saves it under a path that is still free. Problems end in a message box, and layoutFilesChanged
 * goes out only once the file has been written.
 */
#include "app/savesheet.h"

#include "app/maintabwidget.h"
#include "app/savelayoutdialog.h"
#include "app/sheet.h"
#include "base/exception.h"
#include "base/logger.h"
#include "base/messagebox.h"
#include "layout/hlayoutdoc.h"
#include "layout/layoutitemrecord.h"
#include "layout/layoutkinds.h"
#include "widgets/configtreeitem.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <iterator>

namespace hmi::app {

using hmi::layout::HLayoutDoc;
using hmi::layout::LayoutItemRecord;
using hmi::layout::LayoutKind;
using hmi::layout::layoutKindName;
using hmi::layout::LayoutSheet;

// Judges the sheet in one pass. A second file ends the loop at once, so SeveralFiles wins over the
// other refusals; Empty is tested before ConfigOnly because a sheet of empty items without files
// leaves both flags true.
SheetSaveRefusal sheetSaveRefusal(const LayoutSheet& sheet)
{
    const QString emptyKind = layoutKindName(LayoutKind::DefaultItem);
    const QString configKinds[] = {layoutKindName(LayoutKind::MeasurementItem), layoutKindName(LayoutKind::SummaryItem),
                                   layoutKindName(LayoutKind::Model3DItem)};
    bool allEmpty = true;
    bool configOnly = true;
    QString layoutFileId;
    for (const LayoutItemRecord& record : sheet.items) {
        if (record.itemKind != emptyKind)
            allEmpty = false;
        // An item without a file takes no part in the file comparison or the configOnly test. If
        // no item has a file, configOnly stays true and a sheet that isn't empty is refused as
        // ConfigOnly.
        if (record.fileId.isEmpty())
            continue;
        // The first file id found is the one the rest must match: the ids "", "a", "a", "b" give
        // SeveralFiles at the fourth record.
        if (layoutFileId.isEmpty())
            layoutFileId = record.fileId;
        else if (record.fileId != layoutFileId)
            return SheetSaveRefusal::SeveralFiles;
        if (std::find(std::begin(configKinds), std::end(configKinds), record.itemKind) == std::end(configKinds))
            configOnly = false;
    }
    if (sheet.items.empty() || allEmpty)
        return SheetSaveRefusal::Empty;
    if (configOnly)
        return SheetSaveRefusal::ConfigOnly;
    return SheetSaveRefusal::Saveable;
}

QString userLayoutsFolderPath()
{
    return hmi::widgets::ConfigTreeItem::userLayoutsFolder() + QLatin1Char('/');
}

QString layoutFileStem(const QString& name)
{
    // Refused characters are dropped, not replaced, so "a/b" and "ab" share the stem "ab";
    // layoutFilePath keeps their files apart.
    static const QRegularExpression refused(QStringLiteral("[^\\s\\-A-Za-z0-9\\._\\(\\)]"));
    QString stem = name;
    stem.remove(refused);
    return stem.isEmpty() ? QStringLiteral("layout") : stem;
}

QString layoutFilePath(const QString& folder, const QString& name)
{
    const QString stem = layoutFileStem(name);
    const QString suffix = QStringLiteral(".xml");
    QString path = folder + stem + suffix;
    // With "ab.xml" and "ab1.xml" in the folder, the loop stops at n = 2 and returns "ab2.xml".
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = folder + stem + QString::number(n) + suffix;
    return path;
}

namespace {

// A tab still named as a new sheet is ("Sheet 3") suggests no name.
bool isDefaultSheetName(const QString& text)
{
    // The pattern is built from the translated text, so it follows the user's language. "Sheet %1"
    // splits into "Sheet " and "", which are escaped and joined with "\d+"; anchored, it takes
    // "Sheet 12" but not "Sheet 12b".
    const QStringList parts = MainTabWidget::tr("Sheet %1").split(QStringLiteral("%1"));
    QStringList escaped;
    for (const QString& part : parts)
        escaped << QRegularExpression::escape(part);
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(escaped.join(QStringLiteral("\\d+"))));
    return pattern.match(text).hasMatch();
}

} // namespace

void MainTabWidget::slotSaveSheet()
{
    // A QPointer turns null when the sheet is destroyed, which the second check, after the dialog,
    // relies on.
    QPointer<Sheet> current = currentSheet();
    if (!current)
        return;
    const QString failure = tr("Error while saving layout:\n");
    try {
        switch (sheetSaveRefusal(current->describeLayout())) {
        case SheetSaveRefusal::SeveralFiles:
            showMessageBox(MessageCritical,
                           tr("This layout could not be saved because it contains views extracted from multiple "
                              "files.  To save your current session, use \"File->Save Session\" instead."),
                           tr("Operation not permitted"));
            return;
        case SheetSaveRefusal::Empty:
            showMessageBox(MessageCritical, tr("Cannot save empty layout."), tr("Operation not permitted"));
            return;
        case SheetSaveRefusal::ConfigOnly:
            showMessageBox(MessageCritical, tr("Cannot save config layout."), tr("Operation not supported"));
            return;
        case SheetSaveRefusal::Saveable:
            break;
        }
        const QString tabName = tabText(currentIndex());
        SaveLayoutDialog dialog(this, tr("Save Layout"), isDefaultSheetName(tabName) ? QString() : tabName, QString());
        if (dialog.exec() != QDialog::Accepted)
            return;
        // The dialog's loop may have taken the sheet away.
        if (!current)
            return;
        // Built after the dialog has closed, so the file holds the sheet as it is at that moment,
        // not as it was when it was judged.
        HLayoutDoc doc = current->toLayoutDoc();
        // A user layout keeps its items' settings and cursors, never an annotation.
        if (!doc.windows.isEmpty() && !doc.windows.first().isEmpty()) {
            for (LayoutItemRecord& record : doc.windows.first().first().items)
                record.annotations.clear();
        }
        doc.name = dialog.name();
        doc.description = dialog.description();
        // The sheet is written with a name a person gave it: the sheet's own, else the
        // layout's.
        if (!doc.windows.isEmpty() && !doc.windows.first().isEmpty())
            doc.windows.first().first().name = isDefaultSheetName(tabName) ? doc.name : tabName;
        const QString folder = userLayoutsFolderPath();
        // mkpath also returns true when the folder already exists.
        if (!QDir().mkpath(folder)) {
            showMessageBox(MessageCritical, failure + tr("Could not create directory %1.").arg(folder), tr("Error"));
            return;
        }
        const QString path = layoutFilePath(folder, doc.name);
        // Checked before saveFile, so a document that fails with an exception here leaves no file
        // behind.
        doc.checkReadsBack();
        doc.saveFile(path);
        logInfo(QStringLiteral("Saved layout file ") + path);
    } catch (const Exception& e) {
        showMessageBox(MessageCritical, failure + e.message(), QString());
        return;
    }
    emit layoutFilesChanged();
}

} // namespace hmi::app
