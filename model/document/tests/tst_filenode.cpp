// The files section, file nodes and their configuration: lookup from inside a file,
// change requests to the worker, the unsaved state, the configuration's validation
// switch, type registration and closing every file.

#include "documentfixture.h"

#include "model/config/configregistries.h"
#include "model/config/filedetailnode.h"
#include "model/document/fileelementlist.h"
#include "model/config/scannodecommon.h"
#include "model/document/fileworkernode.h"
#include "model/document/ownerlookup.h"
#include "model/document/referenceascanlist.h"
#include "model/definitions/nodeclasses.h"
#include "param/xmlcontext.h"

using namespace documenttest;

// Runs as Qt Test slots against the live parameter tree. A test usually adds a file through the
// fixture's addFile(), takes a ParamSysLocker, changes or reads nodes below that file and compares
// what the file, its configuration or its worker reports. Slots ending in _data fill the rows that
// the slot of the same name fetches. Where the outcome depends on releasing the lock, an inner
// scope holds the locker and the checks follow that scope. Several tests end with
// ParamSys::discardPending(), so that their changes are dropped while the lock is still held.
class TestFileNode : public Fixture
{
    Q_OBJECT

private slots:
    void owningFileIsFoundFromInside_data()
    {
        // The words file, section and root are resolved by the test itself; other entries are
        // paths below the file. "config/inspection/count", for example, is looked up as
        // file->path() + "/config/inspection/count".
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("found");
        QTest::newRow("file node") << "file" << true;
        QTest::newRow("config") << "config" << true;
        QTest::newRow("deep leaf") << "config/inspection/count" << true;
        QTest::newRow("files section") << "section" << false;
        QTest::newRow("root") << "root" << false;
    }
    void owningFileIsFoundFromInside()
    {
        QFETCH(QString, where);
        QFETCH(bool, found);
        FileNode* file = addFile();
        ParamSysLocker locker;
        Param* node = where == QLatin1String("section") ? static_cast<Param*>(FilesSection::instance())
            : where == QLatin1String("root")            ? locker.root()
            : where == QLatin1String("file")            ? static_cast<Param*>(file)
                                                        : findParamByPath(file->path() + QLatin1Char('/') + where);
        // Catches a path that no longer resolves, which would otherwise reach findOwningFile() as
        // null and raise a different error than the one under test.
        QVERIFY(node);
        if (found) {
            // Rows with an owner end here, because the rest of the test expects an exception.
            QCOMPARE(findOwningFile(node), file);
            return;
        }
        try {
            findOwningFile(node);
            // Reached only when the lookup returns normally; QFAIL then leaves the test function.
            QFAIL("no exception");
        } catch (const NoOwningFileException& e) {
            // Both the code and the path of the starting node are part of what a caller may rely
            // on, so rewording the message must keep the path in it.
            QCOMPARE(e.code(), 3);
            QVERIFY(e.message().contains(node->path()));
        }
    }

