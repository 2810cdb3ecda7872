#pragma once
// The commands of the parameter debug window that exercise the model: probes and scans
// added to and removed from the first open file, a new file built and validated, every
// configuration of a folder re-saved, XML documents of nodes exported and read back, the
// files journal replayed, a point list exported, fixed scenarios whose results go to the
// debug output; and the background machinery: up to five random workers, the first
// file's worker (its binding switch, a queued update) and a stress run on a timer.
//
// Each command is a slot without arguments that runs on the GUI thread, takes the tree
// lock for its work on the tree and lets nothing escape into the event loop: with no
// file open, or a list without the element it needs, a command ends. Boxes and dialogs
// are shown without the tree lock held.
//
// The window builds its buttons and menu entries from rows() and connects each to the
// slot the row names; the M3 entries' text is the class name their command adds.

#include "widgets/debug/debugcommandrow.h"

#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QString>

#include <array>
#include <functional>
#include <vector>

class QAction;
class QLabel;
class QTextEdit;
class QTimer;
class QTreeView;
class QWidget;

namespace hmi::param {
class Param;
}

namespace hmi::model {
class FileNode;
}

namespace hmi::widgets {

class ParamDebugWindow;
class RandomParamWorker;

class ParamDebugCommands : public QObject
{
    Q_OBJECT
public:
    static constexpr int maximumWorkers = 5;
    // The name filter of the configurations batchResave re-saves.
    static constexpr char resaveFilter[] = "*.vlcfg";
    // The suffix of the copy batchResave keeps of each file before writing it.
    static constexpr char backupSuffix[] = ".bak";
    // The file exportScanPoints writes into the user's files folder.
    static constexpr char scanPointsFileName[] = "scanpoints.dat";
    // The worker's method invokeWorkerMethod queues.
    static constexpr char workerMethod[] = "slotUpdate";
    // Below this share of ticks a stress tick calls the worker's action B, else it touches it.
    static constexpr double stressActionShare = 0.25;
    // A stress tick re-arms its timer with up to this many milliseconds.
    static constexpr int stressIntervalLimitMs = 30;
    static constexpr int stressStartMs = 15;

    // Every pointer is the window's and outlives the commands; window is the parent of
    // boxes and dialogs.
    ParamDebugCommands(QWidget* window, QTextEdit* outputText, QTreeView* treeView, QTimer* stressTimer,
                       QLabel* workerCountLabel, QAction* workerSwitchAction, QObject* parent = nullptr);
    ~ParamDebugCommands() override;

    // The buttons and menu entries of these commands, in the window's order.
    static const std::vector<DebugCommandRow>& rows();
    // The class names of the M3 entries: four probe classes, then four scan classes.
    static const std::vector<QString>& listElementClasses();
    // What addListElement does for an entry of that text; other names do nothing.
    void addListElementOfClass(const QString& className);

    // How batchResave asks for a file of the folder; by default an open-file dialog.
    using OpenFileProvider = std::function<QString(QWidget* parent, const QString& caption)>;
    void setOpenFileProvider(OpenFileProvider provider) { m_openFile = std::move(provider); }
    // Seeds the stress run's and the new workers' random numbers.
    void setSeed(quint32 seed) { m_random.seed(seed); }

    int workerCount = 0;
    std::array<RandomParamWorker*, maximumWorkers> workers{};

public slots:
    // Model self-tests.
    // Adds an element of the class named by the sending action's text.
    void addListElement();
    void resetScanList();
    void resetProbeList();
    void newFileCheck();
    void batchResave();
    void exportCurrentNodeXml();
    void exportFirstFileXml();
    void reloadStoredFiles();
    void replayFilesJournal();
    void setFilesMode();
    void exportScanPoints();
    void referenceConfigurationCheck();
    void printDerivedValues();
    void wedgeSerialisationCheck();
    void itemMapCheck();
    // Workers and the stress run.
    void addWorker();
    void removeWorker();
    void toggleWorkerSwitch();
    void invokeWorkerMethod();
    void toggleStress();
    void stressTick();

private:
    void resetList(bool scans);
    void exportXml(hmi::param::Param* node);
    void updateWorkerLabel();
    void stopStress();
    void output(const QString& text);

    QPointer<QWidget> m_window;
    QPointer<QTextEdit> m_output;
    QPointer<QTreeView> m_treeView;
    QPointer<QTimer> m_stressTimer;
    QPointer<QLabel> m_workerCountLabel;
    QPointer<QAction> m_workerSwitch;
    OpenFileProvider m_openFile;
    QRandomGenerator m_random;
};

// The developer's window over the parameter tree with every command it offers.
ParamDebugWindow* newParamDebugWindow();

} // namespace hmi::widgets
