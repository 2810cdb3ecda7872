#pragma once
// What the widgets' slots and event handlers catch from the model is logged, never
// passed to the event loop:
//
//     try { ... } catch (const std::exception& e) { logCaught(objectName(), "applyRange", e); }

#include <QString>

#include <exception>

namespace hmi::widgets {

// One error line: "who: where: message", with the message of our own exceptions.
void logCaught(const QString& who, const char* where, const std::exception& e);

} // namespace hmi::widgets
