#pragma once
// The view framework's object on the side of an open file: a child of the file's worker
// node named after the file, holding a guarded reference to the file node and told when
// the worker has configured its unit. The view library installs a creator of its own
// kind; until then the worker makes this plain form.

#include <QObject>
#include <QPointer>

namespace hmi::model {

class FileNode;
class FileWorkerNode;

class ViewFileCompanion : public QObject
{
    Q_OBJECT
public:
    explicit ViewFileCompanion(FileWorkerNode* worker);

    FileNode* file() const { return m_file.data(); }
    int configuredCount() const { return m_configured; }

public slots:
    virtual void slotConfigured();

private:
    QPointer<FileNode> m_file;
    int m_configured = 0;
};

// Makes the companion of a worker node; it is the node's child.
using ViewFileCompanionCreator = QObject* (*)(FileWorkerNode* worker);
// Null restores the plain form.
void setViewFileCompanionCreator(ViewFileCompanionCreator creator);
QObject* createViewFileCompanion(FileWorkerNode* worker);

} // namespace hmi::model
