#pragma once

// Drives a real window as the user would: by the object names of its controls, with real mouse and key events.
//
//     TEST_F(WindowTest, AGroupNeedsAName)
//     {
//         prompts.Expect("Please enter a name");   // a prompt of the logic, answered by the fixture's script
//         GroupDialog dialog;
//         WindowDriver window(dialog);              // shows the window
//         window.Click("btnOK");
//         window.Type("edtName", "News");
//         window.Tick("chkDefault");
//         window.Pick("cmbParent", "All Groups");
//         window.Accept();
//         EXPECT_EQ(dialog.result(), QDialog::Accepted);
//         EXPECT_EQ(window.Find<QLineEdit>("edtName").text(), "News");
//         SaveScreenshot(dialog, "/tmp/group.png");
//     }
//
// A modal dialog holds its caller inside exec(), so say beforehand what to do in it. Each script runs on the next
// modal dialog that opens; one that never opens fails the test when the ExpectedDialog goes:
//
//     const ExpectedDialog dialog([](WindowDriver& box) {
//         box.Tick("chkDontShowAgain");
//         box.Click("btnNo");
//     });
//     EXPECT_EQ(MessageDlgWithCheckBox(prompt, dontShowAgain), Answer::No);
//
// A control that is missing, of another type, hidden or disabled throws WindowDriverError, which fails the test.
// Tests wait for a condition with WaitFor, never for a time.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

class QKeySequence;
class QTimer;

class WindowDriverError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class WindowDriver {
public:
    /// Shows the window when it is not shown yet, and waits until it is on the screen.
    explicit WindowDriver(QWidget& window);

    QWidget& Window() const { return *m_window; }

    /// The window's control of that name and type; the window itself when it has the name.
    template <class T = QWidget>
    T& Find(const QString& objectName) const
    {
        if (T* found = qobject_cast<T*>(Named(objectName)))
            return *found;
        Missing(objectName, T::staticMetaObject.className());
    }
    /// Whether the window has a control of that name, shown or not.
    bool Has(const QString& objectName) const { return Named(objectName) != nullptr; }

    /// Clicks a button, check box, radio button or tool button with the mouse.
    void Click(const QString& buttonName);
    /// Clicks the arrow of a tool button with a drop-down menu and, in the menu that opens, the item with exactly
    /// this text; throws when the menu holds no such item.
    void ChooseFromArrow(const QString& buttonName, const QString& itemText);
    /// Triggers an action of a menu, tool bar or ribbon.
    void Trigger(const QString& actionName);
    /// Replaces the text of a line edit, text edit, spin box or editable combo box by typing it.
    void Type(const QString& editName, const QString& text);
    /// Chooses the item of a combo box that has exactly this text, as the user does from its list.
    void Pick(const QString& comboName, const QString& itemText);
    /// Sets a check box or radio button to the state by clicking it when it is not in that state already.
    void Tick(const QString& buttonName, bool checked = true);
    /// Presses a key on the control that has the focus, or on the window.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void Press(const QKeySequence& keys);
    /// Presses a key on a named control.
    void PressOn(const QString& controlName, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    /// Clicks the dialog's button that accepts it (OK, Yes, Save, Open...); Return when it has none.
    void Accept();
    /// Presses Escape, as the user does to cancel a dialog.
    void Cancel();
    /// Closes the window as its title bar's close button does.
    void Close();

    /// Handles events until the condition holds; false, and a failure of the test, when it does not within the time.
    bool WaitFor(const std::function<bool()>& condition, const QString& what = "the condition",
                 std::chrono::milliseconds timeout = std::chrono::seconds(10));

    bool SaveScreenshot(const QString& pngFile) const;

private:
    QWidget* Named(const QString& objectName) const;
    [[noreturn]] void Missing(const QString& objectName, const char* typeName) const;
    /// Throws unless the user could reach the control now.
    void RequireUsable(const QWidget& control, const QString& objectName) const;
    QWidget& KeyTarget() const;

    QPointer<QWidget> m_window;
};

/// Saves what the window shows now as a PNG file; false when it cannot be written.
bool SaveScreenshot(const QWidget& window, const QString& pngFile);

/// Runs scripts on the next modal dialogs that open, one script a dialog, in order. A script may open a further
/// dialog (by a click), which the next script then handles. A script must close its dialog; one that throws, or
/// leaves it open, fails the test and the dialog is cancelled.
class ExpectedDialog {
public:
    using Script = std::function<void(WindowDriver& dialog)>;

    explicit ExpectedDialog(Script script);
    /// Fails the test for every script that found no dialog.
    ~ExpectedDialog();
    Q_DISABLE_COPY_MOVE(ExpectedDialog)

    /// A script for the dialog that opens after the previous one.
    ExpectedDialog& Then(Script script);
    /// How many scripts have run.
    int Handled() const { return m_handled; }
    /// True while a script of an ExpectedDialog drives the dialog, however long that takes.
    static bool IsScripted(const QWidget& dialog);

private:
    void Poll();

    QList<Script> m_scripts;
    QList<QPointer<QWidget>> m_seen;  ///< Modal windows open at the start, and those already handled.
    int m_handled = 0;
    std::unique_ptr<QTimer> m_timer;
};
