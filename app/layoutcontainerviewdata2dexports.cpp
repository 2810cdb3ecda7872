// The 2D view frame's exports (CSV, image, reference A-scans) and the placing of an
// extraction into another pane.

#include "app/layoutcontainerviewdata2d.h"

namespace hmi::app {

void LayoutContainerViewData2D::slotExportToCSV() {}

void LayoutContainerViewData2D::slotExportToPNG() {}

void LayoutContainerViewData2D::slotSaveRefAScan() {}

void LayoutContainerViewData2D::slotSaveEnvToRefAScan() {}

bool LayoutContainerViewData2D::createMimeDataForExtraction(QHash<QString, QVariant>&, QMimeData&, QString&)
{
    return false;
}

void LayoutContainerViewData2D::placeExtraction(const QPoint&) {}

} // namespace hmi::app
