#pragma once

class QWidget;

/// "Other Sending Options": with pages 0 all three pages, with 1 only "Message Editor", which is made active.
void ShowOtherSendingOptions(QWidget* owner, int pages);
