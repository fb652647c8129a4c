#pragma once

/// The machine is connected to a network: an interface other than the loopback one is up and running.
bool IsConnectedToInternet();
