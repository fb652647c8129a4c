#include "ui/editor/html_control.h"

// PENDING: the control.
struct HtmlControl::Private {};

HtmlControl::HtmlControl(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>()) {}

HtmlControl::~HtmlControl() = default;
