#pragma once

/// The state of the member searches and of long statements, shared by the main window and the data module. The
/// percentage of a search goes into the active window's caption through the progress view.
struct SearchState {
    /// Set when the user stops a search or a long statement, by the main window's cancel and by the statements'
    /// progress. It stays set after the statement has stopped, so that its caller can tell a stop from a success.
    bool Aborted = false;
    bool Running = false;
};

SearchState& Search();

/// Marks a search as running, which clears the abort flag of an earlier one, or as stopped, which keeps it.
void SetSearchRunning(bool running);
