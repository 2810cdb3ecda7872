// Writes the sample configuration file that the start command opens: a new configuration
// as the program makes one, saved by the file node's own writer.
//
//     vorlan_samplewriter <build>/share/vorlan/samples/sample.vlcfg

#include "app/startup.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "model/document/modeltypes.h"
#include "model/document/rootsection.h"
#include "model/state/statemodeltypes.h"
#include "param/paramsys.h"
#include "param/startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <exception>
#include <stdexcept>

using namespace hmi;

// Returns 2 for a wrong argument count, 1 when the sample cannot be made or saved, and 0
// otherwise. A failure inside the try only sets the status, so the closing steps below run in that
// case too.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: vorlan_samplewriter <file.vlcfg>\n");
        return 2;
    }
    const QString path = QFileInfo(arguments.at(1)).absoluteFilePath();
    QCoreApplication::setApplicationVersion(QLatin1String(app::programVersion));
    param::registerParamCore();
    model::installFilesSection();
    model::installRootSection();
    param::initParamSys();
    model::registerStateModelTypes();
    model::registerModelTypes();

    int status = 0;
    try {
        model::FileNode* file = nullptr;
        {
            // The lock covers only the making of the node; it is released at the end of this
            // block, before saveAs runs.
            param::ParamSysLocker locker(false);
            file = dynamic_cast<model::FileNode*>(model::FilesSection::instance()->appendElement(QString()));
        }
        // The cast gives null for an element that is not a FileNode. mkpath also succeeds when the
        // folder already exists, so a second run passes here.
        if (!file || !QDir().mkpath(QFileInfo(path).absolutePath()))
            throw std::runtime_error("no file node or no folder for the sample");
        file->saveAs(path, false);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vorlan_samplewriter: %s\n", error.what());
        status = 1;
    }
    // The files are closed while the parameter system still stands; it is taken down after them.
    model::closeAllFiles();
    param::deinitParamSys();
    return status;
}
