#pragma once
// Passes a file node's loads on as a signal that carries the loaded file's path, for
// receivers that must not know the file node class.

#include <QObject>

namespace hmi {
class ValueStore;
}

namespace hmi::model {

class ConfigNode;
class FileNode;

class FileSignalRelay : public QObject
{
    Q_OBJECT
public:
    explicit FileSignalRelay(FileNode* file);

signals:
    void fileLoaded(const QString& path);

private slots:
    void relayLoaded(hmi::ValueStore* store, hmi::model::ConfigNode* config);
};

} // namespace hmi::model
