#pragma once

/// Starts the data module at program start: reads the switches, the recent list, the remembered list and the
/// sharing settings, and opens that list. While none is open, it offers to pick or create one, until the user says
/// no; the program then runs without a list.
void dmQVCreate();
