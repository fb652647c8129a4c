#pragma once

/// Puts the group, history, custom-field and count routines into the slots through which opening and saving a list
/// reach them. The program calls it once at start.
void ConnectOpenListServices();
