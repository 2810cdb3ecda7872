#pragma once
// Small lookups the views make: their background and foreground colours from the
// preferences' palette choice, and the two encoder axes of an open file.

#include <QRgb>

namespace hmi::model {

class EncoderAxisNode;
class FileNode;

// Under the tree lock: white for palette 0, black for 1, 0 for any other value; the
// foreground is the other one. A tree without "prefs" throws ParamNotFoundException.
QRgb backgroundColor();
QRgb foregroundColor();

// The scan axis and the index axis of the file's configuration; no lock and no checks
// (the axes live as long as the file).
EncoderAxisNode* encoderAxis0OfFile(const FileNode* file);
EncoderAxisNode* encoderAxis1OfFile(const FileNode* file);

} // namespace hmi::model
