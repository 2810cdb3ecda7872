#pragma once
// The gates of a scan's 2D views along its sound paths in the 3D view. For every gate
// record: the whole path of the gate's law as a thin dashed line, the stretch between the
// gate's start and end lengths as a thicker line in the gate's colour, and, when the
// record has a level, a cross at that length along the path. The records are the gate
// cursors of the file's cursor list on views of the scan (gatelist.h); the object follows
// the nodes it read them from and collects and draws them again when one changes.
//
//     BeamRangeObject gates(source, source->scanKind() == 6);
//     gates.setSource(scanName, fileId);   // collects the gates
//     gates.rebuild();                     // draws them

#include "view3d/gatelist.h"
#include "view3d/sceneobject.h"

#include <QList>
#include <QString>

class vtkCellArray;
class vtkPoints;
class vtkUnsignedCharArray;

namespace hmi::view3d {

class BeamSource;
struct Look;

class BeamRangeObject : public SceneObject
{
    Q_OBJECT

public:
    // The file id of an object not yet bound to a scan; no file is named so.
    static constexpr char unboundFileId[] = "n/a";
    // The pieces of the dashed paths, drawn and left out in turn.
    static constexpr double dashLength = 1.0;
    // Half the length of each arm of a level's cross.
    static constexpr double markerHalfSize = 2.0;

    enum Part { Paths = 0, Ranges = 1, Markers = 2 };

    // With useExtraPath every record is drawn along the source's normal-incidence path
    // (the scan kind 6 way), and the gates' second coordinate is read.
    BeamRangeObject(BeamSource* source, bool useExtraPath);
    ~BeamRangeObject() override;

    // Draws the records; the object keeps its pose (no applyPose).
    bool rebuild() override;

    // Binds the object to a scan of a file and collects its gates. A scan the file does
    // not hold, or a cursor of the wrong class, is logged (once while it lasts) and leaves
    // no gate.
    void setSource(const QString& scanName, const QString& fileId);

    const QList<GateRecord>& gates() const { return m_gates; }
    void setGates(const QList<GateRecord>& gates) { m_gates = gates; }
    bool useExtraPath() const { return m_useExtraPath; }
    const QString& fileId() const { return m_fileId; }
    const QString& scanName() const { return m_scanName; }

    static const Look& pathLook();

    vtkPoints* pathPoints() const;
    vtkCellArray* pathLines() const;
    vtkPoints* rangePoints() const;
    vtkCellArray* rangeLines() const;
    vtkUnsignedCharArray* rangeColours() const;
    vtkPoints* markerPoints() const;
    vtkCellArray* markerLines() const;
    vtkUnsignedCharArray* markerColours() const;

public slots:
    // Collects and draws the gates again; false, and nothing done, while unbound.
    bool refreshGates();

private:
    void drawRecord(const GateRecord& record);

    struct Private;
    std::unique_ptr<Private> d;
    BeamSource* m_source;
    bool m_useExtraPath;
    QList<GateRecord> m_gates;
    QString m_fileId = QLatin1String(unboundFileId);
    QString m_scanName;
    QString m_loggedFailure;
};

} // namespace hmi::view3d
