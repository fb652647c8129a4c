#pragma once

/// The folder runs of the incoming mail follow the program's settings from now on.
void ConnectFolderRunOptions();
