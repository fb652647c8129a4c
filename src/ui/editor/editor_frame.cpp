#include "ui/editor/editor_frame.h"

#include "ui/editor/editor_action_list.h"
#include "ui/editor/editor_files.h"
#include "ui/editor/editor_frame_private.h"
#include "ui/editor/editor_insertions.h"
#include "ui/editor/editor_spelling.h"

// PENDING: the frame.
TfraEditor::TfraEditor(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>(*this)) {}

TfraEditor::~TfraEditor() = default;
