#pragma once
// A file of the document with two linear arrays on 36 degree rotated wedges, for the
// views that show every probe of a file.

#include "model/config/probetypes.h"
#include "model/config/tests/arrayscansupport.h"
#include "model/document/tests/documentfixture.h"

#include <QStringList>

namespace probefiletest {

// Answers the file's id; names gets the probes' names in list order.
inline QString fileWithTwoProbes(QStringList* names = nullptr)
{
    hmi::model::FileNode* file = documenttest::addFile();
    {
        hmi::param::ParamSysLocker locker(false);
        hmi::model::ConfigNode* config = file->config();
        hmi::model::ProbeNode* first = arrayscantest::replaceWithLinearArray(config);
        arrayscantest::putOnRotatedWedge(first, 2330.0, 40.0, 20.0, 5.0);
        auto* second = dynamic_cast<hmi::model::ProbeNode*>(
            config->probes()->appendElement(QLatin1String(hmi::model::LinearArrayProbe::storedClassName)));
        arrayscantest::putOnRotatedWedge(second, 2330.0, 40.0, 20.0, 5.0);
        if (names)
            for (hmi::param::Param* probe : config->probes()->children())
                names->append(probe->objectName());
    }
    hmi::param::ParamSys::commitPending();
    return file->objectName();
}

} // namespace probefiletest
