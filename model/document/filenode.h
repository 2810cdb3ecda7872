#pragma once
// One open data (".vldata") or configuration (".vlcfg") file: a node of the "files"
// section whose value is the file's QFileInfo. It owns the file's container and a
// scratch container that an acquisition writes into, the configuration "config", the
// file's worker, two byte blocks stored with the file, and the modified and unsaved
// state. Loading, saving and the scratch container's life are here too; every failure
// is an Exception (code 3 misplaced node, 4 unusable file, 5 impossible state).
//
// Saves never rewrite a configuration file in place: the values go to a new file in the
// target's folder that is then renamed over the target, so an interrupted save leaves
// either the old file or the new one. A target that is a symbolic link is written
// through: the file it names is replaced and keeps its permissions, the link stays.

#include "base/valuestore.h"
#include "model/document/confignode.h" // complete for the signal's metatype
#include "model/definitions/furtherdefinitions.h"
#include "model/definitions/modelnodedefinitions.h"
#include "model/document/valuenode.h"
#include "param/derivedleaf.h"
#include "param/derivednodes.h"
#include "param/leafclasses.h"
#include "param/listparam.h"

#include <QFileInfo>
#include <QPointer>
#include <QUuid>

#include <memory>

namespace hmi::model {

class ConfigNode;
class FileDetailNode;
class ConfigCheckSet;
class FileElementList;
class FileNode;
class FileWorkerNode;

class NoOwningFileException : public Exception
{
    Q_DECLARE_TR_FUNCTIONS(NoOwningFileException)
public:
    explicit NoOwningFileException(const QString& path);
};

// True when the file was never stored (or is no longer on disk), or its configuration
// differs from the state of the last load or save. The file node's own definition of its
// second child; it is computed again at every read.
class UnsavedLeaf : public hmi::param::DerivedLeaf<bool>
{
public:
    using DerivedLeaf::DerivedLeaf;

    QString typeName() const override { return staticTypeName(); }
    QString className() const override { return staticClassName(); }
    static const QString& staticClassName();
    static const QString& staticTypeName();

protected:
    bool recompute() const override;
};

// True when the file is modified or unsaved.
class UnsavedSummaryLeaf : public hmi::param::DerivedLeaf<bool>
{
public:
    UnsavedSummaryLeaf(hmi::param::Param* parent, const QString& name, hmi::param::BoolLeaf& modified,
                       UnsavedLeaf& unsaved);

protected:
    bool recompute() const override;

private:
    hmi::param::BoolLeaf& m_modified;
    UnsavedLeaf& m_unsaved;
};

// The file's three computed flags under one node of the file. Each observes the file, so
// that a change of the file makes them due again; they keep what the file stores into
// them. Working state: never stored.
class FileFlagsNode : public hmi::param::Param
{
public:
    struct Names
    {
        static constexpr char first[] = "first";
        static constexpr char second[] = "second";
        static constexpr char third[] = "third";
    };

    FileFlagsNode(FileNode* file, const QString& name);

    modelnode::FileFlag1 first{this, QLatin1String(Names::first)};
    modelnode::FileFlag2 second{this, QLatin1String(Names::second)};
    modelnode::FileFlag3 third{this, QLatin1String(Names::third)};
};

// The values a file's cursors publish, each named by its name; the cursors make and remove
// them, so stored files and plain copies leave them out: they are written only into state
// copies and diagnostics.
class MeasurementPool : public hmi::param::ListParam
{
public:
    MeasurementPool(hmi::param::Param* parent, const QString& name);
    QDomElement toXml(hmi::param::XmlContext& context) const override;
};

// The per-file record; each member except the id is a node below the file node.
struct FileData
{
    explicit FileData(FileNode* file);

    const QUuid uuid = QUuid::createUuid();
    hmi::param::BoolLeaf modified;
    UnsavedLeaf unsaved;
    UnsavedSummaryLeaf unsavedSummary;
    // Shared with a recorder that may still write into it after the file is gone.
    SharedLink<ValueStore> scratchStore;
    FileSubtreeFlag subtreeFlag;
    ValueStore store;
    hmi::param::TimestampLeaf acquisitionTime;
    hmi::param::TextLeaf acquisitionHostText;
    hmi::param::TextLeaf writerHostText;
    hmi::param::BoolValueLeaf loading;
};

class FileNode : public ValueNode<QFileInfo, FileNodeBase>
{
    Q_OBJECT
public:
    // Stored: the files section's element type and the key of its registry.
    static constexpr char storedClassName[] = "model::FileNode";
    // Names of the children; those of the byte blocks, the time and the two texts are
    // also the keys of their values in the container.
    struct Names
    {
        static constexpr char listChild[] = "markers";
        static constexpr char secondListChild[] = "extracts";
        static constexpr char firstBlock[] = "annotations";
        static constexpr char secondBlock[] = "sessionLayout";
        static constexpr char config[] = "config";
        static constexpr char elementList[] = "extras";
        static constexpr char worker[] = "worker";
        static constexpr char detail[] = "details";
        static constexpr char modified[] = "modified";
        static constexpr char unsaved[] = "unsaved";
        static constexpr char unsavedSummary[] = "unsavedSummary";
        static constexpr char acquisitionTime[] = "acquisitionTime";
        static constexpr char acquisitionHost[] = "acquisitionHost";
        static constexpr char writerHost[] = "writerHost";
        static constexpr char loading[] = "loading";
        static constexpr char checks[] = "checks";
        static constexpr char scratchStore[] = "scratchStore";
        static constexpr char subtreeFlag[] = "subtreeFlag";
        static constexpr char flags[] = "flags";
        // The values the file's cursors publish (measurementPool()); layouts name them by path.
        static constexpr char measurementPool[] = "measurementsPool";
    };
    // Keys of the container values that are no child's name.
    struct Keys
    {
        static constexpr char writerVersion[] = "writerVersion";
        static constexpr char formatVersion[] = "formatVersion";
        static constexpr char dataFormatVersion[] = "dataFormatVersion";
        static constexpr char devEntry[] = "devEntry";
        static constexpr char config[] = "config";
    };
    static constexpr char configSuffix[] = "vlcfg";
    static constexpr char dataSuffix[] = "vldata";
    // Whether a path ends in that suffix, in any case: the one test of a file's kind.
    static bool hasSuffix(const QFileInfo& info, const char* suffix);
    static constexpr int supportedFormatVersion = 10;
    static constexpr uint supportedDataVersion = 1;
    // The dev entry a loaded data file creates carries this origin.
    static constexpr int loadedEntryOrigin = 2;
    static constexpr int scratchCandidates = 10000;

