#pragma once
// The acquisition layout a recording keeps: the sheet of views the instrument showed while
// it recorded, stored as the program stores a data file's sheets (its "sessionLayout"
// value: a session document of that one file, its views bound to the file's scan), so
// that opening the recording shows them.
//
//     file->setSecondBlock(acquisitionLayout(setup.scanType, *file, files.data));

#include "tools/sampledata/platemodel.h"

#include <QByteArray>
#include <QString>

namespace hmi::model {
class FileNode;
}

namespace sampledata {

// The layout's text for a recording of the scan type, bound to the open file that will be
// saved at dataPath. Under the tree lock where it reads the file. Throws hmi::Exception
// when the layout library cannot write it.
QByteArray acquisitionLayout(ScanType type, hmi::model::FileNode& file, const QString& dataPath);

} // namespace sampledata
