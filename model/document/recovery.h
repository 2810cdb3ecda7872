#pragma once
// The recovery record: one per settings store, naming the file a node shows and, when
// they changed, its configuration and its first byte block, so that unsaved work can
// be brought back after an interruption. Also the relocation of a node to another path.
// GUI thread; the tree is read and written under the tree lock.

#include <QString>

namespace hmi::model {

class FileNode;

struct RecoveryKeys
{
    static constexpr char version[] = "recovery/version";
    static constexpr char filePath[] = "recovery/filePath";
    static constexpr char config[] = "recovery/config";
    static constexpr char firstBlock[] = "recovery/annotations";
    // The second store, in which the restored file's folder is kept.
    static constexpr char folderStore[] = "vorlan-folders";
    static constexpr char folderKey[] = "lastOpenedFolder";
    static constexpr int recordVersion = 10;
};

// Nothing is written for a node whose file has no name yet.
void storeRecoveryRecord(FileNode& file);
bool hasRecoveryRecord();
void clearRecoveryRecord();
// Reopens the recorded file into file and applies the recorded changes; a recorded
// configuration file that is gone relocates file into the current dev entry's data
// folder instead. Throws VersionException for an unreadable record version, Exception
// (code 4) without a path or for a missing file that cannot be brought back.
void restoreFromRecovery(FileNode& file);
// Points file at path without reading it; its container is left closed.
void relocateFile(FileNode& file, const QString& path);

} // namespace hmi::model
