#pragma once
// The "files" section of the tree root: one FileNode element per open file, added by
// type name (an empty type gives a file node) and removed through the list operations.
// The section is built and deleted by the parameter system's start-up and shut-down
// once installFilesSection() has told it the class.

#include "param/listparam.h"

namespace hmi::model {

class FileNode;

class FilesSection : public hmi::param::ListParam
{
public:
    FilesSection(hmi::param::Param* parent, const QString& name);
    ~FilesSection() override;

    QString elementTypeName() const override;
    hmi::param::TypeRegistry* elementRegistry() const override;

    // Read without the lock; null before start-up and after shut-down.
    static FilesSection* instance();
    // The first open file; code 5 without a tree or without an open file.
    static FileNode* firstFile();
    // The open file of that id; ParamNotFoundException without the section or the file.
    static FileNode* openFile(const QString& id);
    // The open file other than except whose file is the one at path, or null.
    FileNode* holderOf(const QString& path, const FileNode* except) const;
    // True when both paths are the same, or name one existing file through links of
    // either kind.
    static bool namesSameFile(const QString& first, const QString& second);
};

// Under the tree lock; the section is kept in the process-wide pointer.
FilesSection* createFilesSection(hmi::param::Param* parent, const QString& name);
void destroyFilesSection();
// Makes the parameter system's start-up build "files" as a FilesSection; idempotent.
void installFilesSection();

} // namespace hmi::model
