#pragma once

class QWidget;

/// "Remote Administration Commands": edits the remote-administration settings; true when they were changed (OK).
bool ShowRemoteAdminSettings(QWidget* owner);
