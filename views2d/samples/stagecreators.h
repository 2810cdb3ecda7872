#pragma once
// Every concrete stage by its name: the table from which a view kind's worker builds its
// pipeline. The names are the stages' own and pinned by a test.

#include <QString>
#include <QStringList>

class QObject;

namespace hmi::views2d {

class BufferStage;

// A new stage of the named class with the given parent; null for an unknown name.
BufferStage* createStage(const QString& name, QObject* parent);
QStringList stageNames();

} // namespace hmi::views2d