    void ownerNodeIsTheConfiguration_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("found");
        QTest::newRow("config itself") << "config" << true;
        QTest::newRow("inspection leaf") << "config/inspection/annotationFlagA" << true;
        QTest::newRow("wedge of the probe") << "config/probes/#0/wedges/#0" << true;
        QTest::newRow("file node") << "" << false;
    }
    void ownerNodeIsTheConfiguration()
    {
        QFETCH(QString, where);
        QFETCH(bool, found);
        FileNode* file = addFile();
        ParamSysLocker locker;
        // When no path is given the file node itself is looked up. It sits above its
        // configuration, not inside it, so findOwnerNode() has to throw there, although
        // findOwningFile() accepts the same node.
        Param* node = where.isEmpty() ? file : findParamByPath(file->path() + QLatin1Char('/') + where);
        QVERIFY(node);
        if (found) {
            QCOMPARE(findOwnerNode(node), static_cast<Param*>(file->config()));
            return;
        }
        QVERIFY_EXCEPTION_THROWN(findOwnerNode(node), NoOwnerNodeException);
    }

    void nullNodesAreInternalErrors()
    {
        // The unary plus turns each captureless lambda into a plain function pointer. Without it
        // the two lambdas would have different types and the braced list could not be deduced.
        for (auto lookup : {+[] { findOwningFile(nullptr); }, +[] { findOwnerNode(nullptr); }}) {
            try {
                lookup();
                QFAIL("no exception");
            } catch (const Exception& e) {
                // Null gives code 5, unlike the code 3 of a real node that has no file around it.
                QCOMPARE(e.code(), 5);
            }
        }
    }

    void touchWakesOnlyTheWorkerOfAFileInTheSection()
    {
        FileNode* inSection = addFile();
        ParamSysLocker locker(false);
        // Built without a parent, this file is complete, with a configuration and worker of its
        // own, but it is not in the files section.
        FileNode loose(nullptr, QStringLiteral("loose"), QString());
        Param outside(nullptr, QStringLiteral("outside"));
        const quint64 before = inSection->worker()->updateRequests();
        touchOwningFile(inSection->config()->inspection()->entryCount());
        touchOwningFile(loose.config()->inspection()->entryCount());
        // A node with no file around it must be ignored silently: findOwningFile() throws for such
        // a node, while touchOwningFile() may not, or this test would end here.
        touchOwningFile(&outside);
        // Three touches were made but only one came from a file in the section, so the counter
        // rises by exactly one and the loose file's worker stays at zero.
        QCOMPARE(inSection->worker()->updateRequests(), before + 1);
        QCOMPARE(loose.worker()->updateRequests(), quint64(0));
    }

    void touchFromAnotherThreadReachesTheWorker()
    {
        // The leaf is fetched before the thread starts, so the thread itself only calls
        // touchOwningFile().
        FileNode* file = addFile();
        Param* leaf = file->config()->inspection()->entryCount();
        const quint64 before = file->worker()->updateRequests();
        QThread* thread = QThread::create([leaf] {
            // Requests are counted one by one and not merged: 50 touches must raise the counter by
            // 50, even when they come in quick succession.
            for (int i = 0; i < 50; ++i)
                touchOwningFile(leaf);
        });
        thread->start();
        // The thread has to be finished before it is deleted, since destroying a running QThread
        // aborts the program. Waiting also makes sure that all 50 touches are done before the
        // counter is read.
        QVERIFY(thread->wait(10000));
        delete thread;
        QCOMPARE(file->worker()->updateRequests(), before + 50);
    }

    void firstFileIsTheOneAddedFirst()
    {
        // With no file open the call throws instead of returning null. This has to come before the
        // first addFile().
        QVERIFY_EXCEPTION_THROWN(FilesSection::firstFile(), Exception);
        FileNode* first = addFile();
        addFile();
        QCOMPARE(FilesSection::firstFile(), first);
    }

    void newFileHasItsChildrenAndAnEmptyState()
    {
        FileNode* file = addFile();
        ParamSysLocker locker;
        QStringList names;
        for (Param* child : file->children())
            names << child->objectName();
        // Pins the names and their order, so a child that is added, renamed or moved in the file
        // node needs the same change here.
        QCOMPARE(names, (QStringList{"modified", "unsaved", "unsavedSummary", "scratchStore", "subtreeFlag",
                                     "acquisitionTime", "acquisitionHost", "writerHost", "loading", "markers", "annotations", "sessionLayout", "extracts",
                                     "config", "extras", "worker", "details", "checks", "flags", "measurementsPool"}));
        QCOMPARE(file->elementList()->elementCount(), 0);
        QVERIFY(dynamic_cast<FileDetailNode*>(file->child(QStringLiteral("details"))));
        // The extracts have validation switched off on their own node, independently of the mode
        // the configuration sets on the file.
        QCOMPARE(file->child(QStringLiteral("extracts"))->validationMode(), int(Param::ValidationOff));
        QVERIFY(!file->uuid().isNull());
        // A new file counts as unsaved until saveAs() has written it, even though nobody has
        // edited it.
        QVERIFY(file->unsavedLeaf()->value());
        QVERIFY(file->unsavedSummaryLeaf()->value());
        QVERIFY(!file->acquisitionTime()->value().isValid());
    }

    // The file's computed flags sit under one node, each of its own class; a change of the
    // file makes each of them due again.
    void fileFlagsFollowTheirFile()
    {
        FileNode* file = addFile();
        ParamSysLocker locker;
        FileFlagsNode* flags = file->fileFlags();
        QCOMPARE(file->child(QLatin1String(FileNode::Names::flags)), static_cast<Param*>(flags));
        // The order matters: the loop below matches the class at index i with the child at index
        // i.
        const QStringList classes = {modelnode::FileFlag1::staticClassName(), modelnode::FileFlag2::staticClassName(),
                                     modelnode::FileFlag3::staticClassName()};
        QCOMPARE(flags->childCount(), classes.size());
        for (int i = 0; i < classes.size(); ++i) {
            auto* flag = dynamic_cast<DerivedLeaf<bool>*>(flags->childAt(i));
            QVERIFY(flag);
            QCOMPARE(flag->className(), classes[i]);
            QVERIFY(!flag->value());
            // The flag is checked to be clean after its value has been read, so a dirty flag
            // further down can only come from the change to the file.
            QVERIFY(!flag->isDirty());
        }
        // The file node's own value is its QFileInfo; assigning another name is enough of a
        // change, and no file of that name is written here.
        file->setValue(QFileInfo(QStringLiteral("elsewhere.vlcfg")));
        // The static_cast relies on the loop above, which has verified by dynamic_cast that the
        // children are boolean derived leaves.
        for (Param* flag : flags->children())
            QVERIFY2(static_cast<DerivedLeaf<bool>*>(flag)->isDirty(), qPrintable(flag->objectName()));
    }

    void newConfigurationHoldsOneProbeAndOneScanLast()
    {
        FileNode* file = addFile();
        ParamSysLocker locker;
        ConfigNode* config = file->config();
        QCOMPARE(config->probes()->elementCount(), 1);
        QCOMPARE(config->scans()->elementCount(), 1);
        // The scans must stay the last child of the configuration; a new child belongs before
        // them.
        QCOMPARE(config->children().last(), static_cast<Param*>(config->scans()));
        QCOMPARE(config->productId()->value(), ProductCatalogue::defaultProductId());
        QCOMPARE(config->kind(), 1);
        QCOMPARE(int(config->configurationKind()->value()), 1);
        QVERIFY(config->hasScanOfKind0or1());
        QVERIFY(!config->anyScanTest());
        const QString probe = config->probes()->children().first()->objectName();
        // Scans refer to a probe by its object name, so the name of the one probe is enough to
        // find the one scan that uses it.
        QVERIFY(config->hasScanReferencing(probe));
        QCOMPARE(config->findScanReferencing(probe), config->scans()->children().first());
        QVERIFY(!config->hasScanReferencing(QStringLiteral("noSuchProbe")));
        // The configuration held a single scan, so after this removal the query has to answer
        // false; it follows the list's present content.
        config->scans()->removeElement(nullptr);
        QVERIFY(!config->hasScanOfKind0or1());
    }

    void validationModeSwitchesTheFilesValidation()
    {
        FileNode* file = addFile();
        ValidationModeLeaf* mode = file->config()->validationMode();
        ParamSysLocker locker(false);
        // The file's mode is driven by a leaf in its configuration: 0 means ValidationOff on the
        // file and 1 means InheritValidation. The test goes from 0 to 1 and back, so both
        // directions are covered.
        QCOMPARE(file->validationMode(), int(Param::ValidationOff));
        QVERIFY(mode->setValue(ValidationModeLeaf::Mode(1)));
        QCOMPARE(file->validationMode(), int(Param::InheritValidation));
        QVERIFY(mode->setValue(ValidationModeLeaf::Mode(0)));
        QCOMPARE(file->validationMode(), int(Param::ValidationOff));
    }

    void aRefusedValidationModeWriteLeavesTheFilesValidation()
    {
        FileNode* file = addFile();
        ValidationModeLeaf* mode = file->config()->validationMode();
        ParamSysLocker locker(false);
        // Protection makes the leaf refuse the write: setValue() returns false and the value stays
        // 0. The file's mode may change only after an accepted write, otherwise leaf and file
        // would disagree.
        mode->setProtectionMode(Param::Protected);
        QVERIFY(!mode->setValue(ValidationModeLeaf::Mode(2)));
        QCOMPARE(int(mode->value()), 0);
        QCOMPARE(file->validationMode(), int(Param::ValidationOff));
    }

    void validationModeChecksTheConfiguration_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("hasData");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("start");
        // With mode 0 the broken scan is not looked at and the answer stays 2, the same as before
        // the scan was changed. With mode 1 the answer is 0, and hasData decides which opening the
        // message gets.
        QTest::newRow("off: the leaf's own check") << 0 << true << 2 << "";
        QTest::newRow("on, with data") << 1 << true << 0 << "The configuration of the data cannot be used: ";
        QTest::newRow("on, without data") << 1 << false << 0 << "The configuration cannot be used: ";
    }
    void validationModeChecksTheConfiguration()
    {
        QFETCH(int, mode);
        QFETCH(bool, hasData);
        QFETCH(int, answer);
        QFETCH(QString, start);
        FileNode* file = addFile();
        ConfigNode* config = file->config();
        ParamSysLocker locker(false);
        ScanNode* scan = scanOf(config->scans()->children().first());
        QString message = QStringLiteral("");
        // Taken while the configuration is still intact, as the value to compare with once the
        // scan setting is out of range.
        QCOMPARE(config->validationMode()->checkRange(message), 2);
        // A scan setting outside its enumeration makes the configuration unusable.
        scan->countSelector().setValue(ScanPresetEnum(9));
        config->hasData()->setValue(hasData);
        config->validationMode()->setValue(ValidationModeLeaf::Mode(mode));
        QCOMPARE(config->validationMode()->checkRange(message), answer);
        // The message has to go on after its fixed opening, so that it also gives a cause. The row
        // with mode 0 has no opening to compare, and its message is not checked.
        if (!start.isEmpty())
            QVERIFY2(message.startsWith(start) && message.size() > start.size(), qPrintable(message));
        // Drops the changes, the out-of-range scan setting among them, before the lock is
        // released.
        ParamSys::discardPending();
    }

    void validationModeRollbackRestoresTheFilesValidation()
    {
        FileNode* file = addFile();
        {
            ParamSysLocker locker(false);
            file->config()->validationMode()->setValue(ValidationModeLeaf::Mode(1));
            // Discarding has to undo the side effect as well as the leaf: the write of mode 1 had
            // moved the file to InheritValidation, and after the rollback the file must be back at
            // ValidationOff.
            ParamSys::discardPending();
        }
        QCOMPARE(file->validationMode(), int(Param::ValidationOff));
    }

    // The file, its scratch store's link, its reference A-scans and its scans' record
    // lists are built on the node classes they are known by.
    void nodesAreBuiltOnTheirNodeClasses()
    {
        FileNode* file = addFile();
        ParamSysLocker locker;
        // Going through Param* makes this a run-time check; a cast straight from FileNode* to its
        // own base would be settled by the compiler.
        QVERIFY(dynamic_cast<FileNodeBase*>(static_cast<Param*>(file)));
        QCOMPARE(file->className(), QStringLiteral("model::FileNode"));
        QCOMPARE(file->typeTag(), file->className());
        // A type name lists the chain of bases in brackets.
        // "Param[model::FileNodeBase][QFileInfo][model::FileNode]" therefore begins with the
        // base's name followed by an opening bracket.
        QVERIFY(file->typeName().startsWith(FileNodeBase::staticTypeName() + QLatin1Char('[')));
        QCOMPARE(file->kind(), nodeClassKind);

        auto* link = dynamic_cast<SharedLinkNode*>(file->child(QLatin1String(FileNode::Names::scratchStore)));
        QVERIFY(link);
        // The link keeps its target as an untyped pointer, hence the cast to void* for the
        // comparison. Link, plain accessor and shared accessor must all lead to the same store.
        QCOMPARE(link->shared().get(), static_cast<void*>(file->scratchStore()));
        QCOMPARE(file->sharedScratchStore().get(), file->scratchStore());

        ReferenceAScanList* references = file->config()->referenceAScans();
        ReferenceAScan* reference = references->reference(references->addReference(QStringLiteral("weld"), {1, 2}));
        QVERIFY(dynamic_cast<ReferenceAScanBase*>(static_cast<Param*>(reference)));
        QCOMPARE(reference->className(), QStringLiteral("model::ReferenceAScan"));

        auto* scan = dynamic_cast<ScanNodeCommon*>(scanOf(file->config()->scans()->children().first()));
        QVERIFY(scan);
        // Both record lists are of one class and differ only in the member they are held in, so
        // the same checks apply to each.
        for (const Param* records : {static_cast<Param*>(&scan->levelRecords), static_cast<Param*>(&scan->positionRecords)}) {
            QVERIFY(dynamic_cast<const ScanMemberNode*>(records));
            QCOMPARE(records->className(), QStringLiteral("model::LawRecordList"));
            QVERIFY(records->typeName().startsWith(ScanMemberNode::staticTypeName() + QLatin1Char('[')));
        }
        ParamSys::discardPending();
    }

    // Whether or not the file validates its configuration, its subtree flag stays off.
    void subtreeFlagIsNeverSwitchedOn_data()
    {
        QTest::addColumn<int>("validation");
        QTest::newRow("validation off") << 0;
        QTest::newRow("validation on") << 1;
    }
    void subtreeFlagIsNeverSwitchedOn()
    {
        QFETCH(int, validation);
        FileNode* file = addFile();
        {
            ParamSysLocker locker;
            file->config()->validationMode()->setValue(ValidationModeLeaf::Mode(validation));
            QCOMPARE(int(file->config()->validationMode()->value()), validation);
        }
        // Created after the scope above has released its lock, so that messages caused by the mode
        // change are not counted.
        QSignalSpy messages(ParamSys::instance(), &ParamSys::signalStatusMessage);
        {
            ParamSysLocker locker;
            // The write itself is accepted and returns true. Only after the lock has been released
            // is the flag found off again, with exactly one status message sent.
            QVERIFY(file->subtreeFlag()->setValue(true));
        }
        QVERIFY(!file->subtreeFlag()->value());
        QCOMPARE(messages.count(), 1);
        QCOMPARE(file->subtreeFlag()->parentParam(), static_cast<Param*>(file));
    }

    void unsavedFollowsTheJournalPastItsCap()
    {
        FileNode* file = addFile();
        file->saveAs(pathOf(QStringLiteral("capped.vlcfg")), true);
        QVERIFY(!file->unsavedLeaf()->value());
        DoubleLeaf& thickness = *file->config()->part()->thickness();
        // Each pass takes and releases its own lock, so the values 11.0 to 40.0 become separate
        // journal steps instead of one.
        for (int i = 1; i <= 30; ++i) {
            ParamSysLocker locker(false);
            thickness.setValue(10.0 + i);
        }
        QCoreApplication::processEvents();
        QVERIFY(file->unsavedLeaf()->value());
        // Undone as far as the capped journal goes, the configuration still differs from
        // the saved one.
        while (ParamSys::undo(file->config())) {
        }
        // Shows that the cap was really reached: had the journal kept all 30 steps, undoing them
        // would have brought the thickness back to where it started.
        QVERIFY(thickness.value() != 10.0);
        // Forces a fresh computation, so the answer below is not one left over from before the
        // undo steps.
        file->markUnsavedDirty();
        QVERIFY(file->unsavedLeaf()->value());
        QVERIFY(file->unsavedSummaryLeaf()->value());
    }

    // A saved file that goes from the disk needs saving again, though nothing in the tree
    // changed.
    void unsavedNoticesAFileGoneFromTheDisk()
    {
        FileNode* file = addFile();
        const QString path = pathOf(QStringLiteral("gone.vlcfg"));
        file->saveAs(path, true);
        QVERIFY(!file->unsavedLeaf()->value());
        QVERIFY(QFile::remove(path));
        // No markUnsavedDirty() is called in between: reading the leaf has to notice the missing
        // file by itself.
        QVERIFY(file->unsavedLeaf()->value());
    }

    // The file's own definition of "needs saving" names itself after the file node and
    // needs a file around it; the detail child is a plain node class of version 1.
    void fileDefinitions()
    {
        FileNode* file = addFile();
        ParamSysLocker locker;
        UnsavedLeaf* unsaved = file->unsavedLeaf();
        QCOMPARE(unsaved->className(), QStringLiteral("FileNode::UnsavedLeaf"));
        QCOMPARE(unsaved->typeName(), composeTypeName(DerivedLeaf<bool>::staticTypeName(), unsaved->className()));
        Param plain(nullptr, QStringLiteral("plain"));
        // Building the leaf under a plain node is allowed; only asking for its value fails, with
        // ValueError.
        UnsavedLeaf outside(&plain, QStringLiteral("unsaved"));
        int code = 0;
        try {
            outside.value();
        } catch (const Exception& e) {
            code = e.code();
        }
        QCOMPARE(code, int(ValueError));
        auto* detail = file->child(QLatin1String(FileNode::Names::detail));
        QCOMPARE(detail->version(), 1);
        QCOMPARE(detail->typeName(), composeTypeName(Param::staticTypeName(), detail->className()));
    }

    void summaryIsTrueWhileModified()
    {
        FileNode* file = addFile();
        file->saveAs(pathOf(QStringLiteral("summary.vlcfg")), true);
        QVERIFY(!file->unsavedSummaryLeaf()->value());
        {
            ParamSysLocker locker(false);
            file->firstBlock().setValue(QByteArray("changed"));
            file->modifiedLeaf()->setValue(true);
        }
        // The two leaves differ here: after these writes the file does not count as unsaved, yet
        // the summary is true. Code that needs to know about modified files must read the summary.
        QVERIFY(!file->unsavedLeaf()->value());
        QVERIFY(file->unsavedSummaryLeaf()->value());
    }

    void storedNamesArePinned()
    {
        // The right-hand strings are written out on purpose instead of being derived, so that
        // renaming a class in the code shows up here as a failure.
        const QList<QPair<QString, QString>> names{
            {ScanEntry::staticClassName(), "model::ScanEntry"},
            {ScanKind0Node::staticClassName(), "model::ScanKind0Node"},
            {ProbeNode::staticClassName(), "model::ProbeNode"},
            {WedgeNode::staticClassName(), "model::WedgeNode"},
            {ProbePlacementNode::staticClassName(), "model::ProbePlacementNode"},
            {PartNode::staticClassName(), "model::PartNode"},
            {EncoderSetupNode::staticClassName(), "model::EncoderSetupNode"},
            {InspectionNode::staticClassName(), "model::InspectionNode"},
            {FileWorkerNode::staticClassName(), "model::FileWorkerNode"},
            {FileDetailNode::staticClassName(), "model::FileDetailNode"},
            {FilesSection::instance()->elementTypeName(), "model::FileNode"},
            {scanRegistry()->name(), "model::ScanNode"},
            {probeRegistry()->name(), "model::ProbeNode"},
            {wedgeRegistry()->name(), "model::WedgeNode"},
            {placementRegistry()->name(), "model::ProbePlacementNode"},
            {FileNode::staticTypeName(), "Param[model::FileNodeBase][QFileInfo][model::FileNode]"},
            {ReferenceAScan::staticTypeName(), "Param[model::ReferenceAScanBase][QVector<short>][model::ReferenceAScan]"},
            {ValueNode<QByteArray>::staticTypeName(), "Param[QByteArray]"},
            {ValueNode<QUuid>::staticTypeName(), "Param[QUuid]"},
        };
        for (const auto& [actual, expected] : names)
            QCOMPARE(actual, expected);
        // Both need a parent (a wedge any node, a placement a probe in a list).
        QCOMPARE(WedgeNode::storedVersion, 5);
        // The versions are compared through static constants because no instance can be made
        // without a suitable parent.
        QCOMPARE(ProbePlacementNode::storedVersion, 2);

        int count = 0;
        const ModelTypeRow* rows = modelTypeRows(&count);
        QStringList keys;
        for (int i = 0; i < count; ++i)
            keys << rows[i].registry()->name() + QLatin1Char('=') + QLatin1String(rows[i].key);
        // Each row is written as registry=key, for instance "model::ProbeNode=model::UtProbe", and
        // the row order is pinned too. In the probe and wedge groups the base class comes last,
        // after the more specific ones.
        QCOMPARE(keys, (QStringList{"model::ProbeNode=model::LinearArrayProbe",
                                    "model::ProbeNode=model::DualRowArrayProbe",
                                    "model::ProbeNode=model::SingleElementProbe",
                                    "model::ProbeNode=model::EqualSidedElementProbe", "model::ProbeNode=model::UtProbe",
                                    "model::ProbeNode=model::UtSquareProbe", "model::ProbeNode=model::ProbeNode",
                                    "model::WedgeNode=model::RotatedWedge", "model::WedgeNode=model::ZeroAngleWedge",
                                    "model::WedgeNode=model::ProbeSizedWedge", "model::WedgeNode=model::WedgeNode",
                                    "model::ProbePlacementNode=model::ProbePlacementNode",
                                    "Param=model::ScanTextRef", "Param=model::ValuePairNode",
                                    "Param=model::ConfigSetNode", "Param=model::ProbeRangeRef",
                                    "Param=ConfigTypes::TopLevelTypeA", "Param=ConfigTypes::TopLevelTypeB",
                                    "Param=ConfigTypes::TopLevelTypeC", "Param=ConfigTypes::RegisteredNodeA",
                                    "model::ReferenceAScan=model::ReferenceAscanNode",
                                    "model::ReferenceAScan=model::ReferenceAscanNodeBase"}));
    }

    void registeringTwiceThrows()
    {
        // The types are already registered when a test runs, so this call is the second one and
        // must throw.
        QVERIFY_EXCEPTION_THROWN(registerModelTypes(), Exception);
        FileNode* file = addFile();
        ParamSysLocker locker(false);
        // The registry must still work after the refused call: asking for the scan base class by
        // name yields a ScanKind0Node.
        Param* scan = file->config()->scans()->appendElement(QLatin1String(scanBaseClassName));
        QVERIFY(dynamic_cast<ScanKind0Node*>(scan));
        ParamSys::discardPending();
    }

    void closeAllFilesRemovesTheLastFirst()
    {
        QStringList order;
        for (int i = 0; i < 3; ++i) {
            FileNode* file = addFile();
            const QString name = file->objectName();
            // The name is copied into the lambda beforehand, because the file is already being
            // torn down when destroyed is emitted.
            connect(file, &QObject::destroyed, this, [&order, name] { order << name; });
        }
        QStringList expected;
        {
            ParamSysLocker locker;
            // Prepending reverses the section's order: files a, b, c give the expected sequence c,
            // b, a. The lock taken for reading is released before closeAllFiles() runs.
            for (Param* file : FilesSection::instance()->children())
                expected.prepend(file->objectName());
        }
        closeAllFiles();
        QCOMPARE(order, expected);
        QCOMPARE(FilesSection::instance()->elementCount(), 0);
    }

    void startAndStopWithOpenFiles()
    {
        // Three rounds show that the system can be started again after a stop and not just once.
        // Nodes do not outlive a round, so each round adds its own files.
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < 2; ++i) {
                FileNode* file = addFile();
                ParamSysLocker locker(false);
                file->config()->part()->thickness()->setValue(20.0 + i);
            }
            // The files, with their changed thickness, are closed before the parameter system is
            // taken down.
            closeAllFiles();
            deinitParamSys();
            QVERIFY(!FilesSection::instance());
            // Started again in each round, the last one included, so the system is running when
            // the test ends.
            initParamSys();
            QVERIFY(FilesSection::instance());
        }
    }
};

// Supplies a main() with a QCoreApplication and no GUI. The moc output is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestFileNode)
#include "tst_filenode.moc"
