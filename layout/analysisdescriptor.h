#pragma once
// The record a 2D view gives for each analysis bar it offers, as the layout items and
// the frames name it; the view library defines it, since the views hand it out.

#include "views2d/analysisdescriptor.h"

namespace hmi::layout {

using AnalysisDescriptor = hmi::views2d::AnalysisDescriptor;

} // namespace hmi::layout
