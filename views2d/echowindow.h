#pragma once
// Where an A-scan looks for the echo its traces synchronise on: the view node's
// synchronisation start and length (microseconds) as trace samples and its threshold (percent
// of full scale) as a 16-bit level. The A-scan searches its newest trace there; the curve
// cursors search theirs, so that both find the same echo.
//
//     EchoWindow window;
//     if (echoWindowOf(*viewNode, *scan, window))
//         found = findCrossing(trace, window.first, window.last, window.threshold, 0, false);

namespace hmi::model {
class ScanNode;
class ViewNode;
} // namespace hmi::model

namespace hmi::views2d {

class SampleBuffer;

struct EchoWindow
{
    int first = 0;
    int last = 0;
    int threshold = 0;
};

// Whether the view node looks for the echo. Caller holds the tree lock.
bool searchesEcho(const hmi::model::ViewNode& node);
// The window of the node's settings over the scan's trace samples; false (window left as
// it is) while the node does not look for the echo. A threshold that is no number is 0.
// Caller holds the tree lock.
bool echoWindowOf(const hmi::model::ViewNode& node, const hmi::model::ScanNode& scan, EchoWindow& window);
// The first sample of the window at or above a threshold of 0 or more (at or below a
// negative one); the window's last sample when none is, or when the trace is empty.
int echoSampleIn(const SampleBuffer& trace, const EchoWindow& window);

} // namespace hmi::views2d
