#pragma once

/// The list of sending profiles; true when it closed with OK. Adding and editing save at once.
bool PromptToEditSendingProfiles();
