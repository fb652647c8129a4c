#include "ui/editor/editor_spelling.h"

// PENDING: the part's commands.
EditorSpelling::EditorSpelling(TfraEditor& frame) : m_frame(frame) {}

EditorSpelling::~EditorSpelling() = default;
