#pragma once
// What the scene tests read back of VTK cell arrays.

#include <vtkCellArray.h>
#include <vtkIdTypeArray.h>
#include <vtkSmartPointer.h>

#include <QVector>

namespace vtktest {

// Each cell as its count followed by its ids.
inline QVector<vtkIdType> cellList(vtkCellArray* cells)
{
    auto legacy = vtkSmartPointer<vtkIdTypeArray>::New();
    cells->ExportLegacyFormat(legacy);
    QVector<vtkIdType> values;
    for (vtkIdType k = 0; k < legacy->GetNumberOfValues(); ++k)
        values.append(legacy->GetValue(k));
    return values;
}

} // namespace vtktest
