#pragma once
// What a 2D view frame makes of its view: the CSV file of the view's data, an image of
// the frame, reference A-scans added to the file's list, and the drag payload of a view
// extracted from one of the view's cursors. The frame's export and extraction commands
// ask their questions and call these.
//
//     const QString name = proposedViewCsvFileName(*view);      // "3_plate17_S1_AScanView.csv"
//     const QString id = saveViewReferenceAScan(view, path);    // empty: nothing added
//
// GUI thread only. Each takes the tree lock where it reads or changes the tree, never
// while a view writes a file.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

class QMimeData;
class QPixmap;

namespace hmi::views2d {
class ViewBase;
}

namespace hmi::app {

// The name proposed for the CSV export of a view: its number + 1, the name of its file
// without folder and last extension, the caption of its scan (when it shows one), and
// the name of its view type, joined by "_", with ".csv".
QString viewCsvFileName(int viewNumber, const QString& filePath, const QString& scanCaption, int typeCode);
// The same for a view as it stands; reads the tree under its lock.
QString proposedViewCsvFileName(const hmi::views2d::ViewBase& view);

// The image path of a chosen name: ".png" appended unless it ends with ".jpg" or ".png"
// in any case.
QString imageExportPath(const QString& chosen);
// Writes the image in the format its path's suffix names; false, after a critical box
// that names the file, when the file was not written.
bool writeFrameImage(const QPixmap& image, const QString& path);

// The reference A-scan of an A-scan view: the view writes its trace to path (without the
// tree lock: the export shows its progress and the workers read the tree meanwhile),
// then the reference, named by the file's name up to its first dot, is added to the
// file's list and selected in the view, in one transaction. The reference's id; empty
// when the view is no A-scan view or wrote nothing (it has told the user why).
QString saveViewReferenceAScan(hmi::views2d::ViewBase* view, const QString& path);
// The view's envelope as references: "Envelope" (selected in the view), and, for a scan
// whose mode is 0, also "Envelope Minimum". The ids added; none for a view without a node.
QStringList saveViewEnvelopeReferences(hmi::views2d::ViewBase* view);

// The cursor kinds an extraction can make a new cursor of: gate, angular, rectangle box
// and frame extractor.
bool isExtractionCursorKind(int kind);

// Fills mime with the payload of the extracted view (data as an "Extract From" entry of
// the 2D view frame carries it), first making its cursor on view when the data asks for
// a new one (the warning of a full view, or the critical message
// of a cursor not made, is shown, and false answered). createdCursor receives the new
// cursor's id. windowFileId is the window's current file, itemFileId the frame's, scanId
// the frame view's scan. False also when the layout file cannot serve.
bool createExtractionMimeData(hmi::views2d::ViewBase* view, const QString& windowFileId, const QString& itemFileId,
                              const QString& scanId, const QHash<QString, QVariant>& data, QMimeData& mime,
                              QString& createdCursor);

} // namespace hmi::app
