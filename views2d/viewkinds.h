#pragma once
// The view kinds by type code: what each class hands its base from the catalogue of view
// kinds (model/state/viewenums.h), and the makers of the classes built so far, one table
// by code. The view factory makes a view of a node's type code with createView:
//
//     std::unique_ptr<ViewBase> view(createView(7, fileId, scanId, nodeName));
//     if (!view) ...                              // no class for that code yet
//
// The scan image kinds built here: BScanView (2), CScanView (7), MetalPathScanView (8).

#include "views2d/scanimageview.h"
#include "views2d/viewbase.h"
#include "views2d/viewdataexport.h"

#include "model/state/style.h"
#include "model/state/viewenums.h"

namespace hmi::views2d {

// The view base's rule for a rule of the catalogue.
BufferSizeRule bufferSizeRuleOf(hmi::model::ViewBufferRule rule);

// What the class of a code passes to its base: its code, the two construction flags, its
// axis styles (first, second) and the rule it installs. Code 3 (the tree's) for a code
// without a class.
struct ViewKindArgs
{
    explicit ViewKindArgs(int typeCode);

    int code;
    bool scanAxisEncoded;
    bool cursorStyleFlag;
    hmi::model::StyleHandle firstAxis;
    hmi::model::StyleHandle secondAxis;
    BufferSizeRule rule;
};

using ViewCreator = ViewBase* (*)(const QString& fileId, const QString& scanId, const QString& nodeName);
// The maker of a code's class; null for a code whose class is not built.
ViewCreator viewCreatorOf(int typeCode);
// A new view of the code's class; null for a code whose class is not built. Throws what
// the view base throws when the file, its lists or the scan are missing.
ViewBase* createView(int typeCode, const QString& fileId, const QString& scanId, const QString& nodeName);

// A scan image kind built from its catalogue row: type code, flags, axes and rule.
class CataloguedScanImageView : public ScanImageView
{
protected:
    CataloguedScanImageView(int typeCode, const QString& fileId, const QString& scanId, const QString& nodeName,
                            const QList<StageFactory*>& stages);
    CataloguedScanImageView(const ViewKindArgs& args, const QString& fileId, const QString& scanId,
                            const QString& nodeName, const QList<StageFactory*>& stages);
    // The rows of the result the view shows last, as its CSV exports take them.
    ViewData currentViewData();
    // Saves an export of the view's data; when the file could not be written (or the user
    // cancelled), tells the user and answers false.
    static bool saveExport(CsvViewDataExporter& exporter, const QString& fileName);
};

// The B-scan: the A-scans of the shown frames side by side.
class BScanView : public CataloguedScanImageView
{
public:
    static constexpr int typeCode = 2;
    BScanView(const QString& fileId, const QString& scanId, const QString& nodeName);
    ~BScanView() override;
};

// The C-scan: one value per law and scan position. In depth mode (display mode A 1) its
// export writes the gates' distance, with the offset unless a second cursor is followed.
class CScanView : public CataloguedScanImageView
{
public:
    static constexpr int typeCode = 7;
    CScanView(const QString& fileId, const QString& scanId, const QString& nodeName);
    ~CScanView() override;
    bool exportToCsv(const QString& fileName) override;
};

// The metal-path scan: the shown positions' A-scans along the metal path.
class MetalPathScanView : public CataloguedScanImageView
{
public:
    static constexpr int typeCode = 8;
    MetalPathScanView(const QString& fileId, const QString& scanId, const QString& nodeName);
    ~MetalPathScanView() override;
    bool exportToCsv(const QString& fileName) override;
};

} // namespace hmi::views2d
