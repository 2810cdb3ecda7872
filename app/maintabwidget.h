#pragma once
// The central widget of a main window: a tab widget whose pages are sheets. It adds,
// copies, clears, renames and deletes sheets (at most 16, at least 1), keeps the current
// sheet the active one, forwards the sheets' signals to the window, rebuilds the sheets
// from a layout document and builds the documents stored with a data file and in a
// session. It connects the sheet commands of its window's registry itself.

#include "layout/hlayoutdoc.h"

#include <QTabWidget>

namespace hmi::app {

class Sheet;

class MainTabWidget : public QTabWidget
{
    Q_OBJECT
public:
    static constexpr int maximumSheets = 16;

    explicit MainTabWidget(QWidget* parent);
    ~MainTabWidget() override;

    Sheet* sheet(int index) const;
    Sheet* currentSheet() const;
    void updateActions();
    void updateTabCloseButtons();
    // Every tab but the first goes; the first is cleared.
    void resetSheets();
    // Rebuilds every sheet from the first window of the document; nothing without one.
    void applyLayoutDoc(const hmi::layout::HLayoutDoc& doc);
    // Under the tree lock: the sheets with the one file's entry (kind 2).
    hmi::layout::HLayoutDoc sessionLayout(const QString& fileId) const;
    // Under the tree lock: the sheets with an entry for every open file (kind 2).
    hmi::layout::HLayoutDoc sessionDoc() const;

signals:
    void signalCursorChanged(const QString& fileId, const QString& cursorId);
    void signalViewChanged(const QString& fileId, const QString& viewId);
    void layoutFilesChanged();
    void signalAnnotationListChanged(const QStringList& list);

public slots:
    void slotTabChanged();
    void slotAddTab();
    void slotCopyTab();
    void slotClearTab(int index);
    void slotRemoveTab(int index);
    void slotRemoveTab();
    void slotDeleteSheet();
    void slotClearSheet();
    void slotRenameSheet();
    void slotRequestDeleteSheet(int index);
    void slotRequestClearSheet(int index);
    // Stores the current sheet as a user layout (savesheet.cpp).
    void slotSaveSheet();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    hmi::layout::HLayoutDoc documentOf(const QStringList& fileIds) const;
    void connectCommands();

    int m_previousIndex = -1;
};

} // namespace hmi::app
