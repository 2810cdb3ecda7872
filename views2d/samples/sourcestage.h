#pragma once
// The source stage: on each request it reads the stored frames of its keys from an open
// file's value store and hands each one's block chain on (null for a key whose bytes
// are missing, unreadable or hold no chain). The bytes live until the emission returns.

#include "views2d/samples/bufferstage.h"

#include <QPointer>

namespace hmi {
class ValueStore;
}

namespace hmi::views2d {

struct SourceSettings
{
    SourceSettings() = default;
    SourceSettings(const SourceSettings&) = default;
    SourceSettings& operator=(const SourceSettings&) = default;
    virtual ~SourceSettings() = default;

    QPointer<ValueStore> store;
    QList<qint64> keys; // block ids of the frames
};

class SourceStage : public BufferStage
{
    Q_OBJECT
public:
    explicit SourceStage(QObject* parent = nullptr);
    SourceStage(QObject* parent, const SourceSettings& settings);

    Port inputPort() const override { return RequestPort; }
    Port outputPort() const override { return BlocksPort; }
    virtual const SourceSettings& settings() const { return m_settings; }
    virtual void setParameters(const SourceSettings& settings) { m_settings = settings; }

    void onRequest() override;

private:
    SourceSettings m_settings;
};

} // namespace hmi::views2d
