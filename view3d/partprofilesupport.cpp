/*
 * Looks up a file's part and profile in the parameter tree and gives VTK actors and labels their
 * appearance. The lookup throws when there is no part; readProfileOf() holds the lock round it and
 * turns the exception into a log line and a false result. Unit changes reach a flat part's profile
 * objects through a connection made during that same read.
 */
#include "view3d/partprofilesupport_p.h"

#include "view3d/dimensionset.h"
#include "view3d/look.h"
#include "view3d/partprofileobject.h"
#include "view3d/scenemarkers.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/config/partprofile.h"
#include "model/config/partnode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "param/displayunits.h"
#include "param/paramsys.h"

#include <QCoreApplication>

#include <vtkActor.h>
#include <vtkProperty.h>

namespace hmi::view3d {

namespace {
constexpr double profileGrey = 0.75;
constexpr double profileAmbient = 0.3;
constexpr double plainEdgeGrey = 0.3;
constexpr double widenedEdgeRed = 0.6;
// The pieces stay solids and lines when the view switches to wireframe.
constexpr double profileMarker = axesMarker;
} // namespace

hmi::model::PartNode* partNodeOfFile(const QString& fileId)
{
    auto* files = hmi::model::FilesSection::instance();
    auto* file = files ? dynamic_cast<hmi::model::FileNode*>(files->tryChild(fileId)) : nullptr;
    // A missing files section, an unknown id, a node that is no file and a file without config or
    // part all end as null here, and so in the one exception below.
    hmi::model::PartNode* part = file && file->config() ? file->config()->part() : nullptr;
    if (!part)
        throw Exception(QCoreApplication::translate("hmi::view3d::PartObject", "%1 is no open file with a part")
                            .arg(fileId),
                        WrongTypeError);
    return part;
}

void followUnitPreference(QObject* receiver, const char* slot)
{
    hmi::param::ParamSysLocker locker(false);
    hmi::param::Param* root = locker.root();
    // Unlike in the part lookup, a missing level is no error: null is passed down the chain and
    // the receiver simply stays unconnected.
    hmi::param::Param* prefs = root ? root->tryChild(QLatin1String(hmi::param::prefsSectionName)) : nullptr;
    hmi::param::Param* units = prefs ? prefs->tryChild(QLatin1String(hmi::param::unitSystemName)) : nullptr;
    if (units)
        units->connectChanged(receiver, slot);
}

void applyProfileLook(vtkActor* actor, ProfilePiece piece, double side)
{
    // The exact comparison suits the plain copy, which is given a literal 0. A widened copy whose
    // side width is 0 also gets the plain grey look.
    const bool widened = side != 0.0;
    const double h = profileFactor;
    Look look;
    look.colour = widened ? std::array<double, 3>{h, 0.0, 0.0} : std::array<double, 3>{profileGrey, profileGrey, profileGrey};
    look.ambient = profileAmbient;
    look.diffuse = h;
    look.specularPower = profileMarker;
    look.opacity = piece == ProfilePiece::Edges ? 1.0 : h;
    look.lineWidth = piece == ProfilePiece::Edges ? 2.0f : 0.0f;
    look.edges = false;
    applyLook(actor, look);
    if (piece == ProfilePiece::Edges) {
        if (widened)
            actor->GetProperty()->SetEdgeColor(widenedEdgeRed, 0.0, 0.0);
        else
            actor->GetProperty()->SetEdgeColor(plainEdgeGrey, plainEdgeGrey, plainEdgeGrey);
    }
    actor->SetUseBounds(false);
}

void applyPlateLook(vtkActor* actor, PlatePiece piece)
{
    constexpr double plateGrey = 0.6;
    constexpr double outlineGrey = 0.85;
    constexpr double plateOpacity = 0.35;
    constexpr double plateAmbient = 0.4;
    const bool surface = piece == PlatePiece::Surface;
    Look look;
    const double grey = surface ? plateGrey : outlineGrey;
    look.colour = {grey, grey, grey};
    look.opacity = plateOpacity;
    look.ambient = plateAmbient;
    look.diffuse = plateGrey;
    look.lineWidth = surface ? 3.0f : 1.0f;
    look.edges = true;
    // The outline stays drawn in wireframe mode; the surface follows it.
    if (!surface)
        look.specularPower = axesMarker;
    applyLook(actor, look);
    // Set after applyLook(), so that the white edges stand whatever the look made of them.
    actor->GetProperty()->SetEdgeColor(1.0, 1.0, 1.0);
    actor->SetUseBounds(false);
}

// The caller must not use the results after false: the profile may already be overwritten when
// reading the thickness throws.
bool readProfileOf(PartProfileObject* object, const QString& fileId, model::PartProfile& profile, double& thickness,
                   const char* logPrefix)
{
    try {
        param::ParamSysLocker locker;
        model::PartNode* part = partNodeOfFile(fileId);
        if (!part->shape()->isValue1or2())
            followUnitPreference(object, SLOT(refresh()));
        profile = model::readPartProfile(part->currentItem());
        thickness = part->thickness()->value();
    } catch (const Exception& e) {
        logError(QLatin1String(logPrefix) + e.message());
        return false;
    }
    return true;
}

void setFlankLabels(DimensionSet* set, vtkPoints* points, const FlankLabel (&labels)[4],
                    const std::array<QString, 4>& texts)
{
    for (const FlankLabel& label : labels) {
        const QString& text = texts[std::size_t(label.flank)];
        // Set both ways, so a label hidden for an empty text comes back when a later call has one.
        // With texts[2] empty, each label of flank 2 is hidden.
        set->setEntryVisible(label.entry, !text.isEmpty());
        if (text.isEmpty())
            continue;
        // The anchor is read from the points as they are now, so they have to be placed before
        // this call.
        const Vector3f anchor = profilePoint(points, label.anchor);
        if (label.leftOfText)
            set->setEntryLeftOfLabel(label.entry, anchor, text, label.offset);
        else
            set->setEntry(label.entry, anchor, text, label.offset);
    }
}

} // namespace hmi::view3d
