#pragma once
// Spelling of the editor frame: the check with its dialog, live marks and auto-correct.

class TfraEditor;

class EditorSpelling {
public:
    explicit EditorSpelling(TfraEditor& frame);
    ~EditorSpelling();

private:
    [[maybe_unused]] TfraEditor& m_frame;
};
