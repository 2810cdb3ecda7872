/*
 * Carries out the commands of the parameter debug window, largely on the first open file. rows()
 * ties button and menu texts to slot names, and newParamDebugWindow() builds the window, gives its
 * widgets to the command object and hands that object back to the window with the table. The slots
 * that touch the model directly hold a ParamSysLocker while they do so, and exceptions end up in a
 * message box, the output text or the log. One random generator seeds the workers and paces the
 * stress run, whose single-shot timer is started again by each tick.
 */
#include "widgets/debug/paramdebugcommands.h"

#include "base/exception.h"
#include "base/filestore.h"
#include "base/logger.h"
#include "base/messagebox.h"
#include "base/numeric.h"
#include "model/config/probelist.h"
#include "model/config/probenode.h"
#include "model/config/scanboundvalues.h"
#include "model/config/scanentry.h"
#include "model/config/scankinds.h"
#include "model/config/scanlistnode.h"
#include "model/config/scannode.h"
#include "model/config/partnode.h"
#include "model/config/wedgenode.h"
#include "model/curves/itemmapparam.h"
#include "model/curves/sampledcurveset.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/fileworkernode.h"
#include "param/listparam.h"
#include "param/paramsys.h"
#include "param/paramtreemodel.h"
#include "param/xmlcontext.h"
#include "ui/branding.h"
#include "widgets/debug/paramdebugwindow.h"
#include "widgets/debug/randomparamworker.h"
#include "widgets/itemdata.h"
#include "widgets/logcaught.h"

#include <QAction>
#include <QApplication>
#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QDomElement>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPointF>
#include <QSaveFile>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>

