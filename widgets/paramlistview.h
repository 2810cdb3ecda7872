#pragma once
// The list editor of an open file's probes, wedges or scans: one element at a time,
// stepped through with a back and a forward button (both wrap around), its parameters in
// a ParamTreeView, and buttons that add and delete elements and load the current one from,
// or save it to, a file of the user's database. What the list is and what the buttons do
// are hooks: ConfigListView fills them from a row of its table, and the probe, wedge and
// scan editors are its three rows.
//
//     auto* probes = new ProbeParamListView(fileId, panel, QStringLiteral("pwMainWidget_probe_tab"));
//
// GUI thread. The tree is read under its lock; every slot catches the model's exception
// and logs it, leaving the label and the view as they were.

#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;

namespace hmi::param {
class Param;
}

namespace hmi::widgets {

class ParamTreeView;

class ParamListView : public QWidget
{
    Q_OBJECT
public:
    ParamListView(const QString& fileId, QWidget* parent, const QString& name);
    ~ParamListView() override;

    QString fileId() const { return m_fileId; }
    // Makes the named element current; an unknown name changes nothing.
    void selectElement(const QString& name);
    void showPaths(const QStringList& paths);
    // Load and Save shown or hidden together, Add and Delete likewise; Load enabled
    // exactly when disableLoad is false.
    void setButtonsVisible(bool showLoadSave, bool disableLoad, bool showAddDelete);
    void setAddEnabled(bool enabled);
    void setAddVisible(bool visible);
    void setDeleteEnabled(bool enabled);

    QStringList elementNames() const { return m_names; }
    int currentIndex() const { return m_current; }
    // The current element's name; empty without one.
    QString currentName() const;
    ParamTreeView* treeView() const { return m_view; }
    QLabel* nameLabel() const { return m_label; }
    enum Button { LoadButton, SaveButton, AddButton, DeleteButton };
    QPushButton* button(Button which) const;

signals:
    void signalHelpWanted(const QString& text);

public slots:
    // Reads the element names again; an index that is still inside stays.
    virtual void slotListChanged();
    void updateParamTreeView();
    void slotLeftButtonClicked();
    void slotRightButtonClicked();
    void slotLoadFromDb();
    void slotSaveToDb();
    void slotAdd();
    void slotDelete();

protected:
    // The caller holds the tree lock.
    virtual QString elementText(const QString& name) const = 0;
    virtual hmi::param::Param* listNode() const = 0;
    virtual QStringList paramPaths(hmi::param::Param* element) const = 0;
    virtual void loadElement(const QString& name) { Q_UNUSED(name); }
    virtual void saveElement(const QString& name) { Q_UNUSED(name); }
    // The name of the element added; a null string when none was.
    virtual QString addElement() { return QString(); }
    virtual void removeElement(const QString& name) { Q_UNUSED(name); }
    // Runs the slot's work; what the model throws is logged.
    template <typename Work>
    void guarded(const char* where, Work work);

private:
    void rebuildNames();

    QPushButton* m_back = nullptr;
    QLabel* m_label = nullptr;
    QPushButton* m_forward = nullptr;
    ParamTreeView* m_view = nullptr;
    QStringList m_names;
    QString m_fileId;
    int m_current = -1;
    QPushButton* m_load = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_delete = nullptr;
};

// What sets one kind of list editor apart.
struct ListEditorRow
{
    // The list of the file's configuration; the caller holds the lock.
    hmi::param::Param* (*list)(const QString& fileId);
    // The text of an element (for a wedge editor, of the element's wedge).
    QString (*text)(hmi::param::Param* element);
    QStringList (*paths)(hmi::param::Param* element);
    // Null where the editor offers no files, or no adding and deleting.
    bool (*load)(const QString& path, const QString& fileId, const QString& name);
    bool (*save)(const QString& path, const QString& fileId, const QString& name);
    QString (*add)(QWidget* parent, const QString& fileId);
    bool (*remove)(QWidget* widget, const QString& fileId, const QString& name);
    // Below the user's files folder ("MyFilesPath").
    const char* folder;
    const char* saveFilter;
    const char* suffix;
    const char* loadFilter;
    // The wedge editor also follows every probe's wedge list.
    bool followsWedgeLists;
};

class ConfigListView : public ParamListView
{
    Q_OBJECT
public:
    ConfigListView(const ListEditorRow& row, const QString& fileId, QWidget* parent, const QString& name);

    // The folder the file dialogs start in.
    QString databaseFolder() const;

public slots:
    void slotListChanged() override;

protected:
    QString elementText(const QString& name) const override;
    hmi::param::Param* listNode() const override;
    QStringList paramPaths(hmi::param::Param* element) const override;
    void loadElement(const QString& name) override;
    void saveElement(const QString& name) override;
    QString addElement() override;
    void removeElement(const QString& name) override;

private:
    const ListEditorRow& m_row;
};

class ProbeParamListView : public ConfigListView
{
    Q_OBJECT
public:
    ProbeParamListView(const QString& fileId, QWidget* parent, const QString& name);
};

class WedgeParamListView : public ConfigListView
{
    Q_OBJECT
public:
    WedgeParamListView(const QString& fileId, QWidget* parent, const QString& name);
};

class ScanParamListView : public ConfigListView
{
    Q_OBJECT
public:
    ScanParamListView(const QString& fileId, QWidget* parent, const QString& name);
};

} // namespace hmi::widgets
