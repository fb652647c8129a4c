#pragma once

/// Connects the few calls that go against the order of the layers: each interface that a lower layer declares gets
/// the implementation of a higher one. The windows' side is ConnectWindows.
void ConnectLayers();
