/*
 * Sets up a real editor frame with a subject line in a window and gives tests access to its inner
 * parts. The constructor builds the widgets, Initialize connects the frame to its host, and a test
 * then sets a body and calls WaitForDocument. Show creates the window's driver on first use, and
 * the waits run through that driver.
 */
#pragma once

#include "foundation/settings/editor_settings.h"
#include "platform/program_state.h"
#include "tests/ui/support/window_test.h"
#include "ui/controls/url_edit.h"
#include "ui/editor/editor_action_list.h"
#include "ui/editor/editor_files.h"
#include "ui/editor/editor_frame.h"
#include "ui/editor/editor_frame_private.h"
#include "ui/editor/editor_insertions.h"
#include "ui/editor/editor_spelling.h"
#include "ui/editor/html_control.h"

#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

/// A message window's part that the editor's file and spelling tests need: a subject line above a frame.
class EditorWindowTest : public ProgramTest {
protected:
    EditorWindowTest()
    {
        // Set before the frame is created, so that working copies go to the test's own folder from
        // the start.
        Instance<TImageSettings>().TemporaryImagesFolder = Path("Images");
        window.resize(760, 520);
        auto* layout = new QVBoxLayout(&window);
        subject = new QLineEdit(&window);
        subject->setObjectName("edtSubject");
        layout->addWidget(subject);
        frame = new TfraEditor(&window);
        layout->addWidget(frame, 1);
        QObject::connect(frame, &TfraEditor::DocumentReadyPassDone, frame, [this] { ++readyPasses; });
    }

    // Kept apart from the constructor so that a test can change settings before the frame reads
    // them.
    void Initialize()
    {
        EditorHost host;
        host.SubjectEdit = subject;
        frame->Initialize(host);
    }

    /// Shows the window as the active one, which takes the keys.
    WindowDriver& Show()
    {
        if (!driver) {
            driver = std::make_unique<WindowDriver>(window);
            window.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        }
        return *driver;
    }

    auto& State() { return EditorFrameAccess::Of(*frame); }
    HtmlControl& Html() { return *State().Html; }
    QAction& Action(const char* name) { return frame->Actions()[name]; }

    /// Shows the window and waits until the document is ready and holds the text.
    void WaitForDocument(const QString& text = {})
    {
        WindowDriver& shown = Show();
        // An empty text is contained in every body, so the default waits for readiness alone. The
        // count of passes is not reset, so after a second body the text tells the documents apart.
        ASSERT_TRUE(shown.WaitFor(
            [&] { return frame->IsDocumentReady() && readyPasses > 0 && Html().BodyText().contains(text); },
            "the document"));
        ASSERT_TRUE(Html().WaitForMirror());
    }

    /// The widget that takes the document's keys.
    QWidget& HtmlInput()
    {
        // Keys go to the view's focus proxy if it has one, otherwise to the control itself.
        QWidget* view = Html().findChild<QWidget*>(QStringLiteral("HtmlView"));
        QWidget* proxy = view ? view->focusProxy() : nullptr;
        return proxy ? *proxy : Html();
    }

    QString Screenshot(const QString& name) const
    {
        const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
        return (folder.isEmpty() ? Path() : folder + '/') + name;
    }

    // Declared before the driver, so it is destroyed after it; it also owns the subject and the
    // frame as child widgets.
    QWidget window;
    QLineEdit* subject = nullptr;
    TfraEditor* frame = nullptr;
    std::unique_ptr<WindowDriver> driver;
    int readyPasses = 0;
};
