#pragma once

/// Puts the composition's routines into the slots that the list declares for them (the comparisons of the message
/// conditions, the token test of the address records), and makes the open list the source of the member values that
/// personalization reads. The program calls it once at start, after the list is connected.
void ConnectComposeServices();
