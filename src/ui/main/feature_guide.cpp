/*
 * Holds the main window by reference, so the window must outlive the guide, and Widget gives null,
 * which callers must test for before using the result.
 */
#include "ui/main/feature_guide.h"

#include "ui/main/main_window.h"

FeatureGuide::FeatureGuide(MainWindow& window) : m_window(window) {}
FeatureGuide::~FeatureGuide() = default;

void FeatureGuide::Build() {}  // PENDING

QWidget* FeatureGuide::Widget() const
{
    return nullptr;
}  // PENDING
void FeatureGuide::ShowSection(int /*section*/) {}  // PENDING
void FeatureGuide::Refresh() {}                     // PENDING
void FeatureGuide::FocusGuide() {}                  // PENDING
void FeatureGuide::ScrollBy(int /*delta*/) {}       // PENDING
