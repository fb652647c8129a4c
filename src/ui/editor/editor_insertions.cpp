#include "ui/editor/editor_insertions.h"

// PENDING: the part's commands.
EditorInsertions::EditorInsertions(TfraEditor& frame) : m_frame(frame) {}

EditorInsertions::~EditorInsertions() = default;
