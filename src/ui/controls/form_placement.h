#pragma once

#include <QFlags>
#include <QObject>
#include <QString>

#include <functional>

class QWidget;

/// Size limits of a window; 0 is no limit.
struct TWinMinMaxInfo {
    int MinTrackWidth = 0;
    int MinTrackHeight = 0;
    int MaxTrackWidth = 0;
    int MaxTrackHeight = 0;
};

/// Keeps a window's position, size and state in the per-user registry: restored each time the window is shown and
/// saved when it is closed, or destroyed while open. A window that was never shown leaves what is stored alone.
///
///     new FormPlacement(*this, "MemberProperties");   // in the window's constructor; the window owns it
///
/// The values stand under "SOFTWARE\Vantorel\Quorvane\FormPos\<section>".
class FormPlacement : public QObject {
public:
    enum Option { State = 1, Position = 2, ActiveControl = 4 };
    Q_DECLARE_FLAGS(Options, Option)

    FormPlacement(QWidget& form, const QString& section);
    /// A window destroyed while it is shown saves its placement as still visible.
    ~FormPlacement() override;

    /// Saves and restores by itself.
    bool Active = true;
    Options WhatToKeep = Options(State | Position);
    /// The placement's format: a stored placement of a lower version is not restored.
    int Version = 0;
    /// May stop a save or a restore.
    std::function<bool()> BeforeSave;
    std::function<bool()> BeforeRestore;

    void SetMinMaxInfo(const TWinMinMaxInfo& limits);
    /// Keeps the window at the size it is shown with, and takes away its maximise button.
    void SetPreventResize(bool prevent);

    void SavePlacement(bool stillVisible = false);
    void RestorePlacement();

    QString KeyPath() const;
    QString ReadString(const QString& name, const QString& fallback = {}) const;
    void WriteString(const QString& name, const QString& value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyLimits();

    QWidget& m_form;
    QString m_section;
    TWinMinMaxInfo m_limits;
    bool m_preventResize = false;
    bool m_restored = false;
    bool m_saved = false;
    bool m_closing = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(FormPlacement::Options)
