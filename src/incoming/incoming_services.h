#pragma once

/// Puts the incoming layer's answers into the slots that the layers below it declare for them, such as whether a
/// retrieval account reads by POP3. The program calls it once at start.
void ConnectIncomingServices();
