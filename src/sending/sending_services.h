#pragma once

/// Puts the sending layer's routines into the slots that the layers below it declare for them: the re-subscription
/// rule and the address change of a member's tasks. The program calls it once at start.
void ConnectSendingServices();
