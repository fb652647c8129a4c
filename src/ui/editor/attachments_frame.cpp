#include "ui/editor/attachments_frame.h"

// PENDING: the frame.
struct TfraAttachment::Private {};

TfraAttachment::TfraAttachment(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>()) {}

TfraAttachment::~TfraAttachment() = default;
