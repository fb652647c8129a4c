#pragma once

#include <QColor>
#include <QDialog>
#include <QString>

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimer;
class TOpenPictavoDialog;
class TPictavoFolderMView;
class TPictavoMView;
class TPictavoView;

/// "Background": the background of an HTML message, either a plain colour or a picture that mail programs tile
/// behind the text, chosen on three pages with a live tiled preview: one of forty pattern effects drawn in a main
/// colour on the background colour ("Background"; effect 0 is the plain colour), a tile of the program's texture
/// folder ("Texture"), or any picture file ("Image"). A chosen effect is written as a JPEG tile into the dialog's
/// working file. The main colour is the editor settings' DefaultTextureColor, kept for the next time.
class TdlgMessageBackground : public QDialog {
public:
    /// The texture folder is by default the program's shipped one.
    TdlgMessageBackground(QWidget* owner, const QString& tempFile, const QString& textureFolder = {});
    ~TdlgMessageBackground() override;

    enum Page { PageBackground = 0, PageTexture = 1, PageImage = 2 };

    /// Sets the document's background for the dialog: a valid colour shows the "Background" page on the plain
    /// colour; an image file that exists shows the "Image" page with it.
    void SetStart(const QColor& colour, const QString& imageFile);
    /// Whether the choice is the plain background colour.
    bool IsPlainColour() const;
    QColor BackgroundColour() const { return m_backColour; }
    /// The chosen picture file: empty for a plain colour or no choice; for an effect the working file, written first
    /// when writeEffect is set (empty when it cannot be written).
    QString GetBackgroundFile(bool writeEffect);
    /// The effect selected on the "Background" page, 0 when none.
    int SelectedEffect() const;
    /// Draws the preview now, as the delayed preview does.
    void DrawPreview();
    /// How many times the forty effect thumbnails were drawn.
    int EffectGenerations() const { return m_generations; }

    QTabWidget* pgcBackground;
    TPictavoView* pvPreview;
    TPictavoMView* pvmEffects;
    TPictavoFolderMView* pvmTextures;
    QGroupBox* grpColors;
    QLabel* lblColor1;
    QPushButton* pnlColor1;
    QLabel* lblColor2;
    QPushButton* pnlColor2;
    QGroupBox* grpAdvanced;
    QLabel* lblSize;
    QSpinBox* edtSize;
    QLabel* lblSpacing;
    QSpinBox* edtSpacing;
    QLabel* lblThickness;
    QSpinBox* edtThickness;
    QCheckBox* chkCustomizeBackground;
    QLineEdit* edtImageFilename;
    TPictavoView* pvImage;
    QPushButton* btnbrowse;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    std::unique_ptr<TOpenPictavoDialog> dlgPVOpenImages;
    QTimer* tmrDelayedUpdatePreview;
    /// Whether the texture folder was found and shown.
    bool TexturesShown() const { return m_texturesShown; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* MakeBackgroundPage();
    QWidget* MakeTexturePage();
    QWidget* MakeImagePage();
    void ShowTextures();
    void EffectSelected();
    void GenerateEffects();
    void UpdateEnabling();
    void RestartPreview();
    void ShowColour(QPushButton& panel, const QColor& colour);
    void ColourPanelClicked(QPushButton& panel);
    void ImageFilenameChanged();
    void Browse();
    void OkClicked();
    /// The edit's value for the pattern: -1 (the effect's default) for 0 or less.
    static int PatternValue(const QSpinBox& edit);
    /// Draws the preview; with writeEffect a chosen effect's tile is first written to the working file. False when
    /// that write failed.
    bool DrawPreviewWith(bool writeEffect);

    QString m_tempFile;
    QString m_textureFolder;
    QColor m_backColour = Qt::white;
    QString m_chosenFile;
    bool m_shown = false;
    bool m_texturesShown = false;
    int m_generations = 0;
};

/// Shows the dialog on the document's background colour (invalid for none) and picture. On OK the colour is the
/// chosen background colour, and imageFile the chosen picture (empty for a plain colour). The working file is
/// deleted on leaving unless OK chose it. True when OK was pressed.
bool ShowBackgroundDialog(QColor& colour, QString& imageFile, const QString& tempFile, QWidget* owner = nullptr);
