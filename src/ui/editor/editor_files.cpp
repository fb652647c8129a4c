#include "ui/editor/editor_files.h"

// PENDING: the part's commands.
EditorFiles::EditorFiles(TfraEditor& frame) : m_frame(frame) {}

EditorFiles::~EditorFiles() = default;
