#pragma once
// A list child of every file node, empty when the file node is built; its elements are
// text pairs.

#include "model/definitions/nodeclasses.h"
#include "param/typedlist.h"

namespace hmi::model {

class FileElementList : public hmi::param::TypedList<FileChildTextNode>
{
public:
    FileElementList(hmi::param::Param* parent, const QString& name)
        : TypedList(parent, name, 0)
    {
    }
};

} // namespace hmi::model
