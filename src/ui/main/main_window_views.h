#pragma once

class MainWindow;

// The interfaces through which the life cycle, the timers and the sending code reach the main window. Each call goes
// to the part of the window that owns what it asks.

/// Puts the window behind MainWindowView, AutomaticWorkWindow and SendingDisplay, for as long as it lives.
void ProvideMainWindowViews(MainWindow& window);
/// Puts the interfaces' defaults back, once the window goes.
void WithdrawMainWindowViews();
