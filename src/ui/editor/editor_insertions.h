#pragma once
// What the editor frame puts into a message: stationery, signatures, links, tables, lines, personalization fields and
// conditions.

class TfraEditor;

class EditorInsertions {
public:
    explicit EditorInsertions(TfraEditor& frame);
    ~EditorInsertions();

private:
    [[maybe_unused]] TfraEditor& m_frame;
};
