#pragma once
// The developer's window over the whole parameter tree: an editable tree with nine
// property columns, a search by name, the dependency graph of the selected node shown in
// an external viewer, and a control row and menus of commands. It is opened by the key
// chord of the application shell (only with VORLAN_DEVELOPER=1) and kept until shut-down.
//
// The control row and the menus are built from tables of DebugCommandRow, each row
// connected by slot name: the window's own commands are its slots; the commands that
// exercise the configuration model are served by a second object given with
// setCommands(), which reaches the window's widgets through the accessors below.
//
// GUI thread only; every read or write of the tree is made under the tree lock.

#include "widgets/debug/debugcommandrow.h"

#include <QMainWindow>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QMetaObject;
class QPushButton;
class QTextEdit;
class QTimer;
class QTreeView;

namespace hmi::param {
class Param;
}

namespace hmi::widgets {

class DropZoneLabel;

class ParamDebugWindow : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int buttonCount = 12;
    static constexpr int menuCount = 8;
    // The settings key (default QSettings) of the window's geometry.
    static constexpr char geometryKey[] = "ParamDebugWindow/geometry";
    // Commands find the tree view again by this object name.
    static constexpr char treeViewName[] = "paramDebugTree";

    ParamDebugWindow();
    ~ParamDebugWindow() override;

    // Places and connects the rows of an object serving further commands: buttons into
    // their places of the control row, menu entries after the window's own entries of
    // that menu (before the quit entry of M1). M8's row names the worker switch's text
    // and slot. A row whose slot commands lacks is logged and left unconnected.
    void setCommands(QObject* commands, const std::vector<DebugCommandRow>& rows);
    // The same, and the window keeps the object: it goes before the widgets it reaches.
    void adoptCommands(std::unique_ptr<QObject> commands, const std::vector<DebugCommandRow>& rows);

    // The rows of the window's own commands, of the tree view's (expand and collapse, each
    // also resizing the first column) and of the application (quit).
    static const std::vector<DebugCommandRow>& ownRows();
    static const std::vector<DebugCommandRow>& treeRows();
    static const std::vector<DebugCommandRow>& applicationRows();
    // The slots of rows that meta lacks (separators and unconnected buttons have none).
    static QStringList missingSlots(const QMetaObject& meta, const std::vector<DebugCommandRow>& rows);

    QTextEdit* outputText() const { return m_outputText; }
    QTreeView* treeView() const { return m_treeView; }
    QTimer* stressTimer() const { return m_stressTimer; }
    QLabel* workerCountLabel() const { return m_workerCountLabel; }
    QAction* workerSwitchAction() const { return m_workerSwitchAction; }
    QLineEdit* searchEdit() const { return m_searchEdit; }
    QCheckBox* depthCheckBox() const { return m_depthCheckBox; }
    DropZoneLabel* dropZone() const { return m_dropZone; }
    // Null where no row put a button (1..12) or for a number out of range.
    QPushButton* button(int index) const;
    // 1..8; null out of range.
    QMenu* menu(int index) const;

    // The graph description around start (header, node and edge lines without repeats,
    // footer) following its dependencies or its observers down to maximumDepth edges.
    // Under the tree lock.
    static QStringList graphListing(hmi::param::Param* start, bool observers, int maximumDepth);
    // The node line of node, then for each neighbour its edge line and its own lines,
    // recursively; a node already on chain gives nothing (the walk of a cycle stops
    // there). Under the tree lock.
    static QStringList collectGraph(hmi::param::Param* node, QList<hmi::param::Param*>& chain, bool observers,
                                    int level, int remainingDepth);

public slots:
    // Three or more characters: the next row whose name holds text after the current row
    // (the first match when the current row is none), its ancestors expanded.
    void findText(const QString& text);
    void findNext();
    void applyCheckState(int state);
    void resizeFirstColumn();
    void listDependencies();
    void listObservers();
    void traceSenderChange();
    void chooseLogLevel();
    void emptySlot();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControlRow(QHBoxLayout* row);
    void buildTreeView(QWidget* parent);
    void buildMenus();
    void addRows(QObject* target, const std::vector<DebugCommandRow>& rows, bool resizesColumn);
    void addMenuEntry(QObject* target, const DebugCommandRow& row, bool resizesColumn);
    void setFirstFileWorkerSwitch();
    void listGraph(bool observers);

    QTimer* m_stressTimer = nullptr;
    QLabel* m_workerCountLabel = nullptr;
    QTextEdit* m_outputText = nullptr;
    QAction* m_workerSwitchAction = nullptr;
    QTreeView* m_treeView = nullptr;
    QLineEdit* m_searchEdit = nullptr;
    QCheckBox* m_depthCheckBox = nullptr;
    DropZoneLabel* m_dropZone = nullptr;
    // One place per button of the control row, filled by the rows.
    std::array<QHBoxLayout*, buttonCount> m_buttonPlaces{};
    std::array<QPushButton*, buttonCount> m_buttons{};
    std::array<QMenu*, menuCount> m_menus{};
    // Entries of later tables go before this one (M1: quit).
    std::array<QAction*, menuCount> m_menuTails{};
    // Declared last, destroyed first: its commands stop timers and workers that use the
    // window's widgets.
    std::unique_ptr<QObject> m_ownedCommands;
};

} // namespace hmi::widgets
