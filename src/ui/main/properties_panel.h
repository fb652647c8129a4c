#pragma once

#include <QString>

class MainWindow;

/// The right-hand panel that edits the current member or sending task.
class PropertiesPanel {
public:
    explicit PropertiesPanel(MainWindow& window);
    ~PropertiesPanel();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    bool MemberPropertiesVisible() const;
    void SetMemberPropertiesVisible(bool visible);
    bool SendTaskPropertiesVisible() const;
    void SetSendTaskPropertiesVisible(bool visible);
    void UpdatePropertiesPanel();
    void RefreshMemberProperties();
    void RefreshSendTaskProperties();

private:
    MainWindow& m_window;
};
