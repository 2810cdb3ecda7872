/*
 * Turns the preferences' palette choice into view colours and walks from a file to its two encoder
 * axes. Both colour functions read the choice anew on each call, and their switches mirror each
 * other, so a new palette value needs a case in both.
 */
#include "model/config/displaylookups.h"

#include "model/config/encodersetupnode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "param/displayunits.h"
#include "param/enumleaf.h"
#include "param/paramsys.h"

namespace hmi::model {

using namespace hmi::param;

namespace {

constexpr char paletteKey[] = "uiPalette";

int paletteChoice()
{
    ParamSysLocker locker(true);
    Param* root = ParamSys::rootNode();
    if (!root)
        throw ParamNotFoundException(QStringLiteral("There is no tree root"));
    Param* leaf = root->child(QLatin1String(prefsSectionName))->child(QLatin1String(paletteKey));
    // The typed leaf is tried first; otherwise the node must be a Leaf whose variant converts to a
    // number.
    if (auto* choice = dynamic_cast<ValueLeaf<BackgroundMode>*>(leaf))
        return int(choice->value());
    return static_cast<Leaf*>(leaf)->toVariant().toInt();
}

} // namespace

QRgb backgroundColor()
{
    switch (paletteChoice()) {
    case 0: return 0xFFFFFFFF;
    case 1: return 0xFF000000;
    // The top byte of a QRgb is alpha, so 0 is fully transparent, unlike the opaque cases above.
    default: return 0;
    }
}

QRgb foregroundColor()
{
    switch (paletteChoice()) {
    case 0: return 0xFF000000;
    case 1: return 0xFFFFFFFF;
    default: return 0;
    }
}

EncoderAxisNode* encoderAxis0OfFile(const FileNode* file)
{
    return file->config()->encoderSetup()->scanAxis();
}

EncoderAxisNode* encoderAxis1OfFile(const FileNode* file)
{
    return file->config()->encoderSetup()->indexAxis();
}

} // namespace hmi::model
