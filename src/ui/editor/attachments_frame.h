#pragma once
// The list of a message's attachments under its text: files, paths with personalization fields, and the inline
// pictures of an HTML message.

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

/// How the list shows an entry: an existing file by its name and size, a missing one as written.
struct AttachmentLook {
    enum class Picture { File, Inline, Personalized, Missing };
    QString Text;
    Picture Kind = Picture::File;
    bool BoldItalic = false;  ///< A file that is gone and holds no personalization field.
};
AttachmentLook DescribeAttachment(const QString& entry);

class TfraAttachment : public QWidget {
public:
    explicit TfraAttachment(QWidget* parent = nullptr);
    ~TfraAttachment() override;

    /// Called before an entry is added; setting accept to false keeps it out.
    using AddCheck = std::function<void(TfraAttachment& frame, const QString& entry, bool& accept)>;
    using Notify = std::function<void(TfraAttachment& frame)>;

    void Initialize(bool readOnly, bool autoHide, AddCheck onAttachmentAdd = {}, Notify onChange = {});
    /// Replaces the check of Initialize, for a host whose frame initialised the list.
    void SetAddCheck(AddCheck onAttachmentAdd);
    /// The folder that the file dialog starts in; the remembered folder of the last choice is used while this is
    /// empty. A folder that does not exist, such as "-", leaves the start to the dialog.
    void SetDefaultFolder(const QString& folder);
    QString DefaultFolder() const;
    /// Called when auto-hide showed or hid the frame.
    Notify OnVisibleChange;

    const QStringList& GetAttachments() const;
    void AddAttachment(const QString& entry, bool update = true);
    void LoadFromList(const QStringList& entries, bool skipInline);
    /// The lines of a stored field, as a sending task keeps them.
    void LoadFromField(const QString& field, bool skipInline);
    void Clear();
    void AttachFile();
    void AddPersonalizedAttachment();
    bool IsReadOnly() const;

    /// Opens the files of the entries with the desktop's program for them; a missing file is reported.
    void DisplayAttachments(const QStringList& entries);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
