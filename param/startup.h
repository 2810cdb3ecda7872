#pragma once
// The start-up registration of the parameter core: everything looked up by name or
// by type before the first node is built. main runs it once, before the parameter
// system builds the tree; it is idempotent, so tests run it too.

namespace hmi::param {

void registerParamCore();

} // namespace hmi::param
