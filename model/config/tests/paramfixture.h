#pragma once
// The set-up of the configuration tests that need the parameter system but no file: the
// core types registered, one tree for the whole run, and whatever a test left pending
// dropped after it.

#include "base/logger.h"
#include "param/paramsys.h"
#include "param/startup.h"

#include <QObject>

class ParamFixture : public QObject
{
    Q_OBJECT

protected slots:
    void initTestCase()
    {
        hmi::setLogLevel(hmi::LogCritical);
        hmi::param::registerParamCore();
        hmi::param::initParamSys();
    }
    void cleanupTestCase() { hmi::param::deinitParamSys(); }
    void cleanup() { hmi::param::ParamSys::discardPending(); }
};