namespace hmi::widgets {

using hmi::param::Param;
using hmi::param::ParamSys;
using hmi::param::ParamSysLocker;
using hmi::param::XmlContext;

namespace {

const char* const commandsWho = "ParamDebugCommands";

QString commandsTitle()
{
    return QCoreApplication::translate("hmi::widgets::ParamDebugCommands", "Model Check");
}

QString commandsTr(const char* text)
{
    // The functions of this namespace are not members of a QObject class and have no tr(), so the
    // translation context is spelled out.
    return QCoreApplication::translate("hmi::widgets::ParamDebugCommands", text);
}

// The message of our own exceptions, else the standard text.
QString commandsMessage(const std::exception& e)
{
    // The pointer form of the cast gives null for a foreign exception instead of throwing, so
    // what() is used only then, read as local 8-bit text.
    const auto* own = dynamic_cast<const Exception*>(&e);
    return own ? own->message() : QString::fromLocal8Bit(e.what());
}

model::FileNode* commandsFirstFile()
{
    return model::FilesSection::firstFile();
}

// The node of the view's current row; null without one.
Param* commandsCurrentNode(const QTreeView* view)
{
    if (!view)
        return nullptr;
    return nodeFromVariant(view->currentIndex().data(hmi::param::ParamTreeModel::NodeRole));
}

// The first scan of the first file; null when the list has none.
model::ScanNode* commandsFirstScan(model::FileNode* file)
{
    model::ScanListNode* scans = file->config()->scans();
    // The count is tested first so that childAt(0) is never asked of an empty list. The callers
    // hold the tree lock and test the result for null.
    return scans->childCount() > 0 ? model::scanOf(scans->childAt(0)) : nullptr;
}

// A double truncated to 32 bits without undefined behaviour: what is not a number gives
// 0, what lies beyond the range its nearest end.
qint32 commandsTruncated(double value)
{
    // This test has to come first: every comparison with NaN is false, so NaN would pass both
    // range checks below and reach the cast, whose result would be undefined.
    if (std::isnan(value))
        return 0;
    // Both ends of the qint32 range are exact as doubles. 3e9 gives 2147483647, -3e9 gives
    // -2147483648, and -2.7 passes both checks and is cut towards zero to -2.
    if (value <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    if (value >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    return qint32(value);
}

double commandsValue(const Param* node)
{
    // A missing node reads as NaN, so that a printed value cannot be mistaken for a real 0.
    return node ? node->toVariant().toDouble() : std::nan("");
}

bool commandsSet(Param* node, const QVariant& value)
{
    return node && node->setFromVariant(value);
}

double degrees(double radians)
{
    return radians * 180.0 / M_PI;
}

double radians(double degrees)
{
    return degrees * M_PI / 180.0;
}

// The constants of the reference configuration: a single-element probe on a wedge of
// rexolite-like velocity, on steel, longitudinal waves.
struct ReferenceScenario
{
    static constexpr double wedgeVelocity = 2330.0;
    static constexpr double partLongitudinal = 5920.0;
    static constexpr double partShear = 3240.0;
    static constexpr double wedgeAngle = 15.0;
    static constexpr double tolerance = 1e-6;
    static constexpr int probeKind = 3;
};

} // namespace

ParamDebugCommands::ParamDebugCommands(QWidget* window, QTextEdit* outputText, QTreeView* treeView,
                                       QTimer* stressTimer, QLabel* workerCountLabel, QAction* workerSwitchAction,
                                       QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_output(outputText)
    , m_treeView(treeView)
    , m_stressTimer(stressTimer)
    , m_workerCountLabel(workerCountLabel)
    , m_workerSwitch(workerSwitchAction)
    , m_openFile([](QWidget* dialogParent, const QString& caption) {
        // The default picker of batchResave(). The dialog returns an empty string when it is
        // cancelled, which ends that command before any file is touched.
        return QFileDialog::getOpenFileName(dialogParent, caption, QString(),
                                            commandsTr("Configurations (*.vlcfg)"));
    })
    , m_random(QRandomGenerator::global()->generate())
{
    updateWorkerLabel();
}

ParamDebugCommands::~ParamDebugCommands()
{
    // The timer was passed in and not made here, so the run is ended explicitly before this object
    // goes away.
    stopStress();
    // Workers fill the array from the front without gaps, so the first workerCount entries are
    // exactly the ones to delete.
    for (int i = 0; i < workerCount; ++i)
        delete workers[size_t(i)];
}

// The order is a contract: the four probe classes come first, at positions 0 to 3, and the scan
// classes follow. addListElementOfClass() picks the list by position, rows() puts its separator
// before position 4, and newFileCheck() takes the first entry as a probe and the last as a scan.
// The list is built once, on the first call.
const std::vector<QString>& ParamDebugCommands::listElementClasses()
{
    static const std::vector<QString> names = [] {
        std::vector<QString> list;
        for (int kind = 1; kind <= 4; ++kind)
            list.push_back(model::probeTypeClassName(hmi::param::ProbeKind(kind)));
        for (const model::ScanKindRow& row : model::scanKindRows)
            list.push_back(QLatin1String(row.className));
        return list;
    }();
    return names;
}

const std::vector<DebugCommandRow>& ParamDebugCommands::rows()
{
    // The rows hold plain char pointers, so the bytes they point to must live as long as the
    // table. These arrays are therefore static too, and are built before the table takes pointers
    // into them and not changed afterwards.
    static const std::vector<QByteArray> classTexts = [] {
        std::vector<QByteArray> texts;
        for (const QString& name : listElementClasses())
            texts.push_back(name.toLatin1());
        return texts;
    }();
    static const std::vector<DebugCommandRow> table = [] {
        using P = DebugPlace;
        // One slot may serve several rows: toggleStress() is both button 7 and an entry of menu 6.
        // A row with two null pointers is a separator.
        std::vector<DebugCommandRow> r{
            {"Add Worker", "addWorker()", P::Button, 5, nullptr},
            {"Remove Worker", "removeWorker()", P::Button, 6, nullptr},
            {"Stress", "toggleStress()", P::Button, 7, nullptr},
            {"New File Check", "newFileCheck()", P::Button, 8, nullptr},
            {"Node XML", "exportCurrentNodeXml()", P::Button, 9, nullptr},
            {"File XML", "exportFirstFileXml()", P::Button, 10, nullptr},
            {"Reload", "reloadStoredFiles()", P::Button, 11, nullptr},
            {"Re-save", "batchResave()", P::Button, 12, nullptr},
            // M1: the first three as B10, B9 and B11; the window's quit entry follows them.
            {"Export File XML...", "exportFirstFileXml()", P::Menu, 1, nullptr},
            {"Export Node XML...", "exportCurrentNodeXml()", P::Menu, 1, nullptr},
            {"Reload Stored Files", "reloadStoredFiles()", P::Menu, 1, nullptr},
            {nullptr, nullptr, P::Menu, 1, nullptr},
            {"Re-save Folder...", "batchResave()", P::Menu, 1, nullptr},
            {nullptr, nullptr, P::Menu, 1, nullptr},
            {"Export Scan Points", "exportScanPoints()", P::Menu, 1, nullptr},
            {"Replay Files Journal", "replayFilesJournal()", P::Menu, 1, "Ctrl+Shift+J"},
            {"Files Mode 2", "setFilesMode()", P::Menu, 2, nullptr},
        };
        for (size_t i = 0; i < classTexts.size(); ++i) {
            // Position 4 is the first scan class, so the separator divides the probe classes from
            // the scan classes.
            if (i == 4)
                r.push_back({nullptr, nullptr, P::Menu, 3, nullptr});
            // The class name is both the visible text and the argument: addListElement() reads it
            // back from the action that was triggered. A text changed on its way into the menu
            // would no longer be found in listElementClasses().
            r.push_back({classTexts[i].constData(), "addListElement()", P::Menu, 3, nullptr});
        }
        // These rows are added after the loop, so the table keeps the order of the menu numbers:
        // 3, then 4, 6, 7 and 8.
        const DebugCommandRow rest[] = {
            {"Reset Probe List", "resetProbeList()", P::Menu, 4, nullptr},
            {"Reset Scan List", "resetScanList()", P::Menu, 4, nullptr},
            {"Invoke Worker Update", "invokeWorkerMethod()", P::Menu, 6, nullptr},
            {"Start/Stop Stress", "toggleStress()", P::Menu, 6, nullptr},
            // M7: these follow the window's six entries.
            {nullptr, nullptr, P::Menu, 7, nullptr},
            {"Reference Configuration", "referenceConfigurationCheck()", P::Menu, 7, nullptr},
            {"Print Derived Values", "printDerivedValues()", P::Menu, 7, nullptr},
            {"Wedge Serialisation", "wedgeSerialisationCheck()", P::Menu, 7, nullptr},
            {"Item Map", "itemMapCheck()", P::Menu, 7, nullptr},
            {nullptr, nullptr, P::Menu, 7, nullptr},
            {"New File Check", "newFileCheck()", P::Menu, 7, nullptr},
            {"Worker Switch", "toggleWorkerSwitch()", P::Menu, 8, nullptr},
        };
        r.insert(r.end(), std::begin(rest), std::end(rest));
        return r;
    }();
    return table;
}

void ParamDebugCommands::output(const QString& text)
{
    // The new text replaces the old one, so when a command calls this several times only its last
    // message stays visible.
    if (m_output)
        m_output->setPlainText(text);
}

// --- list elements ------------------------------------------------------------------------

void ParamDebugCommands::addListElement()
{
    // sender() is set only while a signal is calling this slot. Called directly, or by something
    // other than a QAction, the slot does nothing; addListElementOfClass() is the way in without a
    // menu.
    auto* action = qobject_cast<QAction*>(sender());
    if (action)
        addListElementOfClass(action->text());
}

void ParamDebugCommands::addListElementOfClass(const QString& className)
{
    const std::vector<QString>& classes = listElementClasses();
    const auto at = std::find(classes.begin(), classes.end(), className);
    // A name that is not in the list is ignored without a message, before the lock is taken.
    if (at == classes.end())
        return;
    // Positions 0 to 3 are probe classes, so position 4 is the first one that belongs in the scan
    // list. This number must change together with the loop over the probe kinds in
    // listElementClasses().
    const bool scan = at - classes.begin() >= 4;
    try {
        ParamSysLocker locker;
        model::ConfigNode* config = commandsFirstFile()->config();
        hmi::param::ListParam* list = scan ? static_cast<hmi::param::ListParam*>(config->scans())
                                           : static_cast<hmi::param::ListParam*>(config->probes());
        list->appendElement(className);
    } catch (const Exception& e) {
        // The locker is a local of the try block and is already destroyed here, so the message box
        // does not hold the tree lock while it waits for the user.
        showWarning(e.message(), commandsTitle(), QString(), m_window);
    } catch (const std::exception& e) {
        logCaught(QLatin1String(commandsWho), "addListElement", e);
    }
}

void ParamDebugCommands::resetList(bool scans)
{
    try {
        ParamSysLocker locker;
        model::ConfigNode* config = commandsFirstFile()->config();
        // The size is 1 and not 0: code that reads childAt(0), as referenceConfigurationCheck()
        // does right after the same resize, needs an element to be there.
        if (scans)
            config->scans()->resize(1, QString());
        else
            config->probes()->resize(1, QString());
    } catch (const std::exception& e) {
        logCaught(QLatin1String(commandsWho), scans ? "resetScanList" : "resetProbeList", e);
    }
}

void ParamDebugCommands::resetScanList()
{
    resetList(true);
}

void ParamDebugCommands::resetProbeList()
{
    resetList(false);
}

// --- new file, folder re-save --------------------------------------------------------------

void ParamDebugCommands::newFileCheck()
{
    const std::vector<QString>& classes = listElementClasses();
    try {
        {
            // One lock covers all three additions, so no other holder of the lock can step in
            // between them. Each early return releases it.
            ParamSysLocker locker;
            auto* file = dynamic_cast<model::FileNode*>(model::FilesSection::instance()->appendElement(QString()));
            // Notifications are delivered after each addition and not once at the end, so a
            // refusal can be put down to the file, the probe or the scan. A refusal ends the check
            // there; this function does not take back the earlier additions.
            if (!file || !ParamSys::deliverNotifications()) {
                output(commandsTr("The new file was refused."));
                return;
            }
            file->config()->probes()->appendElement(classes.front());
            if (!ParamSys::deliverNotifications()) {
                output(commandsTr("The new file's probe was refused."));
                return;
            }
            file->config()->scans()->appendElement(classes.back());
            if (!ParamSys::deliverNotifications()) {
                output(commandsTr("The new file's scan was refused."));
                return;
            }
        }
        output(commandsTr("A new file with a probe and a scan was added."));
        // The first lock ended with the block above, and a new one is taken for validating the
        // whole tree. If that fails, its message replaces the one about success.
        ParamSysLocker locker;
        if (!locker.root()->isValid())
            output(commandsTr("The parameter tree does not validate."));
    } catch (const Exception& e) {
        output(commandsTr("The new file check failed: ") + e.message());
    } catch (const std::exception& e) {
        output(commandsTr("The new file check failed: ") + commandsMessage(e));
    }
}

void ParamDebugCommands::batchResave()
{
    try {
        // The chosen file serves only to name its folder: every file there that matches
        // resaveFilter is processed, in order of name, whichever one was picked.
        const QString chosen = m_openFile ? m_openFile(m_window, commandsTr("A configuration of the folder to re-save"))
                                          : QString();
        const QFileInfo info(chosen);
        if (chosen.isEmpty() || !info.exists())
            return;
        const QDir folder = info.absoluteDir();
        logInfo(QStringLiteral("Re-saving the configurations of %1 ...").arg(folder.absolutePath()));
        const QStringList entries =
            folder.entryList(QStringList{QLatin1String(resaveFilter)}, QDir::Files, QDir::Name);
        // Without matching files there is nothing to confirm: the question is skipped, the loop
        // does not run, and the report at the end shows three zeros.
        if (!entries.isEmpty()) {
            const QString question =
                commandsTr("Re-save the %1 configuration files of\n%2?\nEach file is first copied to <name>%3.")
                    .arg(entries.size())
                    .arg(QDir::toNativeSeparators(folder.absolutePath()), QLatin1String(backupSuffix));
            // Any answer but yes leaves before the first backup is made.
            if (askQuestion(question, commandsTitle(), MessageNo, m_window) != MessageYes)
                return;
        }
        int files = 0;
        int invalid = 0;
        int failed = 0;
        for (const QString& entry : entries) {
            const QString path = folder.absoluteFilePath(entry);
            const QString backup = path + QLatin1String(backupSuffix);
            logInfo(QStringLiteral("Re-saving %1").arg(path));
            // A copy of every file before it is written; an older copy is never replaced.
            if (QFile::exists(backup) || !QFile::copy(path, backup)) {
                // Reached when a backup already exists or copying fails. With three files whose
                // backups are all still there from an earlier run, the report says 0 re-saved, 0
                // invalid and 3 failed, and no file is written.
                logError(QStringLiteral("%1: no backup copy could be made at %2; the file is left as it is")
                             .arg(path, backup));
                ++failed;
                continue;
            }
            try {
                // The lock is taken anew for each file, so others can reach the tree between two
                // files.
                ParamSysLocker locker;
                // The node has no parent and belongs to this pointer alone. Being declared after
                // the locker it is destroyed before it, so the node goes away while the tree is
                // still locked.
                std::unique_ptr<model::FileNode> node(new model::FileNode(nullptr, QString(), QString()));
                node->load(path, false);
                ++files;
                QString message;
                // Validity is only counted here; an invalid configuration is saved all the same.
                if (!node->config()->validate(message))
                    ++invalid;
                node->save();
            } catch (const std::exception& e) {
                // Caught inside the loop, so one file that cannot be loaded or saved does not keep
                // the following ones from being processed.
                logError(QStringLiteral("%1: %2").arg(path, commandsMessage(e)));
                ++failed;
            }
        }
        showInformation(commandsTr("%1 files re-saved, %2 invalid configurations, %3 failed")
                            .arg(files)
                            .arg(invalid)
                            .arg(failed),
                        QString(), QString(), m_window);
    } catch (const std::exception& e) {
        logCaught(QLatin1String(commandsWho), "batchResave", e);
    }
}

// --- XML documents ------------------------------------------------------------------------

void ParamDebugCommands::exportXml(Param* node)
{
    // The document is turned into bytes under the lock and saved after it, so the tree is not
    // locked while the user chooses a file name.
    QByteArray document;
    {
        ParamSysLocker locker;
        document = XmlContext(node, XmlContext::Plain).bytes(1);
    }
    const auto store = std::make_shared<FileStore>();
    const QString path = store->saveXmlDocumentAs(document, commandsTr("Save the XML document"));
    // An empty path is turned into an exception, so that each caller reports it its own way:
    // exportCurrentNodeXml() in a message box, exportFirstFileXml() in the output text.
    if (path.isEmpty())
        throw Exception(commandsTr("No file name was given: nothing was saved."), ValueError);
}

void ParamDebugCommands::exportCurrentNodeXml()
{
    try {
        Param* node = nullptr;
        {
            ParamSysLocker locker;
            node = commandsCurrentNode(m_treeView);
        }
        // Without a current row there is nothing to export, and the command ends silently.
        if (node)
            exportXml(node);
    } catch (const Exception& e) {
        showCritical(e.message(), commandsTr("XML Export"), QString(), m_window);
    } catch (const std::exception& e) {
        logCaught(QLatin1String(commandsWho), "exportCurrentNodeXml", e);
    }
}

void ParamDebugCommands::exportFirstFileXml()
{
    try {
        Param* config = nullptr;
        {
            ParamSysLocker locker;
            config = commandsFirstFile()->config();
        }
        exportXml(config);
        // exportXml() throws when nothing was saved, so this line is reached only after a save.
        output(commandsTr("The first file's configuration was saved."));
    } catch (const Exception& e) {
        output(commandsTr("The configuration was not saved: ") + e.message());
    } catch (const std::exception& e) {
        output(commandsTr("The configuration was not saved: ") + commandsMessage(e));
    }
}

void ParamDebugCommands::reloadStoredFiles()
{
    try {
        QDomElement fileElement;
        QString name;
        bool found = false;
        QString objectName;
        {
            // The first of two locked steps: it finds the first file of the stored document and
            // whether the tree already has a node of that name. The question is asked between the
            // steps, with the lock released.
            ParamSysLocker locker;
            const QDomElement top = XmlContext::storedDocumentElement();
            fileElement = top.firstChildElement();
            // A stored document without any file element ends the command silently.
            if (fileElement.isNull())
                return;
            name = fileElement.tagName();
            if (Param* file = model::FilesSection::instance()->tryChild(name)) {
                found = true;
                objectName = file->objectName();
            }
        }
        // Only a file already in the tree has changes to lose, so a file that is about to be added
        // needs no question.
        if (found) {
            const QString question =
                objectName + commandsTr(": its configuration is read again from the stored document.")
                + commandsTr(" Changes made since are lost.");
            if (askQuestion(question, commandsTitle(), MessageNo, m_window) != MessageYes)
                return;
        }
        // The node is looked up again by its name and not kept from the first step, because the
        // tree may have changed while the question was open. If there is no such node now, one is
        // added under the stored name.
        ParamSysLocker locker;
        model::FilesSection* files = model::FilesSection::instance();
        auto* file = dynamic_cast<model::FileNode*>(files->tryChild(name));
        if (!file)
            file = dynamic_cast<model::FileNode*>(files->addElement(name, QString()));
        const QDomElement configElement = fileElement.firstChildElement(QLatin1String(model::FileNode::Names::config));
        // Both cases end in the same warning: no file node could be had, or the stored file
        // element has no configuration child.
        if (!file || configElement.isNull())
            throw Exception(commandsTr("The stored document holds no configuration of %1.").arg(name), ValueError);
        file->config()->fromXml(configElement);
    } catch (const Exception& e) {
        showWarning(e.message(), commandsTitle(), QString(), m_window);
    } catch (const std::exception& e) {
        logCaught(QLatin1String(commandsWho), "reloadStoredFiles", e);
    }
}

void ParamDebugCommands::replayFilesJournal()
{
    try {
        if (!ParamSys::replayJournal(model::FilesSection::instance()))
            logWarning(QStringLiteral("The files journal was not replayed to its end."));
    } catch (const std::exception& e) {
        logCaught(QLatin1String(commandsWho), "replayFilesJournal", e);
    }
}

void ParamDebugCommands::setFilesMode()
{
    try {
        ParamSysLocker locker;
        model::FilesSection* files = model::FilesSection::instance();
        // A missing section is turned into an exception so that it reaches the user through the
        // same warning as the other errors.
        if (!files)
            throw Exception(commandsTr("There is no files section."), InternalError);
        files->setValidationMode(Param::ValidationOff);
    } catch (const Exception& e) {
        showWarning(e.message(), commandsTitle(), QString(), m_window);
    } catch (const std::exception& e) {
        logCaught(QLatin1String(commandsWho), "setFilesMode", e);
    }
}

// --- the point export and the scenarios -------------------------------------------------------

void ParamDebugCommands::exportScanPoints()
{
    QVector<Vector2> points;
    try {
        ParamSysLocker locker;
        model::ScanNode* scan = commandsFirstScan(commandsFirstFile());
        if (!scan)
            return;
        auto* list = scan->childAs<model::LawSamplePointList>(model::SamplePointsChild);
        // The list is refreshed before it is read, and the points are assigned to a local under
        // the lock. Everything after this block, the warnings and the writing included, works on
        // that local without the lock.
        list->refresh();
        points = list->first();
    } catch (const Exception& e) {
        showWarning(e.message(), commandsTitle(), QString(), m_window);
        return;
    } catch (const std::exception& e) {
        logCaught(QLatin1String(commandsWho), "exportScanPoints", e);
        return;
    }
    const QString folder = qApp ? qApp->property(hmi::ui::myFilesPathProperty).toString() : QString();
    if (folder.isEmpty()) {
        showWarning(commandsTr("There is no folder for your files: the scan points were not saved."), commandsTitle(),
                    QString(), m_window);
        return;
    }
    const QString path = QDir(folder).filePath(QLatin1String(scanPointsFileName));
    // QSaveFile writes to a temporary file and puts it in place only in commit(), so a failed
    // export leaves an earlier file of this name as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        showWarning(commandsTr("The scan points could not be saved to %1: %2")
                        .arg(QDir::toNativeSeparators(path), file.errorString()),
                    commandsTitle(), QString(), m_window);
        return;
    }
    QDataStream stream(&file);
    // The stream version is fixed so that the byte layout stays the same whichever Qt the program
    // is built with. Readers of the file must set the same version.
    stream.setVersion(QDataStream::Qt_4_8);
    for (int i = 0; i < points.size(); ++i) {
        // The first point goes out as two 32-bit integers and the others as pairs of doubles, so
        // (12.7, -3.2) in front is stored as 12 and -3. Three points take 8 + 16 + 16 = 40 bytes;
        // no points give an empty file. A reader has to follow the same split.
        if (i == 0)
            stream << commandsTruncated(points[0].x()) << commandsTruncated(points[0].y());
        else
            stream << QPointF(points[i].x(), points[i].y());
    }
    // commit() also fails when an earlier write to the file did, so the loop above need not check
    // each point.
    if (!file.commit())
        showWarning(commandsTr("The scan points could not be saved to %1: %2")
                        .arg(QDir::toNativeSeparators(path), file.errorString()),
                    commandsTitle(), QString(), m_window);
}

void ParamDebugCommands::referenceConfigurationCheck()
{
    try {
        {
            ParamSysLocker locker;
            if (int(commandsFirstFile()->config()->validationMode()->value()) != 0) {
                showMessageBox(MessageWarning, commandsTr("The reference configuration runs only in mode 0."),
                               commandsTitle(), QString(), m_window);
                return;
            }
        }
        using S = ReferenceScenario;
        // This lock is held to the end, so values set below cannot be changed by another holder
        // before they are compared.
        ParamSysLocker locker;
        model::ConfigNode* config = commandsFirstFile()->config();
        config->probes()->resize(1, QString());
        config->scans()->resize(1, QString());
        Param* first = config->probes()->childAt(0);
        const QString coupling = model::probeTypeClassName(hmi::param::ProbeKind(S::probeKind));
        // changeElementType() returns the element to use from then on, so the pointer is replaced;
        // the earlier one must not be used after the change.
        if (first->className() != coupling)
            first = config->probes()->changeElementType(first, coupling);
        auto* probe = static_cast<model::ProbeNode*>(first);
        model::WedgeNode* wedge = probe->wedge();
        commandsSet(config->part()->definition(model::PartDefinitions::LongitudinalVelocity), S::partLongitudinal);
        commandsSet(config->part()->definition(model::PartDefinitions::ShearVelocity), S::partShear);
        commandsSet(&wedge->velocity, S::wedgeVelocity);
        // The expected angles below are worked out with the longitudinal velocity of the part, so
        // the wave mode has to be set to match it.
        commandsSet(&wedge->waveMode, 0);
        commandsSet(&wedge->wedgeAngle, S::wedgeAngle);
        if (model::ScanNode* scan = commandsFirstScan(commandsFirstFile()))
            commandsSet(scan->child(14), S::partLongitudinal);
        // printDerivedValues() takes the tree lock again while it is held here, so the lock must
        // allow nesting in one thread.
        printDerivedValues();

        // Snell's law: sin(refracted) = c_part / c_wedge * sin(incident).
        const double refracted = degrees(std::asin(S::partLongitudinal / S::wedgeVelocity * std::sin(radians(S::wedgeAngle))));
        // The critical angle is the incident angle at which the refracted sine reaches 1. With
        // 2330 in the wedge and 5920 in the part it is asin(0.3936), about 23.2 degrees; the 15
        // degrees used here lie below it and refract to asin(0.6576), about 41.1 degrees.
        const double critical = degrees(std::asin(S::wedgeVelocity / S::partLongitudinal));
        const struct
        {
            const char* label;
            double expected;
            double actual;
        } checks[] = {
            {"refracted angle", refracted, commandsValue(&wedge->refractedAngle)},
            {"critical angle", critical, commandsValue(&wedge->criticalAngleL)},
        };
        // The outcome goes to the debug output only: a value outside the tolerance prints
        // "differs" with both numbers, and the run goes on.
        for (const auto& check : checks)
            qDebug().noquote() << QStringLiteral("reference configuration: %1 %2 (expected %3, found %4)")
                                      .arg(QLatin1String(check.label),
                                           fuzzyEqual(check.expected, check.actual, S::tolerance)
                                               ? QStringLiteral("ok")
                                               : QStringLiteral("differs"))
                                      .arg(check.expected, 0, 'g', 12)
                                      .arg(check.actual, 0, 'g', 12);
        printDerivedValues();
    } catch (const std::exception& e) {
        logError(QStringLiteral("The reference configuration failed: ") + commandsMessage(e));
    }
}

void ParamDebugCommands::printDerivedValues()
{
    try {
        ParamSysLocker locker;
        model::FileNode* file = commandsFirstFile();
        model::ConfigNode* config = file->config();
        // An empty probe list ends the printout before childAt(0) is read. A missing scan does
        // not: its total time is printed as NaN.
        if (config->probes()->childCount() == 0)
            return;
        auto* probe = static_cast<model::ProbeNode*>(config->probes()->childAt(0));
        model::ScanNode* scan = commandsFirstScan(file);
        // Reading a derived leaf computes it again when a source is newer.
        const QString header = QStringLiteral("--- derived values ---");
        qDebug().noquote() << header;
        qDebug() << "elements:" << probe->elementCountTotal()->value();
        qDebug() << "caption:" << probe->caption()->value();
        qDebug() << "scan total time:" << (scan ? commandsValue(scan->child(model::TotalTimeChild)) : std::nan(""));
        qDebug() << "wedge angles and their Snell counterparts:";
        model::WedgeNode* wedge = probe->wedge();
        // The part has one velocity per wave mode, so the one for the wedge's present mode is used
        // in the ratios below.
        const double partVelocity = wedge->partVelocity(wedge->waveMode.value());
        const double wedgeVelocity = wedge->velocity.value();
        // Each angle and the other one that Snell's law gives for it.
        const struct
        {
            const hmi::param::Leaf* leaf;
            double ratio;
        } angles[] = {{&wedge->wedgeAngle, partVelocity / wedgeVelocity},
                      {&wedge->refractedAngle, wedgeVelocity / partVelocity}};
        // The ratio is the velocity on the far side over the one on the angle's own side, so the
        // second row undoes the first. With the reference values 15 degrees gives about 41.1, and
        // 41.1 gives 15 again, which lets each printed angle be compared with the other's
        // counterpart.
        for (const auto& angle : angles) {
            qDebug() << "angle:" << angle.leaf->displayText() + QLatin1Char(' ') + angle.leaf->roundedText();
            // Beyond the critical angle the sine would exceed 1 and asin gives NaN: a wedge angle
            // of 30 degrees with a ratio of 2.54 makes 0.5 * 2.54 = 1.27.
            const double counterpart = degrees(std::asin(std::sin(radians(commandsValue(angle.leaf))) * angle.ratio));
            qDebug() << "counterpart:" << QVariant(counterpart).toString();
        }
        qDebug().noquote() << header;
    } catch (const std::exception& e) {
        logCaught(QLatin1String(commandsWho), "printDerivedValues", e);
    }
}

void ParamDebugCommands::wedgeSerialisationCheck()
{
    // Velocity and wedge angle of the six passes; the third and fifth return to the first.
    static const struct
    {
        double velocity;
        double angle;
    } passes[] = {{2330.0, 15.0}, {2680.0, 15.0}, {2330.0, 15.0}, {2500.0, 30.0}, {2330.0, 15.0}, {2680.0, 30.0}};
    try {
        ParamSysLocker locker;
        model::ConfigNode* config = commandsFirstFile()->config();
        // Each run works on a probe it appends itself, which stays in the list afterwards; the
        // probes already there keep their values.
        auto* probe = static_cast<model::ProbeNode*>(config->probes()->appendElement(QString()));
        commandsSet(probe->definition(model::ProbeDefinitions::ElementCountPrimary), 3);
        qDebug() << "wedge serialisation check on" << probe->path();
        QByteArray firstText;
        int pass = 0;
        for (const auto& values : passes) {
            model::WedgeNode* wedge = probe->wedge();
            commandsSet(&wedge->velocity, values.velocity);
            commandsSet(&wedge->wedgeAngle, values.angle);
            const XmlContext plain(wedge, XmlContext::Plain);
            const XmlContext diagnostic(wedge, XmlContext::Diagnostic);
            qDebug().noquote() << QString::fromUtf8(plain.bytes(1));
            qDebug().noquote() << QString::fromUtf8(diagnostic.bytes(1));
            // Only this plain text is compared. The two renderings above, plain and diagnostic,
            // are there to be read in the debug output.
            const QByteArray text = plain.bytes(-1);
            // Pass 0 gives the text to compare with. Passes 2 and 4 set the same values again, so
            // "same" is expected there, and "differs" would mean that something of the passes
            // between was left in the text. Passes 1, 3 and 5 have other values and should differ.
            if (pass == 0)
                firstText = text;
            else
                qDebug() << "pass" << pass << (text == firstText ? "same" : "differs");
            ++pass;
        }
    } catch (const std::exception& e) {
        logError(QStringLiteral("The wedge serialisation check failed: ") + commandsMessage(e));
    }
}

void ParamDebugCommands::itemMapCheck()
{
    try {
        ParamSysLocker locker;
        model::ScanNode* scan = commandsFirstScan(commandsFirstFile());
        if (!scan)
            return;
        auto* map = scan->childAs<model::ItemMapParam>(model::SampledCurvesChild);
        // At least one item and at most four: a beam count of 0 gives 1, 3 gives 3 and 16 gives 4.
        const int ids = std::min(std::max(scan->beamCount(), 1), 4);
        int counter = 0;
        for (int id = 0; id < ids; ++id) {
            map->addItem(id);
            const model::MapItemHandle item = map->itemRef(id);
            if (!item)
                continue;
            // The counter runs on over the items, so the last index grows with each one filled: 3
            // for item 0, 4 for item 1, up to 6 for item 3. All five insertions of an item carry
            // the same value, 10 for item 0 and 40 for item 3.
            for (int index : {0, 1, -1, 2, ++counter + 2})
                item->insertAtIndex(index, 10.0 * (id + 1));
            qDebug() << "item" << id << "holds" << item->points().size() << "points";
        }
        // The points went straight into the items, so the map is marked as changed once, after the
        // last of them. The serial is set before the observers are told, so that they find the new
        // one.
        map->setSerial(hmi::param::nextSerial());
        map->notifyObservers();
    } catch (const std::exception& e) {
        logError(QStringLiteral("The item map check failed: ") + commandsMessage(e));
    }
}

// --- workers and the stress run -------------------------------------------------------------

void ParamDebugCommands::updateWorkerLabel()
{
    if (m_workerCountLabel)
        m_workerCountLabel->setText(commandsTr("%1 workers").arg(workerCount));
}

void ParamDebugCommands::addWorker()
{
    try {
        if (workerCount >= maximumWorkers)
            return;
        // The count is raised only after the worker exists. If its constructor throws, the count
        // still matches the array. Each worker gets its own seed from the shared generator.
        workers[size_t(workerCount)] = new RandomParamWorker(workerCount, m_random.generate());
        ++workerCount;
        updateWorkerLabel();
    } catch (const std::exception& e) {
        logCaught(QLatin1String(commandsWho), "addWorker", e);
    }
}

void ParamDebugCommands::removeWorker()
{
    if (workerCount <= 0)
        return;
    // Lowering the count first makes it the index of the worker added last, so workers go in
    // reverse order and the array keeps no gaps.
    --workerCount;
    delete workers[size_t(workerCount)];
    workers[size_t(workerCount)] = nullptr;
    updateWorkerLabel();
}

void ParamDebugCommands::toggleWorkerSwitch()
{
    try {
        ParamSysLocker locker;
        model::FileWorkerNode* worker = commandsFirstFile()->worker();
        // The leaf takes over the checked state of the action. Without an action the binding is
        // switched off.
        if (worker)
            worker->bindingEnabled()->setValue(m_workerSwitch && m_workerSwitch->isChecked());
    } catch (const std::exception& e) {
        logCaught(QLatin1String(commandsWho), "toggleWorkerSwitch", e);
    }
}

void ParamDebugCommands::invokeWorkerMethod()
{
    try {
        ParamSysLocker locker;
        QObject* worker = commandsFirstFile()->worker();
        // The queued call only posts an event and returns, so the method does not run inside this
        // slot, where the tree lock is held.
        if (worker)
            QMetaObject::invokeMethod(worker, workerMethod, Qt::QueuedConnection);
    } catch (const Exception& e) {
        showWarning(e.message(), commandsTr("Worker"), QString(), m_window);
    } catch (const std::exception& e) {
        logCaught(QLatin1String(commandsWho), "invokeWorkerMethod", e);
    }
}

void ParamDebugCommands::stopStress()
{
    if (!m_stressTimer)
        return;
    // The connection is removed as well as the timer stopped, so whatever else starts this timer
    // does not cause stress ticks. toggleStress() makes the connection again.
    m_stressTimer->stop();
    disconnect(m_stressTimer, &QTimer::timeout, this, &ParamDebugCommands::stressTick);
}

void ParamDebugCommands::toggleStress()
{
    if (!m_stressTimer)
        return;
    // A running stress test shows only in the timer being active: between two ticks it is always
    // waiting for the next one.
    if (m_stressTimer->isActive()) {
        stopStress();
        return;
    }
    // Single shot, because stressTick() starts the timer again itself with a new random interval
    // each time.
    m_stressTimer->setSingleShot(true);
    // The unique connection keeps a tick from running twice per timeout if the slot is still
    // connected.
    connect(m_stressTimer, &QTimer::timeout, this, &ParamDebugCommands::stressTick, Qt::UniqueConnection);
    m_stressTimer->start(stressStartMs);
}

void ParamDebugCommands::stressTick()
{
    // The worker is used after the lock is released, when its node may have been deleted. The
    // QPointer becomes null in that case and the calls below are skipped.
    QPointer<model::FileWorkerNode> worker;
    bool actionB = false;
    try {
        ParamSysLocker locker;
        model::FileNode* file = commandsFirstFile();
        model::ValidationModeLeaf* mode = file->config()->validationMode();
        // In mode 0 the tick only switches the file to mode 1 and leaves the worker alone, so the
        // first action on the worker comes with the next tick at the earliest.
        if (int(mode->value()) == 0) {
            mode->setValue(model::ValidationModeLeaf::Mode(1));
        } else {
            worker = file->worker();
            // stressActionShare is the probability of slotForwardB(); the remaining ticks call
            // restart(). The choice is drawn here and carried out after the lock is released.
            actionB = m_random.generateDouble() < stressActionShare;
        }
    } catch (const std::exception& e) {
        // No file to stress: the run ends here.
        stopStress();
        logCaught(QLatin1String(commandsWho), "stressTick", e);
        return;
    }
    // The worker's calls may reach its unit: never under the tree lock.
    if (worker) {
        if (actionB)
            worker->slotForwardB(0);
        else
            worker->restart(0);
    }
    // The wait lies between 0 and just under stressIntervalLimitMs, as generateDouble() stays
    // below 1. The timer is started only after the worker's call has returned, so the wait counts
    // from there.
    if (m_stressTimer)
        m_stressTimer->start(int(m_random.generateDouble() * stressIntervalLimitMs));
}

ParamDebugWindow* newParamDebugWindow()
{
    // The window comes first because the commands need its widgets. It has no parent, so the
    // caller has to see to its deletion.
    auto* window = new ParamDebugWindow;
    auto commands = std::make_unique<ParamDebugCommands>(window, window->outputText(), window->treeView(),
                                                         window->stressTimer(), window->workerCountLabel(),
                                                         window->workerSwitchAction());
    // Ownership of the commands moves to the window here, together with the table from which it
    // looks up their slots by name.
    window->adoptCommands(std::move(commands), ParamDebugCommands::rows());
    return window;
}

} // namespace hmi::widgets
