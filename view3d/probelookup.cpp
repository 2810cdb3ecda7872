/*
 * Finds a probe's configuration node from a file id and a probe name, throwing instead of
 * returning null. Nothing is remembered between calls: the tree is walked afresh each time.
 */
#include "view3d/probelookup.h"

#include "base/exception.h"
#include "model/config/probelist.h"
#include "model/config/probenode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"

#include <QCoreApplication>

namespace hmi::view3d {

hmi::model::ProbeNode* probeNodeOfFile(const QString& fileId, const QString& probeName)
{
    auto* files = hmi::model::FilesSection::instance();
    if (!files)
        throw Exception(QCoreApplication::translate("hmi::view3d::ProbeAssembly", "No files are open"),
                        NotFoundError);
    auto* file = dynamic_cast<hmi::model::FileNode*>(files->child(fileId));
    // A file node that has no configuration counts as no open file and gives the same error.
    if (!file || !file->config())
        throw Exception(QCoreApplication::translate("hmi::view3d::ProbeAssembly", "%1 is no open file").arg(fileId),
                        WrongTypeError);
    auto* probe = dynamic_cast<hmi::model::ProbeNode*>(file->config()->probes()->child(probeName));
    if (!probe)
        throw Exception(QCoreApplication::translate("hmi::view3d::ProbeAssembly", "%1 is no probe").arg(probeName),
                        WrongTypeError);
    // The node belongs to the tree, so use it only while the lock is held.
    return probe;
}

} // namespace hmi::view3d
