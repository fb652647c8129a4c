#pragma once

#include <QComboBox>

/// A list of the system's font families, each shown in its own font.
class TExFontComboBox : public QComboBox {
public:
    explicit TExFontComboBox(QWidget* parent = nullptr);

    /// Only fonts that scale to any size, as outline fonts do.
    bool TTonly() const { return m_ttOnly; }
    void SetTTonly(bool only);
    bool UseItemFont() const { return m_useItemFont; }
    void SetUseItemFont(bool use);
    /// Width of the drop-down in pixels; 0 for the combo's own width.
    int DropDownWidth() const { return m_dropDownWidth; }
    void SetDropDownWidth(int width);

    QString GetFontName() const;
    void SetFontName(const QString& name);

    /// Whether a family belongs in the list at all.
    static bool IsListedFamily(const QString& family);

private:
    void Fill();

    bool m_ttOnly = false;
    bool m_useItemFont = true;
    int m_dropDownWidth = 0;
    QString m_fontName;
};
