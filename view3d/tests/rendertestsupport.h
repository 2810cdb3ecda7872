#pragma once
// What the rendering tests read back of a render window: the pixels of its last picture
// and its PNG.

#include <vtkImageData.h>
#include <vtkPNGWriter.h>
#include <vtkRenderWindow.h>
#include <vtkSmartPointer.h>
#include <vtkWindowToImageFilter.h>

#include <QString>

namespace vtktest {

// The pixels (RGB bytes) of the window's last picture that pass the test.
template <typename Test>
int countPixels(vtkRenderWindow* window, Test test)
{
    auto grab = vtkSmartPointer<vtkWindowToImageFilter>::New();
    grab->SetInput(window);
    grab->Update();
    vtkImageData* image = grab->GetOutput();
    int dims[3];
    image->GetDimensions(dims);
    int count = 0;
    for (int y = 0; y < dims[1]; ++y)
        for (int x = 0; x < dims[0]; ++x)
            count += test(static_cast<const unsigned char*>(image->GetScalarPointer(x, y, 0))) ? 1 : 0;
    return count;
}

// Any channel above the dark background.
inline bool isLit(const unsigned char* p)
{
    return p[0] > 20 || p[1] > 20 || p[2] > 20;
}

inline void writePng(vtkRenderWindow* window, const QString& path)
{
    auto grab = vtkSmartPointer<vtkWindowToImageFilter>::New();
    grab->SetInput(window);
    auto writer = vtkSmartPointer<vtkPNGWriter>::New();
    writer->SetInputConnection(grab->GetOutputPort());
    writer->SetFileName(path.toLocal8Bit().constData());
    writer->Write();
}

} // namespace vtktest