    FileNode(hmi::param::Param* parent, const QString& name, const QString& productId);
    ~FileNode() override;

    QString typeTag() const override { return staticClassName(); }
    QString className() const override { return staticClassName(); }
    QString typeName() const override { return staticTypeName(); }
    static const QString& staticClassName();
    static const QString& staticTypeName();
    // The flag of the file's subtree that a transaction may never switch on.
    FileSubtreeFlag* subtreeFlag() const;

    ValueStore* store() const;
    bool hasData() const;
    QVariant toVariant() const override;
    QUuid uuid() const;
    bool isReady() const { return m_ready; }
    hmi::param::BoolLeaf* modifiedLeaf() const;
    // The rules the configuration must keep; the report lists those that fail.
    ConfigCheckSet* checks() const { return m_checks; }
    UnsavedLeaf* unsavedLeaf() const;
    UnsavedSummaryLeaf* unsavedSummaryLeaf() const;
    hmi::param::TextLeaf* writerHostText() const;
    hmi::param::TextLeaf* acquisitionHostText() const;
    hmi::param::TimestampLeaf* acquisitionTime() const { return m_acquisitionTime; }
    hmi::param::BoolValueLeaf* loadingLeaf() const;
    QString scratchFileName() const;
    ValueStore* scratchStore() const;
    std::shared_ptr<ValueStore> sharedScratchStore() const;
    ConfigNode* config() const { return m_config; }
    // The per-file options of the configuration panel (Names::secondListChild).
    hmi::param::ListParam* optionList() const { return m_secondListChild; }
    FileWorkerNode* worker() const { return m_worker; }
    FileElementList* elementList() const { return m_elementList; }
    FileFlagsNode* fileFlags() const { return m_flags; }
    // The list the file's cursors publish their values in, one element per value, named
    // by the value's name; added again when it is missing. Under the tree lock.
    MeasurementPool* measurementPool();
    ValueNode<QByteArray>& firstBlock() { return m_firstBlock; }
    ValueNode<QByteArray>& secondBlock() { return m_secondBlock; }

    // Removes the dev entry a loaded data file made (origin 2); others stay.
    void releaseDevEntry();
    void prepareRemoval() override;
    void revert() override;

    // Loading.
    void load(const QString& path, bool readOnly);
    bool formatIsCurrent() const;

    // Saving.
    void writeValues(ValueStore& target);
    void writeDataValues();
    void saveAs(const QString& path, bool reopen);
    void writeHeaderFile(const QString& path);
    ValueStore* openScratchStore();
    // Empty when every candidate exists.
    QString makeScratchPath(const QFileInfo& file) const;
    void discardScratchStore();
    // Where scratch files may be written: below the program's data location.
    static QString dataLocation();

signals:
    void signalStoreOpened(hmi::ValueStore* store);
    void signalLoaded(hmi::ValueStore* store, hmi::model::ConfigNode* config);

public slots:
    void save();
    void markUnsavedDirty();
    void setSecondBlock(const QByteArray& bytes);

private:
    hmi::param::Param* devEntry() const;
    QString scratchStem(const QFileInfo& file) const;
    static QString scratchCandidate(const QString& stem, int n);
    // Read-only when writable is false or the file may not be written.
    void reopenOwnStore(bool writable);
    void replaceTarget(const QString& temporary, const QString& target);

    bool m_ready = false;
    std::unique_ptr<FileData> m_data;
    hmi::param::ListParam m_listChild;
    hmi::param::ListParam* m_secondListChild = nullptr;
    ValueNode<QByteArray> m_firstBlock;
    ValueNode<QByteArray> m_secondBlock;
    ConfigNode* m_config = nullptr;
    FileElementList* m_elementList = nullptr;
    FileWorkerNode* m_worker = nullptr;
    hmi::param::TimestampLeaf* m_acquisitionTime = nullptr;
    FileDetailNode* m_detail = nullptr;
    ConfigCheckSet* m_checks = nullptr;
    FileFlagsNode* m_flags = nullptr;
    QPointer<MeasurementPool> m_measurementPool;
};

// The file node that node lies in (node itself first). A null node throws (code 5);
// a node in no file NoOwningFileException.
FileNode* findOwningFile(const hmi::param::Param* node);
// Tells the worker of node's file that its configuration changed (its restart(0): a running
// unit is restarted with the change); from any thread.
// A node in no file, or in a file that is not ready or not in a root section, is ignored.
void touchOwningFile(const hmi::param::Param* node);

} // namespace hmi::model
