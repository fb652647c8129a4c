#pragma once

/// Puts the members layer's routines into the slots that the layers below it declare for them, such as the strict
/// address check behind the address records, and connects the data module's own: after it the list works as one
/// whole. The program calls it once at start.
void ConnectMemberServices();
