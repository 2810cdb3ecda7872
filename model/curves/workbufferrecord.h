#pragma once
// One beam's record of the work buffer the configuration fills for the instrument: a
// packed point table of 16 entries of 13 bytes (packPointEntry). The item map nodes keep
// one per beam id; each further curve of a scan's curve settings embeds one.

namespace hmi::model {

struct WorkBufferRecord
{
    static constexpr int size = 208;
    unsigned char bytes[size];
};
static_assert(sizeof(WorkBufferRecord) == WorkBufferRecord::size);

} // namespace hmi::model
