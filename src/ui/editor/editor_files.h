#pragma once
// Opening and saving the message, the recent files, the external editor, the source and plain-body dialogs, printing
// and the diagnostics of the editor frame.

class TfraEditor;

class EditorFiles {
public:
    explicit EditorFiles(TfraEditor& frame);
    ~EditorFiles();

private:
    [[maybe_unused]] TfraEditor& m_frame;
};
